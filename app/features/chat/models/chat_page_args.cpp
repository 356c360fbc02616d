/*
 * Converts the chat page's argument to and from JSON. The "type" entry is written for readers of
 * the JSON, but fromJson() does not look at it.
 */
#include "features/chat/models/chat_page_args.h"

#include "core/network/json_fields.h"

QJsonObject ChatPageArgs::toJson() const
{
    QJsonObject json{{QStringLiteral("type"), QStringLiteral("chatPageArgs")},
                     {QStringLiteral("target"), target.toJson()}};
    // The test here does not trim: an id of spaces only is written, and fromJson() then reads it
    // back as none.
    if (locateMessageId && !locateMessageId->isEmpty()) {
        json.insert(QStringLiteral("locateMessageId"), *locateMessageId);
    }
    return json;
}

ChatPageArgs ChatPageArgs::fromJson(const QJsonObject& json)
{
    ChatPageArgs args;
    const QJsonValue target = json.value(QStringLiteral("target"));
    if (target.isObject()) {
        args.target = ChatTarget::fromJson(target.toObject());
    }
    const QString locate =
        json_fields::optionalString(json, u"locateMessageId").value_or(QString()).trimmed();
    if (!locate.isEmpty()) {
        args.locateMessageId = locate;
    }
    return args;
}
