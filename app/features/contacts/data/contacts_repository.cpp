/*
 * Turns contact operations into backend calls that carry the access token, and decodes their
 * answers. Each operation awaits the token before its first request. The list reads end in
 * fetchAllPages, which asks for one page at a time, has ContactListPage decode it and gathers the
 * entries by id. The other calls hand the client a small decoder, such as requestOf or deletedOf,
 * for the part of the answer they need.
 */
#include "features/contacts/data/contacts_repository.h"

#include "core/network/json_decode_error.h"
#include "core/network/json_fields.h"
#include "core/state/provider_container.h"
#include "core/storage/token_storage.h"
#include "features/contacts/data/contact_list_page.h"
#include "features/contacts/utils/contacts_log.h"

#include <QSet>
#include <QUrl>

const Provider<ContactsRepository>
    contactsRepositoryProvider(QStringLiteral("contactsRepository"), [](Ref& ref) {
        // The repository holds references to both objects, so they have to outlive it.
        return std::make_unique<ContactsRepository>(ref.watch(appApiClientProvider),
                                                    ref.watch(tokenStorageProvider));
    });

namespace {

const QString kFriendsPath = QStringLiteral("/contacts/friends");
const QString kIncomingPath = QStringLiteral("/contacts/requests/incoming");
const QString kRequestsPath = QStringLiteral("/contacts/requests");
const QString kBlacklistPath = QStringLiteral("/contacts/blacklist");
const QString kContactEntry = QStringLiteral("contact");
const QString kBlockedEntry = QStringLiteral("blocked user");

// Passes the answer through undecoded, for callers that decode it themselves after the await or
// only care that the call succeeded.
QJsonObject wholeData(const QJsonObject& data)
{
    return data;
}

FriendRequest requestOf(const QJsonObject& data)
{
    const std::optional<QJsonObject> request = json_fields::optionalObject(data, u"request");
    if (!request) {
        // An answer without a request fails the call, so the caller never gets a blank
        // FriendRequest that looks like a success.
        throw JsonDecodeError("\"request\" is missing");
    }
    return FriendRequest::fromJson(*request);
}

bool deletedOf(const QJsonObject& data)
{
    return json_fields::optionalBool(data, u"deleted").value_or(false);
}

bool updatedOf(const QJsonObject& data)
{
    return json_fields::optionalBool(data, u"updated").value_or(false);
}

// The two overloads give fetchAllPages one way to get the key by which it drops duplicates;
// another entry type needs its own overload.
QString idOf(const Contact& contact)
{
    return contact.id;
}

QString idOf(const FriendRequest& request)
{
    return request.id;
}

// The trace, outside the coroutines: GCC 12 cannot keep a logging statement's text across a
// coroutine's frame.
void traceFetchingIncoming()
{
    qCDebug(lcContacts) << "ContactsRepository: Fetching incoming requests with status=pending";
}

void tracePage(bool hasItems, qsizetype count)
{
    if (!hasItems) {
        qCDebug(lcContacts) << "ContactsRepository: No items field in response";
    } else {
        qCDebug(lcContacts).noquote()
            << QStringLiteral("ContactsRepository: Found %1 items").arg(count);
    }
}

// What sets one list read apart from another. The entry kind only names a skipped entry in the
// log, and trace turns on the debug lines for each page.
struct ListQuery {
    QString path;
    AppApiClient::QueryItems filter;
    QString entryKind;
    bool trace = false;
};

AppApiClient::GetOptions pageOptions(const QString& accessToken,
                                     const AppApiClient::QueryItems& filter, qint64 offset)
{
    AppApiClient::GetOptions options;
    options.accessToken = accessToken;
    // Starts from the list's own filter, then adds the paging items, so a filter should not carry
    // "limit" or "offset" itself.
    options.query = filter;
    options.query.append({QStringLiteral("limit"), QString::number(ContactsRepository::kPageSize)});
    options.query.append({QStringLiteral("offset"), QString::number(offset)});
    return options;
}

ListQuery incomingQuery()
{
    return ListQuery{kIncomingPath,
                     {{QStringLiteral("status"), QStringLiteral("pending")}},
                     QStringLiteral("friend request"),
                     true};
}

// Every page of a list, from offset 0 for as long as "total" says more entries follow. An entry
// that a moving list shows twice is kept once.
template <class T, class Decode>
QCoro::Task<QList<T>> fetchAllPages(AppApiClient& api, QString accessToken, ListQuery query,
                                    Decode decodeItem)
{
    // The token and the query are by-value parameters, so the coroutine frame owns them across
    // every await. The client is only a reference and must outlive the task.
    QList<T> all;
    QSet<QString> seen;
    qint64 offset = 0;
    // The cap bounds the loop even if "total" keeps growing: 100 pages of 100 ask for at most
    // 10,000 entries. Reaching it returns what was gathered so far, without an error.
    for (int pageIndex = 0; pageIndex < ContactsRepository::kMaxPages; ++pageIndex) {
        const AppApiClient::GetOptions options = pageOptions(accessToken, query.filter, offset);
        const QJsonObject data = co_await api.get(query.path, wholeData, options);
        auto page = ContactListPage<T>::decode(data, decodeItem, query.entryKind);
        if (query.trace) {
            tracePage(data.contains(u"items"), page.received);
        }
        for (T& item : page.items) {
            const QString id = idOf(item);
            // If an entry is added at the front between two requests, the last entry of one page
            // comes back as the first of the next. The first copy wins, and the backend's order is
            // kept.
            if (!seen.contains(id)) {
                seen.insert(id);
                all.append(std::move(item));
            }
        }
        // Moves on by the entries received, not by those decoded or kept. With 100 received and 2
        // unreadable, the next offset is 100; using 98 would ask for two positions again.
        offset += page.received;
        // An unknown total ends the read after this page. An empty page also ends it, because the
        // offset would stay put and the same request would repeat. With a total of 250, the
        // offsets 100 and 200 go on and 250 stops.
        if (!page.total || page.received == 0 || offset >= *page.total) {
            break;
        }
    }
    co_return all;
}

} // namespace

ContactsRepository::ContactsRepository(AppApiClient& api, TokenStorage& tokens)
    : m_api(api)
    , m_tokens(tokens)
{}

QString ContactsRepository::idPath(const QString& prefix, const QString& id)
{
    // Encoding turns a slash inside the id into %2F, so "a/b" stays one segment and cannot change
    // which resource is addressed. The encoded bytes are plain ASCII, which makes fromLatin1
    // lossless.
    return prefix + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QCoro::Task<QString> ContactsRepository::getAccessToken()
{
    const std::optional<QString> token = co_await m_tokens.readAccessToken();
    co_return token.value_or(QString());
}

QCoro::Task<QList<Contact>> ContactsRepository::fetchContactList(QString path, QString entryKind)
{
    // Bound before the first await, so the code after it does not read m_api through this.
    AppApiClient& api = m_api;
    const QString token = co_await getAccessToken();
    // Named before the await: GCC 12 destroys a braced temporary of an awaited call twice.
    const ListQuery query{path, {}, entryKind};
    co_return co_await fetchAllPages<Contact>(api, token, query, Contact::fromJson);
}

QCoro::Task<QList<Contact>> ContactsRepository::fetchContacts()
{
    co_return co_await fetchContactList(kFriendsPath, kContactEntry);
}

QCoro::Task<QList<FriendRequest>> ContactsRepository::fetchIncomingRequests()
{
    AppApiClient& api = m_api;
    const QString token = co_await getAccessToken();
    traceFetchingIncoming();
    co_return co_await fetchAllPages<FriendRequest>(api, token, incomingQuery(),
                                                    FriendRequest::fromJson);
}

QCoro::Task<FriendRequest> ContactsRepository::sendFriendRequest(QString targetUserId,
                                                                 QString message)
{
    AppApiClient& api = m_api;
    AppApiClient::PostOptions options;
    options.accessToken = co_await getAccessToken();
    options.body.insert(QStringLiteral("target_user_id"), targetUserId);
    if (!message.isEmpty()) {
        options.body.insert(QStringLiteral("message"), message);
    }
    co_return co_await api.post(kRequestsPath, requestOf, options);
}

QCoro::Task<FriendRequest> ContactsRepository::decideFriendRequest(QString requestId, bool accept)
{
    AppApiClient& api = m_api;
    AppApiClient::PostOptions options;
    options.accessToken = co_await getAccessToken();
    options.body.insert(QStringLiteral("decision"),
                        accept ? QStringLiteral("accepted") : QStringLiteral("rejected"));
    // Only the id is encoded; the suffix is added afterwards so that its slash stays a separator.
    // Id "42" gives "/contacts/requests/42/decision".
    const QString path = idPath(kRequestsPath, requestId) + QStringLiteral("/decision");
    co_return co_await api.post(path, requestOf, options);
}

QCoro::Task<bool> ContactsRepository::deleteFriend(QString userId)
{
    AppApiClient& api = m_api;
    const QString token = co_await getAccessToken();
    co_return co_await api.deleteResource(idPath(kFriendsPath, userId), deletedOf, token);
}

QCoro::Task<void> ContactsRepository::updateFriendRemark(QString userId, QString remark)
{
    AppApiClient& api = m_api;
    const QString token = co_await getAccessToken();
    // The key is sent even when trimming leaves nothing, since leaving it out would not tell the
    // backend to clear the remark.
    const QJsonObject body{{QStringLiteral("remark_name"), remark.trimmed()}};
    // The answer's content is ignored; a failure still reaches the caller as an exception.
    co_await api.patch(idPath(kFriendsPath, userId), wholeData, body, token);
}

QCoro::Task<QList<Contact>> ContactsRepository::fetchBlacklist()
{
    co_return co_await fetchContactList(kBlacklistPath, kBlockedEntry);
}

QCoro::Task<bool> ContactsRepository::addToBlacklist(QString userId)
{
    AppApiClient& api = m_api;
    AppApiClient::PostOptions options;
    options.accessToken = co_await getAccessToken();
    // No body is set: the path alone names the user to block.
    co_return co_await api.post(idPath(kBlacklistPath, userId), updatedOf, options);
}

QCoro::Task<bool> ContactsRepository::removeFromBlacklist(QString userId)
{
    AppApiClient& api = m_api;
    const QString token = co_await getAccessToken();
    // Reads "updated", as addToBlacklist does, although this is a delete call; deletedOf would
    // look for a different key.
    co_return co_await api.deleteResource(idPath(kBlacklistPath, userId), updatedOf, token);
}
