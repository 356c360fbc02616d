#pragma once

#include "core/state/provider.h"
#include "im/message_record.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

class PreferenceStore;

// The per-user, per-conversation message caches in the preference store: the last 50 messages
// of a chat as a JSON array of the SDK's message JSON, one entry under
// "chat_messages_cache_" + user id + "_" + conversation id.
class ChatMessageCache final {
public:
    static constexpr int kMaxMessages = 50;

    explicit ChatMessageCache(PreferenceStore& preferences);

    // The key of one conversation's entry. The user id is written with "%" and "_" escaped
    // ("%25", "%5F"), so the first "_" after the prefix always ends it: user "a_b" never reads,
    // writes or clears the entries of user "a". Ids without those characters stay as they are.
    static QString keyFor(const QString& userId, const QString& conversationId);

    // The stored messages, oldest first; empty when nothing usable is stored. A corrupt entry is
    // logged and removed.
    QCoro::Task<QList<im::MessageRecord>> read(QString userId, QString conversationId);

    // Keeps the last 50 messages. The entry is written before the task first suspends, so a
    // clearAllForUser that runs after this call has started always sees (and removes) it.
    // Failures are only logged.
    QCoro::Task<void> save(QString userId, QString conversationId,
                           QList<im::MessageRecord> messages);

    // Removes every entry of that user, one after the other. Other users' entries stay, also
    // those whose id begins with this one. A store failure passes to the caller.
    QCoro::Task<void> clearAllForUser(QString userId);

    // Rebuilds one stored record; an absent or null "message_risk_type_identified" reads as 0.
    // Throws JsonDecodeError when the SDK cannot rebuild it.
    static im::MessageRecord decodeMessage(const QJsonObject& json);

private:
    QList<im::MessageRecord> readEntry(const QString& key);

    PreferenceStore& m_preferences;
};

extern const Provider<ChatMessageCache> chatMessageCacheProvider;
