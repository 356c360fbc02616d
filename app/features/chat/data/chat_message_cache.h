#pragma once

#include "core/state/provider.h"

#include <QCoroTask>
#include <QString>

class PreferenceStore;

// The per-user, per-conversation message caches in the preference store, one entry under
// "chat_messages_cache_" + user id + "_" + conversation id.
class ChatMessageCache final {
public:
    explicit ChatMessageCache(PreferenceStore& preferences);

    // The key of one conversation's entry; nothing in it is escaped.
    static QString keyFor(const QString& userId, const QString& conversationId);

    // Removes every entry of that user, one after the other. Other users' entries stay, also
    // those whose id begins with this one. A store failure passes to the caller.
    QCoro::Task<void> clearAllForUser(QString userId);

private:
    PreferenceStore& m_preferences;
};

extern const Provider<ChatMessageCache> chatMessageCacheProvider;
