/*
 * Reduces locales and language codes to the supported interface languages, with languageCodes as
 * the single list that the support checks consult.
 */
#include "core/l10n/app_locales.h"

const QStringList& AppLocales::languageCodes()
{
    static const QStringList codes{QStringLiteral("en"), QStringLiteral("zh"),
                                   QStringLiteral("ru")};
    return codes;
}

QString AppLocales::languageCode(const QLocale& locale)
{
    return QLocale::languageToCode(locale.language());
}

bool AppLocales::isSupported(const QLocale& locale)
{
    return isSupportedCode(languageCode(locale));
}

bool AppLocales::isSupportedCode(const QString& languageCode)
{
    // The match is exact and case-sensitive: "zh" is supported, while "ZH" and "zh_CN" are not, so
    // fromLanguageCode answers those with English.
    return languageCodes().contains(languageCode);
}

QLocale AppLocales::resolve(const QLocale& locale)
{
    // Rebuilding the locale from its language drops the script and region that came with it.
    return isSupported(locale) ? QLocale(locale.language()) : english();
}

QLocale AppLocales::fromLanguageCode(const QString& languageCode)
{
    return isSupportedCode(languageCode) ? QLocale(QLocale::codeToLanguage(languageCode))
                                         : english();
}
