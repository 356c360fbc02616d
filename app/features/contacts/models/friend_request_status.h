#pragma once

#include <QObject>
#include <QString>

// The state of one friend request.
namespace friend_request_status {
Q_NAMESPACE

enum class FriendRequestStatus { pending, accepted, rejected };
Q_ENUM_NS(FriendRequestStatus)

// Compared in lower case with "pending", "accepted" and "rejected"; any other text is pending.
FriendRequestStatus fromString(const QString& text);

} // namespace friend_request_status

using FriendRequestStatus = friend_request_status::FriendRequestStatus;
