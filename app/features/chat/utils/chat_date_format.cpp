/*
 * Turns time stamps in seconds into local-time labels. The two formatters and the separator check
 * all read stamps through localTime, so one that it rejects gives an empty text or no separator.
 * `now` is converted to local time too, which makes the compared dates calendar days of the same
 * zone.
 */
#include "features/chat/utils/chat_date_format.h"

#include "core/l10n/app_localizations.h"
#include "im/message_record.h"

#include <QLocale>

#include <optional>

namespace {

// 9999-12-31T23:59:59Z: later stamps cannot be a message's time.
constexpr qint64 kLatestTimestamp = 253'402'300'799;

std::optional<QDateTime> localTime(qint64 timestamp)
{
    if (timestamp <= 0 || timestamp > kLatestTimestamp) {
        return std::nullopt;
    }
    return QDateTime::fromSecsSinceEpoch(timestamp).toLocalTime();
}

// The locale's numeric date with the full year (its short form may cut the year to two digits).
QString formatDate(const QLocale& locale, const QDate& date)
{
    // A short pattern such as "M/d/yy" becomes "M/d/yyyy". One that already has "yyyy" must skip
    // the replacement, which would double each "yy" and leave eight letters.
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    if (!pattern.contains(QLatin1String("yyyy"))) {
        pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    }
    return locale.toString(date, pattern);
}

QString formatTimeOfDay(const QLocale& locale, const QTime& time)
{
    // A fixed 24-hour pattern, whatever the locale prefers: five past nine in the evening is
    // "21:05".
    return locale.toString(time, QStringLiteral("HH:mm"));
}

QString text(const AppLocalizations& texts, const char16_t* key)
{
    return texts.text(QString::fromUtf16(key));
}

} // namespace

QString formatChatDateSeparator(const AppLocalizations& texts, const QString& localeTag,
                                qint64 timestamp, const QDateTime& now)
{
    const auto time = localTime(timestamp);
    if (!time) {
        return QString();
    }
    const QLocale locale(localeTag);
    const QDate today = now.toLocalTime().date();
    if (time->date() == today) {
        return text(texts, u"chatDateToday").arg(formatTimeOfDay(locale, time->time()));
    }
    // Calendar days count, not 24 hours: at 00:01 a message from 23:59 is already yesterday's.
    if (time->date() == today.addDays(-1)) {
        return text(texts, u"chatDateYesterday");
    }
    return formatDate(locale, time->date());
}

bool shouldShowChatDateSeparator(const im::MessageRecord& message,
                                 const im::MessageRecord* previous)
{
    const auto time = localTime(message.timestamp);
    if (!time) {
        return false;
    }
    // A missing previous message and one with a rejected stamp both end up as nullopt, so the
    // first message with a time gets a separator.
    const auto previousTime = previous ? localTime(previous->timestamp) : std::nullopt;
    return !previousTime || previousTime->date() != time->date();
}

QString formatChatMessageDetailTime(const AppLocalizations& texts, const QString& localeTag,
                                    qint64 timestamp, const QDateTime& now)
{
    const auto time = localTime(timestamp);
    if (!time) {
        return QString();
    }
    const QLocale locale(localeTag);
    const QDate today = now.toLocalTime().date();
    const QString timeOfDay = formatTimeOfDay(locale, time->time());
    if (time->date() == today) {
        return timeOfDay;
    }
    if (time->date() == today.addDays(-1)) {
        return text(texts, u"chatDateYesterday") + u' ' + timeOfDay;
    }
    return formatDate(locale, time->date()) + u' ' + timeOfDay;
}
