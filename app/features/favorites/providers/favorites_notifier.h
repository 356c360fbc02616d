#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/favorites/models/favorites_state.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class FavoritesRepository;

// The signed-in user's favourites, page by page, with the search text and kind filter they
// match; shared by the favourites page and the file picker's favourites tab. Created at its first
// read, it loads the first page at once and lives for the run.
//
// Belongs to the session: when the user signs out or another user signs in it goes back to its
// first state (no list, no query, no filter), drops every answer still on its way, and loads
// again for the next user. A refresh makes every earlier refresh and page load stale, so two
// overlapping loads never mix their answers and a late answer never replaces a newer list.
class FavoritesNotifier final : public Notifier<FavoritesState> {
    Q_OBJECT
    Q_PROPERTY(FavoritesState state READ state NOTIFY changed)

public:
    // Reloads the first page with the current query and type filter. A FavoriteException ends
    // in the error status with its key and no items.
    QCoro::Task<void> refresh();
    // Appends the next page; only while ready, not loading more and with more to come. A failure
    // keeps the list and is logged. A page that adds nothing ends the paging.
    QCoro::Task<void> loadMore();
    // Stores the trimmed text as the query and refreshes.
    QCoro::Task<void> setQuery(QString text);
    // Stores the type filter ("note", "text", "image", "file"; none for all) and refreshes.
    QCoro::Task<void> setTypeFilter(std::optional<QString> type);
    // Deletes one favourite and drops it from the list; a FavoriteException reaches the caller
    // and changes nothing.
    QCoro::Task<void> remove(QString favoriteId);
    // Deletes one after the other and drops the deleted ones; answers how many failed (each
    // logged) and then reloads the list, not waiting for it.
    QCoro::Task<int> removeMany(QList<QString> favoriteIds);

protected:
    FavoritesState build(Ref& ref) override;

private:
    FavoritesRepository& repository();

    // Changes at every refresh: a page load or refresh begun under an older number is stale.
    quint64 m_generation = 0;
    // The backend's snapshot of the list the current first page came from.
    QString m_snapshot;
};

extern const Provider<FavoritesNotifier> favoritesProvider;
