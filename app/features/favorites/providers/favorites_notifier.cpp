/*
 * Loads the favourites page by page and edits them, publishing each step as a new state through
 * copyWith and setState. refresh and loadMore note m_generation before they wait for the
 * repository and drop their answer if it has moved since. Only refresh raises it, so setQuery and
 * setTypeFilter, which go through refresh, outdate the loads in flight as well. m_snapshot passes
 * from a first page to the page loads after it. remove and removeMany edit the list held once the
 * deletions are done, not the one they started with.
 */
#include "features/favorites/providers/favorites_notifier.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/favorites/data/favorites_repository.h"
#include "features/favorites/models/favorite_exception.h"

#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>

const Provider<FavoritesNotifier>
    favoritesProvider(QStringLiteral("favorites"),
                      [](Ref&) { return std::make_unique<FavoritesNotifier>(); },
                      {.sessionScoped = true});

FavoritesState FavoritesNotifier::build(Ref& ref)
{
    // Each session gets a holder of its own: the signed-in one loads its list at once.
    if (ref.read(authProvider).state().status() == AuthStatus::authenticated) {
        // Deferred to the event loop because refresh reads and replaces the state, which build has
        // yet to return. With this as the context, the call is dropped if the notifier is
        // destroyed first.
        QTimer::singleShot(0, this, [this] { refresh(); });
    }
    return FavoritesState();
}

FavoritesRepository& FavoritesNotifier::repository()
{
    return ref().read(favoritesRepositoryProvider);
}

QCoro::Task<void> FavoritesNotifier::refresh()
{
    QPointer self(this);
    // Raised before the wait, so overlapping refreshes hold different numbers: with 4 and 5 in
    // flight, the answer to 4 finds m_generation at 5 and leaves the state alone.
    const quint64 generation = ++m_generation;
    const QString query = state().query();
    const std::optional<QString> type = state().typeFilter();
    FavoritesStateChange loading;
    // The old rows go at once, and while the status is loading, loadMore returns without asking
    // for a page.
    loading.status = FavoritesStatus::loading;
    loading.items = QList<FavoriteItem>();
    loading.total = 0;
    loading.isLoadingMore = false;
    loading.hasMore = true;
    setState(state().copyWith(std::move(loading)));
    FavoritesRepository& favorites = repository();
    std::optional<FavoriteListResult> page;
    QString errorKey;
    try {
        page = co_await favorites.fetchList(0, query, type);
    } catch (const FavoriteException& error) {
        errorKey = error.messageKey();
    }
    // The pointer is tested first, since m_generation may not be read once the notifier is gone.
    if (!self || generation != m_generation) {
        co_return;
    }
    FavoritesStateChange done;
    done.isLoadingMore = false;
    if (page) {
        m_snapshot = page->snapshot;
        done.status = FavoritesStatus::ready;
        // The size is compared before the items are moved out below. With 20 of 45 there is more
        // to load, with 45 of 45 there is not.
        done.hasMore = page->items.size() < page->total;
        done.total = page->total;
        done.items = std::move(page->items);
        setState(state().copyWith(std::move(done)));
    } else {
        m_snapshot.clear();
        done.status = FavoritesStatus::error;
        done.items = QList<FavoriteItem>();
        done.total = 0;
        done.hasMore = true;
        setState(state().copyWith(std::move(done), errorKey));
    }
}

QCoro::Task<void> FavoritesNotifier::loadMore()
{
    if (state().status() != FavoritesStatus::ready || state().isLoadingMore() ||
        !state().hasMore()) {
        co_return;
    }
    QPointer self(this);
    // Read but not raised: a page load outdates nothing itself, yet a refresh during its wait
    // outdates it.
    const quint64 generation = m_generation;
    const int offset = state().itemCount();
    const QString query = state().query();
    const std::optional<QString> type = state().typeFilter();
    const QString snapshot = m_snapshot;
    FavoritesStateChange loadingMore;
    // Set before the wait, so a second call in the meantime fails the guard above and the same
    // offset is not requested twice.
    loadingMore.isLoadingMore = true;
    setState(state().copyWith(std::move(loadingMore), state().errorKey()));
    FavoritesRepository& favorites = repository();
    std::optional<FavoriteListResult> page;
    try {
        page = co_await favorites.fetchList(offset, query, type, snapshot);
    } catch (const FavoriteException& error) {
        AppLogger::w(QStringLiteral("Load more favorites failed"), error);
    }
    // A stale load can leave isLoadingMore as it is, because the refresh that overtook it has
    // already reset the flag.
    if (!self || generation != m_generation) {
        co_return;
    }
    FavoritesStateChange done;
    done.isLoadingMore = false;
    if (page) {
        // A backend that pages without a snapshot may hand a row again after an addition.
        QList<FavoriteItem> items = state().items();
        QSet<QString> held;
        held.reserve(items.size());
        for (const FavoriteItem& item : std::as_const(items)) {
            held.insert(item.id);
        }
        // Tells whether the page brought anything new: with 20 held and a page of 20 repeats, the
        // size stays 20 and paging ends even if the total says 45.
        const qsizetype before = items.size();
        for (FavoriteItem& item : page->items) {
            // Items without an id cannot be told apart, so they are appended without a duplicate
            // check. Recording each id as it is added also catches a repeat within the same page.
            if (item.id.isEmpty() || !held.contains(item.id)) {
                held.insert(item.id);
                items.append(std::move(item));
            }
        }
        // A page that adds nothing would be asked for again at every scroll.
        done.hasMore = items.size() > before && items.size() < page->total;
        done.status = FavoritesStatus::ready;
        done.total = page->total;
        done.items = std::move(items);
    }
    // After a failure only the loading flag is changed, so list, total and hasMore stay and a
    // later call can try the same offset again.
    setState(state().copyWith(std::move(done), page ? std::nullopt : state().errorKey()));
}

QCoro::Task<void> FavoritesNotifier::setQuery(QString text)
{
    FavoritesStateChange change;
    change.query = text.trimmed();
    // The query has to be in the state before refresh starts, because refresh reads it from there.
    setState(state().copyWith(std::move(change), state().errorKey()));
    co_await refresh();
}

QCoro::Task<void> FavoritesNotifier::setTypeFilter(std::optional<QString> type)
{
    FavoritesStateChange change;
    change.typeFilter = std::move(type);
    setState(state().copyWith(std::move(change), state().errorKey()));
    co_await refresh();
}

QCoro::Task<void> FavoritesNotifier::remove(QString favoriteId)
{
    QPointer self(this);
    FavoritesRepository& favorites = repository();
    co_await favorites.removeFavorite(favoriteId);
    if (!self) {
        co_return;
    }
    // Read after the wait, so a page that arrived during the deletion is not lost.
    QList<FavoriteItem> items = state().items();
    items.removeIf([&favoriteId](const FavoriteItem& item) { return item.id == favoriteId; });
    FavoritesStateChange change;
    change.items = std::move(items);
    // The total drops even when the favourite is on no loaded page. The floor of 0 matters while a
    // refresh is under way, since that has already set the total to 0.
    change.total = std::max<qint64>(state().total() - 1, 0);
    setState(state().copyWith(std::move(change), state().errorKey()));
}

QCoro::Task<int> FavoritesNotifier::removeMany(QList<QString> favoriteIds)
{
    if (favoriteIds.isEmpty()) {
        co_return 0;
    }
    QPointer self(this);
    FavoritesRepository& favorites = repository();
    QSet<QString> removed;
    int failures = 0;
    for (const QString& favoriteId : std::as_const(favoriteIds)) {
        try {
            co_await favorites.removeFavorite(favoriteId);
            removed.insert(favoriteId);
        } catch (const FavoriteException& error) {
            AppLogger::w(QStringLiteral("Remove favorite failed"), error);
            ++failures;
        }
        // Once the notifier is gone the remaining ids are not sent, and the answer counts the
        // failures up to this point.
        if (!self) {
            co_return failures;
        }
    }
    // The list is edited once after the loop, so listeners see one change for the whole batch.
    if (!removed.isEmpty()) {
        QList<FavoriteItem> items = state().items();
        items.removeIf([&removed](const FavoriteItem& item) { return removed.contains(item.id); });
        FavoritesStateChange change;
        change.items = std::move(items);
        // The set holds an id given twice only once, so it lowers the total by one.
        change.total = std::max<qint64>(state().total() - removed.size(), 0);
        setState(state().copyWith(std::move(change), state().errorKey()));
    }
    if (failures > 0) {
        // The task runs up to its first wait right here, so the list is already empty and loading
        // when the caller gets the count.
        refresh();
    }
    co_return failures;
}
