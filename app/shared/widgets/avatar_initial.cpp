#include "shared/widgets/avatar_initial.h"

QString AvatarInitial::of(const QString& displayName)
{
    const QString trimmed = displayName.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("?");
    }
    const qsizetype length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(length).toUpper();
}
