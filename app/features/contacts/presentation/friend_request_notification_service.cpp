/*
 * Announces incoming friend requests by reloading the shared request state on a timer and reacting
 * to its changes. initialize registers the tap handler, starts the timer and then subscribes. A
 * reload updates the friend requests provider, and the subscription carries the new state to
 * onRequestsChanged, which chooses a banner, a system notification or neither. m_announced links
 * one load to the next, so a request already dealt with is passed over. Window, router and texts
 * are reached through the collaborators, which friendRequestNotificationCollaborators binds to the
 * running program.
 */
#include "features/contacts/presentation/friend_request_notification_service.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/logger/app_logger.h"
#include "core/notifications/after_next_frame.h"
#include "core/notifications/notification_ids.h"
#include "core/notifications/notification_tap_dispatcher.h"
#include "core/platform/desktop_window_service.h"
#include "core/platform/local_notifications.h"
#include "core/router/app_router.h"
#include "core/router/root_navigator.h"
#include "core/state/session_lifetime.h"
#include "features/contacts/presentation/contacts_pages.h"
#include "features/contacts/providers/friend_requests_notifier.h"
#include "features/notifications/notification_banner_presenter.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"

#include <exception>

const Provider<FriendRequestNotificationService> friendRequestNotificationServiceProvider(
    QStringLiteral("friendRequestNotificationService"), [](Ref& ref) {
        return std::make_unique<FriendRequestNotificationService>(
            ref.container(), friendRequestNotificationCollaborators(ref));
    });

namespace {

const QUrl kBannerIcon(QStringLiteral("qrc:/assets/icons/common/person_add_outline.svg"));

// The page lists every request its load brings, so a banner would only repeat what it shows.
bool showsFriendRequestsInPane(ProviderContainer& container)
{
    if (!container.exists(desktopDetailPaneProvider)) {
        return false;
    }
    const QList<RoutePage>& pages = container.read(desktopDetailPaneProvider).pages();
    // Only the top page counts: with a profile opened over the requests page, a banner is still
    // wanted. Pages are compared by their QML source.
    return !pages.isEmpty() &&
           pages.last().source == contacts_pages::friendRequestsPanePage().source;
}

bool isOnFriendRequestsPage(ProviderContainer& container)
{
    if (!RootNavigator::instance().currentContext()) {
        return false;
    }
    try {
        // The query is cut off before comparing, so "/friend-requests?a=1" still counts as the
        // requests page.
        const QString location = container.read(appRouterProvider).location();
        return location.section(QLatin1Char('?'), 0, 0) ==
                   FriendRequestNotificationService::kRoute ||
               showsFriendRequestsInPane(container);
    } catch (const std::exception&) {
        // A failed lookup counts as being elsewhere, so the request is still announced. Letting
        // the exception out would break the loop in onRequestsChanged and drop the requests after
        // this one.
        return false;
    }
}

// Outside the coroutines: GCC 12 cannot keep a logging statement's text across a coroutine's
// frame.
void logPollFailure(const QString& failure)
{
    AppLogger::w(QStringLiteral("Failed to check for new friend requests: ") + failure);
}

void logInitialized()
{
    AppLogger::i(QStringLiteral("Friend request notifications initialized"));
}

void logNotificationShown(const QString& name)
{
    AppLogger::i(QStringLiteral("Friend request notification shown: ") + name);
}

void logNotificationFailed(const std::exception& error)
{
    AppLogger::w(QStringLiteral("Failed to show friend request notification"), error,
                 LogStackTrace::current());
}

QStringList payloadPrefixes()
{
    return {FriendRequestNotificationService::kPayload};
}

QString unknownFailure()
{
    return QStringLiteral("unknown failure");
}

} // namespace

FriendRequestNotificationCollaborators friendRequestNotificationCollaborators(Ref& ref)
{
    ProviderContainer& container = ref.container();
    FriendRequestNotificationCollaborators collaborators;
    collaborators.isWindowActive = [] { return DesktopWindowService::instance().isWindowActive(); };
    // The container is captured by reference here and below, so it must outlive every copy of
    // these functions, including those handed to banners and deferred actions.
    collaborators.isOnFriendRequestsPage = [&container] {
        return isOnFriendRequestsPage(container);
    };
    collaborators.hasRootNavigator = [] {
        return RootNavigator::instance().navigator() != nullptr;
    };
    collaborators.texts = [&container]() -> const AppLocalizations* {
        if (!RootNavigator::instance().currentContext()) {
            return nullptr;
        }
        return &AppLocalizations::of(container.read(localeProvider).state());
    };
    collaborators.openFriendRequests = [&container] {
        if (RootNavigator::instance().currentContext()) {
            container.read(appRouterProvider)
                .push(FriendRequestNotificationService::kRoute, {}, AppRouter::ResultCallback());
        }
    };
    collaborators.revealWindow = [] { DesktopWindowService::instance().reveal(); };
    collaborators.afterNextFrame = afterNextFrame;
    // Both pointers are borrowed: the service checks them for null before use and does not delete
    // them.
    collaborators.banners = &ref.read(notificationBannerPresenterProvider);
    collaborators.tapDispatcher = &ref.read(notificationTapDispatcherProvider);
    return collaborators;
}

FriendRequestNotificationService::FriendRequestNotificationService(
    ProviderContainer& container, FriendRequestNotificationCollaborators collaborators,
    QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_collaborators(std::move(collaborators))
{}

FriendRequestNotificationService::~FriendRequestNotificationService()
{
    dispose();
}

QCoro::Task<void> FriendRequestNotificationService::initialize()
{
    // The service can be destroyed while the coroutine is suspended. This pointer then turns null,
    // and no member may be touched after the await until it has been checked.
    const QPointer<FriendRequestNotificationService> self(this);
    // The poll belongs to the session that asked for it: one that ended meanwhile starts none.
    const QPointer<QObject> session = &m_container.read(sessionLifetimeProvider);
    NotificationTapDispatcher* dispatcher = m_collaborators.tapDispatcher;
    if (dispatcher) {
        m_facility = dispatcher->facility();
        // showLocalNotification does nothing until this is set, so without a dispatcher there are
        // banners but no system notifications.
        m_facilityReady = true;
        // Named before the await: GCC 12 destroys the captures of a lambda written inside a
        // co_await expression twice.
        const NotificationTapDispatcher::TapHandler onTap = [this](const QString& payload) {
            onNotificationTapped(payload);
        };
        co_await dispatcher->initialize(payloadPrefixes(), this, onTap);
        if (!self) {
            co_return;
        }
    }
    if (!session) {
        co_return;
    }
    logInitialized();
    startPolling(session);
    listenToFriendRequests();
}

void FriendRequestNotificationService::dispose()
{
    stopPolling();
}

void FriendRequestNotificationService::startPolling(QObject* session)
{
    // Every successful initialize comes through here, so the old timer goes first; otherwise each
    // reconnect would add another timer with its own reloads.
    stopPolling();
    // Nothing is fetched while nobody is signed in, so the poll rests when the session ends,
    // until the next sign-in's connection initializes the service again.
    connect(session, &QObject::destroyed, this, &FriendRequestNotificationService::stopPolling,
            Qt::UniqueConnection);
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(m_collaborators.pollInterval);
    connect(m_pollTimer, &QTimer::timeout, this, [this] { checkForNewRequests(); });
    m_pollTimer->start();
    // The timer first fires after a full interval, so without this call a new session would wait
    // five minutes for its first check.
    checkForNewRequests();
}

void FriendRequestNotificationService::stopPolling()
{
    if (m_pollTimer) {
        m_pollTimer->stop();
        // Deleted later because this can run while the timer is still emitting timeout. Clearing
        // the pointer at once makes isPolling false and a second stop harmless.
        m_pollTimer->deleteLater();
        m_pollTimer = nullptr;
    }
}

QCoro::Task<void> FriendRequestNotificationService::checkForNewRequests()
{
    // The callers do not await this task, so a failure has to end here, in the log, and the next
    // tick simply tries again. Nothing after the await touches a member, which is why no check for
    // a destroyed service is needed.
    QString failure;
    try {
        co_await m_container.read(friendRequestsProvider).loadIncomingRequests(true);
        co_return;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = unknownFailure();
    }
    logPollFailure(failure);
}

void FriendRequestNotificationService::listenToFriendRequests()
{
    // One subscription serves all later calls of initialize; a second would run the handler twice
    // for each change. It also outlasts stopPolling, so loads started elsewhere are still
    // announced.
    if (m_requestsSubscription.isActive()) {
        return;
    }
    m_requestsSubscription =
        m_container.listen(friendRequestsProvider, [this](const FriendRequestsState& previous,
                                                          const FriendRequestsState& next) {
            onRequestsChanged(previous, next);
        });
}

void FriendRequestNotificationService::onRequestsChanged(const FriendRequestsState&,
                                                         const FriendRequestsState& next)
{
    // The other states can still carry the list of an earlier load, since copyWith keeps omitted
    // requests. Only a finished load is acted on.
    if (next.status() != FriendRequestsStatus::loaded) {
        return;
    }
    QList<FriendRequest> fresh;
    for (const FriendRequest& request : next.requests()) {
        // With "a" already announced and a load of "a" pending, "b" pending and "c" accepted, only
        // "b" is fresh.
        if (request.status == FriendRequestStatus::pending && !m_announced.contains(request.id)) {
            fresh.append(request);
        }
    }
    if (fresh.isEmpty()) {
        return;
    }
    // Asked once, so all requests of one load are treated alike even if the window changes state
    // meanwhile.
    const bool windowActive = m_collaborators.isWindowActive();
    for (const FriendRequest& request : std::as_const(fresh)) {
        // Marked whatever happens next, even when the requests page is in front and nothing is
        // shown. Otherwise a request already seen there would be announced by the first reload
        // after the user leaves the page.
        m_announced.insert(request.id);
        if (!windowActive) {
            showLocalNotification(request);
        } else if (!m_collaborators.isOnFriendRequestsPage()) {
            showBanner(request);
        }
    }
}

QString FriendRequestNotificationService::bodyOf(const FriendRequest& request) const
{
    // Tests for presence: a message sent empty gives an empty body, and only a missing one falls
    // back to the general text.
    if (request.message) {
        return *request.message;
    }
    if (const AppLocalizations* texts = m_collaborators.texts()) {
        return texts->text(QStringLiteral("friendRequests"));
    }
    // Reached when there is no view to take the interface language from, so the text is fixed.
    return QStringLiteral("想要添加你为好友");
}

void FriendRequestNotificationService::showBanner(const FriendRequest& request)
{
    NotificationBannerPresenter* banners = m_collaborators.banners;
    if (!m_collaborators.hasRootNavigator() || !banners || !banners->overlay()) {
        return;
    }
    const QString name = request.requester.displayName;
    banners->show(name, bodyOf(request), m_collaborators.openFriendRequests, kBannerIcon);
    AppLogger::i(QStringLiteral("Friend request banner shown: ") + name);
}

// The request is taken by value because the caller does not wait: its list is gone once
// onRequestsChanged returns, and a reference would dangle after a suspension.
QCoro::Task<void> FriendRequestNotificationService::showLocalNotification(FriendRequest request)
{
    const QPointer<LocalNotifications> facility = m_facility;
    if (!m_facilityReady || !facility) {
        co_return;
    }
    LocalNotification notification;
    notification.id = notification_ids::friendRequestId(request.id);
    notification.title = request.requester.displayName;
    notification.body = bodyOf(request);
    notification.payload = kPayload;
    // Through the dispatcher, which withdraws it when the session ends.
    NotificationTapDispatcher* dispatcher = m_collaborators.tapDispatcher;
    try {
        // Started and awaited inside the try, so a failure while showing is logged instead of
        // being lost with a task nobody awaits. Afterwards only locals are used, so the service
        // may be gone by then.
        QCoro::Task<void> shown =
            dispatcher ? dispatcher->show(notification) : facility->show(notification);
        co_await std::move(shown);
        logNotificationShown(notification.title);
    } catch (const std::exception& error) {
        logNotificationFailed(error);
    }
}

void FriendRequestNotificationService::onNotificationTapped(const QString& payload)
{
    // Leaves taps on other features' notifications alone, before the window is raised.
    if (payload != kPayload) {
        return;
    }
    m_collaborators.revealWindow();
    // The deferred action holds its own copy instead of this, since the service may be destroyed
    // before the next frame is drawn.
    const auto open = m_collaborators.openFriendRequests;
    m_collaborators.afterNextFrame([open] { open(); });
}
