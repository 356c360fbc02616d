/*
 * Maps a user id to an avatar colour with no stored state, so equal ids get equal colours while
 * the palette is unchanged.
 */
#include "features/user_search/utils/user_avatar_palette.h"

#include "core/theme/app_colors.h"

#include <iterator>

namespace UserAvatarPalette {

QColor colorFor(const QString& userId)
{
    constexpr quint64 kColors = std::size(AppColors::avatarPalette);
    quint64 sum = 0;
    for (const QChar unit : userId) {
        sum += unit.unicode();
    }
    // The id "ab" sums to 97 + 98 = 195, and 195 % 5 = 0 picks the first entry.
    return QColor::fromRgba(AppColors::avatarPalette[sum % kColors]);
}

} // namespace UserAvatarPalette
