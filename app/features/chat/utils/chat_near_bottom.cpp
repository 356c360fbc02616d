/*
 * Decides from scroll geometry whether a chat counts as showing its newest messages and when older
 * ones should be loaded. isNearBottom trusts the offset first and looks at the visible rows only
 * when the offset is too large. countNewTailMessages works apart from the geometry, comparing two
 * states of the message list by message key.
 */
#include "features/chat/utils/chat_near_bottom.h"

#include "features/chat/models/chat_state.h"

#include <QSet>

namespace chat_near_bottom {

bool isNearBottomByPixels(const ScrollPosition& position)
{
    if (!position.minExtent || !position.maxExtent) {
        return true;
    }
    if (*position.maxExtent <= 0) {
        return true;
    }
    return position.offset <= kNearBottomOffset;
}

std::optional<int> minVisibleDistanceFromLatest(int messageCount, int uploadCount,
                                                const VisibleRows& visible)
{
    if (messageCount <= 0) {
        return 0;
    }
    if (visible.first < 0 || visible.last < visible.first) {
        return std::nullopt;
    }
    // Message rows sit above the uploads, the newest first: row r shows distance r - uploads.
    const int firstMessageRow = std::max(visible.first, uploadCount);
    // With 2 uploads and 10 messages, rows 1 to 5 start at message row 2, distance 0. Rows 0 to 1
    // show uploads only, and rows from 12 on hold no message, so both give none.
    if (firstMessageRow > visible.last || firstMessageRow >= uploadCount + messageCount) {
        return std::nullopt;
    }
    return firstMessageRow - uploadCount;
}

bool isNearBottom(const ScrollPosition& position, int messageCount, int uploadCount,
                  const std::optional<VisibleRows>& visible)
{
    if (isNearBottomByPixels(position)) {
        return true;
    }
    if (!visible) {
        return false;
    }
    // Tall rows can push the offset past the pixel limit while one of the newest messages is still
    // on screen; the row distance covers that case.
    const std::optional<int> distance =
        minVisibleDistanceFromLatest(messageCount, uploadCount, *visible);
    return distance && *distance <= kNearBottomDistance;
}

bool shouldLoadOlder(const ScrollPosition& position)
{
    // Without the test for a positive extent, a list that fits the viewport would pass at offset
    // 0, since 0 >= 0 - 120. With an extent of 1000, loading starts at 880.
    return position.minExtent && position.maxExtent && *position.maxExtent > 0 &&
           position.offset >= *position.maxExtent - kLoadOlderMargin;
}

} // namespace chat_near_bottom

int countNewTailMessages(const QList<im::MessageRecord>& next,
                         const QList<im::MessageRecord>& previous)
{
    if (next.size() <= previous.size()) {
        return 0;
    }
    QSet<QString> known;
    known.reserve(previous.size());
    for (const im::MessageRecord& message : previous) {
        if (const std::optional<QString> key = chatMessageKey(message)) {
            known.insert(*key);
        }
    }
    int count = 0;
    // Walks back from the newest end and stops at the first known key, so older messages added in
    // front are not counted: from [b, c] to [a, b, c, d] the count is 1.
    for (qsizetype i = next.size() - 1; i >= 0; --i) {
        const std::optional<QString> key = chatMessageKey(next.at(i));
        if (!key) {
            continue;
        }
        if (known.contains(*key)) {
            break;
        }
        ++count;
    }
    return count;
}
