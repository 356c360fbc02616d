#pragma once

#include "localserver/http/api_response.h"

#include <QCoroTask>
#include <QObject>

namespace localserver {

class ApiRequest;
class ApiRouter;
struct AccountServices;

// Sign-in, registration, passwords, phone codes and token refresh:
//   POST /auth/login, /auth/register, /auth/password/forgot, /auth/password (token),
//   /auth/phone-code, /auth/refresh
// The calls that hash a password wait for the hashing thread; after each wait they check that the
// server is still there and read again what may have changed meanwhile.
class SignInEndpoints {
public:
    explicit SignInEndpoints(AccountServices& services);

    void registerRoutes(ApiRouter& router);

private:
    QCoro::Task<ApiResponse> login(const ApiRequest& request);
    QCoro::Task<ApiResponse> registerUser(const ApiRequest& request);
    QCoro::Task<ApiResponse> forgotPassword(const ApiRequest& request);
    QCoro::Task<ApiResponse> changePassword(const ApiRequest& request);
    ApiResponse sendPhoneCode(const ApiRequest& request);
    ApiResponse refresh(const ApiRequest& request);

    AccountServices& m_services;
    // Calls still waiting for a hash when the server goes return without touching it.
    QObject m_lifetime;
};

} // namespace localserver
