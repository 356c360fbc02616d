/*
 * Declares the friendship manager that works over a WsConnection and keeps its own set of
 * listeners.
 */
#pragma once

#include "im/friendship_manager.h"
#include "im/listener_set.h"

#include <QObject>

namespace im {

class WsConnection;

class WsFriendshipManager : public QObject, public FriendshipManager {
    Q_OBJECT

public:
    explicit WsFriendshipManager(WsConnection& connection, QObject* parent = nullptr);

    QFuture<ImResult<QList<UserProfile>>> fetchUsersInfo(const QStringList& userIds) override;
    QFuture<ImResult<QList<FriendInfoResult>>>
    fetchFriendsInfo(const QStringList& userIds) override;

    void addFriendshipListener(FriendshipListener* listener) override;
    void removeFriendshipListener(FriendshipListener* listener) override;

private:
    void onEvent(const QString& event, const QJsonObject& data);

    // Held by reference and not owned, so the connection must outlive this manager. WsImSdk
    // deletes its managers before the connection.
    WsConnection& m_connection;
    ListenerSet<FriendshipListener> m_listeners;
};

} // namespace im
