// The root view: the consent screen until the policy is accepted, then the routed application
// with the window sized for the session, and the tray menu kept in the interface language
// through the window service.

#include "core/l10n/locale_notifier.h"
#include "core/platform/binary_messenger.h"
#include "core/platform/desktop_window_service.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/state/provider_container.h"
#include "features/auth/models/auth_session.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/privacy/providers/privacy_gate_provider.h"
#include "support/fake_tray_icon.h"
#include "support/fake_web_view.h"
#include "support/fake_window_manager.h"
#include "support/qml_host.h"
#include "support/wait_for_task.h"

#include <QTest>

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
    QTRY_VERIFY(findItem(root, "desktopShellPlaceholder"));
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

QTEST_MAIN(TestVarmeshApp)
#include "tst_varmesh_app.moc"
