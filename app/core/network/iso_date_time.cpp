/*
 * Converts between ISO-8601 text and microseconds since the epoch. Parsing matches the text
 * against one pattern, checks date, time and offset, and lets QDateTime resolve the zone.
 * QDateTime keeps only milliseconds, so both directions carry the finer digits beside it in a
 * separate integer.
 */
#include "core/network/iso_date_time.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>

#include <limits>

namespace iso_date_time {
namespace {

constexpr qint64 kMicrosPerMilli = 1000;

// Rounds down where `/` rounds towards zero: -1 by 1000 gives -1, not 0. formatUtc needs this so
// that its remainder lies between 0 and 999 before 1970 too.
qint64 floorDiv(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

} // namespace

std::optional<qint64> parseMicros(QStringView text)
{
    // Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction, 8 the whole zone, 9 to 11 the
    // offset's sign, hours and minutes. The zone sits inside the optional time part, so a date
    // alone cannot carry one.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
                       R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                       R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // A group that did not take part is empty and reads as 0, so "2024-05-01 08" means 08:00:00.
    const auto number = [&](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    // Padding then cutting gives exactly six digits: "5" becomes 500000, "1234567" becomes 123456,
    // and no fraction becomes 0.
    const QString fraction = QString(match.captured(7) + QStringLiteral("000000")).left(6);
    const qint64 fractionMicros = fraction.toLongLong();

    QDateTime dateTime;
    if (match.captured(8).isEmpty()) {
        dateTime = QDateTime(date, time, Qt::LocalTime);
    } else {
        int offsetSeconds = 0;
        if (!match.captured(9).isEmpty()) {
            const int hours = number(10);
            const int minutes = number(11);
            if (hours > 23 || minutes > 59) {
                return std::nullopt;
            }
            // "-05:30" gives (5 * 60 + 30) * 60 * -1 = -19800; "Z" skips this block and stays at
            // 0.
            offsetSeconds = (hours * 60 + minutes) * 60 * (match.captured(9) == u'-' ? -1 : 1);
        }
        dateTime = QDateTime(date, time, QTimeZone(offsetSeconds));
    }
    if (!dateTime.isValid()) {
        return std::nullopt;
    }
    // Six-digit years reach past what microseconds since the epoch can hold; such a time is
    // refused like any other that cannot be kept.
    constexpr qint64 kMaxMillis = std::numeric_limits<qint64>::max() / kMicrosPerMilli - 1;
    const qint64 millis = dateTime.toMSecsSinceEpoch();
    if (millis > kMaxMillis || millis < -kMaxMillis) {
        return std::nullopt;
    }
    return millis * kMicrosPerMilli + fractionMicros;
}

QString formatUtc(qint64 micros)
{
    const qint64 millis = floorDiv(micros, kMicrosPerMilli);
    const qint64 extraMicros = micros - millis * kMicrosPerMilli;
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc());
    // Years outside 0 to 9999 are written with a sign and six digits, as in "+012024".
    const int year = utc.date().year();
    const QString yearText =
        year >= 0 && year <= 9999
            ? QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'))
            : (year < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
                  QStringLiteral("%1").arg(qAbs(year), 6, 10, QLatin1Char('0'));
    QString text = yearText + utc.toString(QStringLiteral("-MM-ddTHH:mm:ss.zzz"));
    if (extraMicros != 0) {
        text += QStringLiteral("%1").arg(extraMicros, 3, 10, QLatin1Char('0'));
    }
    return text + u'Z';
}

} // namespace iso_date_time
