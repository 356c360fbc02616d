#include "core/l10n/system_locale.h"

#include <QStringList>

namespace system_locale {

QLocale current()
{
    return QLocale::system();
}

QString languageTag(const QLocale& locale)
{
    if (locale.language() == QLocale::C) {
        return QStringLiteral("en-US");
    }
    QStringList parts{QLocale::languageToCode(locale.language())};
    // The script is spelled out only when it is not the language's usual one ("zh-Hant-TW").
    if (locale.script() != QLocale(locale.language()).script()) {
        parts.append(QLocale::scriptToCode(locale.script()));
    }
    if (locale.territory() != QLocale::AnyTerritory) {
        parts.append(QLocale::territoryToCode(locale.territory()));
    }
    return parts.join(u'-');
}

} // namespace system_locale
