#pragma once

#include <QString>

// The ids of system notifications. Chat notifications and friend-request notifications share
// one facility, so their ids live in two disjoint ranges: a chat id never replaces a
// friend-request notification nor the other way round.
namespace notification_ids {

// Chat notifications count up from 0 and start again at 0 below this bound.
inline constexpr int kChatIdLimit = 1 << 30;

// The id that follows `chatId` among chat notifications.
int nextChatId(int chatId);

// The same id for the same request id in every run, at or above kChatIdLimit and within a
// signed 32-bit integer.
int friendRequestId(const QString& requestId);

} // namespace notification_ids
