#pragma once

#include "core/state/provider.h"
#include "features/user_search/models/searched_user.h"
#include "features/user_search/models/user_search_response.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

class AppApiClient;
class TokenStorage;
class UserSearchException;

// The backend client of users as the signed-in user sees them. Every failure is a
// UserSearchException: backend codes map to message keys (USER_NOT_FOUND to the not-found
// failure), anything else is logged and becomes "errorRequestFailed". Keeps no state.
class UserSearchRepository final {
public:
    UserSearchRepository(AppApiClient& api, TokenStorage& tokens);

    // The users of these ids by id. The ids are trimmed, and empty and repeated ones dropped;
    // with none left nothing is sent and the map is empty. Needs the stored access token
    // ("errorUnauthorized" without one, before anything is sent). Ids the backend does not
    // know are absent. Sets no bound of its own: callers ask for at most 100 ids at a time.
    QCoro::Task<QHash<QString, SearchedUser>> fetchProfiles(QStringList userIds);
    // The first user the backend finds for the trimmed query (a phone number or a user id);
    // further ones are ignored. A blank query fails with "errorInvalidRequest" and no user
    // with the not-found failure; needs the stored access token like fetchProfiles.
    QCoro::Task<SearchedUser> search(QString query);

    static UserSearchException mapApiError(const QString& code);

private:
    // GET `path` with one query parameter and the stored access token; failures mapped as the
    // class says, unexpected ones logged as `failureLog`.
    QCoro::Task<UserSearchResponse> fetchUsers(QString path, QString queryKey, QString queryValue,
                                               QString failureLog);

    AppApiClient& m_api;
    TokenStorage& m_tokens;
};

extern const Provider<UserSearchRepository> userSearchRepositoryProvider;
