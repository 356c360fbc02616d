/*
 * Recognises the friendship notice in layers. The message functions check the element and the
 * service mark, then pass the data to the parser that checks the JSON; the boolean form asks only
 * whether a payload came back.
 */
#include "features/chat/utils/friend_accepted_message.h"

#include "features/chat/utils/custom_message_json.h"
#include "im/message_record.h"

std::optional<ChatFriendAcceptedPayload> parseChatFriendAcceptedData(QStringView data)
{
    const auto json = custom_message_json::objectOfKind(data, u"varmesh.friend_accepted");
    if (!json) {
        return std::nullopt;
    }
    const QJsonValue requestId = json->value(QStringLiteral("request_id"));
    // A missing or null id passes, but a number such as 5 rejects the whole notice. The id itself
    // is not kept.
    if (!requestId.isUndefined() && !requestId.isNull() && !requestId.isString()) {
        return std::nullopt;
    }
    // The payload has no fields, so its presence is the whole answer.
    return ChatFriendAcceptedPayload{};
}

std::optional<ChatFriendAcceptedPayload>
parseChatFriendAcceptedMessage(const im::MessageRecord& message)
{
    const auto* custom = message.elem<im::CustomElem>();
    // Anyone can post this JSON; only the IM service's mark makes it the backend's notice.
    if (message.elemType != im::ElemType::Custom || custom == nullptr || !message.sentByService) {
        return std::nullopt;
    }
    return parseChatFriendAcceptedData(custom->data);
}

bool isChatFriendAcceptedMessage(const im::MessageRecord& message)
{
    return parseChatFriendAcceptedMessage(message).has_value();
}
