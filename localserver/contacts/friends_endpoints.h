#pragma once

#include "localserver/http/api_response.h"

namespace localserver {

class ApiRequest;
class ApiRouter;
class ContactsStore;
class ImContactsMirror;
class ServerContext;

// The caller's friends (token): GET /contacts/friends (paged, in the caller's order of preferred
// names), DELETE /contacts/friends/{userId} (both sides, remarks with them) and
// PATCH /contacts/friends/{userId} (the caller's remark, trimmed, at most 64 characters).
class FriendsEndpoints {
public:
    static constexpr int kMaxRemarkLength = 64;

    FriendsEndpoints(ServerContext& context, ContactsStore& store, ImContactsMirror& mirror);

    void registerRoutes(ApiRouter& router);

private:
    ApiResponse list(const ApiRequest& request);
    ApiResponse remove(const ApiRequest& request);
    ApiResponse setRemark(const ApiRequest& request);

    ServerContext& m_context;
    ContactsStore& m_store;
    ImContactsMirror& m_mirror;
};

} // namespace localserver
