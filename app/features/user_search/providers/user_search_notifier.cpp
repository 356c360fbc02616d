/*
 * Runs one people search at a time as a coroutine and publishes its stages as UserSearchState.
 * search() shows loading, awaits the repository, then turns the outcome into a final state.
 * m_generation ties each answer to its search: search() and reset() raise it, and an answer with
 * an older number is dropped. updateQuery() leaves it alone, so typing does not cancel a running
 * search.
 */
#include "features/user_search/providers/user_search_notifier.h"

#include "core/logger/app_logger.h"
#include "core/state/provider_container.h"
#include "features/user_search/data/user_search_repository.h"
#include "features/user_search/models/user_search_exception.h"
#include "features/user_search/providers/recent_search_notifier.h"

#include <QPointer>

#include <exception>

const Provider<UserSearchNotifier>
    userSearchProvider(QStringLiteral("userSearch"),
                       [](Ref&) { return std::make_unique<UserSearchNotifier>(); },
                       {.sessionScoped = true});

UserSearchState UserSearchNotifier::build(Ref&)
{
    return UserSearchState();
}

void UserSearchNotifier::updateQuery(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        reset();
        return;
    }
    // Starts from a copy, so the status, result and error of the last search stay while the user
    // types.
    UserSearchState next = state();
    next.query = text;
    setState(std::move(next));
}

void UserSearchNotifier::reset()
{
    ++m_generation;
    setState(UserSearchState());
}

QCoro::Task<void> UserSearchNotifier::search(QString text)
{
    const QString query = text.trimmed();
    if (query.isEmpty()) {
        co_return;
    }
    // The notifier may be destroyed while the coroutine is suspended; the QPointer then reads
    // null.
    QPointer self(this);
    // If search A takes 1 and search B takes 2, A's late answer finds 1 != 2 and is ignored.
    const quint64 generation = ++m_generation;
    UserSearchState loading;
    loading.status = UserSearchStatus::loading;
    loading.query = query;
    setState(std::move(loading));
    UserSearchRepository& repository = ref().read(userSearchRepositoryProvider);
    std::optional<SearchedUser> found;
    std::optional<UserSearchException> refused;
    std::exception_ptr failure;
    // The handlers only record the outcome, so success and failure both pass the staleness check
    // below before anything is changed or logged.
    try {
        found = co_await repository.search(query);
    } catch (const UserSearchException& error) {
        refused = error;
    } catch (...) {
        failure = std::current_exception();
    }
    // `self` must be tested first, because m_generation belongs to the object that may be gone.
    if (!self || generation != m_generation) {
        co_return;
    }
    // Read again after the wait to keep the current query: search "ann", type "anna" before the
    // answer, and the query stays "anna".
    UserSearchState next = state();
    next.result.reset();
    next.errorKey.reset();
    if (found) {
        // Must come before the move below, which empties the user held in `found`.
        keepAmongRecent(*found);
        next.status = UserSearchStatus::found;
        next.result = std::move(found);
    } else if (refused && refused->notFound()) {
        next.status = UserSearchStatus::notFound;
    } else if (refused) {
        next.status = UserSearchStatus::error;
        next.errorKey = refused->code();
    } else {
        AppLogger::e(QStringLiteral("User search failed"), failure);
        next.status = UserSearchStatus::error;
        next.errorKey = QStringLiteral("errorRequestFailed");
    }
    setState(std::move(next));
}

void UserSearchNotifier::keepAmongRecent(const SearchedUser& user)
{
    // The user was found all the same: a list that cannot be written is only logged.
    try {
        ref().read(recentSearchProvider).add(user);
    } catch (const std::exception& error) {
        AppLogger::w(QStringLiteral("Keeping a recent search failed"), error);
    }
}
