#pragma once

#include "core/state/provider.h"
#include "features/favorites/models/favorite_draft.h"
#include "features/favorites/models/favorite_item.h"
#include "features/favorites/models/favorite_list_result.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

class AppApiClient;
class TokenStorage;

// The backend client of the signed-in user's favourites ("/favorites"). Every call reads the
// stored access token first (none: "errorUnauthorized", nothing sent) and fails with a
// FavoriteException: "errorUnauthorized" (UNAUTHORIZED, FORBIDDEN), "errorInvalidRequest"
// (INVALID_REQUEST) or "errorRequestFailed" (any other code, no answer, an unreadable answer;
// the last two logged as errors). A call that names a favourite by an empty id fails with
// "errorInvalidRequest" and sends nothing: it would name the whole list.
class FavoritesRepository final {
public:
    static constexpr int kPageSize = 20;

    FavoritesRepository(AppApiClient& api, TokenStorage& tokens);

    // One page of `kPageSize` from `offset`: "q" only for a non-empty trimmed query, "type" only
    // when set and not empty.
    QCoro::Task<FavoriteListResult> fetchList(int offset, QString query,
                                              std::optional<QString> type);
    // The same on the list as the backend saw it when it answered `snapshot` (a first page's
    // FavoriteListResult::snapshot); an empty snapshot asks for the list as it is now. A later
    // page of a list this repository paged already continues after the last favourite it gave
    // (the backend's cursor), not from `offset`, so deletions made elsewhere skip nothing.
    QCoro::Task<FavoriteListResult> fetchList(int offset, QString query,
                                              std::optional<QString> type, QString snapshot);
    QCoro::Task<FavoriteItem> addFavorite(FavoriteDraft draft);
    // The content goes out unchanged.
    QCoro::Task<FavoriteItem> updateContent(QString favoriteId, QString content);
    QCoro::Task<void> removeFavorite(QString favoriteId);

private:
    QCoro::Task<QString> requireToken();
    static QString listKey(const QString& snapshot, const QString& query,
                           const std::optional<QString>& type);

    AppApiClient& m_api;
    TokenStorage& m_tokens;
    // Where the last page of each list (snapshot, query, type) ended.
    QHash<QString, QString> m_cursors;
};

extern const Provider<FavoritesRepository> favoritesRepositoryProvider;
