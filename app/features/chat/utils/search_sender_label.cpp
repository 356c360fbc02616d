/*
 * Picks the sender label through early returns, testing for an own message before the kind of
 * chat.
 */
#include "features/chat/utils/search_sender_label.h"

#include "im/message_record.h"

QString resolveSearchSenderLabel(bool isGroup, const im::MessageRecord& message,
                                 const QString& fallback)
{
    if (message.isSelf) {
        return QStringLiteral("我");
    }
    if (!isGroup) {
        return fallback;
    }
    // Only other people's group messages get here; elsewhere the record's nickname is not
    // consulted.
    const QString nickName = message.nickName.trimmed();
    if (!nickName.isEmpty()) {
        return nickName;
    }
    const QString sender = message.sender.trimmed();
    return sender.isEmpty() ? fallback : sender;
}
