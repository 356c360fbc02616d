/*
 * Picks the message for a failed sign-in, adding the remaining wait when a retry time is known and
 * still ahead.
 */
#include "features/auth/utils/sign_in_error_text.h"

#include "core/l10n/app_localizations.h"

namespace sign_in_error_text {

QString of(const AppLocalizations& texts, const QString& key, std::optional<qint64> retryAtMs,
           qint64 nowMs)
{
    if (key != QLatin1String("errorLoginTooFrequent") || !retryAtMs || *retryAtMs <= nowMs) {
        return texts.errorMessage(key);
    }
    // Rounded up: "in 1 min" after 61 s would come too early.
    const qint64 seconds = (*retryAtMs - nowMs + 999) / 1000;
    // Minutes round up too: 59 s stays in seconds, 60 s gives 1 minute and 61 s gives (61 + 59) /
    // 60 = 2.
    const QString wait =
        seconds < 60 ? texts.text(QStringLiteral("authWaitSeconds")).arg(seconds)
                     : texts.text(QStringLiteral("authWaitMinutes")).arg((seconds + 59) / 60);
    return texts.errorMessage(QStringLiteral("errorLoginTooFrequentWait")).arg(wait);
}

} // namespace sign_in_error_text
