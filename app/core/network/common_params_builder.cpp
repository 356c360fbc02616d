/*
 * Gathers the common values from package information, the system locale and the preference store.
 * The constructor settles the version and build number, while build() asks the locale source and
 * the store again on every call. deviceId() creates an id when the store has none and holds it in
 * the object for as long as saving it fails.
 */
#include "core/network/common_params_builder.h"

#include "core/constants/storage_keys.h"
#include "core/logger/app_logger.h"
#include "core/platform/package_info.h"
#include "core/platform/preference_store.h"

#include <QUuid>

CommonParamsBuilder::CommonParamsBuilder(PreferenceStore& preferences,
                                         const PackageInfo* packageInfo,
                                         SystemLocaleSource systemLocale)
    : m_preferences(preferences)
    , m_systemLocale(std::move(systemLocale))
    , m_appVersion(QStringLiteral("1.0.0"))
    , m_appCode(QStringLiteral("1"))
{
    if (!packageInfo) {
        return;
    }
    try {
        m_appVersion = packageInfo->version();
        const QString buildNumber = packageInfo->buildNumber();
        m_appCode = buildNumber.isEmpty() ? QStringLiteral("1") : buildNumber;
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Package information unavailable"), error);
        // version() may have succeeded before buildNumber() threw, so both values are reset, not
        // only the second.
        m_appVersion = QStringLiteral("1.0.0");
        m_appCode = QStringLiteral("1");
    }
}

CommonParams CommonParamsBuilder::build(const QString& language) const
{
    CommonParams params;
    params.deviceId = deviceId();
    params.systemLanguage = system_locale::languageTag(m_systemLocale());
    // With "de" passed on an English system only `language` changes; `systemLanguage` keeps the
    // English tag.
    params.language = language.isEmpty() ? params.systemLanguage : language;
    params.appVersion = m_appVersion;
    params.appCode = m_appCode;
    params.os = QStringLiteral("macos");
    params.channel = QStringLiteral("app");
    params.deviceType = QStringLiteral("phone");
    return params;
}

QString CommonParamsBuilder::deviceId() const
{
    // A stored but empty id counts as none and is replaced.
    const QString stored = m_preferences.getString(storage_keys::deviceId).value_or(QString());
    if (!stored.isEmpty()) {
        return stored;
    }
    if (m_unstoredDeviceId.isEmpty()) {
        m_unstoredDeviceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    try {
        m_preferences.setString(storage_keys::deviceId, m_unstoredDeviceId);
        // Reached only once the store has accepted the id: the exchange returns it and clears the
        // member, so later calls read the store.
        return std::exchange(m_unstoredDeviceId, QString());
    } catch (const std::exception& error) {
        // The request goes out with the new id all the same; the next one tries to store it.
        AppLogger::w(QStringLiteral("Failed to store the device id"), error);
        return m_unstoredDeviceId;
    }
}
