/*
 * Reads single members of a JSON object without converting between types. The optional readers
 * share one path: presentValue() sorts out absent and null members, then a type check either
 * passes or ends in throwWrongType(). requiredString() builds on optionalString() and turns its
 * nullopt into an exception.
 */
#include "core/network/json_fields.h"

#include "core/network/json_decode_error.h"

#include <QJsonValue>

namespace json_fields {
namespace {

[[noreturn]] void throwWrongType(QStringView key, const char* expected)
{
    // Both placeholders are filled in a single call, so a key that itself contains "%2" is kept as
    // it is.
    throw JsonDecodeError(
        QStringLiteral("\"%1\" is not %2").arg(key, QLatin1String(expected)).toStdString());
}

std::optional<QJsonValue> presentValue(const QJsonObject& object, QStringView key)
{
    // QJsonObject::value() gives an undefined value for an absent key, which is distinct from an
    // explicit null; both count as not present here.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<QString> optionalString(const QJsonObject& object, QStringView key)
{
    const auto value = presentValue(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->isString()) {
        throwWrongType(key, "a text");
    }
    return value->toString();
}

std::optional<bool> optionalBool(const QJsonObject& object, QStringView key)
{
    const auto value = presentValue(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->isBool()) {
        throwWrongType(key, "a boolean");
    }
    // A member that is false comes back as an engaged optional, so test for presence with
    // has_value() rather than by the value.
    return value->toBool();
}

std::optional<QJsonObject> optionalObject(const QJsonObject& object, QStringView key)
{
    const auto value = presentValue(object, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->isObject()) {
        throwWrongType(key, "an object");
    }
    return value->toObject();
}

QString requiredString(const QJsonObject& object, QStringView key)
{
    auto value = optionalString(object, key);
    if (!value) {
        throw JsonDecodeError(QStringLiteral("\"%1\" is missing").arg(key).toStdString());
    }
    // An empty string is present and therefore passes.
    return *std::move(value);
}

} // namespace json_fields
