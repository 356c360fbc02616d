#pragma once

#include "localserver/http/api_response.h"

namespace localserver {

class ApiRequest;
class ApiRouter;
class ContactsStore;
class ServerContext;

// GET /users/profiles?ids=a,b,c (token): the users of at most 100 ids (trimmed, empty and
// repeated ones dropped) as the caller sees them, in the order asked; unknown ids are left out.
class UserProfilesEndpoints {
public:
    static constexpr int kMaxIds = 100;

    UserProfilesEndpoints(ServerContext& context, ContactsStore& store);

    void registerRoutes(ApiRouter& router);

private:
    ApiResponse profiles(const ApiRequest& request);

    ServerContext& m_context;
    ContactsStore& m_store;
};

} // namespace localserver
