#pragma once

#include "features/messages/utils/conversation_preview_readers.h"

#include <QString>

class AppLocalizations;

namespace im {
struct ConversationRecord;
struct MessageRecord;
} // namespace im

// The one-line preview of a conversation row: the draft when there is one, else its last
// message. Pure; called for every row on every rebuild.
QString buildConversationPreview(
    const im::ConversationRecord& conversation, const AppLocalizations& texts,
    const ConversationPreviewReaders& readers = ConversationPreviewReaders::standard());

// The one-line text of a message: a recall notice, a known custom kind, the text, or the
// bracketed kind of message.
QString buildMessagePreview(
    const im::MessageRecord& message, const AppLocalizations& texts,
    const ConversationPreviewReaders& readers = ConversationPreviewReaders::standard());
