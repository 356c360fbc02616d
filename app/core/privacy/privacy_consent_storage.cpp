/*
 * Keeps the consent as separate preferences and counts it only if the flag is true and the stored
 * version equals the current one.
 */
#include "core/privacy/privacy_consent_storage.h"

#include "core/platform/preference_store.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"

#include <QDateTime>

PrivacyConsentStorage::PrivacyConsentStorage(PreferenceStore& preferences)
    : m_preferences(preferences)
{}

QCoro::Task<bool> PrivacyConsentStorage::hasAcceptedCurrentVersion() const
{
    if (!m_preferences.getBool(kAcceptedKey).value_or(false)) {
        co_return false;
    }
    // Consent given to another version fails here although its flag is still true.
    co_return m_preferences.getString(kVersionKey).value_or(QString()) == kCurrentPolicyVersion;
}

QCoro::Task<void> PrivacyConsentStorage::acceptPolicy()
{
    // A flag stored without the matching version does not count as consent, whereas a failure at
    // the time stamp leaves the consent in force.
    m_preferences.setBool(kAcceptedKey, true);
    m_preferences.setString(kVersionKey, kCurrentPolicyVersion);
    m_preferences.setString(kTimestampKey,
                            QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
    co_return;
}

const Provider<PrivacyConsentStorage>
    privacyConsentStorageProvider(QStringLiteral("privacyConsentStorage"), [](Ref& ref) {
        return std::make_unique<PrivacyConsentStorage>(ref.read(preferenceStoreProvider));
    });
