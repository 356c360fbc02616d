#pragma once

#include "core/state/provider.h"
#include "core/state/provider_container.h"
#include "features/contacts/models/friend_requests_state.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class AppLocalizations;
class LocalNotifications;
class NotificationBannerPresenter;
class NotificationTapDispatcher;

// What the friend-request announcements ask of the rest of the program, each supplied by the
// handle's factory and replaced by tests.
struct FriendRequestNotificationCollaborators {
    // The application window is active (the state in which banners are shown).
    std::function<bool()> isWindowActive;
    // The friend requests page is in front: on the router, or on top of the desktop detail
    // pane. It lists the requests itself, so they get no banner.
    std::function<bool()> isOnFriendRequestsPage;
    // A root navigator is there to show banners over.
    std::function<bool()> hasRootNavigator;
    // The texts of the interface language; null when no view is there to read them from.
    std::function<const AppLocalizations*()> texts;
    // Opens the friend requests page on the router, when the root navigator has a window.
    std::function<void()> openFriendRequests;
    // Brings the window to the front for a tapped system notification.
    std::function<void()> revealWindow;
    // Runs the action once the window has drawn its next frame.
    std::function<void(std::function<void()>)> afterNextFrame;
    NotificationBannerPresenter* banners = nullptr;
    NotificationTapDispatcher* tapDispatcher = nullptr;
    // How often the requests are reloaded in the background.
    std::chrono::milliseconds pollInterval{std::chrono::minutes(5)};
};

// Tells the signed-in user about incoming friend requests: reloads them silently every five
// minutes while someone is signed in, and announces each pending request once per run, with a
// banner while the window is active and the friend requests page is not in front, or with a
// system notification while the window is not active. Tapping either opens the friend requests
// page. It listens to the friend-request holder, so every load of it (the pages, the backend's
// signal, a decision) announces, not only its own poll.
//
// The IM connection's post-connect steps call initialize after each successful connection; the
// end of the session that started the poll stops it until the next initialize.
class FriendRequestNotificationService final : public QObject {
    Q_OBJECT

public:
    static inline const QString kPayload = QStringLiteral("friend_requests");
    static inline const QString kRoute = QStringLiteral("/friend-requests");

    FriendRequestNotificationService(ProviderContainer& container,
                                     FriendRequestNotificationCollaborators collaborators,
                                     QObject* parent = nullptr);
    ~FriendRequestNotificationService() override;

    // Prepares the system notifications with this service's tap handler, then (re)starts the
    // poll with one reload at once, and on the first call starts listening to the friend
    // requests. Throws what preparing the notifications throws; then nothing polls. A session
    // that ended while the notifications were prepared starts nothing.
    QCoro::Task<void> initialize();
    // Stops the poll.
    void dispose();

    bool isPolling() const { return m_pollTimer && m_pollTimer->isActive(); }
    // The ids of the requests announced in this run.
    const QSet<QString>& announcedIds() const { return m_announced; }

    // A tap on a system notification: the friend requests page after the next frame, for the
    // payload "friend_requests" only.
    void onNotificationTapped(const QString& payload);

private:
    void startPolling(QObject* session);
    void stopPolling();
    QCoro::Task<void> checkForNewRequests();
    void listenToFriendRequests();
    void onRequestsChanged(const FriendRequestsState& previous, const FriendRequestsState& next);
    void showBanner(const FriendRequest& request);
    QCoro::Task<void> showLocalNotification(FriendRequest request);
    QString bodyOf(const FriendRequest& request) const;

    ProviderContainer& m_container;
    FriendRequestNotificationCollaborators m_collaborators;
    QPointer<LocalNotifications> m_facility;
    bool m_facilityReady = false;
    QSet<QString> m_announced;
    QTimer* m_pollTimer = nullptr;
    ProviderSubscription m_requestsSubscription;
};

// The collaborators of the running program.
FriendRequestNotificationCollaborators friendRequestNotificationCollaborators(Ref& ref);

extern const Provider<FriendRequestNotificationService> friendRequestNotificationServiceProvider;
