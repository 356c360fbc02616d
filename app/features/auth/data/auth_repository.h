#pragma once

#include "core/captcha/geetest_captcha_result.h"
#include "core/state/provider.h"
#include "features/auth/models/auth_session.h"
#include "features/auth/models/profile_update.h"

#include <QCoroTask>
#include <QString>

class AppApiClient;
class TokenStorage;

// The backend client of the account endpoints under "/auth". It checks the user's input before
// anything is sent and turns every failure into an AuthException carrying a message key.
// Passwords, codes and tokens never reach the log. Keeps no state.
class AuthRepository final {
public:
    AuthRepository(AppApiClient& api, TokenStorage& tokens);

    QCoro::Task<AuthSession> loginWithPassword(QString phone, QString password);
    QCoro::Task<AuthSession> loginWithSmsCode(QString phone, QString verificationCode);
    QCoro::Task<AuthSession> registerAccount(QString phone, QString password,
                                             QString confirmPassword, QString verificationCode,
                                             bool agreeTerms);
    QCoro::Task<void> resetPassword(QString phone, QString verificationCode, QString newPassword,
                                    QString confirmPassword);
    // With the stored token.
    QCoro::Task<void> changePassword(QString newPassword, QString confirmPassword);
    // With the stored refresh token; none stored (or an empty one) is "errorUnauthorized".
    QCoro::Task<AuthSession> refreshSession();
    // With the stored token; answers the whole updated user.
    QCoro::Task<AuthUser> updateProfile(ProfileUpdate update);
    // The seconds to wait before the next request (60 when the backend gives none).
    QCoro::Task<int> sendPhoneVerificationCode(QString phone, GeetestCaptchaResult captcha,
                                               QString scene);

    // The message key of a backend code, for every operation but changePassword.
    static QString mapApiError(const QString& code);
    static QString mapChangePasswordApiError(const QString& code);

private:
    QCoro::Task<QString> requireAccessToken();
    QCoro::Task<AuthSession> postForSession(QString path, QJsonObject body, QString failureLog,
                                            QString fallbackKey);

    AppApiClient& m_api;
    TokenStorage& m_tokens;
};

extern const Provider<AuthRepository> authRepositoryProvider;
