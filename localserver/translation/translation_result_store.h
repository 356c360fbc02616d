#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace localserver {

class Database;
class ServerClock;
struct StandInTranslation;

// One language's stored translation of a chat message.
struct StoredTranslation {
    QString language;
    QString text;
    double confidence = 0;
    std::optional<QString> detectedLanguage;
};

// Translations of chat messages by (conversation, message id, language), so that the sender
// and the receivers of a message see the same text, and the requests still streaming, so that
// a receiver who asks too early is told the sender's result is pending. The conversation key
// keeps one conversation's results from answering a request made in another.
class TranslationResultStore {
public:
    // While it lives, the translations of one message into some languages are being produced.
    class PendingMark {
    public:
        PendingMark() = default;
        PendingMark(PendingMark&&) noexcept = default;
        PendingMark& operator=(PendingMark&&) noexcept = default;
        PendingMark(const PendingMark&) = delete;
        PendingMark& operator=(const PendingMark&) = delete;
        ~PendingMark();

    private:
        friend class TranslationResultStore;
        std::weak_ptr<QHash<QString, int>> m_pending;
        QStringList m_keys;
    };

    TranslationResultStore(Database& database, ServerClock& clock);

    std::optional<StoredTranslation> find(const QString& conversationKey, const QString& messageId,
                                          const QString& language);
    // `replace`: the sender's own result wins over one stored before; a receiver's result is
    // only kept when none is stored yet.
    void save(const QString& conversationKey, const QString& messageId,
              const StandInTranslation& translation, bool replace);

    PendingMark markPending(const QString& conversationKey, const QString& messageId,
                            const QStringList& languages);
    bool isPending(const QString& conversationKey, const QString& messageId,
                   const QString& language) const;
    void clearPending();

private:
    static QString pendingKey(const QString& conversationKey, const QString& messageId,
                              const QString& language);

    Database& m_database;
    ServerClock& m_clock;
    std::shared_ptr<QHash<QString, int>> m_pending = std::make_shared<QHash<QString, int>>();
};

} // namespace localserver
