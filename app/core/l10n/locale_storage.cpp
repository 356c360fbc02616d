/*
 * Decides the interface language from the preference store, falling back to the system locale, and
 * writes the user's choice back. The presence of the key picks the path in read, so the system is
 * asked again at each read until save has run once.
 */
#include "core/l10n/locale_storage.h"

#include "core/constants/storage_keys.h"
#include "core/l10n/app_locales.h"
#include "core/logger/app_logger.h"
#include "core/platform/preference_store.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"

const Provider<LocaleStorage> localeStorageProvider(QStringLiteral("localeStorage"), [](Ref& ref) {
    return std::make_unique<LocaleStorage>(ref.read(preferenceStoreProvider));
});

LocaleStorage::LocaleStorage(PreferenceStore& preferences, SystemLocaleSource systemLocale)
    : m_preferences(preferences)
    , m_systemLocale(std::move(systemLocale))
{}

QLocale LocaleStorage::read() const
{
    // A key that is present but yields no string still goes through fromLanguageCode below, not to
    // the system's language.
    if (!m_preferences.contains(storage_keys::appLocale)) {
        const QLocale system = m_systemLocale();
        const QLocale resolved = AppLocales::resolve(system);
        if (AppLogger::isEnabled(LogLevel::debug)) {
            AppLogger::d(
                QStringLiteral("No saved locale, using system: %1 -> %2")
                    .arg(system_locale::languageTag(system), AppLocales::languageCode(resolved)));
        }
        return resolved;
    }
    return AppLocales::fromLanguageCode(
        m_preferences.getString(storage_keys::appLocale).value_or(QString()));
}

void LocaleStorage::save(const QLocale& locale)
{
    // The code alone is stored, so a region in `locale` does not come back with the next read.
    const QString code = AppLocales::languageCode(locale);
    // Throws on failure, so the line below logs successful saves only.
    m_preferences.setString(storage_keys::appLocale, code);
    AppLogger::d(QStringLiteral("Locale saved: ") + code);
}
