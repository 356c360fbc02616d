/*
 * Reads one typed value out of a JSON object and reports bad input by throwing an ApiError. The
 * optional readers share one order: absent or null gives nullopt, a wrong type throws through
 * wrongType, and only then is the value converted. Nothing is coerced, so the text "5" is not an
 * integer.
 */
#include "localserver/http/json_fields.h"

#include "localserver/http/api_error.h"

#include <cmath>

namespace localserver {

namespace {

// Being [[noreturn]], it ends the reader at the call, so the conversion after a type check runs
// only on a value of the right type.
[[noreturn]] void wrongType(const QString& key, const QString& expected)
{
    throw ApiError::invalidRequest(key + QStringLiteral(" must be ") + expected);
}

} // namespace

std::optional<QString> JsonFields::optionalString(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        wrongType(key, QStringLiteral("a text"));
    return value.toString();
}

QString JsonFields::requiredString(const QJsonObject& object, const QString& key)
{
    const std::optional<QString> value = optionalString(object, key);
    // Null counts as missing here too, but an empty text is accepted.
    if (!value)
        throw ApiError::invalidRequest(key + QStringLiteral(" is required"));
    return *value;
}

std::optional<bool> JsonFields::optionalBool(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isBool())
        wrongType(key, QStringLiteral("true or false"));
    return value.toBool();
}

std::optional<qint64> JsonFields::optionalInteger(const QJsonObject& object, const QString& key,
                                                  qint64 minimum, qint64 maximum)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // JSON does not tell integers from other numbers, so the value itself is tested: 5.0 passes as
    // 5, while 5.5 differs from its floor and is refused.
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || !std::isfinite(number) || number != std::floor(number))
        wrongType(key, QStringLiteral("an integer"));
    // Both bounds are inclusive. The test comes before the cast: with bounds 1 and 10, 1e300 is
    // refused here instead of reaching a conversion that cannot hold it.
    if (number < double(minimum) || number > double(maximum))
        throw ApiError::invalidRequest(
            QStringLiteral("%1 must be between %2 and %3").arg(key).arg(minimum).arg(maximum));
    return qint64(number);
}

std::optional<QJsonObject> JsonFields::optionalObject(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject())
        wrongType(key, QStringLiteral("an object"));
    return value.toObject();
}

} // namespace localserver
