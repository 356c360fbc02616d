/*
 * Declares the interfaces through which the SDK reports events to the application: connection
 * state, messages, conversations, groups and friends. The ConnectionListener is handed to
 * ImSdk::initialize. Records and lists come by const reference, so a listener copies what it keeps
 * beyond the call.
 */
#pragma once

#include "im/conversation_record.h"
#include "im/group_records.h"
#include "im/message_record.h"
#include "im/user_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace im {

// Listener interfaces of the SDK. Every callback does nothing unless overridden; callbacks run
// on the thread that owns the SDK object and never inside the call that caused them.

class ConnectionListener {
public:
    // Virtual, so that deleting a listener through this base type runs the derived destructor.
    virtual ~ConnectionListener() = default;
    virtual void onConnecting() {}
    virtual void onConnected() {}
    virtual void onConnectFailed(int code, const QString& text)
    {
        // Q_UNUSED only silences the warning for the empty default body; an override uses the
        // parameters freely.
        Q_UNUSED(code)
        Q_UNUSED(text)
    }
    virtual void onKickedOffline() {}
    virtual void onUserSigExpired() {}
};

class MessageListener {
public:
    virtual ~MessageListener() = default;
    virtual void onNewMessage(const MessageRecord& message) { Q_UNUSED(message) }
    virtual void onReadReceipts(const QList<ReadReceipt>& receipts) { Q_UNUSED(receipts) }
    // The revoker is optional, so an override must check it before reading the profile.
    virtual void onMessageRecalled(const QString& msgID, const std::optional<UserProfile>& revoker)
    {
        Q_UNUSED(msgID)
        Q_UNUSED(revoker)
    }
};

class ConversationListener {
public:
    virtual ~ConversationListener() = default;
    virtual void onServerSyncStarted() {}
    virtual void onServerSyncFinished() {}
    virtual void onServerSyncFailed() {}
    virtual void onNewConversations(const QList<ConversationRecord>& conversations)
    {
        Q_UNUSED(conversations)
    }
    virtual void onConversationsChanged(const QList<ConversationRecord>& conversations)
    {
        Q_UNUSED(conversations)
    }
    virtual void onConversationsDeleted(const QStringList& conversationIDs)
    {
        Q_UNUSED(conversationIDs)
    }
};

class GroupListener {
public:
    virtual ~GroupListener() = default;
    // Several changes to one group can arrive in one call, so an override walks the whole list.
    virtual void onGroupInfoChanged(const QString& groupId, const QList<GroupChangeInfo>& changes)
    {
        Q_UNUSED(groupId)
        Q_UNUSED(changes)
    }
};

class FriendshipListener {
public:
    virtual ~FriendshipListener() = default;
    virtual void onFriendInfoChanged(const QList<FriendRecord>& friends) { Q_UNUSED(friends) }
};

} // namespace im
