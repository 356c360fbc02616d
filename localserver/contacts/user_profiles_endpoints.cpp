/*
 * Answers two read requests about users: a list of profiles by id, and a search by id or phone
 * number. Both take the same path: the caller is authenticated, the request is counted against
 * that caller's limit, the input is checked, the users are looked up in the UserStore, and each
 * hit is joined with the caller's remark before it becomes JSON. The store is fetched anew for
 * each request, and a missing one is an internal error.
 */
#include "localserver/contacts/user_profiles_endpoints.h"

#include "localserver/accounts/user_record.h"
#include "localserver/accounts/user_store.h"
#include "localserver/contacts/contact_json.h"
#include "localserver/contacts/contacts_store.h"
#include "localserver/core/server_clock.h"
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
    // The handlers capture this object, so it must live as long as the router may call them.
    router.api(HttpMethod::Get, QStringLiteral("/users/profiles"),
               [this](const ApiRequest& request) { return profiles(request); });
    router.api(HttpMethod::Get, QStringLiteral("/users/search"),
               [this](const ApiRequest& request) { return search(request); });
}

void UserProfilesEndpoints::count(RateLimiter& limiter, const QString& caller)
{
    // The clock is read once, so that the check and the retry hint refer to the same moment.
    const qint64 nowMs = m_context.clock().nowMs();
    if (!limiter.tryCount(caller, nowMs))
        throw ApiError(429, QStringLiteral("TOO_MANY_REQUESTS"),
                       QStringLiteral("too many look-ups, try again later"))
            .withRetryAfter(limiter.retryAfterSeconds(caller, nowMs));
}

namespace {

// The country codes the sign-in page offers.
const QStringList kCountryCodes{QStringLiteral("+86"), QStringLiteral("+7"), QStringLiteral("+1")};

// The phone numbers a search text may mean: none unless it is digits with blanks, dashes, dots
// or brackets between them, and an optional "+" first.
QStringList phoneCandidates(const QString& query)
{
    QString digits;
    for (qsizetype i = 0; i < query.size(); ++i) {
        const QChar character = query.at(i);
        // QChar::isDigit also accepts the digits of other scripts; those fail the ASCII test and,
        // being no separator either, make the whole text no phone number.
        if (character.isDigit() && character.unicode() < 128) {
            digits.append(character);
        } else if (character == u'+' && i == 0) {
            continue;
        } else if (!QStringLiteral(" -.()").contains(character)) {
            return {};
        }
    }
    if (digits.isEmpty()) {
        return {};
    }
    if (query.startsWith(u'+')) {
        return {u'+' + digits};
    }
    // Without a "+" the country is unknown, so each code is tried: 0912 gives +860912, +86912,
    // +70912, +7912, +10912 and +1912. A lone 0 is kept, as dropping it would leave a bare country
    // code.
    QStringList candidates;
    for (const QString& code : kCountryCodes) {
        candidates.append(code + digits);
        if (digits.startsWith(u'0') && digits.size() > 1) {
            candidates.append(code + digits.mid(1));
        }
    }
    return candidates;
}

} // namespace

ApiResponse UserProfilesEndpoints::search(const ApiRequest& request)
{
    const QString caller = m_context.authenticate(request);
    // Counted before the query is checked, so refused searches use up the limit too.
    count(m_searches, caller);
    const QString query = request.queryValue(QStringLiteral("q")).trimmed();
    if (query.isEmpty() || query.size() > kMaxQueryLength) {
        throw ApiError::invalidRequest(
            QStringLiteral("q must hold 1 to %1 characters").arg(kMaxQueryLength));
    }
    auto* users = m_context.services().find<UserStore>();
    if (!users) {
        throw ApiError::internal(QStringLiteral("no user store"));
    }
    QList<UserRecord> found;
    QSet<QString> seen;
    // Keeps one entry per user, since the id and several phone candidates may lead to the same
    // one.
    const auto take = [&found, &seen](const std::optional<UserRecord>& user) {
        if (user && !seen.contains(user->id) && found.size() < kMaxSearchResults) {
            seen.insert(user->id);
            found.append(*user);
        }
    };
    take(users->findById(query.toLower()));
    for (const QString& phone : phoneCandidates(query)) {
        take(users->findByPhone(phone));
    }
    QJsonArray items;
    for (const UserRecord& user : std::as_const(found)) {
        // The flag passed on below is true for the caller itself and for users it has a remark
        // for; that a value is present counts, not its text.
        const auto remark = m_store.remark(caller, user.id);
        items.append(
            ContactJson::searchedUser(user, remark, user.id == caller || remark.has_value()));
    }
    return ApiResponse::ok(PageRequest::page(items, items.size()));
}

ApiResponse UserProfilesEndpoints::profiles(const ApiRequest& request)
{
    const QString caller = m_context.authenticate(request);
    count(m_profileRequests, caller);
    QStringList ids;
    QSet<QString> seen;
    const QString asked = request.queryValue(QStringLiteral("ids"));
    for (const QStringView part : qTokenize(asked, u',')) {
        const QString id = part.trimmed().toString();
        // For "a, b,,a" this leaves a and b, in that order.
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
        // Checked inside the loop, so a long list is refused at the 101st different id; repeats do
        // not count.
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
        // An unknown id shortens the answer, so a client must match users by id and not by
        // position.
        if (!user) {
            continue;
        }
        const auto remark = m_store.remark(caller, id);
        items.append(ContactJson::searchedUser(*user, remark, id == caller || remark.has_value()));
    }
    return ApiResponse::ok(PageRequest::page(items, items.size()));
}

} // namespace localserver
