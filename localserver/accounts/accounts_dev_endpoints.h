#pragma once

#include "localserver/accounts/user_record.h"

namespace localserver {

class ApiRequest;
class ApiRouter;
struct AccountServices;

// The accounts part of the development surface (development mode, X-Dev-Key):
//   GET    /__dev/sms-outbox[?phone=+86...]                the codes "sent", newest first
//   DELETE /__dev/sms-outbox                               empties it
//   GET    /__dev/captcha                                  {"unavailable"}
//   POST   /__dev/captcha            {"unavailable": b}    every captcha check answers
//                                                          CAPTCHA_UNAVAILABLE while on
//   GET    /__dev/qr-login/tickets[?limit=n]               recent tickets with their status
//   POST   /__dev/qr-login/tickets/{ticket}/scan|confirm|cancel
//                                    {"user": id or phone} plays the phone of that user
//   POST   /__dev/users/{user}/tokens/expire  {"kind": "access"|"refresh"|"all"}
//   POST   /__dev/users/{user}/tokens/revoke  {"kind": ...}
// {user} is a user id or an E.164 phone number ("%2B" for the plus sign in a path).
class AccountsDevEndpoints {
public:
    explicit AccountsDevEndpoints(AccountServices& services);

    void registerRoutes(ApiRouter& router);

private:
    UserRecord requireUser(const QString& idOrPhone);

    AccountServices& m_services;
};

} // namespace localserver
