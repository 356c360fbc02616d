#pragma once

#include "localserver/http/api_response.h"

namespace localserver {

class ApiRequest;
class ApiRouter;
struct AccountServices;

// Sign-in, registration, passwords, phone codes and token refresh:
//   POST /auth/login, /auth/register, /auth/password/forgot, /auth/password (token),
//   /auth/phone-code, /auth/refresh
class SignInEndpoints {
public:
    explicit SignInEndpoints(AccountServices& services);

    void registerRoutes(ApiRouter& router);

private:
    ApiResponse login(const ApiRequest& request);
    ApiResponse registerUser(const ApiRequest& request);
    ApiResponse forgotPassword(const ApiRequest& request);
    ApiResponse changePassword(const ApiRequest& request);
    ApiResponse sendPhoneCode(const ApiRequest& request);
    ApiResponse refresh(const ApiRequest& request);

    AccountServices& m_services;
};

} // namespace localserver
