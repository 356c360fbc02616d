#pragma once

#include <QObject>

// Where the last load of the incoming friend requests stands.
namespace friend_requests_status {
Q_NAMESPACE

enum class FriendRequestsStatus { idle, loading, loaded, error };
Q_ENUM_NS(FriendRequestsStatus)

} // namespace friend_requests_status

using FriendRequestsStatus = friend_requests_status::FriendRequestsStatus;
