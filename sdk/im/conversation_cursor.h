#pragma once

#include "im/conversation_record.h"

#include <QString>

#include <optional>

namespace im {

// Where a page of a conversation list ended: the last row's place in the list's order (pinned
// first, then the newest activity, then the conversation id). The next page starts right after
// that place, so a row that moves between two pages shifts no other row into a repeat or a gap.
// It travels as the page's opaque `nextSeq`.
struct ConversationCursor {
    bool pinned = false;
    qint64 activeTime = 0;
    QString conversationID;

    static ConversationCursor at(const ConversationRecord& record);
    // True when `record` comes after this place in the list's order.
    bool precedes(const ConversationRecord& record) const;
    // The list's order itself: true when `a` comes before `b`.
    static bool inOrder(const ConversationRecord& a, const ConversationRecord& b);

    QString toText() const;
    // None for text that is no cursor.
    static std::optional<ConversationCursor> fromText(const QString& text);
};

} // namespace im
