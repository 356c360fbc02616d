#pragma once

#include "localserver/http/api_response.h"

namespace localserver {

class ApiRequest;
class ApiRouter;
class ContactsStore;
class ImContactsMirror;
class ServerContext;

// The caller's blacklist (token): GET /contacts/blacklist (paged, newest first),
// POST /contacts/blacklist/{userId} and DELETE /contacts/blacklist/{userId}, which answer
// "updated" true only when a row was added or removed. Blocking is one-way and keeps a
// friendship.
class BlacklistEndpoints {
public:
    BlacklistEndpoints(ServerContext& context, ContactsStore& store, ImContactsMirror& mirror);

    void registerRoutes(ApiRouter& router);

private:
    ApiResponse list(const ApiRequest& request);
    ApiResponse add(const ApiRequest& request);
    ApiResponse remove(const ApiRequest& request);

    ServerContext& m_context;
    ContactsStore& m_store;
    ImContactsMirror& m_mirror;
};

} // namespace localserver
