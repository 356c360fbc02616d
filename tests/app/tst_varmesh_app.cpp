// The root view: the consent screen until the policy is accepted, then the routed application
// with the window sized for the session, the tray menu kept in the interface language through
// the window service, a captcha verification shown over everything, and every quit signing
// out without starting anything new.

#include "app/core/network/fake_package_info.h"
#include "core/config/app_config.h"
#include "core/config/package_info_provider.h"
#include "core/constants/storage_keys.h"
#include "core/l10n/locale_notifier.h"
#include "core/platform/binary_messenger.h"
#include "core/platform/desktop_quit_channel.h"
#include "core/platform/desktop_window_service.h"
#include "core/platform/method_channel.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/state/provider_container.h"
#include "features/auth/models/auth_session.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/privacy/providers/privacy_gate_provider.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "support/fake_tray_icon.h"
#include "support/fake_web_view.h"
#include "support/fake_window_manager.h"
#include "support/qml_host.h"
#include "support/wait_for_task.h"

#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>

namespace {

const QUrl kRootView(QStringLiteral("qrc:/Varmesh/App/VarmeshApp.qml"));

// The process-wide window service on fake bridges, as the program's entry sets it up.
struct Bridges {
    FakeWindowManager window;
    FakeTrayIcon tray;
    BinaryMessenger messenger;

    Bridges()
    {
        waitForTask(DesktopWindowService::instance().initialize({&window, &tray, &messenger}));
    }
};

Bridges& bridges()
{
    static Bridges* shared = new Bridges();
    return *shared;
}

struct Host : QmlHost {
    FakeWebView webView;

    Host() { container().overrideWithValue<WebView>(webViewProvider, &webView); }
};

// The configuration of a local run (a build for the local environment, the server's address in
// the process environment, the shipped assets) against `server`.
void loadLocalRunConfig(const localserver::TestServer& server)
{
    AppConfig::resetForTesting();
    AppConfigSources sources;
    sources.buildValues = {{QStringLiteral("APP_ENV"), QStringLiteral("local")}};
    const QString apiBaseUrl = server.baseUrl().toString();
    sources.processEnvironment = [apiBaseUrl](const QString& name) {
        return name == QLatin1String("API_BASE_URL") ? apiBaseUrl : QString();
    };
    AppConfig::load(sources);
}

QJsonObject postJson(localserver::TestClient& client, const QString& path, const QJsonObject& body)
{
    return client
        .send("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact),
              {{"Content-Type", "application/json"}})
        .data();
}

QStringList labelsOf(const QList<TrayMenuItem>& menu)
{
    QStringList labels;
    for (const TrayMenuItem& item : menu) {
        labels.append(item.label);
    }
    return labels;
}

} // namespace

class TestVarmeshApp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void consentFirstThenTheApplication();
    void windowFollowsTheSession();
    void trayMenuFollowsTheLanguage_data();
    void trayMenuFollowsTheLanguage();
    void unreadableConsentShowsTheConsentScreen();
    void captchaOfAPageShowsOverEverything();
    // Last: the process-wide window service stays quitting for the rest of the run.
    void quitSignsOutAndStartsNothingNew();
};

void TestVarmeshApp::initTestCase()
{
    bridges();
}

void TestVarmeshApp::consentFirstThenTheApplication()
{
    Host host;
    QQuickItem* root = host.load(kRootView);
    QVERIFY(root);
    QVERIFY(host.show());
    QCOMPARE(host.window().title(), QStringLiteral("Kestrivo"));
    QTRY_VERIFY(findItem(root, "consentCard"));
    QVERIFY(!findItem(root, "routerView"));

    // The first frames set the tray menu and keep the compact window.
    QTRY_COMPARE(labelsOf(bridges().tray.menu()), (QStringList{"Open Varmesh", "Quit"}));
    QVERIFY(DesktopWindowService::instance().compact());

    // Nobody is signed in: the router shows the sign-in page.
    clickItem(findItem(root, "agreeButton"));
    QTRY_VERIFY(findItem(root, "qrPanel"));
    QVERIFY(!findItem(root, "consentCard"));
    QVERIFY(host.container().read(privacyGateProvider).isAccepted());
    QVERIFY(DesktopWindowService::instance().compact());
}

void TestVarmeshApp::windowFollowsTheSession()
{
    Host host;
    host.preferences().setBool("privacy_consent_accepted", true);
    host.preferences().setString("privacy_consent_version", "1.0.0");
    QQuickItem* root = host.load(kRootView);
    QVERIFY(host.show());
    QTRY_VERIFY(findItem(root, "qrPanel"));

    AuthNotifier& auth = host.container().read(authProvider);
    AuthSession session;
    session.user.id = QStringLiteral("u1000001");
    session.tokens.accessToken = QStringLiteral("access");
    waitForTask(auth.loginWithQrTicket(session));
    QTRY_VERIFY(findItem(root, "desktopShellPage"));
    QTRY_VERIFY(!DesktopWindowService::instance().compact());
    QVERIFY(!findItem(root, "qrPanel"));

    waitForTask(auth.signOut());
    QTRY_VERIFY(findItem(root, "qrPanel"));
    QTRY_VERIFY(DesktopWindowService::instance().compact());
}

void TestVarmeshApp::trayMenuFollowsTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("ru") << "ru" << QStringList{"Открыть Varmesh", "Выход"};
    QTest::newRow("zh") << "zh" << QStringList{"打开 Varmesh", "退出"};
    QTest::newRow("en") << "en" << QStringList{"Open Varmesh", "Quit"};
}

void TestVarmeshApp::trayMenuFollowsTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, labels);

    Host host;
    QQuickItem* root = host.load(kRootView);
    QVERIFY(root);
    QVERIFY(host.show());
    QTRY_VERIFY(bridges().tray.menuUpdates() > 0);

    // The language listener rebuilds the menu at once, without waiting for a frame.
    host.container().read(localeProvider).setLocale(QLocale(language));
    QCOMPARE(labelsOf(bridges().tray.menu()), labels);
    QCOMPARE(DesktopWindowService::instance().unreadCount(), 0);
}

void TestVarmeshApp::unreadableConsentShowsTheConsentScreen()
{
    Host host;
    // A version of another type cannot be read as the accepted version.
    host.preferences().setBool("privacy_consent_accepted", true);
    host.preferences().setInt("privacy_consent_version", 1);
    QQuickItem* root = host.load(kRootView);
    QVERIFY(host.show());
    QTRY_VERIFY(findItem(root, "consentCard"));
}

// The password-reset page asks for a code: the captcha page of the local server shows over the
// window, the user passes it, and the server accepts the pass it issued.
void TestVarmeshApp::captchaOfAPageShowsOverEverything()
{
    localserver::TestServer server({{"captcha_check", "pass"}});
    QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
    localserver::TestClient client(server.baseUrl(), server.devKey());
    loadLocalRunConfig(server);

    // Up to date: no update prompt over the page.
    FakePackageInfo packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    Host host;
    host.container().overrideWithValue<PackageInfo>(packageInfoProvider, &packageInfo);
    host.preferences().setBool("privacy_consent_accepted", true);
    host.preferences().setString("privacy_consent_version", "1.0.0");
    QQuickItem* root = host.load(kRootView);
    QVERIFY(host.show());
    QTRY_VERIFY(findItem(root, "qrPanel"));
    clickItem(findItem(root, "passwordTab"));
    QTRY_VERIFY(findItem(root, "forgotPassword")->isVisible());
    clickItem(findItem(root, "forgotPassword"));
    QTRY_VERIFY(findItem(root, "codeField"));
    QQuickItem* page = findItem(root, "codeField")->parentItem();
    while (page && !page->property("pageState").isValid()) {
        page = page->parentItem();
    }
    QVERIFY(page);
    QObject* pageState = page->property("pageState").value<QObject*>();
    pageState->setProperty("countryCode", "+86");
    pageState->setProperty("phone", "13800138001");
    QQuickItem* window = host.window().contentItem();
    QVERIFY(!findItem(window, "fakeWebView"));

    // Once the page has slid in.
    QTRY_VERIFY(!findItem(root, "routerView")->property("busy").toBool());
    clickItem(findItem(root, "sendCodeButton"));
    QTRY_VERIFY(findItem(window, "fakeWebView"));
    QQuickItem* webView = findItem(window, "fakeWebView");
    const QUrl pageUrl(webView->property("url").toString());
    QCOMPARE(pageUrl.host(), server.baseUrl().host());
    QCOMPARE(pageUrl.port(), server.baseUrl().port());
    QCOMPARE(QUrlQuery(pageUrl).queryItemValue("captcha_id"), QStringLiteral("local-captcha"));
    const QString pathAndQuery = pageUrl.path() + u'?' + pageUrl.query();
    const localserver::TestResponse shown = client.send("GET", pathAndQuery, {}, {});
    QCOMPARE(shown.status, 200);
    QVERIFY(shown.header("Content-Type").startsWith("text/html"));

    // The user solves the puzzle; the page goes to its done address with the pass.
    QMetaObject::invokeMethod(webView, "pageFinished", Q_ARG(QString, pageUrl.toString()));
    const QJsonObject puzzle =
        postJson(client, "/captcha/v4/challenge", {{"captcha_id", "local-captcha"}});
    const QJsonObject pass = postJson(client, "/captcha/v4/verify",
                                      {{"captcha_id", "local-captcha"},
                                       {"lot_number", puzzle.value("lot_number")},
                                       {"position", puzzle.value("target")}});
    QVERIFY(pass.contains("pass_token"));
    QUrlQuery outcome;
    for (auto field = pass.begin(); field != pass.end(); ++field) {
        outcome.addQueryItem(field.key(),
                             QString::fromLatin1(QUrl::toPercentEncoding(field->toString())));
    }
    QUrl done = server.baseUrl();
    done.setPath("/captcha/v4/done");
    done.setFragment(outcome.toString(QUrl::FullyEncoded));
    QMetaObject::invokeMethod(webView, "pageStarted", Q_ARG(QString, done.toString()));

    // The server took the pass and sent a code; the page is gone and the button counts down.
    QTRY_VERIFY(!findItem(window, "fakeWebView"));
    QTRY_COMPARE(client.dev("GET", "/__dev/sms-outbox?phone=%2B8613800138001")
                     .data()
                     .value("items")
                     .toArray()
                     .size(),
                 1);
    QObject* field = findItem(root, "codeField")->property("fieldState").value<QObject*>();
    QTRY_COMPARE(field->property("countdown").toInt(), 60);
    QVERIFY(!field->property("canSend").toBool());
    AppConfig::resetForTesting();
}

void TestVarmeshApp::quitSignsOutAndStartsNothingNew()
{
    localserver::TestServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
    localserver::TestClient dev(server.baseUrl(), server.devKey());
    const auto ticketCount = [&dev] {
        return dev.dev("GET", "/__dev/qr-login/tickets").data().value("items").toArray().size();
    };
    loadLocalRunConfig(server);

    FakePackageInfo packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    Host host;
    host.container().overrideWithValue<PackageInfo>(packageInfoProvider, &packageInfo);
    host.preferences().setBool("privacy_consent_accepted", true);
    host.preferences().setString("privacy_consent_version", "1.0.0");
    QQuickItem* root = host.load(kRootView);
    QVERIFY(host.show());
    QTRY_COMPARE(ticketCount(), 1);

    // The phone confirms the code: the panel signs Wang in.
    const QString ticket = dev.dev("GET", "/__dev/qr-login/tickets")
                               .data()
                               .value("items")
                               .toArray()
                               .first()
                               .toObject()
                               .value("ticket")
                               .toString();
    for (const char* action : {"scan", "confirm"}) {
        QVERIFY(dev.dev("POST", "/__dev/qr-login/tickets/" + ticket + "/" + action,
                        {{"user", "+8613800138001"}})
                    .isOk());
    }
    AuthNotifier& auth = host.container().read(authProvider);
    QTRY_COMPARE_WITH_TIMEOUT(auth.state().status(), AuthStatus::authenticated, 10000);
    QTRY_VERIFY(findItem(root, "desktopShellPage"));
    QTRY_VERIFY(!DesktopWindowService::instance().compact());

    // The host asks to quit: the hook signs out before the answer.
    std::optional<MethodResult> answer;
    MethodChannel(DesktopQuitChannel::name, &bridges().messenger)
        .invokeMethod(DesktopQuitChannel::prepareQuit, QCborValue(QCborValue::Null),
                      [&answer](const MethodResult& result) { answer = result; });
    QTRY_VERIFY(answer.has_value());
    QCOMPARE(auth.state().status(), AuthStatus::unauthenticated);
    QVERIFY(!host.preferences().contains(storage_keys::authUser));

    // Signed out while quitting: no sign-in page, so no new ticket, and the window stays.
    QTest::qWait(1000);
    QVERIFY(!findItem(root, "qrPanel"));
    QVERIFY(!findItem(root, "routerView"));
    QCOMPARE(ticketCount(), 1);
    QVERIFY(!DesktopWindowService::instance().compact());
    AppConfig::resetForTesting();
}

QTEST_MAIN(TestVarmeshApp)
#include "tst_varmesh_app.moc"
