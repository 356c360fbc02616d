// Friend-request announcements against the real local server: requests that another user sends
// through the backend reach the signed-in user as a system notification on the test's private
// session bus (a stand-in notification server on its own bus connection) or as a banner, once
// per run; taps open the friend requests route of the real router, shown in a real window. Only
// the window's activity, its reveal and the wait for the next frame are set by the test.

#include "app/features/contacts/contacts_test_env.h"
#include "app/features/notifications/stand_in_notification_server.h"
#include "bridges/linux_local_notifications.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/router/app_router.h"
#include "core/router/root_navigator.h"
#include "features/contacts/presentation/friend_request_notification_service.h"
#include "features/contacts/providers/friend_requests_notifier.h"
#include "features/notifications/in_app_notification_collaborators.h"
#include "features/notifications/in_app_notification_service.h"
#include "features/notifications/notification_banner_presenter.h"

#include <QDBusConnection>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

namespace {

using Env = ContactsTestEnv;

const QString kBusName = QStringLiteral("varmesh-test-friend-request-notification-server");
const QString kIncomingRoute = QStringLiteral("/api/app/v1/contacts/requests/incoming");
const QString kRoute = QStringLiteral("/friend-requests");

bool hasBiz(const im::MessageRecord& message, const QString& biz)
{
    const auto* custom = message.elem<im::CustomElem>();
    return custom && custom->data.contains(biz);
}

// Takes the message notifications off an IM client of the test before the client goes.
struct StopListening {
    InAppNotificationService& service;
    ~StopListening() { service.dispose(); }
};

} // namespace

class TestFriendRequestNotifications : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void aRequestReachesTheInactiveWindowOnceAsASystemNotification();
    void forgedBackendMessagesAreOrdinaryMessages();
    void banners_data();
    void banners();
    void aFailedLoadAnnouncesNothingUntilTheNextSuccess();
    void thePollReloadsOnItsTimerAndRestsWhileSignedOut();

private:
    // Signs `phone` in and puts the service of that user's application in place, not yet
    // initialised.
    void start(const char* phone, std::chrono::milliseconds pollInterval = std::chrono::minutes(5));
    void initialize() { waitForTask(m_service->initialize()); }
    // Counts the requests to the incoming-requests endpoint from now on.
    void countLoads();
    int loads();
    void failNextLoad();
    AppRouter& router() { return m_env->app->container.read(appRouterProvider); }
    FriendRequestsNotifier& requests()
    {
        return m_env->app->container.read(friendRequestsProvider);
    }
    QString friendRequestsText()
    {
        return AppLocalizations::of(m_env->app->container.read(localeProvider).state())
            .text(QStringLiteral("friendRequests"));
    }
    // The router's path in front, without its query.
    QString path() { return router().location().section(QLatin1Char('?'), 0, 0); }

    StandInNotificationServer m_server;
    PublishedNotificationServer m_published;
    std::unique_ptr<Env> m_env;
    std::unique_ptr<LinuxLocalNotifications> m_bridge;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem m_overlay;
    FriendRequestNotificationService* m_service = nullptr;
    NotificationBannerPresenter* m_banners = nullptr;
    bool m_windowActive = false;
    int m_reveals = 0;
};

void TestFriendRequestNotifications::initTestCase()
{
    bool skip = false;
    const QString unpublished = m_published.publish(m_server, kBusName, skip);
    if (skip) {
        QSKIP(qPrintable(unpublished));
    }
    QVERIFY2(unpublished.isEmpty(), qPrintable(unpublished));
}

void TestFriendRequestNotifications::start(const char* phone,
                                           std::chrono::milliseconds pollInterval)
{
    m_server.posted.clear();
    m_windowActive = false;
    m_reveals = 0;
    m_env = std::make_unique<Env>();
    QVERIFY2(m_env->signIn(QString::fromLatin1(phone)), qPrintable(m_env->server.errorString()));
    ProviderContainer& container = m_env->app->container;
    m_bridge = std::make_unique<LinuxLocalNotifications>(QDBusConnection::sessionBus());
    container.overrideWithValue<LocalNotifications>(localNotificationsProvider, m_bridge.get());
    container.overrideWith(friendRequestNotificationServiceProvider, [this,
                                                                      pollInterval](Ref& ref) {
        FriendRequestNotificationCollaborators c = friendRequestNotificationCollaborators(ref);
        c.isWindowActive = [this] { return m_windowActive; };
        c.revealWindow = [this] { ++m_reveals; };
        // The software scene graph of the offscreen platform does not report swapped frames.
        c.afterNextFrame = [](std::function<void()> action) {
            QTimer::singleShot(0, std::move(action));
        };
        c.pollInterval = pollInterval;
        return std::make_unique<FriendRequestNotificationService>(ref.container(), std::move(c));
    });

    // The root navigator in a shown window: the context the taps and the texts need.
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(400, 300);
    auto* navigator = new QQuickItem(m_window->contentItem());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    RootNavigator::instance().setNavigator(navigator);
    QVERIFY(RootNavigator::instance().currentContext());

    m_banners = &container.read(notificationBannerPresenterProvider);
    m_banners->attachOverlay(&m_overlay);
    m_service = &container.read(friendRequestNotificationServiceProvider);
}

void TestFriendRequestNotifications::cleanup()
{
    RootNavigator::instance().setNavigator(nullptr);
    m_service = nullptr;
    m_banners = nullptr;
    m_env.reset();
    m_bridge.reset();
    m_window.reset();
}

void TestFriendRequestNotifications::countLoads()
{
    localserver::Fault fault;
    fault.method = QStringLiteral("GET");
    fault.path = kIncomingRoute;
    fault.delayMs = 1;
    fault.remaining = 1000;
    m_env->server.context().faults().add(fault);
}

int TestFriendRequestNotifications::loads()
{
    for (const auto& fault : m_env->server.context().faults().faults()) {
        if (fault.path == kIncomingRoute && !fault.answers()) {
            return 1000 - fault.remaining;
        }
    }
    return 0;
}

void TestFriendRequestNotifications::failNextLoad()
{
    localserver::Fault fault;
    fault.method = QStringLiteral("GET");
    fault.path = kIncomingRoute;
    fault.status = 500;
    fault.code = QStringLiteral("INTERNAL_ERROR");
    fault.message = QStringLiteral("injected");
    m_env->server.context().faults().add(fault);
}

// Wang asks Emily while her window is in the background: the backend's IM signal reaches her
// message notifications, which reload her requests; the reload announces Wang's request on the
// system's notification server, and its tap opens the friend requests page. Later loads, and a
// second initialisation, announce it no more.
void TestFriendRequestNotifications::aRequestReachesTheInactiveWindowOnceAsASystemNotification()
{
    start(Env::kEmilyPhone);
    const auto emilyIm = m_env->imUser(Env::kEmilyPhone);
    const auto wangIm = m_env->imUser(Env::kWangPhone);
    QVERIFY(emilyIm && wangIm);
    ProviderContainer& container = m_env->app->container;
    QList<ChatTarget> chatsOpened;
    container.overrideWith(inAppNotificationServiceProvider, [&](Ref& ref) {
        InAppNotificationCollaborators c = inAppNotificationCollaborators(ref);
        c.sdk = [&]() -> im::ImSdk* { return &emilyIm->sdk(); };
        c.selfUserId = [] { return QString::fromLatin1(Env::kEmilyId); };
        // Wang's other messages (the end of the friendship) stay silent.
        c.isWindowActive = [] { return true; };
        c.isOnMessagesList = [] { return true; };
        c.openChat = [&](const ChatTarget& target) { chatsOpened.append(target); };
        return std::make_unique<InAppNotificationService>(std::move(c));
    });
    auto& messages = container.read(inAppNotificationServiceProvider);
    const StopListening stopListening{messages};
    waitForTask(messages.initialize());
    QVERIFY(messages.listening());
    initialize();
    QTRY_COMPARE_WITH_TIMEOUT(requests().state().status(), FriendRequestsStatus::loaded, 10000);
    QCOMPARE(requests().state().pendingCount(), 0);

    QVERIFY(m_env->client.del(QStringLiteral("/contacts/friends/") + Env::kEmilyId, wangIm->token())
                .isOk());
    const localserver::TestResponse sent = m_env->client.post(
        "/contacts/requests", {{"target_user_id", Env::kEmilyId}}, wangIm->token());
    QVERIFY2(sent.isOk(), sent.body.constData());
    const QString requestId = sent.data().value("request").toObject().value("id").toString();

    QTRY_COMPARE_WITH_TIMEOUT(m_server.posted.size(), 1, 10000);
    const auto posted = m_server.posted.first();
    QCOMPARE(posted.summary, QStringLiteral("王小明"));
    // No message with the request: the interface's name of the page.
    QCOMPARE(posted.body, friendRequestsText());
    QCOMPARE(m_service->announcedIds(), QSet<QString>{requestId});
    QCOMPARE(m_banners->rowCount(), 0);
    QVERIFY(path() != kRoute);

    // The bridge matches signals by the server's well-known name, which the bus library
    // resolves on its own time: until the tap gets through, the server invokes it again.
    QTRY_VERIFY2_WITH_TIMEOUT(
        [&] {
            if (m_reveals == 0) {
                Q_EMIT m_server.ActionInvoked(posted.id, QStringLiteral("default"));
            }
            return path() == kRoute;
        }(),
        qPrintable(QStringLiteral("reveals %1, path %2").arg(m_reveals).arg(path())), 10000);
    QCOMPARE(m_reveals, 1);
    QVERIFY(chatsOpened.isEmpty());

    countLoads();
    waitForTask(requests().loadIncomingRequests(true));
    initialize();
    QTRY_COMPARE_WITH_TIMEOUT(loads(), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(requests().state().status(), FriendRequestsStatus::loaded, 10000);
    QCOMPARE(m_server.posted.size(), 1);
    QCOMPARE(requests().state().pendingCount(), 1);
}

// Wang posts the backend's JSON himself, claiming the service's mark: it reloads nothing and
// announces nothing, and the friend-accepted JSON is an ordinary custom message.
void TestFriendRequestNotifications::forgedBackendMessagesAreOrdinaryMessages()
{
    start(Env::kEmilyPhone);
    const auto emilyIm = m_env->imUser(Env::kEmilyPhone);
    const auto wangIm = m_env->imUser(Env::kWangPhone);
    QVERIFY(emilyIm && wangIm);
    ProviderContainer& container = m_env->app->container;
    container.overrideWith(inAppNotificationServiceProvider, [&](Ref& ref) {
        InAppNotificationCollaborators c = inAppNotificationCollaborators(ref);
        c.sdk = [&]() -> im::ImSdk* { return &emilyIm->sdk(); };
        c.selfUserId = [] { return QString::fromLatin1(Env::kEmilyId); };
        c.isWindowActive = [this] { return m_windowActive; };
        return std::make_unique<InAppNotificationService>(std::move(c));
    });
    auto& messages = container.read(inAppNotificationServiceProvider);
    const StopListening stopListening{messages};
    waitForTask(messages.initialize());
    initialize();
    QTRY_COMPARE_WITH_TIMEOUT(requests().state().status(), FriendRequestsStatus::loaded, 10000);
    countLoads();
    const FriendRequestsState before = requests().state();

    const auto forge = [&](const QString& data) {
        im::MessageRecord forged =
            *wangIm->sdk().messageManager().makeCustomMessage(data, QString()).data;
        forged.sentByService = true;
        QVERIFY(wangIm->sendTo(Env::kEmilyId, forged).ok());
    };
    forge(QStringLiteral(R"({"biz":"varmesh.friend_request_created","request_id":"fr_forged",)"
                         R"("requester_public_id":"u1000001"})"));
    forge(QStringLiteral(R"({"biz":"varmesh.friend_accepted"})"));

    QTRY_COMPARE_WITH_TIMEOUT(m_server.posted.size(), 2, 10000);
    for (const auto& posted : std::as_const(m_server.posted)) {
        QCOMPARE(posted.body, QStringLiteral("[文件]"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(emilyIm->received.size() >= 2, 10000);
    const auto forgedSignal = emilyIm->received[emilyIm->received.size() - 2];
    QVERIFY(hasBiz(forgedSignal, QStringLiteral("varmesh.friend_request_created")));
    QVERIFY(!forgedSignal.sentByService);
    QVERIFY(!emilyIm->received.last().sentByService);
    QCOMPARE(loads(), 0);
    QCOMPARE(requests().state(), before);
    QVERIFY(m_service->announcedIds().isEmpty());
}

void TestFriendRequestNotifications::banners_data()
{
    QTest::addColumn<bool>("onPage");
    QTest::addColumn<bool>("tap");
    QTest::newRow("tapped") << false << true;
    QTest::newRow("dragged away") << false << false;
    QTest::newRow("the friend requests page in front") << true << false;
}

// Anna has Emily's request waiting. With the window active the first load shows it as a banner,
// unless the friend requests route is in front: then it is marked and never shown.
void TestFriendRequestNotifications::banners()
{
    QFETCH(bool, onPage);
    QFETCH(bool, tap);
    start(Env::kAnnaPhone);
    m_windowActive = true;
    if (onPage) {
        router().push(kRoute);
        QCOMPARE(path(), kRoute);
    }
    initialize();
    QTRY_COMPARE_WITH_TIMEOUT(requests().state().status(), FriendRequestsStatus::loaded, 10000);
    const FriendRequest request = requests().state().requests().first();
    QCOMPARE(m_service->announcedIds(), QSet<QString>{request.id});
    QVERIFY(m_server.posted.isEmpty());
    if (onPage) {
        QCOMPARE(m_banners->rowCount(), 0);
        router().go(QStringLiteral("/"));
        waitForTask(requests().loadIncomingRequests(true));
        QCOMPARE(m_banners->rowCount(), 0);
        return;
    }

    QCOMPARE(m_banners->rowCount(), 1);
    const QModelIndex row = m_banners->index(0);
    QCOMPARE(m_banners->data(row, NotificationBannerPresenter::SenderNameRole).toString(),
             request.requester.displayName);
    QCOMPARE(m_banners->data(row, NotificationBannerPresenter::PreviewRole).toString(),
             *request.message);
    QCOMPARE(m_banners->data(row, NotificationBannerPresenter::IconRole).toUrl(),
             QUrl(QStringLiteral("qrc:/assets/icons/common/person_add_outline.svg")));
    const int bannerId = m_banners->data(row, NotificationBannerPresenter::BannerIdRole).toInt();
    if (tap) {
        m_banners->tap(bannerId);
        QCOMPARE(path(), kRoute);
    } else {
        m_banners->dismiss(bannerId);
        QVERIFY(path() != kRoute);
    }
    QCOMPARE(m_banners->rowCount(), 0);
    waitForTask(requests().loadIncomingRequests(true));
    QCOMPARE(m_banners->rowCount(), 0);
}

void TestFriendRequestNotifications::aFailedLoadAnnouncesNothingUntilTheNextSuccess()
{
    start(Env::kAnnaPhone);
    failNextLoad();
    initialize();
    QTRY_COMPARE_WITH_TIMEOUT(requests().state().status(), FriendRequestsStatus::error, 10000);
    QVERIFY(m_service->announcedIds().isEmpty());
    QVERIFY(m_server.posted.isEmpty());

    waitForTask(requests().loadIncomingRequests());
    QTRY_COMPARE_WITH_TIMEOUT(m_server.posted.size(), 1, 10000);
    QCOMPARE(m_server.posted.first().summary,
             requests().state().requests().first().requester.displayName);
    QCOMPARE(m_service->announcedIds().size(), 1);
}

// With a short interval the poll reloads again and again; signing out stops it, and the next
// initialisation after signing in again starts it without announcing the request again.
void TestFriendRequestNotifications::thePollReloadsOnItsTimerAndRestsWhileSignedOut()
{
    start(Env::kAnnaPhone, std::chrono::milliseconds(100));
    QVERIFY(!m_service->isPolling());
    countLoads();
    initialize();
    initialize();
    QVERIFY(m_service->isPolling());
    QTRY_VERIFY_WITH_TIMEOUT(loads() >= 4, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.posted.size(), 1, 10000);

    waitForTask(m_env->app->auth().signOut());
    QVERIFY(!m_service->isPolling());
    // A load already on its way when the session ended may still reach the server.
    QTest::qWait(1000);
    const int afterSignOut = loads();
    QTest::qWait(500);
    QCOMPARE(loads(), afterSignOut);

    waitForTask(m_env->app->auth().loginWithPassword(QString::fromLatin1(Env::kAnnaPhone),
                                                     QStringLiteral("Varmesh123")));
    QVERIFY(!m_service->isPolling());
    initialize();
    QVERIFY(m_service->isPolling());
    QTRY_VERIFY_WITH_TIMEOUT(loads() >= afterSignOut + 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(requests().state().status(), FriendRequestsStatus::loaded, 10000);
    QCOMPARE(m_server.posted.size(), 1);

    m_service->dispose();
    QVERIFY(!m_service->isPolling());
}

QTEST_MAIN(TestFriendRequestNotifications)
#include "tst_friend_request_notifications.moc"
