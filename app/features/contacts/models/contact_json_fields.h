#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QStringView>

#include <optional>

// The readers contact records need beyond core/network/json_fields.h.
namespace contact_json {

// An ISO-8601 date-time text in microseconds since the epoch. Absent or null gives nullopt; a
// value that is not a text, or a text that is not such a date-time, throws JsonDecodeError.
std::optional<qint64> optionalDateTime(const QJsonObject& object, QStringView key);
// As optionalDateTime, but an absent or null member throws JsonDecodeError too.
qint64 requiredDateTime(const QJsonObject& object, QStringView key);

// An optional text in which an empty text counts as none.
std::optional<QString> optionalNonEmptyString(const QJsonObject& object, QStringView key);

// The instant at millisecond precision, invalid when absent.
QDateTime toDateTime(const std::optional<qint64>& micros);

} // namespace contact_json
