/*
 * Wraps the chat parsers in one set of readers, built on the first call and shared by reference
 * afterwards.
 */
#include "features/messages/utils/conversation_preview_readers.h"

#include "features/chat/models/chat_contact_card_payload.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/utils/chat_message_text.h"
#include "im/message_record.h"

const ConversationPreviewReaders& ConversationPreviewReaders::standard()
{
    static const ConversationPreviewReaders readers{
        [](const im::MessageRecord& message) -> std::optional<QString> {
            const auto file = parseChatFileMessage(message);
            // No value means the message is not a file message; a parsed file with an empty name
            // still counts as one.
            return file ? std::optional(file->fileName) : std::nullopt;
        },
        [](const im::MessageRecord& message) { return isChatContactCardMessage(message); },
        [](const im::MessageRecord& message, const AppLocalizations& texts) {
            return resolveGroupTipsText(message, texts);
        },
    };
    return readers;
}
