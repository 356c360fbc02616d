#pragma once

#include "localserver/accounts/captcha_checker.h"
#include "localserver/accounts/password_hasher.h"
#include "localserver/accounts/phone_code_service.h"
#include "localserver/accounts/qr_login_service.h"
#include "localserver/accounts/session_store.h"
#include "localserver/accounts/sign_in_throttle.h"
#include "localserver/accounts/user_store.h"
#include "localserver/core/concurrency_cap.h"
#include "localserver/core/rate_limiter.h"

namespace localserver {

class ServerContext;

// The accounts area's parts, shared by its endpoint groups.
struct AccountServices {
    explicit AccountServices(ServerContext& serverContext);

    ServerContext& context;
    PasswordHasher hasher;
    UserStore users;
    SessionStore sessions;
    PhoneCodeService codes;
    CaptchaChecker captcha;
    QrLoginService qrLogin;
    SignInThrottle signInThrottle;
    // Password changes hash twice each on the one hashing thread: one at a time per user, and a
    // few per window, so no user can queue hashing ahead of everybody's sign-ins.
    static constexpr int kMaxPasswordChanges = 5;
    static constexpr qint64 kPasswordChangeWindowMs = 15 * 60 * 1000;
    ConcurrencyCap passwordChangesUnderWay{1};
    RateLimiter passwordChanges{kMaxPasswordChanges, kPasswordChangeWindowMs};

    // The Session answer of sign-in, registration, refresh: the user and the token keys.
    QJsonObject sessionAnswer(const UserRecord& user, const IssuedTokens& tokens);
};

} // namespace localserver
