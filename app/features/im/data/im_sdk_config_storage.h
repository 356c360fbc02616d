#pragma once

#include "core/state/provider.h"

#include <QLatin1StringView>

#include <optional>

class PreferenceStore;

// The IM application id of the last sign-in record, so that the next connection can initialise
// the SDK while the new record is still on its way.
class ImSdkConfigStorage final {
public:
    static constexpr QLatin1StringView kSdkAppIdKey{"im_sdk_app_id"};

    explicit ImSdkConfigStorage(PreferenceStore& preferences);

    // The stored id when it is at least 1.
    std::optional<qint64> readSdkAppId() const;
    // Throws PreferenceStoreError when the store fails.
    void saveSdkAppId(qint64 sdkAppId);

private:
    PreferenceStore& m_preferences;
};

extern const Provider<ImSdkConfigStorage> imSdkConfigStorageProvider;
