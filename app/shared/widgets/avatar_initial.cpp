/*
 * Derives an avatar's initial from a display name.
 */
#include "shared/widgets/avatar_initial.h"

#include "core/l10n/grapheme_text.h"

QString AvatarInitial::of(const QString& displayName)
{
    const QString trimmed = displayName.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("?");
    }
    // Upper-casing can lengthen the result: "ß" becomes "SS".
    return grapheme_text::first(trimmed, 1).toUpper();
}
