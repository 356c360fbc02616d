#pragma once

#include "core/l10n/system_locale.h"
#include "core/network/common_params.h"

#include <QString>

class PackageInfo;
class PreferenceStore;

// Builds the common parameters of each request. The app version and build number are read once,
// when the builder is made; the device id and the system language are read for every request.
class CommonParamsBuilder final {
public:
    // Without package information the version reads "1.0.0" and the build "1".
    CommonParamsBuilder(PreferenceStore& preferences, const PackageInfo* packageInfo,
                        SystemLocaleSource systemLocale);

    const QString& appVersion() const { return m_appVersion; }
    const QString& appCode() const { return m_appCode; }

    // `language` replaces the system language in the `language` parameter when not empty.
    CommonParams build(const QString& language = QString()) const;

private:
    // The stored device id; a new random one is stored first when there is none.
    QString deviceId() const;

    PreferenceStore& m_preferences;
    SystemLocaleSource m_systemLocale;
    QString m_appVersion;
    QString m_appCode;
    // An id made while the store refused to keep it, reused so that a request's body and
    // headers carry the same id.
    mutable QString m_unstoredDeviceId;
};
