/*
 * Reads custom message data as a JSON object of one kind. The record overload checks the element
 * and hands its data to the text overload, which parses it and compares "biz". Each rejection is
 * nullopt, so a caller can't tell broken JSON from another kind.
 */
#include "features/chat/utils/custom_message_json.h"

#include "im/message_record.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace custom_message_json {

std::optional<QJsonObject> objectOfKind(QStringView data, QStringView biz)
{
    const QStringView trimmed = data.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    // A top-level array such as [1] parses without an error, so the object test is needed too.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    QJsonObject object = document.object();
    const QJsonValue kind = object.value(QStringLiteral("biz"));
    // toString() gives an empty string for a number or a missing value, so the type is tested
    // first.
    if (!kind.isString() || kind.toString() != biz) {
        return std::nullopt;
    }
    return object;
}

std::optional<QJsonObject> objectOfKind(const im::MessageRecord& message, QStringView biz)
{
    const auto* custom = message.elem<im::CustomElem>();
    if (message.elemType != im::ElemType::Custom || custom == nullptr) {
        return std::nullopt;
    }
    return objectOfKind(custom->data, biz);
}

} // namespace custom_message_json
