/*
 * Lists, adds, edits and removes favourites through the backend. Each operation reads the access
 * token first and then sends one request, whose backend failures come out as FavoriteException
 * with a message key. Listing also keeps state: the last cursor received for a list is remembered
 * in m_cursors, so callers pass only offset, filters and snapshot. The pages of one list therefore
 * have to be fetched in order, one after another.
 */
#include "features/favorites/data/favorites_repository.h"

#include "core/network/api_failure_mapping.h"
#include "core/network/app_api_client.h"
#include "core/state/provider_container.h"
#include "core/storage/token_storage.h"
#include "features/favorites/models/favorite_exception.h"

#include <QJsonValue>
#include <QUrl>

const Provider<FavoritesRepository>
    favoritesRepositoryProvider(QStringLiteral("favoritesRepository"), [](Ref& ref) {
        return std::make_unique<FavoritesRepository>(ref.watch(appApiClientProvider),
                                                     ref.watch(tokenStorageProvider));
    });

namespace {

const QString kUnauthorized = QStringLiteral("errorUnauthorized");
const QString kInvalidRequest = QStringLiteral("errorInvalidRequest");
const QString kRequestFailed = QStringLiteral("errorRequestFailed");
const QString kFavoritesPath = QStringLiteral("/favorites");
// Lists paged at once (the favourites page, the file picker, each search): a few at most.
constexpr qsizetype kRememberedLists = 16;

QString favoritePath(const QString& favoriteId)
{
    // An empty id would give "/favorites/", a path that names no single favourite.
    if (favoriteId.isEmpty()) {
        throw FavoriteException(kInvalidRequest);
    }
    // Encoding keeps the id within one path segment: "a/b" becomes "a%2Fb".
    return kFavoritesPath + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(favoriteId));
}

QString keyOf(const QString& code)
{
    if (code == u"UNAUTHORIZED" || code == u"FORBIDDEN") {
        return kUnauthorized;
    }
    if (code == u"INVALID_REQUEST") {
        return kInvalidRequest;
    }
    // A code that isn't listed above falls to the general failure, so a new backend code still
    // gives a message.
    return kRequestFailed;
}

// The favourite of a change's answer: "item" when it is an object, else the data itself.
FavoriteItem itemAnswer(const QJsonObject& data)
{
    const QJsonValue item = data.value(QStringLiteral("item"));
    return FavoriteItem::fromApiJson(item.isObject() ? item.toObject() : data);
}

// Runs one backend call and turns its failures into FavoriteException.
template <class Result> QCoro::Task<Result> mapped(QCoro::Task<Result> call, QString failureLog)
{
    return mappingApiFailures<FavoriteException>(std::move(call), keyOf, std::move(failureLog),
                                                 kRequestFailed);
}

} // namespace

FavoritesRepository::FavoritesRepository(AppApiClient& api, TokenStorage& tokens)
    : m_api(api)
    , m_tokens(tokens)
{}

QCoro::Task<QString> FavoritesRepository::requireToken()
{
    const std::optional<QString> token = co_await m_tokens.readAccessToken();
    // A missing token ends the operation here with the unauthorised key, before any request is
    // sent.
    if (!token || token->isEmpty()) {
        throw FavoriteException(kUnauthorized);
    }
    co_return *token;
}

QCoro::Task<FavoriteListResult> FavoritesRepository::fetchList(int offset, QString query,
                                                               std::optional<QString> type)
{
    // An empty snapshot is left out of the request; the answer may carry one, which the caller
    // passes for the later pages.
    return fetchList(offset, std::move(query), std::move(type), QString());
}

QCoro::Task<FavoriteListResult> FavoritesRepository::fetchList(int offset, QString query,
                                                               std::optional<QString> type,
                                                               QString snapshot)
{
    const QString token = co_await requireToken();
    AppApiClient::GetOptions options;
    options.accessToken = token;
    options.query = {{QStringLiteral("limit"), QString::number(kPageSize)},
                     {QStringLiteral("offset"), QString::number(offset)}};
    // The trimmed text serves both the request and the key, so " cats" and "cats" are one list
    // with one cursor.
    const QString trimmed = query.trimmed();
    if (!trimmed.isEmpty()) {
        options.query.append({QStringLiteral("q"), trimmed});
    }
    if (type && !type->isEmpty()) {
        options.query.append({QStringLiteral("type"), *type});
    }
    if (!snapshot.isEmpty()) {
        options.query.append({QStringLiteral("snapshot"), snapshot});
    }
    const QString key = listKey(snapshot, trimmed, type);
    // Offset 0 starts the list afresh, so a cursor left from earlier paging is ignored. Later
    // pages send the cursor, when there is one, along with the offset.
    const QString cursor = offset > 0 ? m_cursors.value(key) : QString();
    if (!cursor.isEmpty()) {
        options.query.append({QStringLiteral("cursor"), cursor});
    }
    FavoriteListResult page = co_await mapped(
        m_api.get(kFavoritesPath, &FavoriteListResult::fromApiJson, std::move(options)),
        QStringLiteral("Fetch favorites failed"));
    // Bounds the map by dropping everything once it holds sixteen lists. This request has already
    // used its cursor and its list is stored again below; the other lists go on by offset alone.
    if (m_cursors.size() >= kRememberedLists) {
        m_cursors.clear();
    }
    // A first page's own snapshot names the list its later pages ask for.
    const QString next = listKey(snapshot.isEmpty() ? page.snapshot : snapshot, trimmed, type);
    // A first page asked without a snapshot that answers with snapshot s1 and cursor c1 stores c1
    // under s1, where the next call passing s1 finds it. An empty cursor removes the entry, so
    // that an old one isn't sent again.
    if (page.cursor.isEmpty()) {
        m_cursors.remove(next);
    } else {
        m_cursors.insert(next, page.cursor);
    }
    co_return page;
}

QString FavoritesRepository::listKey(const QString& snapshot, const QString& query,
                                     const std::optional<QString>& type)
{
    // The line breaks keep the parts apart: query "ab" without a type and query "a" with type "b"
    // get different keys. An absent and an empty type share a key, since neither is sent.
    return snapshot + u'\n' + query + u'\n' + type.value_or(QString());
}

// The draft is taken by value because the coroutine may still be waiting for the token when the
// caller's own copy is gone.
QCoro::Task<FavoriteItem> FavoritesRepository::addFavorite(FavoriteDraft draft)
{
    const QString token = co_await requireToken();
    AppApiClient::PostOptions options;
    options.accessToken = token;
    options.body = draft.toJson();
    co_return co_await mapped(m_api.post(kFavoritesPath, itemAnswer, std::move(options)),
                              QStringLiteral("Add favorite failed"));
}

QCoro::Task<FavoriteItem> FavoritesRepository::updateContent(QString favoriteId, QString content)
{
    // The path is built before the token is read, so an empty id fails as an invalid request even
    // when nobody is signed in.
    const QString path = favoritePath(favoriteId);
    const QString token = co_await requireToken();
    QJsonObject body{{QStringLiteral("content"), content}};
    co_return co_await mapped(m_api.patch(path, itemAnswer, std::move(body), token),
                              QStringLiteral("Update favorite content failed"));
}

QCoro::Task<void> FavoritesRepository::removeFavorite(QString favoriteId)
{
    // The id is checked first here too; otherwise an empty one would aim the delete at
    // "/favorites/".
    const QString path = favoritePath(favoriteId);
    const QString token = co_await requireToken();
    // A removal has nothing to return, so the answer's data is discarded, while failures are still
    // mapped to FavoriteException.
    co_await mapped(m_api.deleteResource(path, ignoreApiData, token),
                    QStringLiteral("Remove favorite failed"));
}
