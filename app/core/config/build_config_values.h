#pragma once

#include <QHash>
#include <QString>

// The configuration values fixed when the program was built (CMake cache VARMESH_<KEY>): the
// first source of every configuration key. A key the build does not set is absent.
namespace build_config {

// APP_ENV (always set), API_BASE_URL, COS_PUBLIC_BASE_URL, GEETEST_CAPTCHA_ID, PUSH_APP_KEY,
// AGREEMENTS_BASE_URL, QR_LOGIN_BASE_URL, PUSH_APNS_CERT_ID_DEBUG, PUSH_APNS_CERT_ID_RELEASE.
QHash<QString, QString> values();

// The push certificate id of this build: PUSH_APNS_CERT_ID_RELEASE in optimised builds,
// PUSH_APNS_CERT_ID_DEBUG otherwise; 0 when unset or not a number.
int pushApnsCertificateId();

} // namespace build_config
