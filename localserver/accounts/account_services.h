#pragma once

#include "localserver/accounts/captcha_checker.h"
#include "localserver/accounts/password_hasher.h"
#include "localserver/accounts/phone_code_service.h"
#include "localserver/accounts/qr_login_service.h"
#include "localserver/accounts/session_store.h"
#include "localserver/accounts/sign_in_throttle.h"
#include "localserver/accounts/user_store.h"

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

    // The Session answer of sign-in, registration, refresh: the user and the token keys.
    QJsonObject sessionAnswer(const UserRecord& user, const IssuedTokens& tokens);
};

} // namespace localserver
