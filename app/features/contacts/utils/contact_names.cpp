/*
 * Picks the name to show for a contact and the short text that stands for it.
 */
#include "features/contacts/utils/contact_names.h"

#include "core/l10n/grapheme_text.h"

namespace contact_names {

// A blank remark or name counts as missing: "  ", " Ann " and "u7" give "Ann".
QString preferred(const QString& remark, const QString& displayName, const QString& id)
{
    const QString trimmedRemark = remark.trimmed();
    if (!trimmedRemark.isEmpty()) {
        return trimmedRemark;
    }
    const QString name = displayName.trimmed();
    return name.isEmpty() ? id : name;
}

QString initials(const QString& name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : grapheme_text::first(trimmed, 2);
}

} // namespace contact_names
