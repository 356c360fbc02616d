/*
 * Builds the JSON objects that the account calls send, one function per kind of request. The
 * functions share no state and need no order; each hands back a new object. Nothing is validated
 * here: an empty phone or two differing passwords go into the body as given, so the input checks
 * have to come before the call. Only profileUpdate leaves keys out, the other bodies have a fixed
 * set.
 */
#include "features/auth/data/auth_request_bodies.h"

namespace request_bodies {

// A sign-in body names its kind in `login_type`, and the credential key has to fit it: "password"
// goes with `password`, "sms_code" with `verification_code`.
QJsonObject passwordLogin(const QString& phone, const QString& password)
{
    return QJsonObject{{QStringLiteral("phone"), phone},
                       {QStringLiteral("login_type"), QStringLiteral("password")},
                       {QStringLiteral("password"), password}};
}

QJsonObject smsLogin(const QString& phone, const QString& verificationCode)
{
    return QJsonObject{{QStringLiteral("phone"), phone},
                       {QStringLiteral("login_type"), QStringLiteral("sms_code")},
                       {QStringLiteral("verification_code"), verificationCode}};
}

// `agree_terms` is a constant true and not a parameter, so the caller must have the user's consent
// before it builds this body.
QJsonObject registration(const QString& phone, const QString& password,
                         const QString& confirmPassword, const QString& verificationCode)
{
    return QJsonObject{{QStringLiteral("phone"), phone},
                       {QStringLiteral("password"), password},
                       {QStringLiteral("confirm_password"), confirmPassword},
                       {QStringLiteral("verification_code"), verificationCode},
                       {QStringLiteral("agree_terms"), true}};
}

QJsonObject passwordReset(const QString& phone, const QString& verificationCode,
                          const QString& newPassword, const QString& confirmPassword)
{
    return QJsonObject{{QStringLiteral("phone"), phone},
                       {QStringLiteral("verification_code"), verificationCode},
                       {QStringLiteral("new_password"), newPassword},
                       {QStringLiteral("confirm_password"), confirmPassword}};
}

QJsonObject passwordChange(const QString& newPassword, const QString& confirmPassword)
{
    return QJsonObject{{QStringLiteral("new_password"), newPassword},
                       {QStringLiteral("confirm_password"), confirmPassword}};
}

QJsonObject refresh(const QString& refreshToken)
{
    return QJsonObject{{QStringLiteral("refresh_token"), refreshToken}};
}

QJsonObject profileUpdate(const ProfileUpdate& update)
{
    QJsonObject body;
    // Keeps an absent field apart from an empty one: nullopt adds no key, while a given text is
    // sent even when trimming leaves nothing. "  Ann " goes out as "Ann", and "   " as "".
    const auto putTrimmed = [&body](const QString& key, const std::optional<QString>& value) {
        if (value) {
            body.insert(key, value->trimmed());
        }
    };
    putTrimmed(QStringLiteral("display_name"), update.displayName);
    putTrimmed(QStringLiteral("avatar_url"), update.avatarUrl);
    putTrimmed(QStringLiteral("gender"), update.gender);
    putTrimmed(QStringLiteral("country"), update.country);
    putTrimmed(QStringLiteral("bio"), update.bio);
    // The test asks whether a value was given, not whether it is true: a given false is still sent
    // as false.
    if (update.translationAuto) {
        body.insert(QStringLiteral("translation_auto"), *update.translationAuto);
    }
    if (update.translationTargetLanguage) {
        body.insert(QStringLiteral("translation_target_language"),
                    *update.translationTargetLanguage);
    }
    if (update.translationShowOriginal) {
        body.insert(QStringLiteral("translation_show_original"), *update.translationShowOriginal);
    }
    // An update with no field given ends as the empty object.
    return body;
}

QJsonObject phoneCode(const QString& phone, const QString& scene,
                      const GeetestCaptchaResult& captcha)
{
    return QJsonObject{{QStringLiteral("phone"), phone},
                       {QStringLiteral("scene"), scene},
                       {QStringLiteral("captcha"), captcha.toJson()}};
}

} // namespace request_bodies
