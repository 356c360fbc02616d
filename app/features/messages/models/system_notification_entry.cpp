#include "features/messages/models/system_notification_entry.h"

#include "features/contacts/models/friend_requests_state.h"

#include <algorithm>

std::optional<SystemNotificationEntry> systemNotificationEntryFor(const FriendRequestsState& state)
{
    QList<FriendRequest> pending;
    for (const FriendRequest& request : state.requests()) {
        if (request.status == FriendRequestStatus::pending) {
            pending.append(request);
        }
    }
    if (pending.isEmpty()) {
        return std::nullopt;
    }
    const auto newest = std::max_element(pending.cbegin(), pending.cend(),
                                         [](const FriendRequest& a, const FriendRequest& b) {
                                             return a.createdAtMicros < b.createdAtMicros;
                                         });
    return SystemNotificationEntry{static_cast<int>(pending.size()), newest->requester.displayName};
}
