// One account's data never reaches the next: a desktop program against the real local server and
// its IM service, with system notifications through the Linux bridge to a stand-in notification
// server on the test's private session bus. One user signs out and another signs in; nothing of
// the first session may be left: no holder object, no cache entry, no notification or banner, no
// page in the detail pane, and no late write of the first session into the second one's caches.

#include "app/features/messages/conversation_test_app.h"
#include "app/features/notifications/stand_in_notification_server.h"
#include "bridges/linux_local_notifications.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/state/session_lifetime.h"
#include "features/chat/presentation/chat_pane_page.h"
#include "features/chat/providers/chat_notifier.h"
#include "features/chat/providers/group_todo_notifier.h"
#include "features/contacts/providers/contacts_notifier.h"
#include "features/contacts/providers/friend_requests_notifier.h"
#include "features/messages/data/conversation_display_cache.h"
#include "features/notifications/in_app_notification_collaborators.h"
#include "features/notifications/in_app_notification_service.h"
#include "features/notifications/notification_banner_presenter.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "support/signed_in_im_user.h"

#include <QDBusConnection>
#include <QPointer>
#include <QQuickItem>
#include <QTest>

#include <memory>

namespace {

const QString kBusName = QStringLiteral("varmesh-session-end-notification-server");
using App = ConversationTestApp;

bool mentions(const QList<im::MessageRecord>& messages, const QString& text)
{
    return std::any_of(messages.cbegin(), messages.cend(), [&text](const im::MessageRecord& m) {
        const auto* element = m.elem<im::TextElem>();
        return element && element->text == text;
    });
}

} // namespace

class TestSessionEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void nothingOfTheEndedSessionIsLeft();
    void aListOfASessionThatNeverConnectedStaysWithIt();

private:
    std::unique_ptr<App> makeApp();
    // Invokes the default action of the server's notification `serverId` until something opened
    // or `patience` has passed.
    void tap(uint serverId, int patience);
    // The user's cache entries in the preference store.
    QStringList cachesOf(const QString& userId);

    StandInNotificationServer m_notificationServer;
    PublishedNotificationServer m_published;
    std::unique_ptr<localserver::TestServer> m_server;
    std::unique_ptr<localserver::TestClient> m_dev;
    std::unique_ptr<TempPreferenceStore> m_preferences;
    std::unique_ptr<InMemorySecureStore> m_secrets;
    std::unique_ptr<LinuxLocalNotifications> m_bridge;
    QQuickItem m_overlay;

    bool m_windowActive = false;
    int m_reveals = 0;
    QList<ChatTarget> m_opened;
};

void TestSessionEnd::initTestCase()
{
    bool skip = false;
    const QString unpublished = m_published.publish(m_notificationServer, kBusName, skip);
    if (skip) {
        QSKIP(qPrintable(unpublished));
    }
    QVERIFY2(unpublished.isEmpty(), qPrintable(unpublished));
}

void TestSessionEnd::init()
{
    m_notificationServer.posted.clear();
    m_notificationServer.closed.clear();
    m_windowActive = false;
    m_reveals = 0;
    m_opened.clear();
    m_server = std::make_unique<localserver::TestServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    m_dev = std::make_unique<localserver::TestClient>(m_server->baseUrl(), m_server->devKey());
    m_preferences = std::make_unique<TempPreferenceStore>();
    m_secrets = std::make_unique<InMemorySecureStore>();
    m_bridge = std::make_unique<LinuxLocalNotifications>(QDBusConnection::sessionBus());
}

void TestSessionEnd::cleanup()
{
    m_bridge.reset();
    m_secrets.reset();
    m_preferences.reset();
    m_dev.reset();
    m_server.reset();
}

std::unique_ptr<App> TestSessionEnd::makeApp()
{
    auto app = std::make_unique<App>(m_server->baseUrl(), *m_preferences, *m_secrets);
    ProviderContainer& container = app->container;
    container.overrideWithValue<LocalNotifications>(localNotificationsProvider, m_bridge.get());
    // The program's notification service; only the window, the root view and the opening of a
    // chat are the test's.
    container.overrideWith(inAppNotificationServiceProvider, [this](Ref& ref) {
        InAppNotificationCollaborators c = inAppNotificationCollaborators(ref);
        c.isWindowActive = [this] { return m_windowActive; };
        c.isOnMessagesList = [] { return false; };
        c.revealWindow = [this] { ++m_reveals; };
        c.openChat = [this](const ChatTarget& target) { m_opened.append(target); };
        c.afterNextFrame = [](std::function<void()> action) { action(); };
        c.hasRootNavigator = [] { return true; };
        return std::make_unique<InAppNotificationService>(std::move(c));
    });
    container.read(notificationBannerPresenterProvider).attachOverlay(&m_overlay);
    return app;
}

void TestSessionEnd::tap(uint serverId, int patience)
{
    // The bridge matches signals by the server's well-known name, which the bus library resolves
    // on its own time: the tap is repeated until it gets through (at most once per notification).
    const int before = int(m_opened.size());
    QElapsedTimer waited;
    waited.start();
    while (m_opened.size() == before && waited.elapsed() < patience) {
        Q_EMIT m_notificationServer.ActionInvoked(serverId, QStringLiteral("default"));
        QTest::qWait(50);
    }
}

QStringList TestSessionEnd::cachesOf(const QString& userId)
{
    const QStringList entries{
        QStringLiteral("conversation_list_cache_") + userId,
        ConversationDisplayCache::keyFor(ConversationDisplayCache::kDisplayNamesKey, userId),
        ConversationDisplayCache::keyFor(ConversationDisplayCache::kPeerProfilesKey, userId),
        ConversationDisplayCache::keyFor(ConversationDisplayCache::kGroupAvatarsKey, userId),
    };
    QStringList found;
    for (const QString& key : m_preferences->store().keys()) {
        if (entries.contains(key) ||
            key.startsWith(QStringLiteral("chat_messages_cache_") + userId + u'_')) {
            found.append(key);
        }
    }
    return found;
}

void TestSessionEnd::nothingOfTheEndedSessionIsLeft()
{
    auto app = makeApp();
    ProviderContainer& container = app->container;
    app->signIn(App::kWangPhone);
    QTRY_VERIFY_WITH_TIMEOUT(container.read(inAppNotificationServiceProvider).listening(), 10000);
    auto emily = SignedInImUser::signIn(*m_server, *m_dev, App::kEmilyPhone);
    QVERIFY(emily);
    const QString groupId = emily->createGroup({App::kWangId, App::kAnnaId});
    QVERIFY(!groupId.isEmpty());

    // The first session: a chat open on a page, a message notified by the system, a banner, the
    // group's to-dos and the chat in the detail pane.
    const ChatTarget emilyChat{ChatKind::c2c, App::kEmilyId, QStringLiteral("Emily")};
    ProviderSubscription chatPage = container.listen(chatProvider(emilyChat), [] {});
    QPointer<ChatNotifier> firstChat = &container.read(chatProvider(emilyChat));
    QVERIFY(!emily->sendTextTo(App::kWangId, QStringLiteral("for Wang")).msgID.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(mentions(firstChat->state().messages, QStringLiteral("for Wang")),
                             10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_notificationServer.posted.size(), 1, 10000);
    const uint firstNotification = m_notificationServer.posted.first().id;
    const QString firstCacheKey = QStringLiteral("chat_messages_cache_u1000001_c2c_u1000003");
    QTRY_VERIFY(m_preferences->store().contains(firstCacheKey));

    m_windowActive = true;
    NotificationBannerPresenter& banners = container.read(notificationBannerPresenterProvider);
    QVERIFY(!emily->sendTextTo(App::kWangId, QStringLiteral("banner for Wang")).msgID.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(banners.rowCount(), 1, 10000);

    QPointer<GroupTodoNotifier> firstTodos =
        &container.read(groupTodoProvider(QStringLiteral("group_") + groupId));
    container.read(desktopDetailPaneProvider).show(chatPanePage(emilyChat));
    const QList<QPointer<QObject>> firstHolders{
        firstChat.data(),
        firstTodos.data(),
        &container.read(desktopDetailPaneProvider),
        &app->list(),
        &container.read(contactsProvider),
        &container.read(friendRequestsProvider),
        &container.read(sessionLifetimeProvider),
    };
    // A message just before the sign-out: its cache write is due 500 ms later.
    QVERIFY(!emily->sendTextTo(App::kWangId, QStringLiteral("late for Wang")).msgID.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(mentions(firstChat->state().messages, QStringLiteral("late for Wang")),
                             10000);

    waitForTask(app->auth().signOut());
    for (const QPointer<QObject>& holder : firstHolders) {
        QVERIFY(!holder);
    }
    QCOMPARE(banners.rowCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_notificationServer.closed.contains(firstNotification), 10000);
    QTest::qWait(ChatNotifier::kPersistDelayMs + 300);
    QCOMPARE(cachesOf(App::kWangId), QStringList());
    tap(firstNotification, 500);
    QVERIFY(m_opened.isEmpty());

    // The next session: the chat page's subscription has a holder of its own, which loads this
    // user's chat only; its writes go to this user's cache, without the first user's messages.
    m_windowActive = false;
    app->signIn(App::kAnnaPhone);
    ChatNotifier& nextChat = container.read(chatProvider(emilyChat));
    QVERIFY(!emily->sendTextTo(App::kAnnaId, QStringLiteral("for Anna")).msgID.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(mentions(nextChat.state().messages, QStringLiteral("for Anna")),
                             10000);
    QVERIFY(!mentions(nextChat.state().messages, QStringLiteral("for Wang")));
    QVERIFY(!mentions(nextChat.state().messages, QStringLiteral("late for Wang")));
    const QString nextCacheKey = QStringLiteral("chat_messages_cache_u1000002_c2c_u1000003");
    QTRY_VERIFY(m_preferences->store().contains(nextCacheKey));
    QTest::qWait(ChatNotifier::kPersistDelayMs + 300);
    const QString nextCache = m_preferences->store().getString(nextCacheKey).value_or(QString());
    QVERIFY(nextCache.contains(QStringLiteral("for Anna")));
    QVERIFY(!nextCache.contains(QStringLiteral("for Wang")));
    QCOMPARE(container.read(desktopDetailPaneProvider).depth(), 0);

    // Only the next session's own notification opens its chat.
    QTRY_COMPARE_WITH_TIMEOUT(m_notificationServer.posted.size(), 2, 10000);
    tap(m_notificationServer.posted.last().id, 10000);
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.first(), emilyChat);
    tap(firstNotification, 500);
    QCOMPARE(m_opened.size(), 1);
}

// The first user's session is restored while the IM service cannot be reached, so only the cached
// conversation list is shown; the next user must neither see that list nor get it in their cache.
void TestSessionEnd::aListOfASessionThatNeverConnectedStaysWithIt()
{
    const QString firstListKey = QStringLiteral("conversation_list_cache_") + App::kWangId;
    auto emily = SignedInImUser::signIn(*m_server, *m_dev, App::kEmilyPhone);
    QVERIFY(emily);
    QVERIFY(!emily->sendTextTo(App::kWangId, QStringLiteral("hello")).msgID.isEmpty());
    {
        // A run that ends without signing out (it was killed) leaves the session and its cache.
        auto before = makeApp();
        before->signIn(App::kWangPhone);
        QCOMPARE(before->ids(), QStringList{QStringLiteral("c2c_u1000003")});
        QTRY_VERIFY(m_preferences->store().contains(firstListKey));
    }

    // The program starts again; the IM service does not answer on the address it is given.
    auto app = makeApp();
    app->imOptions.serviceUrl = QUrl(QStringLiteral("ws://127.0.0.1:1/im/ws"));
    ProviderSubscription listPage = app->container.listen(conversationListProvider, [] {});
    QVERIFY(app->settle());
    QCOMPARE(app->auth().state().status(), AuthStatus::authenticated);
    QTRY_COMPARE_WITH_TIMEOUT(app->listState().status, ConversationListStatus::ready, 10000);
    QVERIFY(!app->listState().conversations.isEmpty());

    waitForTask(app->auth().signOut());
    waitForTask(app->auth().loginWithPassword(App::kAnnaPhone, QStringLiteral("Varmesh123")));
    QCOMPARE(app->auth().state().status(), AuthStatus::authenticated);
    QTest::qWait(ConversationListNotifier::kSaveDelayMs + 300);
    QVERIFY(app->listState().conversations.isEmpty());
    QVERIFY(!m_preferences->store().contains(QStringLiteral("conversation_list_cache_") +
                                             App::kAnnaId));
}

QTEST_MAIN(TestSessionEnd)
#include "tst_session_end.moc"
