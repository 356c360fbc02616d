#pragma once

#include <QString>

#include <functional>
#include <optional>

class AppLocalizations;

namespace im {
struct MessageRecord;
}

// The chat engine's readers of its own message formats that a conversation preview needs: the
// file name of a file message in the system's format, the contact-card test and the sentence of
// a group-tips element. The previews take them as one value so that the list does not depend on
// how the chat engine parses its messages.
struct ConversationPreviewReaders {
    std::function<std::optional<QString>(const im::MessageRecord&)> fileName;
    std::function<bool(const im::MessageRecord&)> isContactCard;
    std::function<std::optional<QString>(const im::MessageRecord&, const AppLocalizations&)>
        groupTipsText;

    // The readers the program uses.
    static const ConversationPreviewReaders& standard();
};
