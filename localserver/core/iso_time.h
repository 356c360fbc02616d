#pragma once

#include <QDateTime>
#include <QString>

namespace localserver {

// The one textual form of times on the wire and in the database: UTC with milliseconds and a
// trailing "Z", so that texts sort in time order.
QString toIsoTime(const QDateTime& time);
QString toIsoTime(qint64 msecsSinceEpoch);

// Reads an ISO-8601 date-time (with an offset or "Z"); an invalid QDateTime when the text is not
// one.
QDateTime fromIsoTime(const QString& text);

} // namespace localserver
