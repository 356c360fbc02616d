// Message notifications between real IM clients through the local server. The program under test
// is 王小明's: his session, IM connection, conversation list and notification service, with the
// service's own collaborators (its SDK, his user id, the open chat and the conversation look-up
// that decides what is muted). Only what needs a shown window is the test's: whether the window
// is active, revealing it, the messages list in front and opening a chat. A stand-in
// notification server on the test's private session bus (its own bus connection, so calls and
// signals really cross the bus) receives his system notifications and invokes their default
// action.

#include "app/features/messages/conversation_test_app.h"
#include "app/features/notifications/stand_in_notification_server.h"
#include "bridges/linux_local_notifications.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/state/provider_container.h"
#include "features/chat/providers/active_chat_notifier.h"
#include "features/messages/data/conversation_notification_repository.h"
#include "features/messages/providers/conversation_actions.h"
#include "features/notifications/in_app_notification_collaborators.h"
#include "features/notifications/in_app_notification_service.h"
#include "features/notifications/notification_banner_presenter.h"
#include "localserver/im/im_test_bench.h"
#include "support/wait_for_task.h"

#include <QDBusConnection>
#include <QQuickItem>
#include <QTest>

namespace {

const QString kBusName = QStringLiteral("varmesh-test-notification-server");
const QString kWangId = ConversationTestApp::kWangId;

} // namespace

class TestMessageNotifications : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void inactiveWindowPostsASystemNotificationThatOpensTheChat();
    void activeWindowOnAnotherChatShowsTheBanner();
    void silentMessages_data();
    void silentMessages();
    void aMutedGroupNotifiesWhileItsMentionIsUnread();

private:
    // Sends from `from` to 王小明 and waits until his program's SDK has it.
    void sendToWang(SignedInImUser& from, const QString& text);
    // Mutes or unmutes Alice's chat as the conversation menu does, and waits until the
    // program's list shows it.
    void muteAlice(bool muted);

    StandInNotificationServer m_server;
    PublishedNotificationServer m_published;
    std::unique_ptr<ImTestBench> m_bench;
    std::unique_ptr<SignedInImUser> m_alice;
    std::unique_ptr<SignedInImUser> m_carol;
    std::unique_ptr<LinuxLocalNotifications> m_bridge;
    std::unique_ptr<TempPreferenceStore> m_preferences;
    std::unique_ptr<InMemorySecureStore> m_secrets;
    std::unique_ptr<ConversationTestApp> m_wang;
    // 王小明's program's SDK, as the test watches it.
    std::unique_ptr<SignedInImUser> m_wangSdk;
    QQuickItem m_overlay;
    InAppNotificationService* m_service = nullptr;
    NotificationBannerPresenter* m_banners = nullptr;

    bool m_windowActive = false;
    int m_reveals = 0;
    QList<ChatTarget> m_opened;
};

void TestMessageNotifications::initTestCase()
{
    bool skip = false;
    const QString unpublished = m_published.publish(m_server, kBusName, skip);
    if (skip) {
        QSKIP(qPrintable(unpublished));
    }
    QVERIFY2(unpublished.isEmpty(), qPrintable(unpublished));

    m_bench = std::make_unique<ImTestBench>();
    QVERIFY2(m_bench->isRunning(), qPrintable(m_bench->errorString()));
    m_alice = m_bench->user(QStringLiteral("alice"), QStringLiteral("Alice <b>A</b>"));
    m_carol = m_bench->user(QStringLiteral("carol"), QStringLiteral("Carol"));
    QVERIFY(m_alice && m_carol);
}

void TestMessageNotifications::init()
{
    m_server.posted.clear();
    m_windowActive = false;
    m_reveals = 0;
    m_opened.clear();
    m_bridge = std::make_unique<LinuxLocalNotifications>(QDBusConnection::sessionBus());
    m_preferences = std::make_unique<TempPreferenceStore>();
    m_secrets = std::make_unique<InMemorySecureStore>();
    m_wang = std::make_unique<ConversationTestApp>(m_bench->server().baseUrl(), *m_preferences,
                                                   *m_secrets);
    ProviderContainer& container = m_wang->container;
    container.overrideWithValue<LocalNotifications>(localNotificationsProvider, m_bridge.get());
    container.overrideWith(inAppNotificationServiceProvider, [this](Ref& ref) {
        InAppNotificationCollaborators c = inAppNotificationCollaborators(ref);
        c.isWindowActive = [this] { return m_windowActive; };
        c.isOnMessagesList = [] { return false; };
        c.revealWindow = [this] { ++m_reveals; };
        c.openChat = [this](const ChatTarget& target) { m_opened.append(target); };
        c.hasRootNavigator = [] { return true; };
        return std::make_unique<InAppNotificationService>(std::move(c));
    });
    m_banners = &container.read(notificationBannerPresenterProvider);
    m_banners->attachOverlay(&m_overlay);
    // Connecting starts the service, as after every sign-in.
    m_wang->signIn(ConversationTestApp::kWangPhone);
    m_service = &container.read(inAppNotificationServiceProvider);
    QTRY_VERIFY_WITH_TIMEOUT(m_service->listening(), 10000);
    // Initialising again changes nothing.
    waitForTask(m_service->initialize());
    m_wangSdk = std::make_unique<SignedInImUser>(m_wang->sdk(), kWangId);
}

void TestMessageNotifications::cleanup()
{
    m_service = nullptr;
    m_banners = nullptr;
    m_wangSdk.reset();
    m_wang.reset();
    m_secrets.reset();
    m_preferences.reset();
    m_bridge.reset();
}

void TestMessageNotifications::cleanupTestCase()
{
    m_carol.reset();
    m_alice.reset();
    m_bench.reset();
}

void TestMessageNotifications::sendToWang(SignedInImUser& from, const QString& text)
{
    const int before = static_cast<int>(m_wangSdk->received.size());
    QVERIFY(!from.sendTextTo(kWangId, text).msgID.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(m_wangSdk->received.size() > before, 10000);
}

void TestMessageNotifications::muteAlice(bool muted)
{
    const QString id = QStringLiteral("c2c_alice");
    QTRY_VERIFY_WITH_TIMEOUT(m_wang->listState().find(id), 10000);
    const bool done = waitForTask(setConversationMuted(
        m_wang->list(), muted, m_wang->container.read(conversationNotificationRepositoryProvider),
        m_wang->listState().find(id)->recvOpt != 0,
        ChatTarget{ChatKind::c2c, QStringLiteral("alice"), QStringLiteral("Alice")}));
    QVERIFY(done);
    QCOMPARE(m_wang->listState().find(id)->recvOpt != 0, muted);
}

void TestMessageNotifications::inactiveWindowPostsASystemNotificationThatOpensTheChat()
{
    sendToWang(*m_alice, QStringLiteral("see <i>this</i> & that"));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.posted.size(), 1, 10000);
    const auto posted = m_server.posted.first();
    QCOMPARE(posted.summary, QStringLiteral("Alice <b>A</b>"));
    // The server reads markup in bodies: a peer's text reaches it escaped.
    QCOMPARE(posted.body, QStringLiteral("see &lt;i&gt;this&lt;/i&gt; &amp; that"));
    QVERIFY(posted.actions.contains(QStringLiteral("default")));
    QCOMPARE(m_service->nextNotificationId(), 1);
    QVERIFY(m_opened.isEmpty());

    // The bridge matches signals by the server's well-known name, which the bus library resolves
    // on its own time; a real user taps long after that. Until the tap gets through the server
    // invokes it again: the bridge hands a notification's tap over at most once.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            if (m_opened.isEmpty() && m_reveals == 0) {
                Q_EMIT m_server.ActionInvoked(posted.id, QStringLiteral("default"));
            }
            return !m_opened.isEmpty();
        }(),
        10000);
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_reveals, 1);
    QCOMPARE(m_opened.first().kind, ChatKind::c2c);
    QCOMPARE(m_opened.first().id, QStringLiteral("alice"));
    QCOMPARE(m_banners->rowCount(), 0);
}

void TestMessageNotifications::activeWindowOnAnotherChatShowsTheBanner()
{
    m_windowActive = true;
    m_wang->container.read(activeChatProvider)
        .setActive(ChatTarget{ChatKind::c2c, "carol", "Carol"});
    sendToWang(*m_alice, QStringLiteral("hello wang"));
    QTRY_COMPARE(m_banners->rowCount(), 1);
    QCOMPARE(m_banners->data(m_banners->index(0), NotificationBannerPresenter::SenderNameRole)
                 .toString(),
             QStringLiteral("Alice <b>A</b>"));
    QCOMPARE(
        m_banners->data(m_banners->index(0), NotificationBannerPresenter::PreviewRole).toString(),
        QStringLiteral("hello wang"));
    QVERIFY(m_server.posted.isEmpty());

    m_banners->tap(
        m_banners->data(m_banners->index(0), NotificationBannerPresenter::BannerIdRole).toInt());
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(m_opened.first().conversationId(), QStringLiteral("c2c_alice"));
    QCOMPARE(m_opened.first().title, QStringLiteral("Alice <b>A</b>"));
}

void TestMessageNotifications::silentMessages_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("muted one-to-one, window inactive") << "muted";
    QTest::newRow("own message from another device") << "own";
    QTest::newRow("the chat in front") << "open";
}

void TestMessageNotifications::silentMessages()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("muted")) {
        // 王小明 writes first, so the chat is in his list before any message of Alice's.
        QVERIFY(
            !m_wangSdk->sendTextTo(QStringLiteral("alice"), QStringLiteral("hi")).msgID.isEmpty());
        muteAlice(true);
        sendToWang(*m_alice, QStringLiteral("muted"));
        muteAlice(false);
    } else if (kind == QLatin1String("own")) {
        SignedInImUser otherDevice(kWangId, m_bench->imUrl());
        QCOMPARE(otherDevice.login(m_bench->signatureFor(kWangId), QStringLiteral("phone")), 0);
        const int before = static_cast<int>(m_wangSdk->received.size());
        QVERIFY(!otherDevice.sendTextTo(QStringLiteral("alice"), QStringLiteral("mine"))
                     .msgID.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(m_wangSdk->received.size() > before, 10000);
        QVERIFY(m_wangSdk->received.last().isSelf);
    } else {
        m_windowActive = true;
        m_wang->container.read(activeChatProvider)
            .setActive(ChatTarget{ChatKind::c2c, "alice", "Alice"});
        sendToWang(*m_alice, QStringLiteral("in front"));
        m_wang->container.read(activeChatProvider)
            .clearActive(ChatTarget{ChatKind::c2c, "alice", ""});
        m_windowActive = false;
    }

    // A message that does notify comes after the silent one: only it is shown.
    sendToWang(*m_carol, QStringLiteral("marker"));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.posted.size(), 1, 10000);
    QCOMPARE(m_server.posted.first().body, QStringLiteral("marker"));
    QCOMPARE(m_banners->rowCount(), 0);
}

// 王小明 muted the team's group. Alice's plain message stays silent; her mention of him notifies,
// and so does every message after it while the mention is unread on his row.
void TestMessageNotifications::aMutedGroupNotifiesWhileItsMentionIsUnread()
{
    const QString groupId = m_alice->createGroup({kWangId, QStringLiteral("carol")});
    QVERIFY(!groupId.isEmpty());
    const QString id = QStringLiteral("group_") + groupId;
    QVERIFY(!m_wangSdk->sendTextToGroup(groupId, QStringLiteral("hi")).msgID.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(m_wang->listState().find(id), 10000);
    QVERIFY(waitForTask(setConversationMuted(
        m_wang->list(), true, m_wang->container.read(conversationNotificationRepositoryProvider),
        false, ChatTarget{ChatKind::workGroup, groupId, QStringLiteral("Team")})));
    QTRY_VERIFY(m_wang->listState().find(id)->recvOpt != 0);

    im::SendOptions toGroup;
    toGroup.groupId = groupId;
    QVERIFY(!m_alice->sendText(toGroup, QStringLiteral("quiet")).msgID.isEmpty());
    im::MessageRecord mention = m_alice->textMessage(QStringLiteral("@王小明 look"));
    mention.groupAtUserList = {kWangId};
    QVERIFY(m_alice->send(mention, toGroup).ok());
    QTRY_VERIFY_WITH_TIMEOUT(!m_wang->listState().find(id)->groupAtInfoList.isEmpty(), 10000);
    QVERIFY(!m_alice->sendText(toGroup, QStringLiteral("after")).msgID.isEmpty());

    // What the group's creation posted before the mute is not counted.
    const auto bodies = [this] {
        QStringList shown;
        for (const auto& posted : std::as_const(m_server.posted)) {
            shown.append(posted.body);
        }
        return shown;
    };
    QTRY_VERIFY_WITH_TIMEOUT(bodies().contains(QStringLiteral("after")), 10000);
    const QStringList shown = bodies();
    QCOMPARE(shown.mid(shown.indexOf(QStringLiteral("@王小明 look"))),
             QStringList({QStringLiteral("@王小明 look"), QStringLiteral("after")}));
    QVERIFY(!shown.contains(QStringLiteral("quiet")));
}

QTEST_MAIN(TestMessageNotifications)
#include "tst_message_notifications.moc"
