#include "features/messages/utils/conversation_preview_readers.h"

const ConversationPreviewReaders& ConversationPreviewReaders::standard()
{
    // The chat engine's file, contact-card and group-tips readers take these places once it
    // offers them; until then such messages preview as their element type.
    static const ConversationPreviewReaders readers{
        [](const im::MessageRecord&) { return std::optional<QString>(); },
        [](const im::MessageRecord&) { return false; },
        [](const im::MessageRecord&, const AppLocalizations&) { return std::optional<QString>(); },
    };
    return readers;
}
