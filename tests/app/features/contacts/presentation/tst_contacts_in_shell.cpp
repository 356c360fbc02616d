// The contacts pages as the signed-in window shows them: the desktop shell loaded offscreen
// against the local server, the contacts list in the middle pane and the pages it opens in the
// detail pane, driven by clicks on their own controls.
#include "app/core/logger/captured_log.h"
#include "core/router/root_navigator.h"
#include "core/state/provider_container.h"
#include "features/contacts/presentation/friend_request_notification_service.h"
#include "features/contacts/providers/contacts_notifier.h"
#include "features/contacts/providers/friend_requests_notifier.h"
#include "features/notifications/notification_banner_presenter.h"
#include "features/privacy/data/notification_permission_prefs.h"
#include "localserver/accounts/account_fixture.h"
#include "localserver/http/fault_injector.h"
#include "shared/widgets/app_toast.h"
#include "support/local_server_qml_app.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

constexpr int kWait = 10000;
const QUrl kShellPage(QStringLiteral("qrc:/Varmesh/Shell/DesktopShellPage.qml"));
const QString kFriendsRoute = QStringLiteral("/api/app/v1/contacts/friends");
const QString kIncomingRoute = QStringLiteral("/api/app/v1/contacts/requests/incoming");

QString toastText()
{
    QQuickItem* view = AppToast::instance().currentView();
    QQuickItem* message = view ? findItem(view, QStringLiteral("toastMessage")) : nullptr;
    return message ? message->property("text").toString() : QString();
}

} // namespace

class ContactsInShellTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LocalServerQmlApp> m_app;
    QQuickItem* m_shell = nullptr;

    ProviderContainer& container() { return m_app->container(); }
    ContactsNotifier& contacts() { return container().read(contactsProvider); }
    FriendRequestsNotifier& requests() { return container().read(friendRequestsProvider); }

    int addFault(const QString& path, int status, int delayMs, int times = 1)
    {
        localserver::Fault fault;
        fault.method = QStringLiteral("GET");
        fault.path = path;
        fault.status = status;
        if (status != 0) {
            fault.code = QStringLiteral("INTERNAL_ERROR");
        }
        fault.delayMs = delayMs;
        fault.remaining = times;
        return m_app->server.context().faults().add(fault);
    }

    // Signs `phone` in and shows the signed-in window.
    void openShell(const QString& phone)
    {
        QVERIFY(m_app->signIn(phone));
        m_shell = m_app->host->load(kShellPage);
        QVERIFY(m_shell);
        QVERIFY(m_app->host->show());
        // The program's root view holds the root navigator; here the shell stands for it.
        RootNavigator::instance().setNavigator(m_shell);
    }

    // The rail's Contacts entry: the list covers the branch in the middle pane.
    QQuickItem* openContacts()
    {
        clickItem(findItem(m_shell, QStringLiteral("navEntry1")));
        QQuickItem* page = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                page = findItem(m_shell, QStringLiteral("contactsPage"));
                return page && page->isVisible();
            },
            kWait);
        return shown ? page : nullptr;
    }

    // The page of that name shown in the detail pane, or null.
    QQuickItem* inDetailPane(const QString& objectName)
    {
        QQuickItem* page = findItem(findItem(m_shell, QStringLiteral("detailStack")), objectName);
        return page && page->isVisible() ? page : nullptr;
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        QTest::failOnWarning(
            QRegularExpression(QStringLiteral("^qrc:/Varmesh/.*(Error|Unable to assign)")));
        m_app = std::make_unique<LocalServerQmlApp>(QSize(1280, 800));
        QVERIFY2(m_app->isReady(), qPrintable(m_app->errorString()));
        // The messages page asks for notifications on its first visit; not what this is about.
        NotificationPermissionPrefs(m_app->host->preferences()).recordDeclined();
    }

    void cleanup()
    {
        RootNavigator::instance().setNavigator(nullptr);
        m_shell = nullptr;
        m_app.reset();
    }

    // Opening a friend's profile reloads the friend list: the list stays on screen while the
    // reload runs, and a reload that fails keeps it and says so in a toast.
    void theListStaysWhileItReloadsAndAfterAFailedReload()
    {
        openShell(account_fixture::kWangPhone);
        QQuickItem* page = openContacts();
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(findItems(page, QStringLiteral("contactTile")).size(), 2, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(contacts().state().status(), ContactsStatus::loaded, kWait);
        QQuickItem* list = findItem(page, QStringLiteral("contactList"));
        QQuickItem* spinner = findItem(page, QStringLiteral("listLoading"));
        QQuickItem* error = findItem(page, QStringLiteral("listError"));

        addFault(kFriendsRoute, 0, 1500);
        clickItem(findItems(page, QStringLiteral("contactTile")).last());
        QTRY_VERIFY_WITH_TIMEOUT(inDetailPane(QStringLiteral("userProfilePage")), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(contacts().state().status(), ContactsStatus::loading, kWait);
        QVERIFY(list->isVisible());
        QVERIFY(!spinner->isVisible());
        QCOMPARE(findItems(page, QStringLiteral("contactTile")).size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(contacts().state().status(), ContactsStatus::loaded, kWait);

        addFault(kFriendsRoute, 500, 0);
        clickItem(findItems(page, QStringLiteral("contactTile")).first());
        QTRY_COMPARE_WITH_TIMEOUT(contacts().state().status(), ContactsStatus::error, kWait);
        QTRY_COMPARE(toastText(), QStringLiteral("Request failed. Please try again later"));
        QVERIFY(list->isVisible());
        QVERIFY(!error->isVisible());
        QCOMPARE(findItems(page, QStringLiteral("contactTile")).size(), 2);
    }

    // Emily's request waits for Anna; the connection's first poll failed, so nothing was
    // announced. Opening the friend requests page from the contacts list loads and lists the
    // request: the page shows it, so no banner repeats it, now or at a later load.
    void theFriendRequestsPageListsARequestWithoutABanner()
    {
        QQuickItem overlay;
        container().overrideWith(friendRequestNotificationServiceProvider, [](Ref& ref) {
            FriendRequestNotificationCollaborators c = friendRequestNotificationCollaborators(ref);
            c.isWindowActive = [] { return true; };
            c.afterNextFrame = [](std::function<void()> action) {
                QTimer::singleShot(0, std::move(action));
            };
            return std::make_unique<FriendRequestNotificationService>(ref.container(),
                                                                      std::move(c));
        });
        // Every load fails until the connection has started the poll, whenever it connects.
        const int failing = addFault(kIncomingRoute, 500, 0, -1);
        openShell(account_fixture::kAnnaPhone);
        NotificationBannerPresenter& banners =
            container().read(notificationBannerPresenterProvider);
        banners.attachOverlay(&overlay);
        FriendRequestNotificationService& service =
            container().read(friendRequestNotificationServiceProvider);
        QTRY_VERIFY_WITH_TIMEOUT(service.isPolling(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(requests().state().status(), FriendRequestsStatus::error, kWait);
        m_app->server.context().faults().remove(failing);
        QVERIFY(service.announcedIds().isEmpty());

        QQuickItem* contactsPage = openContacts();
        QVERIFY(contactsPage);
        clickItem(findItem(contactsPage, QStringLiteral("friendRequestsButton")));
        QTRY_VERIFY_WITH_TIMEOUT(inDetailPane(QStringLiteral("friendRequestsPage")), kWait);
        QQuickItem* requestsPage = inDetailPane(QStringLiteral("friendRequestsPage"));
        QTRY_COMPARE_WITH_TIMEOUT(requests().state().status(), FriendRequestsStatus::loaded, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(findItems(requestsPage, QStringLiteral("requestTile")).size(), 1,
                                  kWait);
        QCOMPARE(service.announcedIds().size(), 1);
        QCOMPARE(banners.rowCount(), 0);

        waitForTask(requests().loadIncomingRequests(true));
        QCOMPARE(banners.rowCount(), 0);
    }
};

QTEST_MAIN(ContactsInShellTest)
#include "tst_contacts_in_shell.moc"
