#pragma once

#include "features/chat/models/message_translation.h"
#include "im/message_record.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

class ChatTranslationHost;
class TranslationCacheStorage;
class TranslationRepository;

// Translates the text messages of one chat through the backend's streamed translation and keeps
// each message's translation in the chat's state: incoming messages into the chat's target
// language, the user's own into the languages the other side reads. Runs automatically while the
// chat translates automatically and on request; waits and asks again while the backend says the
// sender's result is pending; keeps results in the translation cache and restores them from it.
// Owned by the chat's holder; nothing here outlives it or changes the state once it is discarded.
class ChatMessageTranslator final : public QObject {
    Q_OBJECT

public:
    // A stream that sends nothing for this long is stopped and the message can be retried.
    static constexpr std::chrono::milliseconds kDefaultStallTimeout{30000};
    // The first wait after a pending answer; each further one doubles (2, 4, 8, 16 s).
    static constexpr std::chrono::milliseconds kDefaultPendingDelay{2000};
    static constexpr int kMaxPendingAttempts = 4;

    ChatMessageTranslator(ChatTranslationHost& host, TranslationRepository& repository,
                          TranslationCacheStorage& cache, QObject* parent = nullptr);
    ~ChatMessageTranslator() override;

    // Translates the loaded message with that key on demand: never from the cache, also when it
    // has a translation, but not while a request for it runs.
    QCoro::Task<void> translateMessage(QString key);

    // While the chat translates automatically: the messages in order, one at a time, less those
    // without a key or with a key to skip; own messages only when `includeOutgoing`.
    QCoro::Task<void> autoTranslateNewMessages(QSet<QString> keysToSkip,
                                               QList<im::MessageRecord> messages,
                                               bool includeOutgoing = false);
    QCoro::Task<void> autoTranslateIfNeeded(im::MessageRecord message);
    // The state's translations with the cached ones of these messages laid over them.
    QHash<QString, MessageTranslation>
    hydrateCachedTranslations(const QList<im::MessageRecord>& messages) const;
    // Once the holder has started and while the chat is in front: every loaded message.
    QCoro::Task<void> resumeAutoTranslation();

    bool isTranslating(const QString& key) const { return m_translatingKeys.contains(key); }

    // Ends every request of the chat at once and quietly, before what they use goes (the holder
    // calls it when it is disposed); from then on nothing is asked for or written.
    void stop();

    void setStallTimeout(std::chrono::milliseconds timeout) { m_stallTimeout = timeout; }
    void setPendingDelay(std::chrono::milliseconds first) { m_pendingDelay = first; }

private:
    struct Job;
    struct StreamOutcome;

    bool alive() const;
    QCoro::Task<void> translate(im::MessageRecord message, bool manual, int pendingAttempt);
    bool serveOwnFromCache(const Job& job, const QStringList& languages);
    bool serveIncomingFromCache(const Job& job);
    QCoro::Task<void> request(Job job, int pendingAttempt);
    QCoro::Task<StreamOutcome> runStream(Job job);
    QCoro::Task<void> handlePending(Job job, QString detail, int attempt);
    QCoro::Task<std::optional<im::MessageRecord>> waitForMessageKey(im::MessageRecord message);

    void handleStreamError(const Job& job, const QString& buffer, const QString& errorKey,
                           const QString& detail);
    void handleStreamDone(const Job& job, const QString& buffer, const QString& primary,
                          const QString& status,
                          const QMap<QString, LanguageTranslation>& translations,
                          const std::optional<QString>& detectedLang);
    void handleStreamEnd(const Job& job, const QString& buffer);
    void saveResult(const Job& job, QString text, const std::optional<QString>& detectedLang,
                    QString selectedFrom, const QMap<QString, LanguageTranslation>& translations);
    void writeCache(const QString& key, const QString& language, const QString& text);
    void setEntry(const QString& key, MessageTranslation translation);
    void setError(const QString& key, const QString& errorKey);

    ChatTranslationHost& m_host;
    TranslationRepository& m_repository;
    TranslationCacheStorage& m_cache;
    // Keys whose request runs (a pending retry's waits included): one request per message.
    QSet<QString> m_translatingKeys;
    std::chrono::milliseconds m_stallTimeout = kDefaultStallTimeout;
    std::chrono::milliseconds m_pendingDelay = kDefaultPendingDelay;
    bool m_stopped = false;
};
