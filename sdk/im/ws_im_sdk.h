#pragma once

#include "im/im_sdk.h"

#include <QObject>

namespace im {

class WsConnection;
class WsConversationManager;
class WsFriendshipManager;
class WsGroupManager;
class WsMessageManager;

// The SDK as the application uses it: it speaks to the local IM service over one WebSocket
// and keeps a small local store per user.
class WsImSdk : public QObject, public ImSdk {
    Q_OBJECT

public:
    explicit WsImSdk(QObject* parent = nullptr);
    ~WsImSdk() override;

    QFuture<ImResult<bool>> initialize(qint64 appId, ConnectionListener* listener,
                                       const InitOptions& options) override;
    void uninitialize() override;
    LoginStatus loginStatus() const override;
    ImResult<QString> loggedInUserId() const override;
    QFuture<ImResult<void>> login(const QString& userId, const QString& userSig) override;
    QFuture<ImResult<void>> logout() override;
    QFuture<ImResult<void>> updateSelfProfile(const SelfProfileUpdate& update) override;

    MessageManager& messageManager() override;
    ConversationManager& conversationManager() override;
    GroupManager& groupManager() override;
    FriendshipManager& friendshipManager() override;

private:
    WsConnection* m_connection;
    WsMessageManager* m_messages;
    WsConversationManager* m_conversations;
    WsGroupManager* m_groups;
    WsFriendshipManager* m_friendships;
};

} // namespace im
