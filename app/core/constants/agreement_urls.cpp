/*
 * Builds the links to the agreement pages from the configured base URL and a reduced language
 * code. The base is asked for again on each call, so no copy of it is kept here.
 */
#include "core/constants/agreement_urls.h"

#include "core/config/app_config.h"

QString AgreementUrls::baseUrl()
{
    return AppConfig::agreementsBaseUrl();
}

QString AgreementUrls::normalizeLanguage(const QString& languageCode)
{
    // The cut at "-" comes first, then the cut at "_": "zh-Hans_CN" gives "zh", "RU_ru" gives
    // "ru", and an empty code ends as "en".
    const QString language =
        languageCode.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
    if (language == QLatin1String("zh") || language == QLatin1String("ru")) {
        return language;
    }
    return QStringLiteral("en");
}

QString AgreementUrls::privacyPolicy(const QString& languageCode)
{
    return baseUrl() + QLatin1Char('/') + normalizeLanguage(languageCode) +
           QStringLiteral("/privacy-policy.html");
}

QString AgreementUrls::termsOfService(const QString& languageCode)
{
    return baseUrl() + QLatin1Char('/') + normalizeLanguage(languageCode) +
           QStringLiteral("/terms-of-service.html");
}
