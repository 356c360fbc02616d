/*
 * Builds what a reply or pin shows of a message, its text and its sender's name, and the
 * conversation id a reply carries. chatMessagePreview resolves the text first and looks for a name
 * only when there is text.
 */
#include "features/chat/utils/chat_message_preview.h"

#include "features/chat/utils/chat_message_text.h"
#include "features/chat/utils/pinned_message_text.h"
#include "features/conversation/models/chat_target.h"
#include "im/message_record.h"

#include <algorithm>
#include <array>

QString replyConversationId(const ChatTarget& target, const QString& signedInUserId)
{
    if (target.kind == ChatKind::workGroup) {
        return target.conversationId();
    }
    std::array<QString, 2> ids{signedInUserId, target.id};
    // Sorting makes the id independent of who is signed in: users b and a give "c2c:a:b" on both
    // sides.
    std::sort(ids.begin(), ids.end());
    return QStringLiteral("c2c:") + ids[0] + QLatin1Char(':') + ids[1];
}

QString chatPreviewSenderName(const im::MessageRecord& message, const ChatPreviewNames& names)
{
    if (message.isSelf) {
        const QString own = names.ownDisplayName.trimmed();
        // A blank own name does not end the search; the message goes on through the steps below.
        if (!own.isEmpty()) {
            return own;
        }
    }
    const QString sender = message.sender.trimmed();
    if (names.workGroup && !sender.isEmpty()) {
        // The order of this list is the priority. A source that is not set is skipped, and a name
        // of spaces counts as none.
        for (const auto& source : {names.remark, names.memberDisplayName}) {
            const QString name = source ? source(sender).trimmed() : QString();
            if (!name.isEmpty()) {
                return name;
            }
        }
    }
    const QString fromMessage = resolvePinnedMessageSenderName(message);
    return fromMessage.isEmpty() ? names.chatTitle.trimmed() : fromMessage;
}

std::optional<ChatMessagePreview> chatMessagePreview(const im::MessageRecord& message,
                                                     const AppLocalizations& texts,
                                                     const ChatPreviewNames& names)
{
    const QString text = resolveChatMessageText(message, texts).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QString senderName = chatPreviewSenderName(message, names);
    if (senderName.isEmpty()) {
        return std::nullopt;
    }
    return ChatMessagePreview{text, senderName};
}
