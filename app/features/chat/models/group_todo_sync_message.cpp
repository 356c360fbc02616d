/*
 * Reads to-do events in two stages. The data parser checks the contents alone; the message parser
 * first checks how the message was sent, then runs the data parser, then compares the event's
 * conversation with the message's own. A refusal at either stage is nullopt.
 */
#include "features/chat/models/group_todo_sync_message.h"

#include "core/network/json_decode_error.h"
#include "core/network/json_fields.h"
#include "features/chat/utils/custom_message_json.h"
#include "im/message_record.h"

std::optional<QString> GroupTodoSyncMessage::todoId() const
{
    // An event may be valid without a to-do, so callers must be ready for no id.
    if (!todo) {
        return std::nullopt;
    }
    return todo->id;
}

std::optional<GroupTodoSyncMessage> parseGroupTodoSyncData(QStringView data)
{
    using json_fields::optionalString;
    const auto json = custom_message_json::objectOfKind(data, GroupTodoSyncMessage::biz);
    if (!json) {
        return std::nullopt;
    }
    try {
        GroupTodoSyncMessage sync;
        const QString action = optionalString(*json, u"action").value_or(QString());
        if (action == u"created") {
            sync.action = GroupTodoSyncAction::created;
        } else if (action == u"completed") {
            sync.action = GroupTodoSyncAction::completed;
        } else if (action == u"deleted") {
            sync.action = GroupTodoSyncAction::deleted;
        } else {
            // An unknown or absent action rejects the event, so the default action set in the
            // struct is never taken for a received one.
            return std::nullopt;
        }
        sync.conversationId = optionalString(*json, u"conversation_id").value_or(QString());
        if (sync.conversationId.isEmpty()) {
            return std::nullopt;
        }
        const QJsonValue todo = json->value(QStringLiteral("todo"));
        if (todo.isObject()) {
            sync.todo = GroupTodoItem::fromApiJson(todo.toObject());
            if (!sync.todo) {
                return std::nullopt;
            }
        }
        // Called for its type check only; the value is not kept.
        optionalString(*json, u"operator_user_id");
        sync.operatorName = optionalString(*json, u"operator_name").value_or(QString());
        return sync;
    } catch (const JsonDecodeError&) {
        return std::nullopt;
    }
}

std::optional<GroupTodoSyncMessage> parseGroupTodoSyncMessage(const im::MessageRecord& message)
{
    const auto* custom = message.elem<im::CustomElem>();
    // The null check must come before custom->data is read below. Without the service mark the
    // data is not even parsed.
    if (message.elemType != im::ElemType::Custom || custom == nullptr || !message.sentByService) {
        return std::nullopt;
    }
    auto sync = parseGroupTodoSyncData(custom->data);
    // A message without a group id is refused even when the conversation ids match.
    if (!sync || message.groupID.isEmpty() || sync->conversationId != message.conversationId()) {
        return std::nullopt;
    }
    return sync;
}
