/*
 * Loads the push diagnostics page into a QML host and reads the outcome both from its state object
 * and from the visible items. Each test picks a push module, builds the host with makeHost, opens
 * the page and then clicks or reloads. Log expectations list the newest line first, so they read
 * from bottom to top in order of time. Cleanup takes the pieces down after every test, which is
 * why they are members and not locals. The last test leaves the page unloaded and checks its route
 * alone.
 */
#include "app/core/logger/captured_log.h"
#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "app/features/im/accepting_push_service.h"
#include "composition/app_router_extra_codec.h"
#include "composition/app_router_redirect.h"
#include "composition/app_routes.h"
#include "core/config/package_info_provider.h"
#include "core/router/app_router.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/debug/presentation/pages/push_debug_page_state.h"
#include "features/im/data/im_sdk_providers.h"
#include "features/im/data/push_service_provider.h"
#include "features/im/providers/im_connection_notifier.h"
#include "features/im/providers/offline_push_service.h"
#include "features/privacy/data/notification_permission_prefs.h"
#include "localserver/testing/test_server.h"
#include "support/qml_host.h"
#include "support/wait_for_task.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

const QUrl kPage(QStringLiteral("qrc:/Varmesh/Debug/PushDebugPage.qml"));

// "[HH:MM:SS] " before each log text.
QString textOf(const QString& line)
{
    // Static, so the pattern is compiled once. For "[12:30:05] text" the match is 11 characters
    // long, and mid(11) leaves "text".
    static const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));
    const auto match = stamp.match(line);
    // A line without a stamp is marked instead of passed through, so that a missing time makes the
    // comparison fail.
    return match.hasMatch() ? line.mid(match.capturedLength())
                            : QStringLiteral("(no time) ") + line;
}

QStringList textsOf(const QStringList& lines)
{
    QStringList texts;
    for (const QString& line : lines) {
        texts.append(textOf(line));
    }
    return texts;
}

} // namespace

// The push diagnostics page loaded offscreen in the program's QML engine, over this platform's
// push module (registration refused) and over one that accepts, with a real IM connection to the
// local server for registration by hand.
class PushDebugPageTest : public QObject {
    Q_OBJECT

private:
    FakePackageInfo m_packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    // Both outlive the page's services, which hand their listeners back when they go.
    std::optional<AcceptingPushService> m_push;
    std::unique_ptr<localserver::TestServer> m_server;
    std::unique_ptr<QmlHost> m_host;
    // The container is handed the address of this member, so the options stay valid for as long as
    // the host lives; cleanup drops the host first.
    im::InitOptions m_imOptions;
    QQuickItem* m_page = nullptr;

    // Looked up by type below the loaded page, so it works only after m_page has been set.
    PushDebugPageState* state() { return m_page->findChild<PushDebugPageState*>(); }

    // Has to run before the page is loaded, so that the services the page reads are created over
    // these overrides. A null push leaves the provider alone, and the page then meets this
    // platform's own module.
    void makeHost(const QUrl& baseUrl, push::PushService* push)
    {
        useApiBaseUrl(baseUrl.toString());
        m_host = std::make_unique<QmlHost>(QSize(800, 1000));
        ProviderContainer& container = m_host->container();
        container.overrideWithValue(packageInfoProvider, static_cast<PackageInfo*>(&m_packageInfo));
        m_imOptions.serviceUrl = imServiceUrlFor(baseUrl);
        container.overrideWithValue(imInitOptionsProvider, &m_imOptions);
        if (push) {
            container.overrideWithValue(pushServiceProvider, push);
        }
    }

    void openPage()
    {
        m_page = m_host->load(kPage);
        QVERIFY(m_page);
        QVERIFY(m_host->show());
        QVERIFY(state());
        // The page starts a load by itself when it opens. Waiting for its end keeps its log lines
        // from mixing with those of the test's own actions.
        QTRY_VERIFY_WITH_TIMEOUT(!state()->loading(), 10000);
    }

    QQuickItem* item(const char* name) { return findItem(m_page, QLatin1String(name)); }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    // Runs after failed tests too. The page belongs to the host, so its pointer is cleared first;
    // then the host goes before the server and the push module its services use.
    void cleanup()
    {
        m_page = nullptr;
        m_host.reset();
        m_server.reset();
        m_push.reset();
    }

    void thisPlatformShowsTheRefusal()
    {
        makeHost(QUrl(QStringLiteral("http://127.0.0.1:9")), nullptr);
        openPage();

        // The page shows the module's message without the code, while the log line below carries
        // both code and message.
        QCOMPARE(state()->errorText(),
                 QStringLiteral("获取失败: push registration is not supported on this platform"));
        QCOMPARE(textsOf(state()->logLines()),
                 QStringList({QStringLiteral("❌ 获取失败: code=-1, msg=push registration is not "
                                             "supported on this platform"),
                              QStringLiteral("开始获取推送信息...")}));
        // The error text, the "no token" text and the registration id stand for different
        // outcomes; with a refusal just the first may be seen.
        QVERIFY(item("errorText")->isVisible());
        QVERIFY(!item("noTokenText")->isVisible());
        QVERIFY(!item("registrationId")->isVisible());
        QCOMPARE(item("pageTitle")->property("text").toString(), QStringLiteral("推送调试工具"));
        QVERIFY(!state()->osName().isEmpty());

        clickItem(item("clearLogButton"));
        QVERIFY(state()->logLines().isEmpty());
        QVERIFY(item("emptyLogText")->isVisible());
    }

    void registeringWhileImIsNotConnectedIsRefused()
    {
        AcceptingPushService& push = m_push.emplace();
        makeHost(QUrl(QStringLiteral("http://127.0.0.1:9")), &push);
        openPage();
        // Nothing is registered yet, so the first load may end in the "no token" text or in an
        // error; either will do as a starting point.
        QVERIFY(item("noTokenText")->isVisible() || !state()->errorText().isEmpty());
        // Drops the lines of the opening load, so the lists compared below hold just what the
        // button caused.
        state()->clearLog();

        clickItem(item("registerButton"));
        // Compared straight after the click without waiting: the refusal is decided before
        // anything asynchronous starts, and the module is not called.
        QCOMPARE(textsOf(state()->logLines()),
                 QStringList({QStringLiteral("❌ IM 未连接，无法注册推送"),
                              QStringLiteral("手动触发 registerPush...")}));
        QVERIFY(!state()->registering());
        QCOMPARE(push.registerCalls, 0);
    }

    void registeringByHandShowsTheRegistrationId()
    {
        m_server = std::make_unique<localserver::TestServer>();
        localserver::TestServer& server = *m_server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        AcceptingPushService& push = m_push.emplace();
        makeHost(server.baseUrl(), &push);
        ProviderContainer& container = m_host->container();
        AuthNotifier& auth = container.read(authProvider);
        // The stored session is still being restored at first; the login waits until that has
        // finished, so the two do not overlap.
        QTRY_VERIFY_WITH_TIMEOUT(auth.state().status() != AuthStatus::loading, 10000);
        waitForTask(auth.loginWithPassword(QStringLiteral("+79161234567"), "Varmesh123"));
        // Checked without a further wait, as the awaited login has the IM connection up by the
        // time it completes. The copy also supplies the app id for the expected log line.
        const ImConnectionState connection = container.read(imConnectionProvider).state();
        QCOMPARE(connection.status(), ImConnectionStatus::connected);

        openPage();
        QVERIFY(item("noTokenText")->isVisible() || !state()->errorText().isEmpty());
        state()->clearLog();

        clickItem(item("registerButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!state()->registering(), 10000);
        QCOMPARE(push.registerCalls, 1);
        QVERIFY(container.read(offlinePushServiceProvider).isRegistered());
        QCOMPARE(state()->registrationId(), QStringLiteral("reg-0001"));
        QVERIFY(state()->errorText().isEmpty());
        // From the bottom: the button, the parameters taken from the live connection, the start of
        // a new fetch, its success. Registering by hand therefore reloads the push info by itself.
        QCOMPARE(
            textsOf(state()->logLines()),
            QStringList({QStringLiteral("✅ 成功获取 Registration ID"),
                         QStringLiteral("开始获取推送信息..."),
                         QStringLiteral("参数: sdkAppId=%1, appKey=(empty), apnsCertificateID=0")
                             .arg(connection.userSig()->sdkAppId),
                         QStringLiteral("手动触发 registerPush...")}));
        // Retried because the item's visibility may follow the state a little later.
        QTRY_VERIFY(item("registrationId")->isVisible());
        QCOMPARE(item("registrationId")->property("text").toString(), QStringLiteral("reg-0001"));

        clickItem(item("copyButton"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("reg-0001"));
        // Copying adds its own line, and the newest stands first.
        QCOMPARE(textOf(state()->logLines().first()), QStringLiteral("📋 Token 已复制"));
    }

    void theLogKeepsTheNewestFifty()
    {
        AcceptingPushService& push = m_push.emplace();
        // Marked as registered from the outset, so every load succeeds and writes exactly two
        // lines.
        push.registered = true;
        makeHost(QUrl(QStringLiteral("http://127.0.0.1:9")), &push);
        openPage();
        // Opening the page was load number one, so 25 more make 26 loads and 52 lines. With room
        // for 50, one whole load drops out, which is why the last line left is again the start of
        // a fetch.
        for (int i = 0; i < 25; ++i) {
            waitForTask(state()->loadPushInfo());
        }
        // 2 lines per load, 26 loads: the two oldest went.
        QCOMPARE(state()->logLines().size(), PushDebugPageState::kMaxLogLines);
        QCOMPARE(textOf(state()->logLines().first()), QStringLiteral("✅ 成功获取 Registration ID"));
        QCOMPARE(textOf(state()->logLines().last()), QStringLiteral("开始获取推送信息..."));
        QCOMPARE(push.fetchCalls, 26);
    }

    void aRegistrationIdThatNeverComesTimesOut()
    {
        AcceptingPushService& push = m_push.emplace();
        push.answersRegistrationId = false;
        makeHost(QUrl(QStringLiteral("http://127.0.0.1:9")), &push);
        // Loaded directly, since openPage() would wait for the end of the loading state that is
        // checked here.
        m_page = m_host->load(kPage);
        QVERIFY(m_page);
        QVERIFY(state()->loading());
        QVERIFY(item("loadingIndicator")->isVisible());
        // The page gives up after 5 s by its own log line; 15 s leaves a slow machine some room.
        QTRY_VERIFY_WITH_TIMEOUT(!state()->loading(), 15000);
        QCOMPARE(state()->errorText(), QStringLiteral("获取超时: 推送可能尚未注册，请先手动注册"));
        QCOMPARE(textsOf(state()->logLines()),
                 QStringList({QStringLiteral("💡 提示: 请先登录并触发「手动注册推送」，再回来刷新"),
                              QStringLiteral("⏱️ 获取 Registration ID 超时（5s）"),
                              QStringLiteral("开始获取推送信息...")}));
    }

    void resettingThePromptForgetsTheAnswer()
    {
        makeHost(QUrl(QStringLiteral("http://127.0.0.1:9")), nullptr);
        // Works on the same preferences as the page, so the answer recorded here is the one the
        // button must clear, and the result can be read back through this object.
        NotificationPermissionPrefs prefs(m_host->preferences());
        prefs.recordAgreed();
        openPage();
        clickItem(item("resetPromptButton"));
        QVERIFY(!prefs.hasAsked());
        QCOMPARE(textOf(state()->logLines().first()),
                 QStringLiteral("已重置推送权限引导状态（下次进消息页会重新询问）"));
    }

    void theRouteBelowProfileOpensThePage()
    {
        // Built for a signed-in user, so that the redirect does not lead away from the profile.
        // Just the route table is exercised: the page's URL is compared and no QML is loaded.
        AppRouter router(appRoutes(), app_router_redirect::forStatus(AuthStatus::authenticated),
                         app_router_extra_codec::codec());
        router.go(QStringLiteral("/profile/push-debug"));
        QCOMPARE(router.location(), QStringLiteral("/profile/push-debug"));
        QCOMPARE(router.rootNavigator()->pages().last().source, kPage);
    }
};

QTEST_MAIN(PushDebugPageTest)
#include "tst_push_debug_page.moc"
