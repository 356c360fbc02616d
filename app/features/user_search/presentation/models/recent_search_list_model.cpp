/*
 * Turns each kept SearchedUser into the texts, avatar data and time label of one row. The rows
 * come from KeyedListModel; this class adds the roles and the locale that two of them depend on.
 */
#include "features/user_search/presentation/models/recent_search_list_model.h"

#include "core/l10n/app_localizations.h"
#include "features/user_search/utils/recent_search_time.h"
#include "features/user_search/utils/user_avatar_palette.h"

RecentSearchListModel::RecentSearchListModel(QObject* parent)
    : KeyedListModel<SearchedUser>(parent)
{}

void RecentSearchListModel::setLocale(const QLocale& locale)
{
    // An unchanged locale leaves the rows alone, so views do no needless work.
    if (locale == m_locale) {
        return;
    }
    m_locale = locale;
    // An empty model has no last row: index(-1) would be invalid, and dataChanged needs a valid
    // range.
    if (rowCount() > 0) {
        // Just these two roles are built from localized texts; names, initials, avatars and
        // colours don't depend on the locale.
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {IdLineRole, TimeLabelRole});
    }
}

QVariant RecentSearchListModel::data(const QModelIndex& index, int role) const
{
    const SearchedUser* user = index.isValid() ? at(index.row()) : nullptr;
    if (!user) {
        return {};
    }
    const AppLocalizations& texts = AppLocalizations::of(m_locale);
    switch (role) {
    case UserIdRole:
        return user->id;
    case NameRole:
        return user->preferredName();
    case IdLineRole:
        return texts.text(QStringLiteral("userSearchIdLine")).arg(user->id);
    case AvatarUrlRole:
        return user->avatarUrlOrEmpty().trimmed();
    case InitialsRole:
        return user->initials();
    case AvatarColorRole:
        return UserAvatarPalette::colorFor(user->id);
    case TimeLabelRole:
        // The label is worked out against the current time at each read, not stored with the row.
        return formatRecentSearchTime(texts, m_locale.bcp47Name(), user->searchedAt);
    default:
        return {};
    }
}

QHash<int, QByteArray> RecentSearchListModel::roleNames() const
{
    return {
        {UserIdRole, "userId"},       {NameRole, "name"},         {IdLineRole, "idLine"},
        {AvatarUrlRole, "avatarUrl"}, {InitialsRole, "initials"}, {AvatarColorRole, "avatarColor"},
        {TimeLabelRole, "timeLabel"},
    };
}
