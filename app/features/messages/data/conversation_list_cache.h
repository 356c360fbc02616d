#pragma once

#include "core/state/provider.h"
#include "im/conversation_record.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

class PreferenceStore;

// A per-user JSON copy of the first conversations of the list, under
// "conversation_list_cache_" + user id, so that the list shows before the IM service answers.
//
// Clearing a user's copy (sign-out) also closes it: saves for that user do nothing until `open`
// is called for the user again (the next connection of a signed-in user), so that no save that
// was under way when the user signed out writes the list back.
class ConversationListCache final {
public:
    static constexpr int kMaxEntries = 100;

    explicit ConversationListCache(PreferenceStore& preferences);

    static QString keyFor(const QString& userId);

    // The cached records; empty when nothing is stored. An entry that cannot be read is logged,
    // removed and reads as empty.
    QCoro::Task<QList<im::ConversationRecord>> read(QString userId);
    // Writes the first 100 records; a failure is only logged.
    QCoro::Task<void> save(QString userId, QList<im::ConversationRecord> conversations);
    // Removes the user's entry and closes it; a store failure passes to the caller.
    QCoro::Task<void> clear(QString userId);
    void open(const QString& userId);

private:
    PreferenceStore& m_preferences;
    QSet<QString> m_closed;
};

extern const Provider<ConversationListCache> conversationListCacheProvider;
