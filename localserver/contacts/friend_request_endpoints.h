#pragma once

#include "localserver/contacts/contacts_store.h"
#include "localserver/http/api_response.h"

#include <QHash>
#include <QJsonObject>

namespace localserver {

class ApiRequest;
class ApiRouter;
class ImContactsMirror;
class ServerContext;
class UserStore;

// Friend requests (token): GET /contacts/requests/incoming (those addressed to the caller, newest
// first, optionally of one `status`, no pending one from a user the caller has blocked), POST
// /contacts/requests (one pending request per requester and addressee, at most
// kMaxRequestsPerWindow from one user to another within kRequestWindowSeconds; the addressee's
// clients get the IM signal unless the addressee has blocked the requester, whose request is
// kept out of the addressee's sight) and POST /contacts/requests/{requestId}/decision (the
// addressee only, once; acceptance makes the two friends and sends the friend-accepted notice
// into their chat).
class FriendRequestEndpoints {
public:
    static constexpr int kMaxMessageLength = 50;
    static constexpr int kMaxRequestsPerWindow = 3;
    static constexpr qint64 kRequestWindowSeconds = 24 * 60 * 60;

    FriendRequestEndpoints(ServerContext& context, ContactsStore& store, ImContactsMirror& mirror);

    void registerRoutes(ApiRouter& router);

private:
    ApiResponse incoming(const ApiRequest& request);
    ApiResponse send(const ApiRequest& request);
    ApiResponse decide(const ApiRequest& request);

    UserStore& users();
    // The request as `viewer` sees it; `cache` keeps the sides already looked up.
    QJsonObject requestJson(const ContactsStore::FriendRequest& request, const QString& viewer,
                            QHash<QString, QJsonObject>& cache);

    ServerContext& m_context;
    ContactsStore& m_store;
    ImContactsMirror& m_mirror;
};

} // namespace localserver
