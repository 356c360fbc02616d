/*
 * Backs the consent screen: it finds the container through the AppEngine this object belongs to,
 * and reads the language and the privacy gate from there on each call. agree() starts the
 * coroutine that stores the consent; success shows only in the gate's own state, while failure
 * comes back as the agreeFailed signal.
 */
#include "features/privacy/presentation/widgets/first_launch_privacy_state.h"

#include "app_engine.h"
#include "core/constants/agreement_urls.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "core/platform/process_exit.h"
#include "core/state/provider_container.h"
#include "features/privacy/providers/privacy_gate_provider.h"

#include <QCoroTask>
#include <QPointer>

FirstLaunchPrivacyState::FirstLaunchPrivacyState(QObject* parent)
    : QObject(parent)
{}

ProviderContainer* FirstLaunchPrivacyState::container() const
{
    AppEngine* engine = AppEngine::of(this);
    // Null outside an AppEngine; agree() then does nothing.
    return engine ? &engine->container() : nullptr;
}

QString FirstLaunchPrivacyState::languageCode() const
{
    ProviderContainer* states = container();
    if (!states) {
        return QString();
    }
    return lookupAppLocalizations(states->read(localeProvider).state()).languageCode();
}

QString FirstLaunchPrivacyState::privacyPolicyUrl() const
{
    return AgreementUrls::privacyPolicy(languageCode());
}

QString FirstLaunchPrivacyState::termsOfServiceUrl() const
{
    return AgreementUrls::termsOfService(languageCode());
}

void FirstLaunchPrivacyState::agree()
{
    if (ProviderContainer* states = container()) {
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // its handle.
        acceptPolicy(*states);
    }
}

QCoro::Task<void> FirstLaunchPrivacyState::acceptPolicy(ProviderContainer& states)
{
    // The screen and the gate may both be destroyed while the write is awaited, so each is tracked
    // and tested before the failure is reported.
    const QPointer self(this);
    const QPointer<PrivacyGateNotifier> gate(&states.read(privacyGateProvider));
    try {
        co_await gate->acceptPolicy();
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Accept privacy policy failed"), error);
        if (self && gate) {
            const AppLocalizations& texts =
                lookupAppLocalizations(states.read(localeProvider).state());
            Q_EMIT agreeFailed(texts.text(QStringLiteral("privacyConsentSaveFailed")));
        }
    }
}

void FirstLaunchPrivacyState::exitApp()
{
    exitProcess(0);
}
