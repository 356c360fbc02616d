/*
 * Answers the friend request routes: listing those received, sending one and deciding one. Each
 * handler authenticates the caller first and takes that id as the acting user, so the body or path
 * names just the other side or the request. Writes run in a transaction together with the checks
 * they depend on, and the IM mirror is called after the commit. All three replies build their JSON
 * through requestJson, which decides what the viewer may see of each side.
 */
#include "localserver/contacts/friend_request_endpoints.h"

#include "localserver/accounts/user_store.h"
#include "localserver/contacts/contact_json.h"
#include "localserver/contacts/im_contacts_mirror.h"
#include "localserver/core/database.h"
#include "localserver/core/iso_time.h"
#include "localserver/core/secret_tokens.h"
#include "localserver/core/server_context.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_router.h"
#include "localserver/http/json_fields.h"
#include "localserver/http/page_request.h"

#include <QJsonArray>

namespace localserver {

namespace {

// Pending is left out on purpose: a decision can therefore not put a request back to pending, and
// the incoming filter has to allow that value itself.
bool isDecision(const QString& status)
{
    return status == QLatin1String(ContactsStore::kAccepted) ||
           status == QLatin1String(ContactsStore::kRejected);
}

} // namespace

FriendRequestEndpoints::FriendRequestEndpoints(ServerContext& context, ContactsStore& store,
                                               ImContactsMirror& mirror)
    : m_context(context)
    , m_store(store)
    , m_mirror(mirror)
{}

void FriendRequestEndpoints::registerRoutes(ApiRouter& router)
{
    router.api(HttpMethod::Get, QStringLiteral("/contacts/requests/incoming"),
               [this](const ApiRequest& request) { return incoming(request); });
    router.api(HttpMethod::Post, QStringLiteral("/contacts/requests"),
               [this](const ApiRequest& request) { return send(request); });
    router.api(HttpMethod::Post, QStringLiteral("/contacts/requests/{requestId}/decision"),
               [this](const ApiRequest& request) { return decide(request); });
}

// Looked up on each call, so a missing user store shows as an internal error of the request that
// needs it, not when the routes are registered.
UserStore& FriendRequestEndpoints::users()
{
    auto* users = m_context.services().find<UserStore>();
    if (!users) {
        throw ApiError::internal(QStringLiteral("no user store"));
    }
    return *users;
}

QJsonObject FriendRequestEndpoints::requestJson(const ContactsStore::FriendRequest& request,
                                                const QString& viewer,
                                                QHash<QString, QJsonObject>& cache)
{
    // Looks a user up once per cache. In an incoming list the addressee is the same in every row,
    // so 20 requests from 20 different users cost 21 lookups instead of 40. The cached JSON
    // depends on the viewer through the phone rule, so a cache must not be shared between viewers.
    const auto side = [&](const QString& userId) {
        if (const auto found = cache.constFind(userId); found != cache.constEnd()) {
            return *found;
        }
        const auto user = users().findById(userId);
        QJsonObject json;
        if (user) {
            // The phone is shown to its owner and to friends of its owner; the test is made from
            // the viewer's side.
            const bool phoneVisible = userId == viewer || m_store.areFriends(viewer, userId);
            json = ContactJson::requestUser(*user, phoneVisible);
        } else {
            // A user who can no longer be found still gets an object with the id, so one missing
            // account does not fail the whole list.
            json = {{QStringLiteral("id"), userId}};
        }
        cache.insert(userId, json);
        return json;
    };
    return ContactJson::friendRequest(request, side(request.requesterId),
                                      side(request.addresseeId));
}

ApiResponse FriendRequestEndpoints::incoming(const ApiRequest& request)
{
    const QString addressee = m_context.authenticate(request);
    const QString status = request.queryValue(QStringLiteral("status"));
    // An empty status passes and means no filter; any other unknown text is refused here instead
    // of giving an empty list.
    if (!status.isEmpty() && status != QLatin1String(ContactsStore::kPending) &&
        !isDecision(status)) {
        throw ApiError::invalidRequest(
            QStringLiteral("status must be pending, accepted or rejected"));
    }
    const PageRequest page = PageRequest::fromQuery(request);
    QHash<QString, QJsonObject> sides;
    QJsonArray items;
    for (const auto& found : m_store.incoming(addressee, status, page.limit, page.offset)) {
        items.append(requestJson(found, addressee, sides));
    }
    // The total is counted with the same addressee and status as the rows, so it covers all pages
    // and not just this one.
    return ApiResponse::ok(PageRequest::page(items, m_store.incomingCount(addressee, status)));
}

ApiResponse FriendRequestEndpoints::send(const ApiRequest& request)
{
    const QString requester = m_context.authenticate(request);
    const QJsonObject body = request.jsonBody();
    const QString target = JsonFields::requiredString(body, QStringLiteral("target_user_id"));
    const std::optional<QString> message =
        JsonFields::optionalString(body, QStringLiteral("message"));
    // QString counts UTF-16 units, so an emoji outside the basic plane takes two: 25 of them reach
    // the limit of 50, and a 26th is refused.
    if (message && message->size() > kMaxMessageLength) {
        throw ApiError::invalidRequest(
            QStringLiteral("message is longer than %1 characters").arg(kMaxMessageLength));
    }
    if (target == requester) {
        throw ApiError::invalidRequest(QStringLiteral("a user cannot befriend themselves"));
    }
    if (!users().exists(target)) {
        throw ApiError::notFound(QStringLiteral("USER_NOT_FOUND"), QStringLiteral("no such user"));
    }

    ContactsStore::FriendRequest created;
    {
        // The checks and the insert share one transaction, and each refusal is thrown before the
        // insert, so a refused request has written nothing.
        Transaction transaction(m_context.database());
        const QDateTime now = m_context.clock().now();
        if (m_store.areFriends(requester, target)) {
            throw ApiError::conflict(QStringLiteral("ALREADY_FRIENDS"),
                                     QStringLiteral("already friends"));
        }
        if (m_store.pendingRequest(requester, target)) {
            throw ApiError::conflict(QStringLiteral("FRIEND_REQUEST_EXISTS"),
                                     QStringLiteral("a request is already pending"));
        }
        // Asked again only after the earlier requests were decided: the pending one above still
        // answers a repeat as before.
        if (m_store.requestsSince(requester, target,
                                  toIsoTime(now.addSecs(-kRequestWindowSeconds))) >=
            kMaxRequestsPerWindow) {
            // With a limit of 3 in 24 hours, a request at noon counts those sent since noon the
            // day before: two let it through as the third, three refuse it. Rejected requests
            // count too, so a quick rejection does not allow endless asking.
            throw ApiError(
                429, QStringLiteral("FRIEND_REQUEST_TOO_FREQUENT"),
                QStringLiteral("too many friend requests to this user; try again later"));
        }
        created.id = QStringLiteral("fr_") + SecretTokens::urlSafe(12);
        created.requesterId = requester;
        created.addresseeId = target;
        created.message = message;
        created.status = QString::fromLatin1(ContactsStore::kPending);
        created.createdAt = toIsoTime(now);
        // Both times start equal, and `decidedAt` stays unset until the request is decided.
        created.updatedAt = created.createdAt;
        m_store.insertRequest(created);
        transaction.commit();
    }
    // A requester the target has blocked is answered like anyone else, so that the block does
    // not show, but the request never reaches the target: no signal, and it stays out of the
    // target's list.
    if (!m_store.isBlocked(target, requester)) {
        // Sent after the commit, so a client that fetches its list on the signal finds the request
        // stored.
        m_mirror.sendFriendRequestCreated(created.id, requester, target);
    }
    QHash<QString, QJsonObject> sides;
    return ApiResponse::ok({{QStringLiteral("request"), requestJson(created, requester, sides)}});
}

ApiResponse FriendRequestEndpoints::decide(const ApiRequest& request)
{
    const QString caller = m_context.authenticate(request);
    const QString id = request.pathArg(QStringLiteral("requestId"));
    const QString decision =
        JsonFields::requiredString(request.jsonBody(), QStringLiteral("decision"));
    if (!isDecision(decision)) {
        throw ApiError::invalidRequest(QStringLiteral("decision must be accepted or rejected"));
    }
    const auto found = m_store.request(id);
    if (!found) {
        throw ApiError::notFound(QStringLiteral("FRIEND_REQUEST_NOT_FOUND"),
                                 QStringLiteral("no such friend request"));
    }
    // Everyone but the addressee is refused, the requester included, so nobody can accept their
    // own request.
    if (found->addresseeId != caller) {
        throw ApiError::forbidden(QStringLiteral("only the addressee decides a request"));
    }
    const bool accepted = decision == QLatin1String(ContactsStore::kAccepted);
    bool befriended = false;
    {
        Transaction transaction(m_context.database());
        const QString now = toIsoTime(m_context.clock().now());
        // The store changes the row only while it is pending, so this call is the real guard
        // against a second answer: of two decisions on one request, the later gets false and
        // leaves before a friendship is added.
        if (!m_store.decide(id, decision, now)) {
            throw ApiError::invalidRequest(QStringLiteral("the request was already decided"));
        }
        if (accepted) {
            // Stays false when the two are friends already, for example after crossing requests of
            // which the other was accepted first. The request is still marked accepted, but the
            // mirror and the notice below are skipped.
            befriended = m_store.addFriendship(found->requesterId, caller, now);
        }
        transaction.commit();
    }
    if (befriended) {
        // The friend record goes to the IM service before the notice, which is sent from the
        // caller to the requester.
        m_mirror.friendshipAdded(found->requesterId, caller);
        m_mirror.sendFriendAccepted(id, caller, found->requesterId);
    }
    QHash<QString, QJsonObject> sides;
    // Read again because `found` still holds the pending state from before the decision. After an
    // acceptance the two are friends, so the caller now sees the requester's phone as well.
    return ApiResponse::ok(
        {{QStringLiteral("request"), requestJson(*m_store.request(id), caller, sides)}});
}

} // namespace localserver
