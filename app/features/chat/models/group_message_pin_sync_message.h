#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace im {
struct MessageRecord;
}

enum class GroupMessagePinAction { pinned, unpinned };

// A pin or unpin of a chat's message, told to the chat's other members by a
// "varmesh.message_pin" custom message.
struct GroupMessagePinSyncMessage {
    static inline const QString biz = QStringLiteral("varmesh.message_pin");

    GroupMessagePinAction action = GroupMessagePinAction::pinned;
    QString conversationId;
    QString messageId;
    QString senderName;
    QString content;
    QString previewText;

    QJsonObject toJson() const;
    // The custom data: the members in their fixed order, "preview_text" only when non-empty.
    QString toJsonString() const;

    friend bool operator==(const GroupMessagePinSyncMessage&,
                           const GroupMessagePinSyncMessage&) = default;
};

// The action is exactly "pinned" or "unpinned" and the conversation id is non-empty.
std::optional<GroupMessagePinSyncMessage>
parseGroupMessagePinSyncMessage(const im::MessageRecord& message);
bool isGroupMessagePinSyncMessage(const im::MessageRecord& message);
