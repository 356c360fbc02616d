/*
 * Turns an incoming message into what its notification needs: the chat it belongs to, the sender's
 * name and a one-line preview. Each function is stateless and works from the record alone, apart
 * from preview(), which also takes the interface texts. conversationId() and chatTarget() test the
 * group before the user, so both settle on the same chat for a message that carries both ids.
 */
#include "features/notifications/message_notification_text.h"

#include "core/l10n/app_localizations.h"
#include "features/chat/utils/friend_accepted_message.h"
#include "im/message_record.h"

namespace message_notification_text {

namespace {

constexpr int kLogPreviewLength = 20;

} // namespace

std::optional<QString> conversationId(const im::MessageRecord& message)
{
    if (!message.groupID.isEmpty()) {
        return im::groupConversationId(message.groupID);
    }
    if (!message.userID.isEmpty()) {
        return im::c2cConversationId(message.userID);
    }
    return std::nullopt;
}

std::optional<ChatTarget> chatTarget(const im::MessageRecord& message)
{
    ChatTarget target;
    if (!message.groupID.isEmpty()) {
        target.kind = ChatKind::workGroup;
        target.id = message.groupID;
    } else if (!message.userID.isEmpty()) {
        target.kind = ChatKind::c2c;
        target.id = message.userID;
    } else {
        return std::nullopt;
    }
    target.title = message.nickName.isEmpty() ? target.id : message.nickName;
    return target;
}

QString senderName(const im::MessageRecord& message)
{
    // The order is the precedence: with an empty remark and the nickname "Li", the result is "Li"
    // and the name card is not looked at.
    for (const QString* name :
         {&message.friendRemark, &message.nickName, &message.nameCard, &message.sender}) {
        if (!name->isEmpty()) {
            return *name;
        }
    }
    // Null and empty differ here: a null user id gives the placeholder, while an empty one that is
    // not null is returned as it is.
    if (message.userID.isNull()) {
        return QStringLiteral("未知用户");
    }
    return message.userID;
}

QString preview(const im::MessageRecord& message, const AppLocalizations* texts)
{
    if (const auto* text = message.elem<im::TextElem>()) {
        return text->text;
    }
    if (const auto* custom = message.elem<im::CustomElem>()) {
        // A custom element is announced as a file unless it is the friend-accepted notice.
        if (!isChatFriendAcceptedMessage(message)) {
            return QStringLiteral("[文件]");
        }
        if (texts) {
            return texts->text(QStringLiteral("notificationFriendAccepted"));
        }
        return custom->desc.isNull() ? QStringLiteral("[消息]") : custom->desc;
    }
    if (message.elem<im::ImageElem>()) {
        return QStringLiteral("[图片]");
    }
    if (message.elem<im::VideoElem>()) {
        return QStringLiteral("[视频]");
    }
    if (message.elem<im::SoundElem>()) {
        return QStringLiteral("[语音]");
    }
    return QStringLiteral("[消息]");
}

QString logPreview(const QString& preview)
{
    if (preview.size() <= kLogPreviewLength) {
        return preview;
    }
    // The dots come on top of the limit: 20 units stay whole, 21 become 23.
    return preview.left(kLogPreviewLength) + QStringLiteral("...");
}

} // namespace message_notification_text
