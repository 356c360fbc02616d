#pragma once

#include <QString>

#include <optional>

class FriendRequestsState;

// The summary of the pending incoming friend requests that the messages page's system row shows.
struct SystemNotificationEntry {
    int pendingCount = 0;
    QString latestRequesterName;

    friend bool operator==(const SystemNotificationEntry&,
                           const SystemNotificationEntry&) = default;
};

// None without pending requests; else their number and the requester of the newest one.
std::optional<SystemNotificationEntry> systemNotificationEntryFor(const FriendRequestsState& state);
