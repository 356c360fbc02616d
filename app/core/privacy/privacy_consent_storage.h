#pragma once

#include "core/state/provider.h"

#include <QCoroTask>
#include <QLatin1StringView>

class PreferenceStore;

// The user's consent to the privacy policy and the terms of service, kept in the preference
// store. Consent counts only for the current policy version; nothing ever withdraws it.
class PrivacyConsentStorage final {
public:
    static constexpr QLatin1StringView kCurrentPolicyVersion{"1.0.0"};
    static constexpr QLatin1StringView kAcceptedKey{"privacy_consent_accepted"};
    static constexpr QLatin1StringView kVersionKey{"privacy_consent_version"};
    static constexpr QLatin1StringView kTimestampKey{"privacy_consent_timestamp"};

    explicit PrivacyConsentStorage(PreferenceStore& preferences);

    // True when the stored consent is true and given to the current version.
    QCoro::Task<bool> hasAcceptedCurrentVersion() const;

    // Stores the consent, the current version and the local time of agreeing, in this order.
    // Throws PreferenceStoreError when a write fails.
    QCoro::Task<void> acceptPolicy();

private:
    PreferenceStore& m_preferences;
};

extern const Provider<PrivacyConsentStorage> privacyConsentStorageProvider;
