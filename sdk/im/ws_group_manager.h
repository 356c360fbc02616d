/*
 * Declares the group manager that works over a WsConnection and keeps its own set of listeners.
 * Its public calls implement the GroupManager interface, so the application needs no knowledge of
 * the connection.
 */
#pragma once

#include "im/group_manager.h"
#include "im/listener_set.h"

#include <QObject>

namespace im {

class WsConnection;

class WsGroupManager : public QObject, public GroupManager {
    Q_OBJECT

public:
    explicit WsGroupManager(WsConnection& connection, QObject* parent = nullptr);

    QFuture<ImResult<QString>> createGroup(const CreateGroupParams& params) override;
    QFuture<ImResult<QList<GroupInfoResult>>> fetchGroupsInfo(const QStringList& groupIds) override;
    QFuture<ImResult<void>> updateGroupInfo(const GroupInfoUpdate& update) override;
    QFuture<ImResult<GroupMemberPage>>
    fetchGroupMembers(const QString& groupId, MemberFilter filter, const QString& nextSeq) override;
    QFuture<ImResult<QList<MemberOperationResult>>>
    inviteToGroup(const QString& groupId, const QStringList& userIds) override;
    QFuture<ImResult<QList<MemberOperationResult>>>
    removeFromGroup(const QString& groupId, const QStringList& userIds) override;

    void addGroupListener(GroupListener* listener) override;
    void removeGroupListener(GroupListener* listener) override;

private:
    // Here op is the request's name as sent to the service; the two public member calls pass their
    // own names.
    QFuture<ImResult<QList<MemberOperationResult>>>
    memberCall(const QString& op, const QString& groupId, const QStringList& userIds);
    void onEvent(const QString& event, const QJsonObject& data);

    // Not owned: the connection has to live longer than this object, because the methods use it
    // without a check.
    WsConnection& m_connection;
    ListenerSet<GroupListener> m_listeners;
};

} // namespace im
