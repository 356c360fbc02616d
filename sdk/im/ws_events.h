#pragma once

#include "im/conversation_record.h"
#include "im/group_records.h"
#include "im/im_result.h"
#include "im/message_record.h"
#include "im/user_records.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace im {

// Decoders of the data of the service's events, one per event; a wrong type or a missing
// required part fails with 90003 and the text of what was wrong, and the event is dropped.

struct ConversationsEvent {
    QList<ConversationRecord> conversations;
    qint64 version = 0;
};

struct ConversationsDeletedEvent {
    QStringList conversationIDs;
    qint64 version = 0;
};

struct MessageRecalledEvent {
    QString msgID;
    std::optional<UserProfile> revoker;
};

struct GroupInfoChangedEvent {
    QString groupId;
    QList<GroupChangeInfo> changes;
};

// "conversationsNew" and "conversationsChanged".
ImResult<ConversationsEvent> decodeConversationsEvent(const QJsonObject& data);
ImResult<ConversationsDeletedEvent> decodeConversationsDeletedEvent(const QJsonObject& data);
ImResult<MessageRecord> decodeNewMessageEvent(const QJsonObject& data);
ImResult<MessageRecalledEvent> decodeMessageRecalledEvent(const QJsonObject& data);
ImResult<QList<ReadReceipt>> decodeReadReceiptsEvent(const QJsonObject& data);
ImResult<GroupInfoChangedEvent> decodeGroupInfoChangedEvent(const QJsonObject& data);
ImResult<QList<FriendRecord>> decodeFriendInfoChangedEvent(const QJsonObject& data);

} // namespace im
