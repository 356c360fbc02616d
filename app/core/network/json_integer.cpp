/*
 * Reads a JSON number as a double and narrows it to qint64, so integers beyond 2^53 may already be
 * rounded.
 */
#include "core/network/json_integer.h"

#include "core/network/json_decode_error.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

std::optional<qint64> optionalJsonInteger(const QJsonObject& json, QStringView key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        throw JsonDecodeError(
            QString(key.toString() + QStringLiteral(" must be a number")).toStdString());
    const double number = std::trunc(value.toDouble());
    // double(max) rounds up to 2^63, which qint64 cannot hold, so equality must clamp too before
    // the cast.
    if (number >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    if (number <= double(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    return qint64(number);
}
