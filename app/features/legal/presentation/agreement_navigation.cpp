/*
 * Opens the legal texts by pushing a web view page on the root navigator, with the URL chosen by
 * language. The static functions do the work for C++ callers that have a container; the invokable
 * ones pass on the container that create() took from the app engine.
 */
#include "features/legal/presentation/agreement_navigation.h"

#include "app_engine.h"
#include "core/constants/agreement_urls.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "core/router/root_navigator.h"
#include "core/state/provider_container.h"

#include <QQmlEngine>

namespace {

// Takes the code from the localizations found for the locale, not from the locale itself, so the
// document follows the language of the interface texts.
QString languageCode(ProviderContainer& container)
{
    return lookupAppLocalizations(container.read(localeProvider).state()).languageCode();
}

void openPage(const QString& url, const QString& titleKey)
{
    // The page gets the key of its title, not a translated text.
    RootNavigator::instance().push(
        AgreementNavigation::kWebViewPage,
        {{QStringLiteral("url"), url}, {QStringLiteral("titleKey"), titleKey}});
}

} // namespace

AgreementNavigation::AgreementNavigation(ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , m_container(container)
{}

AgreementNavigation* AgreementNavigation::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    Q_UNUSED(jsEngine);
    AppEngine* appEngine = AppEngine::of(qmlEngine);
    if (!appEngine) {
        AppLogger::e(QStringLiteral("AgreementNavigation needs an engine that an AppEngine runs"));
        return nullptr;
    }
    // The QML engine becomes the parent and so deletes the object. The container is held by
    // reference and must outlive it.
    return new AgreementNavigation(appEngine->container(), qmlEngine);
}

void AgreementNavigation::openPrivacyPolicy(ProviderContainer& container)
{
    openPage(AgreementUrls::privacyPolicy(languageCode(container)), QStringLiteral("privacy"));
}

void AgreementNavigation::openTermsOfService(ProviderContainer& container)
{
    openPage(AgreementUrls::termsOfService(languageCode(container)), QStringLiteral("terms"));
}

void AgreementNavigation::openPrivacyPolicy()
{
    openPrivacyPolicy(m_container);
}

void AgreementNavigation::openTermsOfService()
{
    openTermsOfService(m_container);
}
