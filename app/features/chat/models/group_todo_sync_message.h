#pragma once

#include "features/chat/models/group_todo_item.h"

#include <QString>

#include <optional>

namespace im {
struct MessageRecord;
}

enum class GroupTodoSyncAction { created, completed, deleted };

// The backend's notice that a to-do of a work group was created, completed or deleted: a
// "varmesh.group_todo" custom message.
struct GroupTodoSyncMessage {
    static inline const QString biz = QStringLiteral("varmesh.group_todo");

    GroupTodoSyncAction action = GroupTodoSyncAction::created;
    QString conversationId;
    std::optional<GroupTodoItem> todo;
    QString operatorName;

    std::optional<QString> todoId() const;

    friend bool operator==(const GroupTodoSyncMessage&, const GroupTodoSyncMessage&) = default;
};

// The event in custom data: the action is exactly "created", "completed" or "deleted", the
// conversation id non-empty, and a "todo" object a readable to-do (any other "todo" value gives
// no item).
std::optional<GroupTodoSyncMessage> parseGroupTodoSyncData(QStringView data);

// The event of a custom message. Only the backend sends these, and only into the group the
// to-do belongs to: a message that the IM service did not mark as the backend's, or that was
// sent to another conversation than the one the event names, is none, whatever its data.
std::optional<GroupTodoSyncMessage> parseGroupTodoSyncMessage(const im::MessageRecord& message);
