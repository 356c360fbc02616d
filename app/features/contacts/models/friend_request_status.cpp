/*
 * Maps a status text to its enum value by exact match after lowering the case, so "ACCEPTED" gives
 * accepted and "cancelled" pending.
 */
#include "features/contacts/models/friend_request_status.h"

namespace friend_request_status {

FriendRequestStatus fromString(const QString& text)
{
    const QString lower = text.toLower();
    if (lower == QLatin1String("accepted")) {
        return FriendRequestStatus::accepted;
    }
    if (lower == QLatin1String("rejected")) {
        return FriendRequestStatus::rejected;
    }
    return FriendRequestStatus::pending;
}

} // namespace friend_request_status
