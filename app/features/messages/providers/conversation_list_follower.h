#pragma once

#include "features/messages/models/conversation_list_state.h"
#include "features/messages/utils/coalesced_sync_loop.h"
#include "im/conversation_record.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

class AuthNotifier;
class ImConnectionNotifier;
class QObject;
class Ref;

// What the holders of titles, peer profiles and group avatars share: each follows the signed-in
// user's conversation list and syncs the newest list (one sync at a time, `CoalescedSyncLoop`)
// while the IM connection is up, and each belongs to one signed-in user.
//
// A session counter tells a holder's look-ups whether what they found still belongs: it changes
// with each change of user, each lost connection and the holder's disposal.
class ConversationListFollower final {
public:
    // The records are shared with the list holder's state: a sync copies only those it keeps.
    using Sync = std::function<QCoro::Task<void>(QList<ConversationPtr>)>;
    using UserStep = std::function<void(const QString& userId)>;

    ConversationListFollower(QObject* owner, Sync sync);

    // Called from the holder's build. Every new list of the conversation list holder and every
    // change into connected schedules a sync; a change of signed-in user ends the session, forgets
    // the list and then runs `userChanged` with the new user's id (empty when signed out). Right
    // after build: a sync when connected, and `restore` with the signed-in user's id.
    void follow(Ref& ref, UserStep userChanged, UserStep restore);

    // A list given by hand: synced like a new list of the list holder.
    void syncWith(QList<im::ConversationRecord> conversations);
    // Syncs the list held now again.
    void resync() { m_loop.schedule(m_conversations); }
    // The list the follower holds now (the list holder's, or the last one given).
    const QList<ConversationPtr>& conversations() const { return m_conversations; }

    bool isConnected() const;
    quint64 session() const { return m_session; }

private:
    void take(QList<ConversationPtr> conversations);

    QObject* m_owner;
    CoalescedSyncLoop m_loop;
    ImConnectionNotifier* m_connection = nullptr;
    AuthNotifier* m_auth = nullptr;
    QList<ConversationPtr> m_conversations;
    quint64 m_session = 0;
};
