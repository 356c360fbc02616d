/*
 * Drives the offline push service through a counting push module and checks what reaches the
 * module, what is logged and where a tapped push leads. The registration tests share one module
 * and one container, so they run against the state the previous slot left behind. Parsing of the
 * push payload is tested by table, without a service. The last test builds a signed-in app with
 * its own module and router, then sends taps and follows them to the router's pages.
 */
#include "app/core/logger/captured_log.h"
#include "app/features/im/accepting_push_service.h"
#include "app/features/im/im_test_app.h"
#include "composition/app_router_extra_codec.h"
#include "composition/app_router_redirect.h"
#include "composition/app_routes.h"
#include "core/router/app_router.h"
#include "core/router/root_navigator.h"
#include "features/im/data/push_service_provider.h"
#include "features/im/providers/offline_push_service.h"
#include "localserver/testing/test_server.h"
#include "push/unsupported_push_service.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

// The account signed in by the tap test. The taps below use u1000001 as its own id and u1000002 as
// somebody else's.
const QString kWangPhone = QStringLiteral("+8613800138001");

// The chat route of the table, with the page's argument kept in its properties.
QList<RouteDefinition> routesWithChat()
{
    // Starts from the program's real table, so redirects and the other routes behave as usual. The
    // builder copies the navigation argument into the "target" property, where the tap test reads
    // it back from the top page.
    QList<RouteDefinition> routes = appRoutes();
    routes.append(RouteDefinition{QStringLiteral("/chat"), -1, {}, [](const RouteMatch& match) {
                                      return RoutePage{QUrl(QStringLiteral("qrc:/Chat.qml")),
                                                       {{QStringLiteral("target"), match.extra}},
                                                       match.location};
                                  }});
    return routes;
}

} // namespace

// Offline push over a push module that accepts registrations and taps: registration once, the
// refusal of this platform's module, unregistration, reading the tapped push and opening its chat.
class OfflinePushServiceTest : public QObject {
    Q_OBJECT

private:
    // Declared before the container that is given its address, so it is destroyed after it. Its
    // counters run on from slot to slot; a test that needs a count from zero resets it.
    AcceptingPushService m_push;
    ProviderContainer m_container;

    // Reads the service from the shared container on each call, so registration state and the
    // click listener carry over between the slots.
    OfflinePushService& service() { return m_container.read(offlinePushServiceProvider); }

private Q_SLOTS:
    void initTestCase()
    {
        CapturedLog::install();
        m_container.overrideWithValue(pushServiceProvider,
                                      static_cast<push::PushService*>(&m_push));
    }

    void parseChatTargetFromExt_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");

        // The kind column is an int, and the test casts the parsed kind the same way before
        // comparing.
        const int c2c = int(ChatKind::c2c);
        const int group = int(ChatKind::workGroup);
        // With both ids present the group wins. An empty group id counts as absent, which the row
        // two below shows by falling through to u2.
        QTest::newRow("group before user")
            << R"({"groupID": "g1", "userID": "u1"})" << true << group << "g1"
            << "";
        QTest::newRow("user") << R"({"userID": "u1"})" << true << c2c << "u1"
                              << "";
        QTest::newRow("empty group id falls to the user")
            << R"({"groupID": "", "userID": "u2"})" << true << c2c << "u2"
            << "";
        QTest::newRow("chat target")
            << R"({"kind": "workGroup", "id": "g1", "title": "Team"})" << true << group << "g1"
            << "Team";
        // A missing title is filled with the id, so u9 is expected in both columns. The bare
        // userID and groupID forms above leave the title empty instead.
        QTest::newRow("chat target without title")
            << R"({"kind": "c2c", "id": "u9"})" << true << c2c << "u9"
            << "u9";
        // From here on nothing can be read; kind, id and title are fillers that the test skips
        // when no target comes back. A wrong type is refused, not converted: the number 5 does not
        // become the id "5".
        QTest::newRow("empty") << "" << false << c2c << ""
                               << "";
        QTest::newRow("not JSON") << "not json {" << false << c2c << ""
                                  << "";
        QTest::newRow("a list") << R"(["u1"])" << false << c2c << ""
                                << "";
        QTest::newRow("a text") << R"("u1")" << false << c2c << ""
                                << "";
        QTest::newRow("userID a number") << R"({"userID": 5})" << false << c2c << ""
                                         << "";
        QTest::newRow("groupID null") << R"({"groupID": null})" << false << c2c << ""
                                      << "";
        QTest::newRow("target id a number")
            << R"({"kind": "workGroup", "id": 5})" << false << c2c << ""
            << "";
    }

    void parseChatTargetFromExt()
    {
        QFETCH(QString, ext);
        QFETCH(bool, readable);
        QFETCH(int, kind);
        QFETCH(QString, id);
        QFETCH(QString, title);
        const std::optional<ChatTarget> target = OfflinePushService::parseChatTargetFromExt(ext);
        QCOMPARE(target.has_value(), readable);
        if (target) {
            QCOMPARE(int(target->kind), kind);
            QCOMPARE(target->id, id);
            QCOMPARE(target->title, title);
        }
    }

    void registersOnceAndUnregistersOnce()
    {
        // Relies on running before any other slot registers on the shared service. Unregistering
        // in that state must not reach the module at all.
        QVERIFY(!service().isRegistered());
        waitForTask(service().unregisterPush());
        QCOMPARE(m_push.unregisterCalls, 0);

        waitForTask(service().registerPush(0, QString(), 1400000001));
        // The repeat changes nothing: one registration, one fetch and one listener are counted
        // after both calls.
        waitForTask(service().registerPush(0, QString(), 1400000001));
        QVERIFY(service().isRegistered());
        QVERIFY(service().isListenerAdded());
        QCOMPARE(m_push.registerCalls, 1);
        QCOMPARE(m_push.fetchCalls, 1);
        QCOMPARE(m_push.listenerCount(), 1);

        waitForTask(service().unregisterPush());
        waitForTask(service().unregisterPush());
        QVERIFY(!service().isRegistered());
        QCOMPARE(m_push.unregisterCalls, 1);
        // The click listener stays for the run.
        QCOMPARE(m_push.listenerCount(), 1);
    }

    void aRefusedRegistrationIsTriedAgainWhenAsked()
    {
        // The previous slot ended unregistered, so these calls do get through to the module. Its
        // call counter still holds that slot's registration and is set back to 0.
        m_push.registerCode = -1;
        m_push.registerCalls = 0;
        CapturedLog::install().clear();
        waitForTask(service().registerPush(0, QStringLiteral("key"), 7));
        // A refusal is not remembered as a registration, so the second request goes out again and
        // the count becomes 2, where two accepted requests made 1.
        waitForTask(service().registerPush(0, QStringLiteral("key"), 7));
        // Put back before the checks: a failing QVERIFY leaves the function at once, and the
        // shared module would otherwise go on refusing in later slots.
        m_push.registerCode = 0;
        QVERIFY(!service().isRegistered());
        QCOMPARE(m_push.registerCalls, 2);
        QVERIFY(CapturedLog::install().contains(
            QStringLiteral("❌ [Push] 注册失败: code=-1, msg=refused")));
    }

    void thisPlatformRefusesWithMinusOne()
    {
        push::UnsupportedPushService unsupported;
        // A container of its own gives a fresh service over the refusing module, leaving the
        // shared one untouched.
        ProviderContainer container;
        container.overrideWithValue(pushServiceProvider,
                                    static_cast<push::PushService*>(&unsupported));
        OfflinePushService& refused = container.read(offlinePushServiceProvider);
        CapturedLog::install().clear();
        waitForTask(refused.registerPush(0, QString(), 7));
        QVERIFY(!refused.isRegistered());
        // The listener is in place although the registration was refused, so the two states must
        // not be taken for one.
        QVERIFY(refused.isListenerAdded());
        QVERIFY(CapturedLog::install().contains(QStringLiteral("❌ [Push] 注册失败: code=-1")));
    }

    // A signed-in program with a window: a tapped push opens its chat on the root navigator,
    // never a chat with oneself, and nothing without a navigator.
    void tappedPushOpensTheChat()
    {
        localserver::TestServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        // A separate module, so that its listener count starts at 0 and the wait for 1 below
        // really waits for this app.
        AcceptingPushService push;
        ImTestApp app(server.baseUrl(), &push);
        // Set before sign-in, so that code reading the router from then on gets the one with the
        // chat route. The redirect is chosen from the auth status at the moment the router is
        // created.
        app.container.overrideWith(appRouterProvider, [&app](Ref&) {
            return std::make_unique<AppRouter>(
                routesWithChat(), app_router_redirect::forStatus(app.auth().state().status()),
                app_router_extra_codec::codec(), appShellPage());
        });
        app.signIn(kWangPhone);
        // The post-connect steps hand the click listener over.
        QTRY_COMPARE_WITH_TIMEOUT(push.listenerCount(), 1, 10000);
        AppRouter& router = app.container.read(appRouterProvider);
        // The router may have been created while nobody was signed in; refreshing gives it the
        // redirect for a signed-in user, so that /chat can be reached.
        router.refresh(app_router_redirect::forStatus(AuthStatus::authenticated));

        QQuickWindow window;
        QQuickItem navigator(window.contentItem());
        RootNavigator::instance().setNavigator(&navigator);
        // Declared after the navigator item, so it runs before that item is destroyed. The root
        // navigator is a singleton and would otherwise keep a dangling pointer when a check
        // returns early.
        const auto detach = qScopeGuard([] { RootNavigator::instance().setNavigator(nullptr); });

        CapturedLog::install().clear();
        push.tap(QStringLiteral(R"({"kind": "workGroup", "id": "g1", "title": "Team"})"));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/chat"), 5000);
        const ChatTarget opened =
            router.rootNavigator()->pages().last().properties.value("target").value<ChatTarget>();
        QCOMPARE(opened.kind, ChatKind::workGroup);
        QCOMPARE(opened.id, QStringLiteral("g1"));
        QCOMPARE(opened.title, QStringLiteral("Team"));
        router.pop();
        QVERIFY(router.location() != QStringLiteral("/chat"));

        // Counted after the pop, as the baseline for three taps that must open nothing: the own id
        // in both payload forms, then unreadable text.
        const qsizetype pagesBefore = router.rootNavigator()->pages().size();
        push.tap(QStringLiteral(R"({"userID": "u1000001"})"));
        push.tap(QStringLiteral(R"({"kind": "c2c", "id": "u1000001"})"));
        push.tap(QStringLiteral("not json"));
        // The message belongs to the third tap, so the wait also gives the two earlier ones time
        // to be handled.
        QTRY_VERIFY_WITH_TIMEOUT(CapturedLog::install().contains(
                                     QStringLiteral("Push click: unable to parse chat target")),
                                 5000);
        // A page that does not open cannot be waited for, so late navigation gets another 200 ms
        // before the count is compared.
        QTest::qWait(200);
        QCOMPARE(router.rootNavigator()->pages().size(), pagesBefore);
        QVERIFY(router.location() != QStringLiteral("/chat"));

        // The next tap names another user, so it is not dropped as a chat with oneself and gets as
        // far as the navigator check.
        RootNavigator::instance().setNavigator(nullptr);
        push.tap(QStringLiteral(R"({"userID": "u1000002"})"));
        QTRY_VERIFY_WITH_TIMEOUT(
            CapturedLog::install().contains(QStringLiteral("Push click: no navigator context")),
            5000);
        QVERIFY(router.location() != QStringLiteral("/chat"));
    }
};

QTEST_MAIN(OfflinePushServiceTest)
#include "tst_offline_push_service.moc"
