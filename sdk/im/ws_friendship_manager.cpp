/*
 * Fetches user and friend profiles over the shared connection and passes friend changes on to
 * listeners. Both fetches follow one path: precheck may settle the call without a request,
 * otherwise the ids are sent and the answer callback finishes a promise whose future the caller
 * already holds. Events come the other way, through the connection's signal into onEvent, which
 * decodes them and notifies the listeners.
 */
#include "im/ws_friendship_manager.h"

#include "im/im_codes.h"
#include "im/im_promise.h"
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

// An empty list succeeds at once once logged in; more than the limit is a caller's mistake.
template <typename T>
std::optional<ImResult<QList<T>>> precheck(const WsConnection& connection, const QStringList& ids)
{
    // The size is checked before readiness, so a list that is too long is reported as invalid even
    // when nobody is logged in. A list of exactly kMaxUsersInfoIds passes.
    if (ids.size() > kMaxUsersInfoIds) {
        return ImResult<QList<T>>::failure(code::kInvalidParameter,
                                           QStringLiteral("at most 100 users at a time"));
    }
    if (ids.isEmpty()) {
        if (const auto ready = connection.readiness(); !ready.ok()) {
            return ImResult<QList<T>>::failureOf(ready);
        }
        return ImResult<QList<T>>::success({});
    }
    // No early result: the caller must send the request.
    return std::nullopt;
}

} // namespace

WsFriendshipManager::WsFriendshipManager(WsConnection& connection, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
{
    // The signal carries the service's other events too, so onEvent has to filter by name.
    connect(&m_connection, &WsConnection::eventReceived, this, &WsFriendshipManager::onEvent);
}

QFuture<ImResult<QList<UserProfile>>>
WsFriendshipManager::fetchUsersInfo(const QStringList& userIds)
{
    if (auto early = precheck<UserProfile>(m_connection, userIds)) {
        return answered(*early);
    }
    ImPromise<QList<UserProfile>> promise;
    // The callback holds its own copy of the promise, since the local one is gone when the answer
    // arrives. Copies share one result, which is how the returned future gets it.
    onAnswer(
        m_connection.request(QStringLiteral("fetchUsersInfo"),
                             {{QStringLiteral("userIds"), QJsonArray::fromStringList(userIds)}}),
        this, [promise](const ImResult<QJsonValue>& answer) {
            promise.finish(readAnswer<QList<UserProfile>>(answer, readUsersInfoAnswer));
        });
    return promise.future();
}

QFuture<ImResult<QList<FriendInfoResult>>>
WsFriendshipManager::fetchFriendsInfo(const QStringList& userIds)
{
    if (auto early = precheck<FriendInfoResult>(m_connection, userIds)) {
        return answered(*early);
    }
    ImPromise<QList<FriendInfoResult>> promise;
    onAnswer(
        m_connection.request(QStringLiteral("fetchFriendsInfo"),
                             {{QStringLiteral("userIds"), QJsonArray::fromStringList(userIds)}}),
        this, [promise](const ImResult<QJsonValue>& answer) {
            promise.finish(readAnswer<QList<FriendInfoResult>>(answer, readFriendsInfoAnswer));
        });
    return promise.future();
}

void WsFriendshipManager::addFriendshipListener(FriendshipListener* listener)
{
    m_listeners.add(listener);
}

void WsFriendshipManager::removeFriendshipListener(FriendshipListener* listener)
{
    m_listeners.remove(listener);
}

void WsFriendshipManager::onEvent(const QString& event, const QJsonObject& data)
{
    if (event != QLatin1StringView("friendInfoChanged")) {
        return;
    }
    const auto friends = decodeFriendInfoChangedEvent(data);
    if (!friends.ok()) {
        qWarning("IM: dropped an unreadable friend event");
        return;
    }
    // The listeners get a reference into the local result, valid only during the call.
    m_listeners.notify([&](FriendshipListener& l) { l.onFriendInfoChanged(*friends.data); });
}

} // namespace im
