/*
 * Turns the constants fixed at build time into a lookup table and a numeric push certificate id.
 * Constants left empty get no entry, so a caller can tell a value that was not set by its absent
 * key.
 */
#include "core/config/build_config_values.h"

#include "varmesh_build_config.h"

namespace build_config {

QHash<QString, QString> values()
{
    const std::pair<const char*, const char*> entries[] = {
        {"APP_ENV", kAppEnv},
        {"API_BASE_URL", kApiBaseUrl},
        {"COS_PUBLIC_BASE_URL", kCosPublicBaseUrl},
        {"GEETEST_CAPTCHA_ID", kGeetestCaptchaId},
        {"PUSH_APP_KEY", kPushAppKey},
        {"AGREEMENTS_BASE_URL", kAgreementsBaseUrl},
        {"QR_LOGIN_BASE_URL", kQrLoginBaseUrl},
        {"PUSH_APNS_CERT_ID_DEBUG", kPushApnsCertIdDebug},
        {"PUSH_APNS_CERT_ID_RELEASE", kPushApnsCertIdRelease},
    };
    QHash<QString, QString> result;
    for (const auto& [key, value] : entries) {
        if (value[0] != '\0') {
            result.insert(QString::fromLatin1(key), QString::fromUtf8(value));
        }
    }
    return result;
}

int pushApnsCertificateId()
{
#ifdef NDEBUG
    // NDEBUG picks the certificate, so the choice follows the build type and not the environment
    // name.
    const QString text = QString::fromUtf8(kPushApnsCertIdRelease);
#else
    const QString text = QString::fromUtf8(kPushApnsCertIdDebug);
#endif
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    // Empty or non-numeric text gives 0, while " 12 " gives 12.
    return ok ? id : 0;
}

} // namespace build_config
