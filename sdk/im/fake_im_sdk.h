#pragma once

#include "im/fake_conversation_manager.h"
#include "im/fake_friendship_manager.h"
#include "im/fake_group_manager.h"
#include "im/fake_im_state.h"
#include "im/fake_message_manager.h"
#include "im/im_sdk.h"

#include <QObject>

namespace im {

// An in-memory SDK for unit tests. It behaves like a working service for one user (sends get
// server ids and sequences, history pages, groups and conversations follow the calls), and a
// test can seed its data, make any call fail with a chosen code and raise any event. Answers
// and events arrive from the event loop, as with the real SDK.
class FakeImSdk : public QObject, public ImSdk {
    Q_OBJECT

public:
    explicit FakeImSdk(QObject* parent = nullptr);

    QFuture<ImResult<bool>> initialize(qint64 appId, ConnectionListener* listener,
                                       const InitOptions& options) override;
    void uninitialize() override;
    LoginStatus loginStatus() const override;
    ImResult<QString> loggedInUserId() const override;
    QFuture<ImResult<void>> login(const QString& userId, const QString& userSig) override;
    QFuture<ImResult<void>> logout() override;
    QFuture<ImResult<void>> updateSelfProfile(const SelfProfileUpdate& update) override;

    MessageManager& messageManager() override { return m_messages; }
    ConversationManager& conversationManager() override { return m_conversations; }
    GroupManager& groupManager() override { return m_groups; }
    FriendshipManager& friendshipManager() override { return m_friendships; }

    // The fake's data and logs, for seeding and for checking what the application did.
    FakeImState& state() { return m_state; }
    const FakeImState& state() const { return m_state; }

    // The next `times` calls of `op` (the method's name, e.g. "postMessage") answer `code`;
    // -1 makes every call fail until `clearFailures`.
    void failCall(const QString& op, int code, const QString& desc = {}, int times = 1);
    void clearFailures();
    int callCount(const QString& op) const;
    // Successful answers of `op` wait until released, in order (sends: "postMessage").
    void holdAnswers(const QString& op);
    int heldAnswerCount() const { return static_cast<int>(m_state.heldAnswers.size()); }
    // Delivers the answers held so far; `op` stays held for the next calls unless `stopHolding`.
    void releaseHeldAnswers(bool stopHolding = true);

    // Seeding.
    void seedMessages(const QList<MessageRecord>& messages);
    void seedConversations(const QList<ConversationRecord>& conversations);
    void seedGroup(const GroupInfo& info, const QList<GroupMember>& members);
    void seedUsers(const QList<UserProfile>& users);
    void seedFriends(const QList<FriendRecord>& friends);
    void seedMergedContent(const QString& mergeRef, const QList<MessageRecord>& messages);
    // Logs the user in without a login call.
    void signIn(const QString& userId, qint64 appId = 1);

    // Events, each delivered from the event loop to the listeners registered at that time.
    void raiseConnected();
    void raiseConnectFailed(int code, const QString& text);
    void raiseKickedOffline();
    void raiseUserSigExpired();
    void raiseNewMessage(const MessageRecord& message);
    void raiseMessageRecalled(const QString& msgID, const std::optional<UserProfile>& revoker);
    void raiseReadReceipts(const QList<ReadReceipt>& receipts);
    void raiseNewConversations(const QList<ConversationRecord>& conversations);
    void raiseConversationsChanged(const QList<ConversationRecord>& conversations);
    void raiseConversationsDeleted(const QStringList& conversationIDs);
    void raiseServerSyncStarted();
    void raiseServerSyncFinished();
    void raiseServerSyncFailed();
    void raiseGroupInfoChanged(const QString& groupId, const QList<GroupChangeInfo>& changes);
    void raiseFriendInfoChanged(const QList<FriendRecord>& friends);

private:
    // Connection events go to the listener of the current initialisation; the status changes
    // when the event is delivered.
    void raiseConnectionEvent(std::function<void(ConnectionListener&)> call, bool endsSession);

    FakeImState m_state;
    FakeMessageManager m_messages;
    FakeConversationManager m_conversations;
    FakeGroupManager m_groups;
    FakeFriendshipManager m_friendships;
};

} // namespace im
