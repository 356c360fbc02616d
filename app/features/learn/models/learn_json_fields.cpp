/*
 * Reads and checks members of JSON objects for the learning models, reporting a wrong type by
 * exception so that a decoder can simply call one function after another.
 */
#include "features/learn/models/learn_json_fields.h"

#include "core/network/json_decode_error.h"
#include "core/network/json_fields.h"

#include <QJsonArray>

namespace learn_json_fields {

namespace {

// A key that is not there reads as undefined and an explicit null as null; both count as absent.
bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

std::string quoted(QStringView key)
{
    return '"' + key.toString().toStdString() + '"';
}

} // namespace

QString text(const QJsonObject& object, QStringView key)
{
    return json_fields::optionalString(object, key).value_or(QString());
}

void checkText(const QJsonObject& object, QStringView key)
{
    // The value is dropped on purpose; the call matters for the exception it throws on a wrong
    // type.
    json_fields::optionalString(object, key);
}

void checkNumber(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (!isAbsent(value) && !value.isDouble()) {
        throw JsonDecodeError(quoted(key) + " is not a number");
    }
}

QList<QJsonObject> objects(const QJsonObject& object, QStringView key)
{
    const QJsonValue value = object.value(key);
    QList<QJsonObject> result;
    if (isAbsent(value)) {
        return result;
    }
    if (!value.isArray()) {
        throw JsonDecodeError(quoted(key) + " is not a list");
    }
    // For a list such as [{}, 3] the second element throws, and the object already collected is
    // lost with the result.
    for (const QJsonValue element : value.toArray()) {
        if (!element.isObject()) {
            throw JsonDecodeError("an element of " + quoted(key) + " is not an object");
        }
        result.append(element.toObject());
    }
    return result;
}

} // namespace learn_json_fields
