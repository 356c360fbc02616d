#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// ISO-8601 date-times as the backend writes them, to microsecond precision.
namespace iso_date_time {

// Microseconds since the epoch (UTC). Accepts a date ("2024-05-01", "20240501"), optionally a
// time after "T" or a blank ("08:30", "08:30:00.123456"; more fraction digits are cut) and a
// zone ("Z" or an offset "+08:00", "+0800", "+08"); without a zone the time is local. Nothing
// for anything else, also for dates and times that do not exist.
std::optional<qint64> parseMicros(QStringView text);

// "2024-05-01T08:30:00.000Z": the UTC instant with milliseconds, plus microseconds when they
// are not zero.
QString formatUtc(qint64 micros);

} // namespace iso_date_time
