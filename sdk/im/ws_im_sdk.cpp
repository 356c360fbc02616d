/*
 * Ties one connection and four managers together behind the ImSdk interface. Session calls go
 * straight to the connection, while messages, conversations, groups and friends are reached
 * through the manager accessors. All managers share the one connection, so they see the same login
 * state and events.
 */
#include "im/ws_im_sdk.h"

#include "im/im_promise.h"
#include "im/ws_answer.h"
#include "im/ws_connection.h"
#include "im/ws_conversation_manager.h"
#include "im/ws_friendship_manager.h"
#include "im/ws_group_manager.h"
#include "im/ws_message_manager.h"

namespace im {

// The managers take a reference to the connection, so it must be created first. Members are
// initialized in the order of their declaration, which is why m_connection has to stay the first
// one in the header.
WsImSdk::WsImSdk(QObject* parent)
    : QObject(parent)
    , m_connection(new WsConnection(this))
    , m_messages(new WsMessageManager(*m_connection, this))
    , m_conversations(new WsConversationManager(*m_connection, this))
    , m_groups(new WsGroupManager(*m_connection, this))
    , m_friendships(new WsFriendshipManager(*m_connection, this))
{}

// The objects are also QObject children of this one. A deleted child leaves its parent's list, so
// the base destructor does not delete it again; the explicit deletes serve to fix the order.
WsImSdk::~WsImSdk()
{
    // The managers go first: the connection fails its pending calls as it goes.
    delete m_messages;
    delete m_conversations;
    delete m_groups;
    delete m_friendships;
    delete m_connection;
}

QFuture<ImResult<bool>> WsImSdk::initialize(qint64 appId, ConnectionListener* listener,
                                            const InitOptions& options)
{
    // The connection answers at once, so the future is already finished when the caller gets it.
    return ImPromise<bool>::answered(m_connection->initialize(appId, listener, options));
}

void WsImSdk::uninitialize()
{
    m_connection->uninitialize();
}

LoginStatus WsImSdk::loginStatus() const
{
    return m_connection->loginStatus();
}

ImResult<QString> WsImSdk::loggedInUserId() const
{
    return m_connection->loggedInUserId();
}

QFuture<ImResult<void>> WsImSdk::login(const QString& userId, const QString& userSig)
{
    return m_connection->login(userId, userSig);
}

QFuture<ImResult<void>> WsImSdk::logout()
{
    return m_connection->logout();
}

QFuture<ImResult<void>> WsImSdk::updateSelfProfile(const SelfProfileUpdate& update)
{
    // Only fields that are set are sent. With a nickName and no faceUrl, params holds just
    // nickName; a field set to an empty string is still sent.
    QJsonObject params;
    if (update.nickName) {
        params.insert(QStringLiteral("nickName"), *update.nickName);
    }
    if (update.faceUrl) {
        params.insert(QStringLiteral("faceUrl"), *update.faceUrl);
    }
    ImPromise<void> promise;
    onAnswer(m_connection->request(QStringLiteral("updateSelfProfile"), params), this,
             [promise](const ImResult<QJsonValue>& answer) { promise.finish(voidAnswer(answer)); });
    return promise.future();
}

MessageManager& WsImSdk::messageManager()
{
    return *m_messages;
}

ConversationManager& WsImSdk::conversationManager()
{
    return *m_conversations;
}

GroupManager& WsImSdk::groupManager()
{
    return *m_groups;
}

FriendshipManager& WsImSdk::friendshipManager()
{
    return *m_friendships;
}

} // namespace im
