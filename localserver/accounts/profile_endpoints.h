#pragma once

#include "localserver/http/api_response.h"

namespace localserver {

class ApiRequest;
class ApiRouter;
struct AccountServices;

// POST /auth/profile (token): changes only the keys given and answers the whole AuthUser.
class ProfileEndpoints {
public:
    explicit ProfileEndpoints(AccountServices& services);

    void registerRoutes(ApiRouter& router);

private:
    ApiResponse updateProfile(const ApiRequest& request);

    AccountServices& m_services;
};

} // namespace localserver
