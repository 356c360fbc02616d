/*
 * Fetches the incoming requests, replaces the held list and signals the requests that the list did
 * not hold before. Accepting and rejecting both run through decide, which sends the answer, has
 * the contacts notifier reload if a friend was gained, and then uses the same load as a poll or a
 * refresh. The comparison relies on the old list staying in the state until the new one has been
 * worked through.
 */
#include "features/contacts/providers/friend_requests_notifier.h"

#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/contacts/data/contacts_repository.h"
#include "features/contacts/providers/contacts_notifier.h"
#include "features/contacts/utils/contacts_log.h"

#include <QPointer>
#include <QSet>

const Provider<FriendRequestsNotifier>
    friendRequestsProvider(QStringLiteral("friendRequests"),
                           [](Ref&) { return std::make_unique<FriendRequestsNotifier>(); },
                           {.sessionScoped = true});

namespace {

const QString kRequestFailed = QStringLiteral("errorRequestFailed");

// The trace, outside the coroutines: GCC 12 cannot keep a logging statement's text across a
// coroutine's frame.
void traceLoading()
{
    qCDebug(lcContacts) << "FriendRequestsProvider: Loading requests with status=pending";
}

void traceFailure(const QString& failure)
{
    qCDebug(lcContacts).noquote() << "FriendRequestsProvider: Error loading requests:" << failure;
}

void traceLoaded(qsizetype count)
{
    qCDebug(lcContacts).noquote()
        << QStringLiteral("FriendRequestsProvider: Loaded %1 requests").arg(count);
}

} // namespace

FriendRequestsState FriendRequestsNotifier::build(Ref&)
{
    return FriendRequestsState();
}

bool FriendRequestsNotifier::isSignedIn()
{
    return ref().read(authProvider).state().status() == AuthStatus::authenticated;
}

QCoro::Task<void> FriendRequestsNotifier::loadIncomingRequests(bool silent)
{
    if (state().status() == FriendRequestsStatus::loading || !isSignedIn()) {
        co_return;
    }
    QPointer self(this);
    ContactsRepository& repository = ref().read(contactsRepositoryProvider);
    // A silent load leaves the status as it is, so it does not hold back another load started
    // while it runs.
    if (!silent) {
        setState(state().copyWith(FriendRequestsStatus::loading));
    }
    traceLoading();
    std::optional<QList<FriendRequest>> fetched;
    QString failure;
    try {
        fetched = co_await repository.fetchIncomingRequests();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown failure");
    }
    if (!self) {
        co_return;
    }
    if (!fetched) {
        traceFailure(failure);
        setState(state().copyWith(FriendRequestsStatus::error, std::nullopt, kRequestFailed));
        co_return;
    }
    traceLoaded(fetched->size());
    // The ids are taken after the await, so requests that an overlapping load has already stored
    // are not announced twice. With a and b held and b and c fetched, only c counts as arrived.
    QSet<QString> previousIds;
    for (const FriendRequest& request : state().requests()) {
        previousIds.insert(request.id);
    }
    QList<FriendRequest> arrived;
    for (const FriendRequest& request : std::as_const(*fetched)) {
        if (!previousIds.contains(request.id)) {
            arrived.append(request);
        }
    }
    // This moves the fetched list away, so arrived had to be filled with its own copies first.
    // Listeners of the signal then find the new list already in the state.
    setState(state().copyWith(FriendRequestsStatus::loaded, std::move(fetched)));
    if (!arrived.isEmpty()) {
        notifyNewRequests(arrived);
    }
}

void FriendRequestsNotifier::notifyNewRequests(const QList<FriendRequest>& requests)
{
    qCDebug(lcContacts).noquote()
        << QStringLiteral("FriendRequestsProvider: Found %1 new requests").arg(requests.size());
    Q_EMIT newRequestsArrived(requests);
}

// The id is taken by value because the coroutine's frame must own it across the await. Only a
// failure of the decision itself gives false; a failed load afterwards shows in the state and the
// result stays true.
QCoro::Task<bool> FriendRequestsNotifier::decide(QString requestId, bool accept)
{
    QPointer self(this);
    ContactsRepository& repository = ref().read(contactsRepositoryProvider);
    try {
        co_await repository.decideFriendRequest(requestId, accept);
    } catch (...) {
        co_return false;
    }
    // The backend has taken the decision even if the notifier is gone, so the caller still gets
    // true.
    if (!self) {
        co_return true;
    }
    // The new friend belongs in the friend list at once, not at its next load.
    if (accept) {
        ref().read(contactsProvider).reload();
    }
    co_await loadIncomingRequests(false);
    co_return true;
}

QCoro::Task<bool> FriendRequestsNotifier::acceptRequest(QString requestId)
{
    co_return co_await decide(std::move(requestId), true);
}

QCoro::Task<bool> FriendRequestsNotifier::rejectRequest(QString requestId)
{
    co_return co_await decide(std::move(requestId), false);
}

void FriendRequestsNotifier::refresh()
{
    setState(FriendRequestsState());
    loadIncomingRequests(false);
}
