/*
 * Converts between times and their UTC text form, refusing text that names no offset.
 */
#include "localserver/core/iso_time.h"

namespace localserver {

QString toIsoTime(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QString toIsoTime(qint64 msecsSinceEpoch)
{
    return toIsoTime(QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC));
}

QDateTime fromIsoTime(const QString& text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Text without an offset parses as local time, which would depend on the machine: 10:00:00 is
    // refused, 10:00:00Z accepted.
    if (!time.isValid() || time.timeSpec() == Qt::LocalTime)
        return {};
    return time.toUTC();
}

} // namespace localserver
