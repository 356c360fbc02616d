/*
 * Remembers the IM application id in the preference store; saving writes the number as given, and
 * the range check sits in reading.
 */
#include "features/im/data/im_sdk_config_storage.h"

#include "core/platform/preference_store.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"

const Provider<ImSdkConfigStorage>
    imSdkConfigStorageProvider(QStringLiteral("imSdkConfigStorage"), [](Ref& ref) {
        return std::make_unique<ImSdkConfigStorage>(ref.read(preferenceStoreProvider));
    });

ImSdkConfigStorage::ImSdkConfigStorage(PreferenceStore& preferences)
    : m_preferences(preferences)
{}

std::optional<qint64> ImSdkConfigStorage::readSdkAppId() const
{
    const std::optional<qint64> stored = m_preferences.getInt(kSdkAppIdKey);
    // Zero and negative numbers count as nothing stored, so callers only test for an empty
    // optional.
    if (!stored || *stored < 1) {
        return std::nullopt;
    }
    return stored;
}

void ImSdkConfigStorage::saveSdkAppId(qint64 sdkAppId)
{
    m_preferences.setInt(kSdkAppIdKey, sdkAppId);
}
