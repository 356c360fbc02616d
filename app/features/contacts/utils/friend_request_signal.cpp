/*
 * Recognises the backend's friend-request signal in two stages: the message's type and service
 * mark are checked first, then its data text is parsed and validated as JSON. The yes-or-no check
 * runs the same full parse, so it can't disagree with the payload function. A rejection is an
 * empty optional, whatever its cause.
 */
#include "features/contacts/utils/friend_request_signal.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace {

const QString kBiz = QStringLiteral("varmesh.friend_request_created");

// A text member, "" when absent or null; nothing when it holds another type.
std::optional<QString> optionalText(const QJsonObject& object, QStringView key)
{
    // QJsonObject::value gives Undefined for an absent key, so absent and null both end as an
    // empty text, while a number such as 5 is refused rather than converted.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return QString();
    }
    if (!value.isString()) {
        return std::nullopt;
    }
    return value.toString();
}

} // namespace

std::optional<FriendRequestCreatedPayload>
parseFriendRequestCreatedMessage(const im::MessageRecord& message)
{
    if (message.elemType != im::ElemType::Custom || !message.sentByService) {
        return std::nullopt;
    }
    // A null element becomes absent data, which the parser rejects like any other unusable text.
    const auto* custom = message.elem<im::CustomElem>();
    return parseFriendRequestCreatedData(custom ? std::optional<QString>(custom->data)
                                                : std::nullopt);
}

std::optional<FriendRequestCreatedPayload>
parseFriendRequestCreatedData(const std::optional<QString>& data)
{
    if (!data) {
        return std::nullopt;
    }
    const QString trimmed = data->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue biz = object.value(u"biz");
    if (!biz.isString() || biz.toString() != kBiz) {
        return std::nullopt;
    }
    const auto requestId = optionalText(object, u"request_id");
    const auto requesterPublicId = optionalText(object, u"requester_public_id");
    const auto requesterName = optionalText(object, u"requester_name");
    // The outer optional tells a wrong type from a missing member: a "request_id" of 7 rejects the
    // signal, while a missing one gives a payload with an empty id. The name is checked but not
    // handed on.
    if (!requestId || !requesterPublicId || !requesterName) {
        return std::nullopt;
    }
    return FriendRequestCreatedPayload{*requestId, *requesterPublicId};
}

bool isFriendRequestCreatedMessage(const im::MessageRecord& message)
{
    return parseFriendRequestCreatedMessage(message).has_value();
}
