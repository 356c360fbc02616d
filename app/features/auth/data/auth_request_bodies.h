#pragma once

#include "core/captcha/geetest_captcha_result.h"
#include "features/auth/models/profile_update.h"

#include <QJsonObject>
#include <QString>

// The request bodies of the account endpoints, built outside the coroutines that send them.
namespace request_bodies {

QJsonObject passwordLogin(const QString& phone, const QString& password);
QJsonObject smsLogin(const QString& phone, const QString& verificationCode);
QJsonObject registration(const QString& phone, const QString& password,
                         const QString& confirmPassword, const QString& verificationCode);
QJsonObject passwordReset(const QString& phone, const QString& verificationCode,
                          const QString& newPassword, const QString& confirmPassword);
QJsonObject passwordChange(const QString& newPassword, const QString& confirmPassword);
QJsonObject refresh(const QString& refreshToken);
// Only the given fields; the texts but the translation language trimmed.
QJsonObject profileUpdate(const ProfileUpdate& update);
QJsonObject phoneCode(const QString& phone, const QString& scene,
                      const GeetestCaptchaResult& captcha);

} // namespace request_bodies
