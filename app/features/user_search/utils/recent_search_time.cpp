/*
 * Chooses the label from the number of local calendar days between the search and `now`, with a
 * clock time, a date or a localized text as the result.
 */
#include "features/user_search/utils/recent_search_time.h"

#include "core/l10n/app_localizations.h"

#include <QLocale>

QString formatRecentSearchTime(const AppLocalizations& texts, const QString& localeName,
                               const QDateTime& searchedAt, const QDateTime& now)
{
    const QLocale locale(localeName);
    const QDateTime local = searchedAt.toLocalTime();
    // Counts dates, not hours: 23:50 seen at 00:10 is 1 day, so "yesterday" after 20 minutes.
    const qint64 days = local.date().daysTo(now.toLocalTime().date());
    if (days < 0) {
        return locale.toString(local.date(), QLocale::ShortFormat);
    }
    if (days == 0) {
        return locale.toString(local.time(), QStringLiteral("HH:mm"));
    }
    if (days == 1) {
        return texts.text(QStringLiteral("recentSearchYesterday"));
    }
    // Has no upper limit, so 30 days gives this text too; 2 to 6 fall through to the day count.
    if (days >= 7) {
        return texts.text(QStringLiteral("recentSearchLastWeek"));
    }
    return texts.text(QStringLiteral("recentSearchDaysAgo")).arg(days);
}
