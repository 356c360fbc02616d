/*
 * Replaces characters that file names can't carry, and inserts a number into a name ahead of its
 * extension.
 */
#include "features/chat/utils/local_file_names.h"

namespace local_file_names {

QString safeLocalFileName(const QString& name)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString safe = name;
    // Replacement is one for one, so "a/b:c" becomes "a_b_c" and the length stays the same.
    for (QChar& c : safe) {
        if (forbidden.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'_';
    }
    if (safe.isEmpty())
        return QStringLiteral("file");
    if (safe == QLatin1String(".") || safe == QLatin1String(".."))
        return u'_' + safe;
    return safe;
}

QString numberedName(const QString& name, int n)
{
    const QString suffix = QStringLiteral("(%1)").arg(n);
    // Only the last dot counts: "archive.tar.gz" with 2 becomes "archive.tar(2).gz".
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0)
        return name.left(dot) + suffix + name.mid(dot);
    return name + suffix;
}

} // namespace local_file_names
