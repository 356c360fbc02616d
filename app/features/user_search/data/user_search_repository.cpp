/*
 * Looks up users with GET requests, either one by a search text or many by id. Both public
 * coroutines go through fetchUsers, which reads the access token, sends the request and turns
 * failures into UserSearchException, so they only have to interpret the parsed response. The
 * client and token storage are held by reference and must outlive any running request.
 */
#include "features/user_search/data/user_search_repository.h"

#include "core/logger/app_logger.h"
#include "core/network/api_exception.h"
#include "core/network/app_api_client.h"
#include "core/state/provider_container.h"
#include "core/storage/token_storage.h"
#include "features/user_search/models/user_search_exception.h"
#include "features/user_search/models/user_search_response.h"

#include <QSet>

const Provider<UserSearchRepository>
    userSearchRepositoryProvider(QStringLiteral("userSearchRepository"), [](Ref& ref) {
        return std::make_unique<UserSearchRepository>(ref.watch(appApiClientProvider),
                                                      ref.watch(tokenStorageProvider));
    });

namespace {

const QString kProfilesPath = QStringLiteral("/users/profiles");
const QString kSearchPath = QStringLiteral("/users/search");

} // namespace

UserSearchRepository::UserSearchRepository(AppApiClient& api, TokenStorage& tokens)
    : m_api(api)
    , m_tokens(tokens)
{}

UserSearchException UserSearchRepository::mapApiError(const QString& code)
{
    // Handled apart from the table because this failure has its own factory; search raises the
    // same one when the answer holds no user.
    if (code == QLatin1String("USER_NOT_FOUND")) {
        return UserSearchException::notFoundFailure();
    }
    static const QHash<QString, QString> keys{
        {QStringLiteral("INVALID_REQUEST"), QStringLiteral("errorInvalidRequest")},
        {QStringLiteral("UNAUTHORIZED"), QStringLiteral("errorUnauthorized")},
        {QStringLiteral("INTERNAL_ERROR"), QStringLiteral("errorInternalError")},
    };
    // A code outside the table gets the general request failure.
    return UserSearchException(keys.value(code, QStringLiteral("errorRequestFailed")));
}

// The query is taken by value because the coroutine can suspend and outlive the caller's argument.
QCoro::Task<SearchedUser> UserSearchRepository::search(QString query)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) {
        throw UserSearchException(QStringLiteral("errorInvalidRequest"));
    }
    const UserSearchResponse response = co_await fetchUsers(
        kSearchPath, QStringLiteral("q"), trimmed, QStringLiteral("User search request failed"));
    if (response.items.isEmpty()) {
        // Items that came but could not be read are a broken answer, not a missing user.
        if (response.unreadable > 0) {
            throw UserSearchException(QStringLiteral("errorRequestFailed"));
        }
        throw UserSearchException::notFoundFailure();
    }
    co_return response.items.first();
}

QCoro::Task<QHash<QString, SearchedUser>> UserSearchRepository::fetchProfiles(QStringList userIds)
{
    QStringList ids;
    QSet<QString> seen;
    for (const QString& userId : std::as_const(userIds)) {
        const QString id = userId.trimmed();
        // The set finds repeats while the list keeps the order of first appearance: " 7", "7" and
        // "" send the single id "7".
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    QHash<QString, SearchedUser> profiles;
    if (ids.isEmpty()) {
        co_return profiles;
    }
    const UserSearchResponse response =
        co_await fetchUsers(kProfilesPath, QStringLiteral("ids"), ids.join(u','),
                            QStringLiteral("Batch user profiles request failed"));
    for (const SearchedUser& user : response.items) {
        // Keyed by the id in the answer, not the one asked for; if an id came twice, the later
        // user would replace the earlier.
        profiles.insert(user.id, user);
    }
    co_return profiles;
}

QCoro::Task<UserSearchResponse> UserSearchRepository::fetchUsers(QString path, QString queryKey,
                                                                 QString queryValue,
                                                                 QString failureLog)
{
    // Taken before the first co_await, so the code after it reads no member of this object.
    AppApiClient& api = m_api;
    std::exception_ptr failure;
    try {
        const std::optional<QString> token = co_await m_tokens.readAccessToken();
        if (!token || token->isEmpty()) {
            throw UserSearchException(QStringLiteral("errorUnauthorized"));
        }
        AppApiClient::GetOptions options;
        options.accessToken = *token;
        options.query = {{queryKey, queryValue}};
        // Awaiting inside the try is what lets the handlers below see a failed request.
        co_return co_await api.get(path, UserSearchResponse::fromApiJson, options);
    } catch (const ApiException& error) {
        throw mapApiError(error.code());
    } catch (const UserSearchException&) {
        // Must stand before the catch-all, which would turn the "errorUnauthorized" thrown above
        // into "errorRequestFailed".
        throw;
    } catch (...) {
        // Keeps the cause for the log entry below. Only this path gets past the try block; the
        // others return or throw.
        failure = std::current_exception();
    }
    AppLogger::e(failureLog, failure);
    throw UserSearchException(QStringLiteral("errorRequestFailed"));
}
