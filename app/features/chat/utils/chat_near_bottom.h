#pragma once

#include "im/message_record.h"

#include <QList>

#include <optional>

// Whether the chat's message list shows the newest messages: pure functions over the list's
// geometry, which the page measures on every scroll. The list is drawn from the bottom up, so an
// offset of 0 is the newest end and the largest offset the oldest loaded message.
namespace chat_near_bottom {

// The list counts as at the bottom while its offset is at most this many logical pixels.
inline constexpr qreal kNearBottomOffset = 120;
// It also counts as at the bottom while a row at most this many places from the newest message
// is visible.
inline constexpr int kNearBottomDistance = 3;
// Older messages are asked for once the offset reaches the largest offset less this.
inline constexpr qreal kLoadOlderMargin = 120;

// The list's scroll position; the extents are absent before the first layout.
struct ScrollPosition {
    qreal offset = 0;
    std::optional<qreal> minExtent;
    std::optional<qreal> maxExtent;
};

// The rows on screen, by row number of the page's list (pending uploads first, then the messages
// from the newest), each at least partly inside the viewport; an empty range when none is.
struct VisibleRows {
    int first = -1;
    int last = -1;
};

// True without extents, when everything fits, or while the offset is at most 120.
bool isNearBottomByPixels(const ScrollPosition& position);

// The smallest distance from the newest message (0 = the newest) of a visible message row, with
// `messageCount` messages below `uploadCount` pending uploads; 0 without messages, none when no
// message row is visible.
std::optional<int> minVisibleDistanceFromLatest(int messageCount, int uploadCount,
                                                const VisibleRows& visible);

// By the offset alone, else (with a measured viewport) by the newest visible message row.
bool isNearBottom(const ScrollPosition& position, int messageCount, int uploadCount,
                  const std::optional<VisibleRows>& visible);

// Whether scrolling reached the oldest end closely enough to ask for older messages.
bool shouldLoadOlder(const ScrollPosition& position);

} // namespace chat_near_bottom

// The messages at the newest end of `next` that `previous` did not have (messages without a key
// are skipped); 0 unless `next` is longer.
int countNewTailMessages(const QList<im::MessageRecord>& next,
                         const QList<im::MessageRecord>& previous);
