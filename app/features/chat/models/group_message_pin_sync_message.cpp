/*
 * Turns pin and unpin notices into JSON and back. Both output methods share one ordered builder,
 * so the object and the text come from the same members. The parser reads those keys back and
 * gives nullopt for a message it can't accept, and the predicate is simply whether that parser
 * succeeded.
 */
#include "features/chat/models/group_message_pin_sync_message.h"

#include "core/network/json_decode_error.h"
#include "core/network/json_fields.h"
#include "features/chat/utils/custom_message_json.h"
#include "features/chat/utils/ordered_json_object.h"

namespace {

const QString kPinned = QStringLiteral("pinned");
const QString kUnpinned = QStringLiteral("unpinned");

OrderedJsonObject orderedJson(const GroupMessagePinSyncMessage& sync)
{
    OrderedJsonObject json;
    // The order of these calls is the member order of the text. The parse function below does not
    // itself read "version".
    json.append(QStringLiteral("biz"), GroupMessagePinSyncMessage::biz)
        .append(QStringLiteral("version"), 1)
        .append(QStringLiteral("action"),
                sync.action == GroupMessagePinAction::pinned ? kPinned : kUnpinned)
        .append(QStringLiteral("conversation_id"), sync.conversationId)
        .append(QStringLiteral("message_id"), sync.messageId)
        .append(QStringLiteral("sender_name"), sync.senderName)
        .append(QStringLiteral("content"), sync.content);
    // The parser reads an absent preview as an empty one, so leaving it out loses nothing.
    if (!sync.previewText.isEmpty()) {
        json.append(QStringLiteral("preview_text"), sync.previewText);
    }
    return json;
}

} // namespace

QJsonObject GroupMessagePinSyncMessage::toJson() const
{
    return orderedJson(*this).toJsonObject();
}

QString GroupMessagePinSyncMessage::toJsonString() const
{
    return orderedJson(*this).toJsonString();
}

std::optional<GroupMessagePinSyncMessage>
parseGroupMessagePinSyncMessage(const im::MessageRecord& message)
{
    using json_fields::optionalString;
    const auto json = custom_message_json::objectOfKind(message, GroupMessagePinSyncMessage::biz);
    if (!json) {
        return std::nullopt;
    }
    // A member of the wrong JSON type throws, and the catch below turns that into the same nullopt
    // as any other refusal.
    try {
        GroupMessagePinSyncMessage sync;
        // An absent action becomes an empty text, which matches neither word and is refused. The
        // comparison is case-sensitive, so "Pinned" is refused too.
        const QString action = optionalString(*json, u"action").value_or(QString());
        if (action == kPinned) {
            sync.action = GroupMessagePinAction::pinned;
        } else if (action == kUnpinned) {
            sync.action = GroupMessagePinAction::unpinned;
        } else {
            return std::nullopt;
        }
        sync.conversationId = optionalString(*json, u"conversation_id").value_or(QString());
        sync.messageId = optionalString(*json, u"message_id").value_or(QString());
        sync.senderName = optionalString(*json, u"sender_name").value_or(QString());
        sync.content = optionalString(*json, u"content").value_or(QString());
        sync.previewText = optionalString(*json, u"preview_text").value_or(QString());
        // The message id, sender name and content have no such check, so callers must expect them
        // to be empty.
        if (sync.conversationId.isEmpty()) {
            return std::nullopt;
        }
        return sync;
    } catch (const JsonDecodeError&) {
        return std::nullopt;
    }
}

bool isGroupMessagePinSyncMessage(const im::MessageRecord& message)
{
    // This does a full parse; a caller that needs the contents should parse once and test the
    // result.
    return parseGroupMessagePinSyncMessage(message).has_value();
}
