#include "localserver/contacts/user_profiles_endpoints.h"

#include "localserver/accounts/user_store.h"
#include "localserver/contacts/contact_json.h"
#include "localserver/contacts/contacts_store.h"
#include "localserver/core/server_context.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_router.h"
#include "localserver/http/page_request.h"

#include <QJsonArray>
#include <QSet>
#include <QStringTokenizer>

namespace localserver {

UserProfilesEndpoints::UserProfilesEndpoints(ServerContext& context, ContactsStore& store)
    : m_context(context)
    , m_store(store)
{}

void UserProfilesEndpoints::registerRoutes(ApiRouter& router)
{
    router.api(HttpMethod::Get, QStringLiteral("/users/profiles"),
               [this](const ApiRequest& request) { return profiles(request); });
}

ApiResponse UserProfilesEndpoints::profiles(const ApiRequest& request)
{
    const QString caller = m_context.authenticate(request);
    QStringList ids;
    QSet<QString> seen;
    const QString asked = request.queryValue(QStringLiteral("ids"));
    for (const QStringView part : qTokenize(asked, u',')) {
        const QString id = part.trimmed().toString();
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
        if (ids.size() > kMaxIds) {
            throw ApiError::invalidRequest(QStringLiteral("at most %1 ids").arg(kMaxIds));
        }
    }
    auto* users = m_context.services().find<UserStore>();
    if (!users) {
        throw ApiError::internal(QStringLiteral("no user store"));
    }
    QJsonArray items;
    for (const QString& id : std::as_const(ids)) {
        const auto user = users->findById(id);
        if (!user) {
            continue;
        }
        const auto remark = m_store.remark(caller, id);
        items.append(ContactJson::searchedUser(*user, remark, id == caller || remark.has_value()));
    }
    return ApiResponse::ok(PageRequest::page(items, items.size()));
}

} // namespace localserver
