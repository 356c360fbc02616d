/*
 * Picks the first non-empty name from the display name and the account label, trimming only the
 * former.
 */
#include "features/profile/utils/profile_display_name.h"

#include "core/l10n/grapheme_text.h"

QString resolveProfileDisplayName(const std::optional<AuthUser>& user)
{
    if (!user) {
        return QString();
    }
    const QString name = user->displayName.trimmed();
    if (!name.isEmpty()) {
        return name;
    }
    const QString label = user->accountLabel();
    if (label.isEmpty()) {
        return QString();
    }
    const qsizetype at = label.indexOf(QLatin1Char('@'));
    if (at < 0) {
        return label;
    }
    const QString local = label.left(at);
    // A label such as "@bob" has nothing before the sign, so it is shown whole.
    if (local.isEmpty()) {
        return label;
    }
    return grapheme_text::capitalizeFirst(local);
}
