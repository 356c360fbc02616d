#pragma once

#include "localserver/accounts/account_services.h"
#include "localserver/accounts/accounts_dev_endpoints.h"
#include "localserver/accounts/profile_endpoints.h"
#include "localserver/accounts/qr_login_endpoints.h"
#include "localserver/accounts/sign_in_endpoints.h"
#include "localserver/core/endpoints.h"

namespace localserver {

// Accounts, phone codes, captcha, sessions and tokens, the profile and QR sign-in. Provides to
// other areas: AccessTokenVerifier (behind ServerContext::authenticate), UserStore and
// SessionStore.
class AccountsArea : public Endpoints {
public:
    explicit AccountsArea(ServerContext& context);

    QString area() const override { return QStringLiteral("accounts"); }
    QList<Migration> migrations() const override;
    void registerRoutes(ApiRouter& router) override;
    void seed() override;
    void resetState() override;

    AccountServices& services() { return m_services; }

private:
    AccountServices m_services;
    SignInEndpoints m_signIn;
    ProfileEndpoints m_profile;
    QrLoginEndpoints m_qrLogin;
    AccountsDevEndpoints m_dev;
};

} // namespace localserver
