/*
 * Carries out group operations as requests over the shared connection and reports group changes to
 * listeners. Each operation first checks its arguments and answers a bad call with an already
 * finished future, so nothing is sent. Otherwise it sends a named request and returns the future
 * of a promise that the answer callback finishes. Inviting and removing members differ only in the
 * request's name and share memberCall. Changes arrive separately through the connection's signal
 * and onEvent.
 */
#include "im/ws_group_manager.h"

#include "im/im_codes.h"
#include "im/im_promise.h"
#include "im/wire_json.h"
#include "im/ws_answer.h"
#include "im/ws_answers.h"
#include "im/ws_connection.h"
#include "im/ws_events.h"

#include <QJsonArray>

namespace im {

namespace {

template <typename T> QFuture<ImResult<T>> answered(ImResult<T> result)
{
    return ImPromise<T>::answered(std::move(result));
}

} // namespace

WsGroupManager::WsGroupManager(WsConnection& connection, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
{
    // The connection emits one signal for events of different kinds; onEvent picks out the one
    // that concerns groups.
    connect(&m_connection, &WsConnection::eventReceived, this, &WsGroupManager::onEvent);
}

QFuture<ImResult<QString>> WsGroupManager::createGroup(const CreateGroupParams& params)
{
    // The limit counts UTF-8 bytes, not characters: a name of ten Chinese characters of three
    // bytes each counts as 30. An unset groupID is allowed, but one that is set and empty is
    // refused.
    if (params.groupName.toUtf8().size() > kMaxGroupNameBytes ||
        (params.groupID && params.groupID->isEmpty())) {
        return answered(ImResult<QString>::failure(code::kInvalidParameter,
                                                   QStringLiteral("invalid group parameters")));
    }
    ImPromise<QString> promise;
    onAnswer(m_connection.request(QStringLiteral("createGroup"),
                                  {{QStringLiteral("params"), toJson(params)}}),
             this, [promise](const ImResult<QJsonValue>& answer) {
                 auto id = readAnswer<QString>(answer, readCreatedGroupAnswer);
                 // An answer can be well formed and still carry an empty id. It is turned into a
                 // failure, so a caller that sees success always has an id to work with.
                 if (id.ok() && id.data->isEmpty()) {
                     id = ImResult<QString>::failure(
                         code::kInvalidParameter, QStringLiteral("the service gave no group id"));
                 }
                 promise.finish(id);
             });
    return promise.future();
}

QFuture<ImResult<QList<GroupInfoResult>>>
WsGroupManager::fetchGroupsInfo(const QStringList& groupIds)
{
    using Result = ImResult<QList<GroupInfoResult>>;
    // The size comes first, so too many ids give the parameter error whatever the login state.
    if (groupIds.size() > kMaxGroupInfoIds) {
        return answered(Result::failure(code::kInvalidParameter,
                                        QStringLiteral("at most 50 groups at a time")));
    }
    // There is nothing to ask for an empty list, but it succeeds only when the connection is
    // ready; otherwise the caller gets the same failure that readiness() reports.
    if (groupIds.isEmpty()) {
        if (const auto ready = m_connection.readiness(); !ready.ok()) {
            return answered(Result::failureOf(ready));
        }
        return answered(Result::success({}));
    }
    ImPromise<QList<GroupInfoResult>> promise;
    onAnswer(
        m_connection.request(QStringLiteral("fetchGroupsInfo"),
                             {{QStringLiteral("groupIds"), QJsonArray::fromStringList(groupIds)}}),
        this, [promise](const ImResult<QJsonValue>& answer) {
            promise.finish(readAnswer<QList<GroupInfoResult>>(answer, readGroupsInfoAnswer));
        });
    return promise.future();
}

QFuture<ImResult<void>> WsGroupManager::updateGroupInfo(const GroupInfoUpdate& update)
{
    // The group id is required, while the name is checked only if the update sets it. An update
    // that leaves the name unset passes here and may change other fields.
    if (update.groupID.isEmpty() ||
        (update.groupName && update.groupName->toUtf8().size() > kMaxGroupNameBytes)) {
        return answered(ImResult<void>::failure(code::kInvalidParameter,
                                                QStringLiteral("invalid group update")));
    }
    ImPromise<void> promise;
    // The answer carries no value for the caller, so voidAnswer reduces it to success or failure.
    onAnswer(m_connection.request(QStringLiteral("updateGroupInfo"),
                                  {{QStringLiteral("update"), toJson(update)}}),
             this,
             [promise](const ImResult<QJsonValue>& answer) { promise.finish(voidAnswer(answer)); });
    return promise.future();
}

QFuture<ImResult<GroupMemberPage>> WsGroupManager::fetchGroupMembers(const QString& groupId,
                                                                     MemberFilter filter,
                                                                     const QString& nextSeq)
{
    if (groupId.isEmpty()) {
        return answered(ImResult<GroupMemberPage>::failure(code::kInvalidParameter,
                                                           QStringLiteral("no group id")));
    }
    ImPromise<GroupMemberPage> promise;
    // An empty nextSeq is sent as "0", so a caller may start with either and gets the same
    // request. For later pages the string is passed on unchanged.
    onAnswer(m_connection.request(
                 QStringLiteral("fetchGroupMembers"),
                 {{QStringLiteral("groupId"), groupId},
                  {QStringLiteral("filter"), memberFilterName(filter)},
                  {QStringLiteral("nextSeq"), nextSeq.isEmpty() ? QStringLiteral("0") : nextSeq}}),
             this, [promise](const ImResult<QJsonValue>& answer) {
                 promise.finish(readAnswer<GroupMemberPage>(answer, readGroupMembersAnswer));
             });
    return promise.future();
}

// The shared body of inviteToGroup and removeFromGroup. An empty user list is an error here,
// unlike in fetchGroupsInfo, where an empty list succeeds.
QFuture<ImResult<QList<MemberOperationResult>>>
WsGroupManager::memberCall(const QString& op, const QString& groupId, const QStringList& userIds)
{
    using Result = ImResult<QList<MemberOperationResult>>;
    if (groupId.isEmpty() || userIds.isEmpty()) {
        return answered(Result::failure(code::kInvalidParameter,
                                        QStringLiteral("a group and at least one user")));
    }
    ImPromise<QList<MemberOperationResult>> promise;
    onAnswer(m_connection.request(
                 op, {{QStringLiteral("groupId"), groupId},
                      {QStringLiteral("userIds"), QJsonArray::fromStringList(userIds)}}),
             this, [promise](const ImResult<QJsonValue>& answer) {
                 // The result is a list of MemberOperationResult, so success of the call as a
                 // whole does not by itself tell how a single user fared; callers must look at the
                 // entries.
                 promise.finish(
                     readAnswer<QList<MemberOperationResult>>(answer, readMemberResultsAnswer));
             });
    return promise.future();
}

QFuture<ImResult<QList<MemberOperationResult>>>
WsGroupManager::inviteToGroup(const QString& groupId, const QStringList& userIds)
{
    return memberCall(QStringLiteral("inviteToGroup"), groupId, userIds);
}

QFuture<ImResult<QList<MemberOperationResult>>>
WsGroupManager::removeFromGroup(const QString& groupId, const QStringList& userIds)
{
    return memberCall(QStringLiteral("removeFromGroup"), groupId, userIds);
}

void WsGroupManager::addGroupListener(GroupListener* listener)
{
    m_listeners.add(listener);
}

void WsGroupManager::removeGroupListener(GroupListener* listener)
{
    m_listeners.remove(listener);
}

void WsGroupManager::onEvent(const QString& event, const QJsonObject& data)
{
    if (event != QLatin1StringView("groupInfoChanged")) {
        return;
    }
    const auto changed = decodeGroupInfoChangedEvent(data);
    if (!changed.ok()) {
        qWarning("IM: dropped an unreadable group event");
        return;
    }
    // The id and the changes are handed over by reference from the local decoded event, which
    // lives until notify returns.
    m_listeners.notify([&](GroupListener& l) {
        l.onGroupInfoChanged(changed.data->groupId, changed.data->changes);
    });
}

} // namespace im
