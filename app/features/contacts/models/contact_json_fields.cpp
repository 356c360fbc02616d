/*
 * Reads times and non-empty texts from contact JSON, and turns stored microseconds into a
 * QDateTime.
 */
#include "features/contacts/models/contact_json_fields.h"

#include "core/network/iso_date_time.h"
#include "core/network/json_decode_error.h"
#include "core/network/json_fields.h"

#include <QTimeZone>

namespace contact_json {

std::optional<qint64> optionalDateTime(const QJsonObject& object, QStringView key)
{
    const std::optional<QString> text = json_fields::optionalString(object, key);
    if (!text) {
        return std::nullopt;
    }
    const std::optional<qint64> micros = iso_date_time::parseMicros(*text);
    if (!micros) {
        throw JsonDecodeError(
            QStringLiteral("\"%1\" is not an ISO-8601 date-time").arg(key).toStdString());
    }
    return micros;
}

qint64 requiredDateTime(const QJsonObject& object, QStringView key)
{
    const std::optional<qint64> micros = optionalDateTime(object, key);
    // Only an absent or null member gets here as nullopt; a malformed one has already thrown in
    // optionalDateTime.
    if (!micros) {
        throw JsonDecodeError(QStringLiteral("\"%1\" is missing").arg(key).toStdString());
    }
    return *micros;
}

std::optional<QString> optionalNonEmptyString(const QJsonObject& object, QStringView key)
{
    std::optional<QString> text = json_fields::optionalString(object, key);
    if (text && text->isEmpty()) {
        return std::nullopt;
    }
    return text;
}

QDateTime toDateTime(const std::optional<qint64>& micros)
{
    if (!micros) {
        return QDateTime();
    }
    const qint64 value = *micros;
    // Rounds down on both sides of the epoch, where plain division would round negative values up
    // towards zero. So 1999 gives 1, -1 gives -1, -1000 gives -1 and -1001 gives -2.
    const qint64 millis = value >= 0 ? value / 1000 : -((-value + 999) / 1000);
    return QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc());
}

} // namespace contact_json
