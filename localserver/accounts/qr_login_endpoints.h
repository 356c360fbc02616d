#pragma once

namespace localserver {

class ApiRouter;
struct AccountServices;

// QR sign-in:
//   POST /auth/qr-login/tickets                    (desktop, no token)  {ticket, expires_in}
//   GET  /auth/qr-login/tickets/{ticket}           (desktop, no token)  {status, [session]}
//   POST /auth/qr-login/tickets/{ticket}/scan      (phone, token)       {device: {os, name}}
//   POST /auth/qr-login/tickets/{ticket}/confirm   (phone, token)       {status}
//   POST /auth/qr-login/tickets/{ticket}/cancel    (phone, token)       {status}
class QrLoginEndpoints {
public:
    explicit QrLoginEndpoints(AccountServices& services);

    void registerRoutes(ApiRouter& router);

private:
    AccountServices& m_services;
};

} // namespace localserver
