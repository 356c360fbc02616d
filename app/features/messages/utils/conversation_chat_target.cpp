#include "features/messages/utils/conversation_chat_target.h"

#include "im/conversation_record.h"

std::optional<ChatTarget> toChatTarget(const im::ConversationRecord& conversation,
                                       const QString& title)
{
    ChatTarget target;
    target.title = title;
    if (conversation.type == im::ConversationType::C2c) {
        target.kind = ChatKind::c2c;
        target.id = conversation.userID.trimmed();
    } else if (conversation.type == im::ConversationType::Group) {
        target.kind = ChatKind::workGroup;
        target.id = conversation.groupID.trimmed();
    }
    if (target.id.isEmpty()) {
        return std::nullopt;
    }
    return target;
}
