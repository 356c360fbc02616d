#pragma once

#include "features/conversation/models/chat_target.h"

#include <QString>

#include <optional>

namespace im {
struct ConversationRecord;
} // namespace im

// The chat a conversation opens, titled `title`: a one-to-one chat with the trimmed user id or a
// work group with the trimmed group id; none for another type or a blank id, and then the
// conversation offers no chat.
std::optional<ChatTarget> toChatTarget(const im::ConversationRecord& conversation,
                                       const QString& title);
