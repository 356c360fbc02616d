/*
 * Turns a contact card into custom message data and reads it back. Both writers share one ordered
 * member list, so the JSON object and the JSON text always hold the same members. Reading is done
 * in two stages: the decoder fills gaps with empty values, and the message parser then decides
 * whether the card is usable.
 */
#include "features/chat/models/chat_contact_card_payload.h"

#include "core/network/json_decode_error.h"
#include "core/network/json_fields.h"
#include "features/chat/utils/custom_message_json.h"
#include "features/chat/utils/ordered_json_object.h"

namespace {

OrderedJsonObject orderedJson(const ChatContactCardPayload& card)
{
    OrderedJsonObject json;
    json.append(QStringLiteral("biz"), ChatContactCardPayload::biz)
        .append(QStringLiteral("version"), 1)
        .append(QStringLiteral("user_id"), card.userId)
        .append(QStringLiteral("nickname"), card.nickname);
    // No URL and an empty URL give the same data, so a reader cannot tell them apart.
    if (card.avatarUrl && !card.avatarUrl->isEmpty()) {
        json.append(QStringLiteral("avatar_url"), *card.avatarUrl);
    }
    return json;
}

} // namespace

std::optional<ChatContactCardPayload> ChatContactCardPayload::fromJson(const QJsonObject& json)
{
    using json_fields::optionalString;
    try {
        ChatContactCardPayload card;
        // A missing id or nickname becomes an empty string here; parseChatContactCardMessage is
        // what turns such a card away.
        card.userId = optionalString(json, u"user_id").value_or(QString());
        card.nickname = optionalString(json, u"nickname").value_or(QString());
        card.avatarUrl = optionalString(json, u"avatar_url");
        return card;
    } catch (const JsonDecodeError&) {
        return std::nullopt;
    }
}

QJsonObject ChatContactCardPayload::toJson() const
{
    return orderedJson(*this).toJsonObject();
}

QString ChatContactCardPayload::toJsonString() const
{
    return orderedJson(*this).toJsonString();
}

std::optional<ChatContactCardPayload> parseChatContactCardMessage(const im::MessageRecord& message)
{
    const auto json = custom_message_json::objectOfKind(message, ChatContactCardPayload::biz);
    if (!json) {
        return std::nullopt;
    }
    auto card = ChatContactCardPayload::fromJson(*json);
    if (!card || card->userId.isEmpty() || card->nickname.isEmpty()) {
        return std::nullopt;
    }
    return card;
}

bool isChatContactCardMessage(const im::MessageRecord& message)
{
    // Decodes the whole card, so a caller that needs its contents should parse once and test the
    // result.
    return parseChatContactCardMessage(message).has_value();
}
