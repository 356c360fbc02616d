/*
 * Judges from a message's own fields and a given time whether it has been recalled and whether its
 * sender may still recall it.
 */
#include "features/chat/utils/chat_message_revoke.h"

bool isChatMessageRevoked(const im::MessageRecord& message)
{
    return message.status == im::MessageStatus::Recalled;
}

bool canRevokeChatMessage(const im::MessageRecord& message, qint64 nowSeconds)
{
    if (!message.isSelf || isChatMessageRevoked(message) ||
        message.status == im::MessageStatus::Sending ||
        message.status == im::MessageStatus::SendFailed || message.msgID.trimmed().isEmpty() ||
        message.timestamp <= 0) {
        return false;
    }
    // The limit is inclusive: a message stamped 1000 passes at 1120 and fails at 1121.
    return nowSeconds - message.timestamp <= kChatRevokeWindowSeconds;
}
