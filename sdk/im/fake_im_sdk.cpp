/*
 * Stands in for the messaging SDK without a network: it owns one FakeImState and four managers
 * that work on it. Session calls go through m_state.enter, which can fail them, and then update
 * the login state. Tests prepare data with the seed methods, steer answers with failCall,
 * holdAnswers and releaseHeldAnswers, and imitate server events with the raise methods. Seeding
 * changes state without notifying listeners, and raising notifies listeners without storing the
 * records it carries, so a test that needs both must do both.
 */
#include "im/fake_im_sdk.h"

#include "im/im_codes.h"

#include <utility>

namespace im {

// The managers receive the same m_state, so a login here or a group created through one of them is
// visible to the others.
FakeImSdk::FakeImSdk(QObject* parent)
    : QObject(parent)
    , m_messages(m_state)
    , m_conversations(m_state)
    , m_groups(m_state)
    , m_friendships(m_state)
{}

QFuture<ImResult<bool>> FakeImSdk::initialize(qint64 appId, ConnectionListener* listener,
                                              const InitOptions& options)
{
    Q_UNUSED(options)
    if (auto failure = m_state.enter(QStringLiteral("initialize"), false)) {
        return fakeFailure<bool>(*failure);
    }
    if (appId < 1) {
        return fakeAnswer(ImResult<bool>::failure(code::kInvalidParameter,
                                                  QStringLiteral("invalid application id")));
    }
    // Switching to another application id ends the old session first. Repeating the same id keeps
    // the login and only replaces the listener.
    if (m_state.appId > 0 && m_state.appId != appId) {
        uninitialize();
    }
    m_state.appId = appId;
    m_state.connectionListener = listener;
    return fakeAnswer(ImResult<bool>::success(true));
}

// Clears the session only; seeded data and the listeners added through the managers stay.
void FakeImSdk::uninitialize()
{
    // Recorded directly because this call returns nothing and has no failure to report. The
    // implicit call from initialize is therefore counted too.
    m_state.calls.append(QStringLiteral("uninitialize"));
    m_state.appId = 0;
    m_state.connectionListener = nullptr;
    m_state.status = LoginStatus::LoggedOut;
    m_state.userId.clear();
}

LoginStatus FakeImSdk::loginStatus() const
{
    return m_state.status;
}

ImResult<QString> FakeImSdk::loggedInUserId() const
{
    // Any status other than LoggedOut is answered with the stored user id.
    if (m_state.status == LoginStatus::LoggedOut) {
        return ImResult<QString>::failure(code::kNotLoggedIn, QStringLiteral("not logged in"));
    }
    return ImResult<QString>::success(m_state.userId);
}

QFuture<ImResult<void>> FakeImSdk::login(const QString& userId, const QString& userSig)
{
    if (auto failure = m_state.enter(QStringLiteral("login"), false)) {
        return fakeFailure<void>(*failure);
    }
    // Needs an earlier initialize or signIn, which set a positive application id.
    if (m_state.appId < 1) {
        return fakeAnswer(
            ImResult<void>::failure(code::kNotInitialized, QStringLiteral("SDK not initialised")));
    }
    if (userId.isEmpty() || userSig.isEmpty()) {
        return fakeAnswer(ImResult<void>::failure(code::kInvalidParameter,
                                                  QStringLiteral("empty user id or signature")));
    }
    m_state.status = LoginStatus::LoggedIn;
    m_state.userId = userId;
    m_state.userSig = userSig;
    // Only the id changes; a nickname or face set earlier stays in the profile.
    m_state.selfProfile.userID = userId;
    return fakeAnswer(ImResult<void>::success());
}

QFuture<ImResult<void>> FakeImSdk::logout()
{
    if (auto failure = m_state.enter(QStringLiteral("logout"), false)) {
        return fakeFailure<void>(*failure);
    }
    // The application id and connection listener are kept, so login can follow without another
    // initialize.
    m_state.status = LoginStatus::LoggedOut;
    m_state.userId.clear();
    return fakeAnswer(ImResult<void>::success());
}

QFuture<ImResult<void>> FakeImSdk::updateSelfProfile(const SelfProfileUpdate& update)
{
    if (auto failure = m_state.enter(QStringLiteral("updateSelfProfile"))) {
        return fakeFailure<void>(*failure);
    }
    // Unset fields stay unchanged. Only selfProfile is updated, not an entry for the same user in
    // the users map.
    if (update.nickName) {
        m_state.selfProfile.nickName = *update.nickName;
    }
    if (update.faceUrl) {
        m_state.selfProfile.faceUrl = *update.faceUrl;
    }
    return fakeAnswer(ImResult<void>::success());
}

// The op is the name that the call passes to enter, such as "createGroup". A second failure for
// the same op replaces the first, and an empty description gets a default text.
void FakeImSdk::failCall(const QString& op, int code, const QString& desc, int times)
{
    m_state.failures.insert(
        op, {code, desc.isEmpty() ? QStringLiteral("injected failure") : desc, times});
}

void FakeImSdk::clearFailures()
{
    m_state.failures.clear();
}

// Counts exact matches of the name, so a misspelled op simply gives 0.
int FakeImSdk::callCount(const QString& op) const
{
    return static_cast<int>(m_state.calls.count(op));
}

void FakeImSdk::holdAnswers(const QString& op)
{
    m_state.heldOps.insert(op);
}

void FakeImSdk::releaseHeldAnswers(bool stopHolding)
{
    // Holding stops before the answers run, so calls made from within an answer are not held
    // again.
    if (stopHolding) {
        m_state.heldOps.clear();
    }
    // The list is moved out before it is run. An answer may start a call that is held in turn, and
    // that one then joins the emptied list for the next release instead of changing the list being
    // walked.
    const QList<std::function<void()>> answers = std::exchange(m_state.heldAnswers, {});
    for (const auto& answer : answers) {
        answer();
    }
}

void FakeImSdk::seedMessages(const QList<MessageRecord>& messages)
{
    for (const auto& message : messages) {
        // Files each message under its own conversation id and appends, so repeated seeding adds
        // to the history instead of replacing it.
        m_state.history[message.conversationId()].append(message);
    }
}

void FakeImSdk::seedConversations(const QList<ConversationRecord>& conversations)
{
    for (const auto& conversation : conversations) {
        // A known id is overwritten in place, which keeps one row per conversation when seeding is
        // repeated.
        if (auto* row = m_state.conversation(conversation.conversationID)) {
            *row = conversation;
        } else {
            m_state.conversations.append(conversation);
        }
    }
}

void FakeImSdk::seedGroup(const GroupInfo& info, const QList<GroupMember>& members)
{
    GroupInfo stored = info;
    // The count passed in is ignored in favour of the list: info saying 10 with three members is
    // stored as 3.
    stored.memberCount = static_cast<int>(members.size());
    m_state.groups.insert(info.groupID, stored);
    m_state.groupMembers.insert(info.groupID, members);
}

void FakeImSdk::seedUsers(const QList<UserProfile>& users)
{
    for (const auto& user : users) {
        m_state.users.insert(user.userID, user);
    }
}

void FakeImSdk::seedFriends(const QList<FriendRecord>& friends)
{
    for (const auto& record : friends) {
        m_state.friends.insert(record.userID, record);
    }
}

void FakeImSdk::seedMergedContent(const QString& mergeRef, const QList<MessageRecord>& messages)
{
    m_state.mergedContent.insert(mergeRef, messages);
}

// A shortcut that sets the logged-in state directly. It bypasses enter and records no call, and it
// sets no connection listener, so connection events reach one only after initialize has supplied
// it.
void FakeImSdk::signIn(const QString& userId, qint64 appId)
{
    m_state.appId = appId;
    m_state.status = LoginStatus::LoggedIn;
    m_state.userId = userId;
    m_state.selfProfile.userID = userId;
}

void FakeImSdk::raiseConnectionEvent(std::function<void(ConnectionListener&)> call,
                                     bool endsSession)
{
    fakeQueue(this, [this, call = std::move(call), endsSession] {
        // The status changes just before the listener is called, so a listener that asks
        // loginStatus() already sees LoggedOut.
        if (endsSession) {
            m_state.status = LoginStatus::LoggedOut;
        }
        // The listener is looked up when the function runs, not when it is queued, so one removed
        // by uninitialize in between is not called.
        if (m_state.connectionListener != nullptr) {
            call(*m_state.connectionListener);
        }
    });
}

void FakeImSdk::raiseConnected()
{
    raiseConnectionEvent([](ConnectionListener& l) { l.onConnected(); }, false);
}

void FakeImSdk::raiseConnectFailed(int code, const QString& text)
{
    // Code and text are captured by value because the text reference may no longer be valid when
    // the call runs.
    raiseConnectionEvent([code, text](ConnectionListener& l) { l.onConnectFailed(code, text); },
                         false);
}

void FakeImSdk::raiseKickedOffline()
{
    // Ends the session, as an expired signature does; the connected and connect-failed events
    // leave the login status alone.
    raiseConnectionEvent([](ConnectionListener& l) { l.onKickedOffline(); }, true);
}

void FakeImSdk::raiseUserSigExpired()
{
    raiseConnectionEvent([](ConnectionListener& l) { l.onUserSigExpired(); }, true);
}

void FakeImSdk::raiseNewMessage(const MessageRecord& message)
{
    // The message is copied into the queued function, as the caller's reference may be gone by
    // then. It is not added to the history, which takes seedMessages.
    fakeQueue(this, [this, message] {
        m_state.messageListeners.notify([&](MessageListener& l) { l.onNewMessage(message); });
    });
}

void FakeImSdk::raiseMessageRecalled(const QString& msgID,
                                     const std::optional<UserProfile>& revoker)
{
    // Only listeners learn of the recall; the message itself stays unchanged in the history.
    fakeQueue(this, [this, msgID, revoker] {
        m_state.messageListeners.notify(
            [&](MessageListener& l) { l.onMessageRecalled(msgID, revoker); });
    });
}

void FakeImSdk::raiseReadReceipts(const QList<ReadReceipt>& receipts)
{
    fakeQueue(this, [this, receipts] {
        m_state.messageListeners.notify([&](MessageListener& l) { l.onReadReceipts(receipts); });
    });
}

void FakeImSdk::raiseNewConversations(const QList<ConversationRecord>& conversations)
{
    // The stored list is not updated, so a listener that fetches in response sees these rows only
    // if they were seeded as well.
    fakeQueue(this, [this, conversations] {
        m_state.conversationListeners.notify(
            [&](ConversationListener& l) { l.onNewConversations(conversations); });
    });
}

void FakeImSdk::raiseConversationsChanged(const QList<ConversationRecord>& conversations)
{
    fakeQueue(this, [this, conversations] {
        m_state.conversationListeners.notify(
            [&](ConversationListener& l) { l.onConversationsChanged(conversations); });
    });
}

void FakeImSdk::raiseConversationsDeleted(const QStringList& conversationIDs)
{
    // Reports the ids as deleted while their stored rows remain and can still be fetched.
    fakeQueue(this, [this, conversationIDs] {
        m_state.conversationListeners.notify(
            [&](ConversationListener& l) { l.onConversationsDeleted(conversationIDs); });
    });
}

void FakeImSdk::raiseServerSyncStarted()
{
    // The three sync events are independent and keep no progress, so a test raises them in
    // whatever order it wants to imitate.
    fakeQueue(this, [this] {
        m_state.conversationListeners.notify(
            [](ConversationListener& l) { l.onServerSyncStarted(); });
    });
}

void FakeImSdk::raiseServerSyncFinished()
{
    fakeQueue(this, [this] {
        m_state.conversationListeners.notify(
            [](ConversationListener& l) { l.onServerSyncFinished(); });
    });
}

void FakeImSdk::raiseServerSyncFailed()
{
    fakeQueue(this, [this] {
        m_state.conversationListeners.notify(
            [](ConversationListener& l) { l.onServerSyncFailed(); });
    });
}

void FakeImSdk::raiseGroupInfoChanged(const QString& groupId, const QList<GroupChangeInfo>& changes)
{
    // The changes are only passed on; the stored group info keeps its old values unless updated
    // separately.
    fakeQueue(this, [this, groupId, changes] {
        m_state.groupListeners.notify(
            [&](GroupListener& l) { l.onGroupInfoChanged(groupId, changes); });
    });
}

void FakeImSdk::raiseFriendInfoChanged(const QList<FriendRecord>& friends)
{
    // The friends map is not touched, so fetchFriendsInfo answers with the new records only after
    // seedFriends.
    fakeQueue(this, [this, friends] {
        m_state.friendshipListeners.notify(
            [&](FriendshipListener& l) { l.onFriendInfoChanged(friends); });
    });
}

} // namespace im
