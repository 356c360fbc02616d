/*
 * Lets an authenticated caller list, extend and shorten their own blacklist. Each handler takes
 * the owner from authenticate and not from the path, so a caller reaches no other user's list.
 * Changes go to the store first, and its bool result decides whether the IM mirror is told, so
 * repeating a block or unblock has no further effect.
 */
#include "localserver/contacts/blacklist_endpoints.h"

#include "localserver/accounts/user_store.h"
#include "localserver/contacts/contact_json.h"
#include "localserver/contacts/contacts_store.h"
#include "localserver/contacts/im_contacts_mirror.h"
#include "localserver/core/iso_time.h"
#include "localserver/core/server_context.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_router.h"
#include "localserver/http/page_request.h"

#include <QJsonArray>

namespace localserver {

BlacklistEndpoints::BlacklistEndpoints(ServerContext& context, ContactsStore& store,
                                       ImContactsMirror& mirror)
    : m_context(context)
    , m_store(store)
    , m_mirror(mirror)
{}

void BlacklistEndpoints::registerRoutes(ApiRouter& router)
{
    router.api(HttpMethod::Get, QStringLiteral("/contacts/blacklist"),
               [this](const ApiRequest& request) { return list(request); });
    router.api(HttpMethod::Post, QStringLiteral("/contacts/blacklist/{userId}"),
               [this](const ApiRequest& request) { return add(request); });
    router.api(HttpMethod::Delete, QStringLiteral("/contacts/blacklist/{userId}"),
               [this](const ApiRequest& request) { return remove(request); });
}

ApiResponse BlacklistEndpoints::list(const ApiRequest& request)
{
    const QString owner = m_context.authenticate(request);
    const PageRequest page = PageRequest::fromQuery(request);
    QJsonArray items;
    for (const auto& user : m_store.blacklist(owner, page.limit, page.offset)) {
        items.append(ContactJson::contact(user));
    }
    // The count covers the whole blacklist and not just this page: with a limit of 20 and 45
    // entries, 20 items go out beside a count of 45.
    return ApiResponse::ok(PageRequest::page(items, m_store.blacklistCount(owner)));
}

ApiResponse BlacklistEndpoints::add(const ApiRequest& request)
{
    const QString owner = m_context.authenticate(request);
    const QString blocked = request.pathArg(QStringLiteral("userId"));
    if (blocked == owner) {
        throw ApiError::invalidRequest(QStringLiteral("a user cannot block themselves"));
    }
    // A user store that is not registered is answered like an unknown user. The check comes before
    // the insert because blocked_id references users(id), and INSERT OR IGNORE does not skip
    // foreign key violations.
    auto* users = m_context.services().find<UserStore>();
    if (!users || !users->exists(blocked)) {
        throw ApiError::notFound(QStringLiteral("USER_NOT_FOUND"), QStringLiteral("no such user"));
    }
    const bool updated = m_store.block(owner, blocked, toIsoTime(m_context.clock().now()));
    // False means the pair was already blocked, so the mirror has nothing new to learn.
    if (updated) {
        m_mirror.blacklistChanged(owner, blocked, true);
    }
    return ApiResponse::ok({{QStringLiteral("updated"), updated}});
}

// Needs no check that the user exists: an unknown id matches no row and gives "updated" false
// instead of an error.
ApiResponse BlacklistEndpoints::remove(const ApiRequest& request)
{
    const QString owner = m_context.authenticate(request);
    const QString blocked = request.pathArg(QStringLiteral("userId"));
    const bool updated = m_store.unblock(owner, blocked);
    if (updated) {
        m_mirror.blacklistChanged(owner, blocked, false);
    }
    return ApiResponse::ok({{QStringLiteral("updated"), updated}});
}

} // namespace localserver
