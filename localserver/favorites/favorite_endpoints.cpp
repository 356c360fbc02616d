/*
 * Answers the four requests on a user's favourites: listing, adding, changing the text and
 * deleting. Each handler authenticates first and passes the resulting caller to the store as the
 * owner. The free functions check the input and throw ApiError on a bad value, so a record is
 * complete before a transaction opens. Paging rests on the positions the store gives: a snapshot
 * caps the whole listing, and a cursor lowers that cap for one page.
 */
#include "localserver/favorites/favorite_endpoints.h"

#include "localserver/core/database.h"
#include "localserver/core/iso_time.h"
#include "localserver/core/secret_tokens.h"
#include "localserver/core/server_context.h"
#include "localserver/favorites/favorite_store.h"
#include "localserver/http/api_error.h"
#include "localserver/http/api_request.h"
#include "localserver/http/api_router.h"
#include "localserver/http/json_fields.h"
#include "localserver/http/page_request.h"

#include <QJsonArray>

namespace localserver {

namespace {

// Accepted both as a new favourite's message_type and as the list's type filter. The error texts
// in filterOf and create spell these kinds out and must follow a change here.
const QStringList kTypes{QStringLiteral("text"), QStringLiteral("image"), QStringLiteral("file"),
                         QStringLiteral("note")};
// Integers that a JSON number holds exactly.
constexpr qint64 kMaxSize = (qint64(1) << 53) - 1;

// Used for an unknown id and for one owned by somebody else: the store looks up by owner and id
// together, so the handlers cannot tell the two apart.
ApiError favoriteNotFound()
{
    return ApiError::notFound(QStringLiteral("NOT_FOUND"), QStringLiteral("no such favorite"));
}

// A text member of at most `maxLength` characters; empty when absent.
QString boundedText(const QJsonObject& object, const QString& key, int maxLength)
{
    const QString text = JsonFields::optionalString(object, key).value_or(QString());
    // A text of exactly maxLength passes. size() counts UTF-16 units, so a character outside the
    // basic plane, such as many emoji, takes two.
    if (text.size() > maxLength) {
        throw ApiError::invalidRequest(
            QStringLiteral("%1 is longer than %2 characters").arg(key).arg(maxLength));
    }
    return text;
}

// Copies only the members named here, so anything else in the object is dropped instead of stored.
// The caller must have checked that the body has a file, since the optional is dereferenced
// without a test.
QJsonObject readFile(const QJsonObject& body)
{
    const QJsonObject file = *JsonFields::optionalObject(body, QStringLiteral("file"));
    QJsonObject stored{
        {QStringLiteral("file_id"),
         boundedText(file, QStringLiteral("file_id"), FavoriteEndpoints::kMaxIdLength)},
        {QStringLiteral("file_name"),
         boundedText(file, QStringLiteral("file_name"), FavoriteEndpoints::kMaxNameLength)},
        {QStringLiteral("content_type"),
         boundedText(file, QStringLiteral("content_type"), FavoriteEndpoints::kMaxNameLength)},
        {QStringLiteral("size_bytes"),
         JsonFields::optionalInteger(file, QStringLiteral("size_bytes"), 0, kMaxSize).value_or(0)},
        {QStringLiteral("checksum"),
         boundedText(file, QStringLiteral("checksum"), FavoriteEndpoints::kMaxIdLength)},
        {QStringLiteral("conversation_id"),
         boundedText(file, QStringLiteral("conversation_id"), FavoriteEndpoints::kMaxIdLength)}};
    const QString publicUrl =
        boundedText(file, QStringLiteral("public_url"), FavoriteEndpoints::kMaxUrlLength);
    // Left out when empty, so the key is present only together with a value.
    if (!publicUrl.isEmpty()) {
        stored.insert(QStringLiteral("public_url"), publicUrl);
    }
    return stored;
}

// A missing sender is read as an empty object and gives {"id": "", "nickname": ""} without
// avatar_url, so readers of the stored part find id and nickname in either case.
QJsonObject readSender(const QJsonObject& body)
{
    const QJsonObject sender =
        JsonFields::optionalObject(body, QStringLiteral("sender")).value_or(QJsonObject());
    QJsonObject stored{
        {QStringLiteral("id"),
         boundedText(sender, QStringLiteral("id"), FavoriteEndpoints::kMaxIdLength)},
        {QStringLiteral("nickname"),
         boundedText(sender, QStringLiteral("nickname"), FavoriteEndpoints::kMaxNameLength)}};
    const QString avatarUrl =
        boundedText(sender, QStringLiteral("avatar_url"), FavoriteEndpoints::kMaxUrlLength);
    if (!avatarUrl.isEmpty()) {
        stored.insert(QStringLiteral("avatar_url"), avatarUrl);
    }
    return stored;
}

QJsonObject readSource(const QJsonObject& body)
{
    const QJsonObject source =
        JsonFields::optionalObject(body, QStringLiteral("source")).value_or(QJsonObject());
    return {
        {QStringLiteral("conversation_id"),
         boundedText(source, QStringLiteral("conversation_id"), FavoriteEndpoints::kMaxIdLength)},
        {QStringLiteral("title"),
         boundedText(source, QStringLiteral("title"), FavoriteEndpoints::kMaxNameLength)}};
}

// A text or note needs content, and only they can have it changed.
bool holdsText(const QString& type)
{
    return type == u"text" || type == u"note";
}

// The length is checked on the text as sent, the emptiness on a trimmed copy: three spaces are
// refused when content is required, while " hi " is kept with its spaces.
QString readContent(const QJsonObject& body, bool required)
{
    const QString content =
        boundedText(body, QStringLiteral("content"), FavoriteEndpoints::kMaxContentLength);
    if (required && content.trimmed().isEmpty()) {
        throw ApiError::invalidRequest(QStringLiteral("content must not be empty"));
    }
    return content;
}

// Handlers call this before they ask for jsonBody(), so an oversized body is refused before its
// fields are looked at. 65536 bytes pass, 65537 give 413.
void checkBodySize(const ApiRequest& request)
{
    if (request.body().size() > FavoriteEndpoints::kMaxBodyBytes) {
        throw ApiError(413, QStringLiteral("PAYLOAD_TOO_LARGE"),
                       QStringLiteral("a favorite's body is at most %1 bytes")
                           .arg(FavoriteEndpoints::kMaxBodyBytes));
    }
}

// Builds the part of the filter that is the same for all pages of one listing; list applies the
// cursor afterwards. lastPosition is the owner's newest position, or 0 for an empty list.
FavoriteStore::Filter filterOf(const ApiRequest& request, qint64 lastPosition)
{
    FavoriteStore::Filter filter;
    const QString query = request.queryValue(QStringLiteral("q")).trimmed();
    if (query.size() > FavoriteEndpoints::kMaxQueryLength) {
        throw ApiError::invalidRequest(QStringLiteral("q is longer than %1 characters")
                                           .arg(FavoriteEndpoints::kMaxQueryLength));
    }
    // The stored search text is folded the same way, so "ABC" and "abc" find the same rows.
    filter.query = query.toCaseFolded();
    filter.type = request.queryValue(QStringLiteral("type")).trimmed();
    if (!filter.type.isEmpty() && !kTypes.contains(filter.type)) {
        throw ApiError::invalidRequest(QStringLiteral("type must be text, image, file or note"));
    }
    const QString snapshot = request.queryValue(QStringLiteral("snapshot")).trimmed();
    filter.upTo = lastPosition;
    if (!snapshot.isEmpty()) {
        bool ok = false;
        const qint64 position = snapshot.toLongLong(&ok);
        if (!ok || position < 0) {
            throw ApiError::invalidRequest(QStringLiteral("snapshot is not one this list gave"));
        }
        // With a newest position of 12, snapshot 9 stays 9 and hides what was added later, while
        // snapshot 50 is lowered to 12.
        filter.upTo = std::min(position, lastPosition);
    }
    return filter;
}

} // namespace

FavoriteEndpoints::FavoriteEndpoints(ServerContext& context, FavoriteStore& store)
    : m_context(context)
    , m_store(store)
{}

// The handlers capture this, so the object must outlive the routes. The placeholder favoriteId
// must match the name that update and remove give to pathArg.
void FavoriteEndpoints::registerRoutes(ApiRouter& router)
{
    const QString favorites = QStringLiteral("/favorites");
    const QString favorite = QStringLiteral("/favorites/{favoriteId}");
    router.api(HttpMethod::Get, favorites,
               [this](const ApiRequest& request) { return list(request); });
    router.api(HttpMethod::Post, favorites,
               [this](const ApiRequest& request) { return create(request); });
    router.api(HttpMethod::Patch, favorite,
               [this](const ApiRequest& request) { return update(request); });
    router.api(HttpMethod::Delete, favorite,
               [this](const ApiRequest& request) { return remove(request); });
}

// Example with positions 3, 5, 8, 9 and limit 2. The first page shows 9 and 8 and answers snapshot
// "9" and cursor "8". Sent back, they cap the next page at min(7, 9) = 7, which shows 5 and 3 with
// cursor "3". The page after that is capped at 2, finds nothing and answers an empty cursor. A
// favourite added meanwhile at 12 stays hidden as long as the client returns the snapshot.
ApiResponse FavoriteEndpoints::list(const ApiRequest& request)
{
    const QString caller = m_context.authenticate(request);
    const PageRequest page = PageRequest::fromQuery(request, kDefaultLimit);
    const FavoriteStore::Filter filter = filterOf(request, m_store.lastPosition(caller));
    // A page that names the place where the last one ended continues from there, whatever
    // another device deleted meanwhile; the offset is then not used.
    FavoriteStore::Filter pageFilter = filter;
    int offset = page.offset;
    const QString cursor = request.queryValue(QStringLiteral("cursor")).trimmed();
    if (!cursor.isEmpty()) {
        bool ok = false;
        const qint64 position = cursor.toLongLong(&ok);
        if (!ok || position < 1) {
            throw ApiError::invalidRequest(QStringLiteral("cursor is not one this list gave"));
        }
        // The row at the cursor was already shown, so the page starts one below it. The snapshot's
        // cap still holds for a cursor above it.
        pageFilter.upTo = std::min(position - 1, filter.upTo);
        // The rows before the cursor are already cut off by upTo; skipping more on top would lose
        // rows.
        offset = 0;
    }
    QJsonArray items;
    qint64 lastPosition = 0;
    // Cursor 1 makes upTo 0, which the store reads as no bound at all. Without this test the page
    // after the last row would start again at the newest.
    if (cursor.isEmpty() || pageFilter.upTo > 0) {
        for (const FavoriteRecord& favorite :
             m_store.page(caller, pageFilter, page.limit, offset)) {
            items.append(favorite.toJson());
            // Rows come in descending order, so after the loop this holds the smallest position on
            // the page.
            lastPosition = favorite.position;
        }
    }
    // Counted with filter, not pageFilter, so the total covers the whole listing and does not
    // shrink as the cursor moves on.
    QJsonObject data = PageRequest::page(items, m_store.count(caller, filter));
    data.insert(QStringLiteral("snapshot"), QString::number(filter.upTo));
    // The empty text marks an empty page. A client must stop there, because an empty cursor in a
    // request counts as none.
    data.insert(QStringLiteral("cursor"),
                lastPosition > 0 ? QString::number(lastPosition) : QString());
    return ApiResponse::ok(data);
}

// The fields are checked before the transaction opens; inside it remain the steps that depend on
// stored rows: the duplicate lookup, the limit and the insert.
ApiResponse FavoriteEndpoints::create(const ApiRequest& request)
{
    const QString caller = m_context.authenticate(request);
    checkBodySize(request);
    const QJsonObject body = request.jsonBody();

    FavoriteRecord favorite;
    favorite.ownerId = caller;
    favorite.messageType = JsonFields::requiredString(body, QStringLiteral("message_type"));
    if (!kTypes.contains(favorite.messageType)) {
        throw ApiError::invalidRequest(
            QStringLiteral("message_type must be text, image, file or note"));
    }
    const QString messageId = boundedText(body, QStringLiteral("message_id"), kMaxIdLength);
    // An empty id counts as none and is stored as null, which keeps the row out of the unique
    // index on messages.
    if (!messageId.isEmpty()) {
        favorite.messageId = messageId;
    }
    favorite.content = readContent(body, holdsText(favorite.messageType));
    if (JsonFields::optionalObject(body, QStringLiteral("file"))) {
        favorite.file = readFile(body);
    }
    // By now a text or note has passed readContent. The other kinds may have empty content but
    // cannot do without a file_id; a file object without one is refused too.
    if (!holdsText(favorite.messageType) &&
        (!favorite.file || favorite.file->value(QStringLiteral("file_id")).toString().isEmpty())) {
        throw ApiError::invalidRequest(QStringLiteral("an image or file needs its file_id"));
    }
    favorite.sender = readSender(body);
    favorite.source = readSource(body);
    if (const auto messageAt = JsonFields::optionalString(body, QStringLiteral("message_at"))) {
        const QDateTime time = fromIsoTime(*messageAt);
        if (!time.isValid()) {
            throw ApiError::invalidRequest(QStringLiteral("message_at is not a date-time"));
        }
        // Written back from the parsed time, so the stored form is the server's own and not the
        // client's spelling.
        favorite.messageAt = toIsoTime(time);
    }
    // List order comes from the position, not from this time, so a clock that is set back does not
    // reorder favourites.
    favorite.createdAt = toIsoTime(m_context.clock().now());
    favorite.id = QStringLiteral("fav_") + SecretTokens::urlSafe(16);
    {
        Transaction transaction(m_context.database());
        // The same message kept twice is the favourite made the first time, so a batch sent
        // again after a lost answer makes no copies.
        if (favorite.messageId) {
            // This comes before the limit check, so a repeated request still succeeds when the
            // list is full. The answer is the stored row; the other fields of the new body are
            // ignored.
            if (const auto kept = m_store.findByMessage(caller, *favorite.messageId)) {
                return ApiResponse::ok({{QStringLiteral("item"), kept->toJson()}});
            }
        }
        // With 19999 favourites one more is accepted; with 20000 the request is a conflict.
        // Leaving here skips the commit, and nothing has been written yet.
        if (m_store.count(caller) >= kMaxFavoritesPerUser) {
            throw ApiError::conflict(
                QStringLiteral("FAVORITES_LIMIT_REACHED"),
                QStringLiteral("a user keeps at most %1 favorites").arg(kMaxFavoritesPerUser));
        }
        m_store.insert(favorite);
        transaction.commit();
    }
    return ApiResponse::ok({{QStringLiteral("item"), favorite.toJson()}});
}

// Loads the whole record and replaces only its content, because updateContent rebuilds the search
// text from the other parts as well.
ApiResponse FavoriteEndpoints::update(const ApiRequest& request)
{
    const QString caller = m_context.authenticate(request);
    checkBodySize(request);
    auto favorite = m_store.find(caller, request.pathArg(QStringLiteral("favoriteId")));
    if (!favorite) {
        throw favoriteNotFound();
    }
    if (!holdsText(favorite->messageType)) {
        throw ApiError::invalidRequest(QStringLiteral("only a text or a note can be changed"));
    }
    // Tells a missing content from an empty one, which readContent refuses with its own message.
    if (!request.jsonBody().contains(QStringLiteral("content"))) {
        throw ApiError::invalidRequest(QStringLiteral("content is required"));
    }
    favorite->content = readContent(request.jsonBody(), true);
    {
        Transaction transaction(m_context.database());
        m_store.updateContent(*favorite);
        transaction.commit();
    }
    return ApiResponse::ok({{QStringLiteral("item"), favorite->toJson()}});
}

// The lookup comes first because the store's remove reports nothing back; without it an unknown id
// would be answered as deleted.
ApiResponse FavoriteEndpoints::remove(const ApiRequest& request)
{
    const QString caller = m_context.authenticate(request);
    const auto favorite = m_store.find(caller, request.pathArg(QStringLiteral("favoriteId")));
    if (!favorite) {
        throw favoriteNotFound();
    }
    {
        Transaction transaction(m_context.database());
        m_store.remove(caller, favorite->id);
        transaction.commit();
    }
    return ApiResponse::ok({{QStringLiteral("deleted_id"), favorite->id}});
}

} // namespace localserver
