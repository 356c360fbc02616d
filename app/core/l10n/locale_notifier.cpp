/*
 * Publishes the interface language as a provider's state and saves each accepted change. The state
 * starts from LocaleBootstrap, not from a fresh read of the storage, which is used here for
 * writing alone.
 */
#include "core/l10n/locale_notifier.h"

#include "core/l10n/app_locales.h"
#include "core/l10n/locale_bootstrap.h"
#include "core/l10n/locale_storage.h"
#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"

const Provider<LocaleNotifier> localeProvider(QStringLiteral("locale"), [](Ref&) {
    return std::make_unique<LocaleNotifier>();
});

QLocale LocaleNotifier::build(Ref& ref)
{
    // Set before any setLocale call can need it; the pointer is null until build has run.
    m_storage = &ref.read(localeStorageProvider);
    return LocaleBootstrap::initial();
}

void LocaleNotifier::setLocale(const QLocale& locale)
{
    if (!AppLocales::isSupported(locale)) {
        return;
    }
    // The state changes before the save, so a save that throws cannot hold the new language back.
    setState(locale);
    try {
        m_storage->save(locale);
    } catch (const std::exception& error) {
        // The language holds for this run; the next start reads the previous choice.
        AppLogger::w(QStringLiteral("Failed to save the interface language"), error);
    }
}
