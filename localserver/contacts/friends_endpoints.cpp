/*
 * Serves the caller's friend list and the changes to it. Each handler takes the owner from the
 * authenticated request, so a path id can name just the other user. The store is changed first and
 * decides whether there was a friendship at all; the IM mirror is told only when it reports a
 * change, so both keep the same picture.
 */
#include "localserver/contacts/friends_endpoints.h"

#include "localserver/contacts/contact_json.h"
#include "localserver/contacts/contacts_store.h"
#include "localserver/contacts/im_contacts_mirror.h"
#include "localserver/core/iso_time.h"
#include "localserver/core/server_context.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_router.h"
#include "localserver/http/json_fields.h"
#include "localserver/http/page_request.h"

#include <QJsonArray>

namespace localserver {

FriendsEndpoints::FriendsEndpoints(ServerContext& context, ContactsStore& store,
                                   ImContactsMirror& mirror)
    : m_context(context)
    , m_store(store)
    , m_mirror(mirror)
{}

void FriendsEndpoints::registerRoutes(ApiRouter& router)
{
    router.api(HttpMethod::Get, QStringLiteral("/contacts/friends"),
               [this](const ApiRequest& request) { return list(request); });
    router.api(HttpMethod::Delete, QStringLiteral("/contacts/friends/{userId}"),
               [this](const ApiRequest& request) { return remove(request); });
    router.api(HttpMethod::Patch, QStringLiteral("/contacts/friends/{userId}"),
               [this](const ApiRequest& request) { return setRemark(request); });
}

ApiResponse FriendsEndpoints::list(const ApiRequest& request)
{
    const QString owner = m_context.authenticate(request);
    const PageRequest page = PageRequest::fromQuery(request);
    QJsonArray items;
    for (const auto& user : m_store.friends(owner, page.limit, page.offset)) {
        items.append(ContactJson::contact(user));
    }
    // The total covers all of the owner's friends, while `items` holds one page.
    return ApiResponse::ok(PageRequest::page(items, m_store.friendCount(owner)));
}

// Removing someone who is not a friend is no error: the reply is ok with `deleted` false, so a
// client may repeat the call, and the IM service is left alone.
ApiResponse FriendsEndpoints::remove(const ApiRequest& request)
{
    const QString owner = m_context.authenticate(request);
    const QString friendId = request.pathArg(QStringLiteral("userId"));
    const bool deleted = m_store.removeFriendship(owner, friendId);
    if (deleted) {
        m_mirror.friendshipRemoved(owner, friendId);
    }
    return ApiResponse::ok({{QStringLiteral("deleted"), deleted}});
}

ApiResponse FriendsEndpoints::setRemark(const ApiRequest& request)
{
    const QString owner = m_context.authenticate(request);
    const QString friendId = request.pathArg(QStringLiteral("userId"));
    const QString remark =
        JsonFields::requiredString(request.jsonBody(), QStringLiteral("remark_name")).trimmed();
    // Measured after trimming, so 64 characters with a space at each end still pass.
    if (remark.size() > kMaxRemarkLength) {
        throw ApiError::invalidRequest(
            QStringLiteral("remark_name is longer than %1 characters").arg(kMaxRemarkLength));
    }
    // The update itself tells whether the two are friends, so no separate lookup is needed; on
    // false the mirror is not reached.
    if (!m_store.setRemark(owner, friendId, remark, toIsoTime(m_context.clock().now()))) {
        throw ApiError::notFound(QStringLiteral("FRIEND_NOT_FOUND"),
                                 QStringLiteral("not a friend"));
    }
    m_mirror.remarkChanged(owner, friendId, remark);
    return ApiResponse::ok();
}

} // namespace localserver
