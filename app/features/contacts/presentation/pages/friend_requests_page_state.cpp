/*
 * Shows the friend requests and carries out the decisions on them. The shared state fills the row
 * model through a subscription, as does the first read in attach(), and changed() follows so that
 * the page reads body() again. accept() and reject() both run decide(), which marks the row busy,
 * waits for the notifier's answer and clears the mark. Which requests are being decided is kept in
 * this page and not in the shared state.
 */
#include "features/contacts/presentation/pages/friend_requests_page_state.h"

#include "app_engine.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/router/app_router.h"
#include "features/contacts/presentation/models/friend_request_list_model.h"
#include "features/contacts/providers/friend_requests_notifier.h"
#include "features/contacts/utils/contacts_log.h"

#include <QMetaEnum>
#include <QPointer>

FriendRequestsPageState::FriendRequestsPageState(QObject* parent)
    : QObject(parent)
    , m_rows(std::make_unique<FriendRequestListModel>())
{}

FriendRequestsPageState::~FriendRequestsPageState() = default;

void FriendRequestsPageState::componentComplete()
{
    if (AppEngine* engine = AppEngine::of(this)) {
        attach(engine->container());
    }
}

void FriendRequestsPageState::attach(ProviderContainer& container)
{
    m_container = &container;
    m_rows->follow(container.read(friendRequestsProvider).state().requests());
    m_requestsSubscription =
        container.listen(friendRequestsProvider,
                         [this](const FriendRequestsState&, const FriendRequestsState& next) {
                             // Rows before the signal, so that a page reading body() on changed()
                             // also finds the matching rows.
                             m_rows->follow(next.requests());
                             trace();
                             Q_EMIT changed();
                         });
    trace();
    Q_EMIT changed();
}

// Reads the container without a test, so it may run only once attach() has set it.
void FriendRequestsPageState::trace() const
{
    const FriendRequestsState& state = m_container->read(friendRequestsProvider).state();
    qCDebug(lcContacts).noquote()
        << QStringLiteral("FriendRequestsPage: status=FriendRequestsStatus.%1, count=%2")
               .arg(QString::fromLatin1(
                   QMetaEnum::fromType<FriendRequestsStatus>().valueToKey(int(state.status()))))
               .arg(state.requests().size());
}

QAbstractItemModel* FriendRequestsPageState::requests() const
{
    return m_rows.get();
}

// Here loading and error win over the rows: five requests with status loading give Loading, not
// List. The list shows only in the other statuses, and only if it has a request.
FriendRequestsPageState::Body FriendRequestsPageState::body() const
{
    if (!m_container) {
        return Body::Loading;
    }
    const FriendRequestsState& state = m_container->read(friendRequestsProvider).state();
    switch (state.status()) {
    case FriendRequestsStatus::loading:
        return Body::Loading;
    case FriendRequestsStatus::error:
        return Body::Error;
    default:
        return state.requests().isEmpty() ? Body::Empty : Body::List;
    }
}

void FriendRequestsPageState::enter()
{
    if (m_container) {
        m_container->read(friendRequestsProvider).loadIncomingRequests(false);
    }
}

void FriendRequestsPageState::retry()
{
    enter();
}

void FriendRequestsPageState::refresh()
{
    if (m_container) {
        m_container->read(friendRequestsProvider).refresh();
    }
}

void FriendRequestsPageState::accept(int row)
{
    decide(row, true);
}

void FriendRequestsPageState::reject(int row)
{
    decide(row, false);
}

QCoro::Task<void> FriendRequestsPageState::decide(int row, bool accept)
{
    const FriendRequest* request = m_rows->at(row);
    if (!m_container || !request) {
        co_return;
    }
    // Turns null if the page is destroyed during the wait; the busy set and the rows are gone with
    // it then.
    QPointer self(this);
    // The id is copied because the request belongs to the rows, and a new state may replace them
    // before the answer comes.
    const QString requestId = request->id;
    // A set of ids, as several decisions can run at once and row numbers shift when a request
    // leaves the list. With A and B running, the end of A hands over a set holding just B, whose
    // row stays busy.
    m_deciding.insert(requestId);
    m_rows->setBusyKeys(m_deciding);
    FriendRequestsNotifier& requests = m_container->read(friendRequestsProvider);
    QCoro::Task<bool> decision =
        accept ? requests.acceptRequest(requestId) : requests.rejectRequest(requestId);
    const bool decided = co_await std::move(decision);
    if (!self) {
        co_return;
    }
    // Cleared on success and on failure alike, so a failed request can be decided again.
    m_deciding.remove(requestId);
    m_rows->setBusyKeys(m_deciding);
    if (!decided) {
        const QLocale locale = m_container->read(localeProvider).state();
        Q_EMIT toastError(
            AppLocalizations::of(locale).errorMessage(QStringLiteral("errorRequestFailed")));
    }
}

void FriendRequestsPageState::back()
{
    if (m_container && !m_embedded) {
        m_container->read(appRouterProvider).pop();
    }
}
