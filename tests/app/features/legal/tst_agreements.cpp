// The agreement addresses, their navigation onto the root navigator and the web view page, with
// a web view that loads nothing; the addresses of a local run fetched from the local server.

#include "app/core/logger/captured_log.h"
#include "core/config/app_config.h"
#include "core/constants/agreement_urls.h"
#include "core/l10n/locale_notifier.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/router/root_navigator.h"
#include "core/state/provider_container.h"
#include "features/legal/presentation/agreement_navigation.h"
#include "localserver/testing/test_server.h"
#include "support/fake_web_view.h"
#include "support/qml_host.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

namespace {

// A root navigator as the root view has one: a StackView that takes pages through pushPage.
const QByteArray kNavigator = R"(
    import QtQuick
    import QtQuick.Controls.Material
    StackView {
        initialItem: Item {}
        function pushPage(page, properties) { push(page, properties) }
    })";

// The override is made in the constructor, before a test can load a page, so pages get the fake
// web view. The provider is given a pointer to this object's own member.
struct Host : QmlHost {
    FakeWebView webView;

    Host() { container().overrideWithValue<WebView>(webViewProvider, &webView); }

    // Registers the stack with the RootNavigator singleton, which outlives this host. Tests that
    // call it set the navigator back to null before the host is destroyed. The stack starts at
    // depth 1 because of its initial item, so the first page opened makes it 2.
    QQuickItem* navigator()
    {
        QQuickItem* stack = loadQml(kNavigator);
        RootNavigator::instance().setNavigator(stack);
        return stack;
    }
};

QQuickItem* currentPage(QQuickItem* stack)
{
    return stack->property("currentItem").value<QQuickItem*>();
}

} // namespace

// Slots run in the order of their declaration, with initTestCase before the tests.
class TestAgreements : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void languageOfTheAddress_data();
    void languageOfTheAddress();
    void localRunOpensTheLocalServersPages_data();
    void localRunOpensTheLocalServersPages();
    void openingPushesThePageInTheInterfaceLanguage();
    void pageTitle_data();
    void pageTitle();
    void spinnerUntilThePageHasFinished();
    void backLeavesThePage();
};

// The log has to be captured before a page writes to it; spinnerUntilThePageHasFinished later
// looks for the web view's failure message there.
void TestAgreements::initTestCase()
{
    CapturedLog::install();
}

// Only the language part decides, whatever its case, separator or region: "ZH-tw" gives zh.
// Languages other than Chinese and Russian, and an empty code, fall back to en.
void TestAgreements::languageOfTheAddress_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("segment");
    QTest::newRow("zh_Hans_CN") << "zh_Hans_CN"
                                << "zh";
    QTest::newRow("ZH-tw") << "ZH-tw"
                           << "zh";
    QTest::newRow("ru-RU") << "ru-RU"
                           << "ru";
    QTest::newRow("en_US") << "en_US"
                           << "en";
    QTest::newRow("fr") << "fr"
                        << "en";
    QTest::newRow("de") << "de"
                        << "en";
    QTest::newRow("empty") << ""
                           << "en";
}

void TestAgreements::languageOfTheAddress()
{
    QFETCH(QString, code);
    QFETCH(QString, segment);
    QCOMPARE(AgreementUrls::normalizeLanguage(code), segment);
    QCOMPARE(AgreementUrls::privacyPolicy(code),
             AgreementUrls::baseUrl() + "/" + segment + "/privacy-policy.html");
    QCOMPARE(AgreementUrls::termsOfService(code),
             AgreementUrls::baseUrl() + "/" + segment + "/terms-of-service.html");
}

void TestAgreements::localRunOpensTheLocalServersPages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("privacy");
    QTest::addColumn<QString>("title");
    // The titles leave out the closing tag, so they match the start of the page's title and allow
    // a suffix after it.
    QTest::newRow("privacy, ru") << "ru" << true << "<title>Политика конфиденциальности";
    QTest::newRow("terms, zh") << "zh" << false << "<title>用户协议";
    QTest::newRow("terms, fr") << "fr" << false << "<title>Terms of Service";
}

// The program's own configuration chain as scripts/run sets it up: a build made for the local
// environment, the local server's address in the process environment, the shipped assets.
void TestAgreements::localRunOpensTheLocalServersPages()
{
    QFETCH(QString, language);
    QFETCH(bool, privacy);
    QFETCH(QString, title);
    localserver::TestServer server;
    QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
    const QString apiBaseUrl = server.baseUrl().toString();
    // The configuration is static and shared by the tests in this process, so it is cleared before
    // the local sources are loaded and again at the end; otherwise later tests would build their
    // addresses from this server.
    AppConfig::resetForTesting();
    AppConfigSources sources;
    sources.buildValues = {{QStringLiteral("APP_ENV"), QStringLiteral("local")}};
    // Only API_BASE_URL is answered and other names give an empty string, so the real environment
    // of the machine does not leak in. The address is captured by value, so the function does not
    // depend on the local variable.
    sources.processEnvironment = [apiBaseUrl](const QString& name) {
        return name == QLatin1String("API_BASE_URL") ? apiBaseUrl : QString();
    };
    AppConfig::load(sources);

    Host host;
    QQuickItem* stack = host.navigator();
    QVERIFY(host.show());
    // The locale is set before opening, because the address is built for the interface language at
    // that moment.
    host.container().read(localeProvider).setLocale(QLocale(language));
    if (privacy) {
        AgreementNavigation::openPrivacyPolicy(host.container());
    } else {
        AgreementNavigation::openTermsOfService(host.container());
    }
    QTRY_COMPARE(stack->property("depth").toInt(), 2);
    // The address is taken from the web view rather than from AgreementUrls, so it has passed
    // through the navigation and the page. It is copied into a QUrl and no longer needs the item.
    const QUrl address(findItem(currentPage(stack), "fakeWebView")->property("url").toString());
    // Cleared before the comparisons below, as a failing one returns from the function at once and
    // would leave the singleton pointing at a stack that is about to be destroyed.
    RootNavigator::instance().setNavigator(nullptr);
    QCOMPARE(address.host(), server.baseUrl().host());
    QCOMPARE(address.port(), server.baseUrl().port());

    QNetworkAccessManager network;
    // The fake loads nothing, so the test fetches the page itself. The reply is declared after its
    // manager and thus destroyed first; the other way round, the manager would delete it as its
    // child and the pointer would delete it again.
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(address)));
    QVERIFY(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // Only the beginning is compared, because a charset may follow the media type.
    QVERIFY(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith("text/html"));
    QVERIFY(QString::fromUtf8(reply->readAll()).contains(title));
    AppConfig::resetForTesting();
}

void TestAgreements::openingPushesThePageInTheInterfaceLanguage()
{
    Host host;
    QQuickItem* stack = host.navigator();
    QVERIFY(host.show());
    host.container().read(localeProvider).setLocale(QLocale(QStringLiteral("ru")));

    AgreementNavigation::openPrivacyPolicy(host.container());
    QTRY_COMPARE(stack->property("depth").toInt(), 2);
    QQuickItem* page = currentPage(stack);
    QCOMPARE(page->property("url").toString(), AgreementUrls::privacyPolicy("ru"));
    QCOMPARE(page->property("titleKey").toString(), QStringLiteral("privacy"));
    QCOMPARE(findItem(page, "pageTitle")->property("text").toString(),
             QStringLiteral("Политика конфиденциальности"));
    QQuickItem* webView = findItem(page, "fakeWebView");
    QVERIFY(webView);
    // The page's own url property was checked above; this checks that the page passes it on to the
    // web view.
    QCOMPARE(webView->property("url").toString(), AgreementUrls::privacyPolicy("ru"));
    QVERIFY(webView->property("scriptsEnabled").toBool());

    // The second agreement is pushed on top of the first instead of replacing it, hence depth 3.
    AgreementNavigation::openTermsOfService(host.container());
    QTRY_COMPARE(stack->property("depth").toInt(), 3);
    QCOMPARE(currentPage(stack)->property("url").toString(), AgreementUrls::termsOfService("ru"));
    RootNavigator::instance().setNavigator(nullptr);
}

void TestAgreements::pageTitle_data()
{
    QTest::addColumn<QString>("titleKey");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::newRow("terms, en") << "terms"
                               << "en"
                               << "Terms of Service";
    QTest::newRow("terms, zh") << "terms"
                               << "zh"
                               << "用户协议";
    QTest::newRow("terms, ru") << "terms"
                               << "ru"
                               << "Условия использования";
    QTest::newRow("privacy, zh") << "privacy"
                                 << "zh"
                                 << "隐私政策";
    // An unknown key gives an empty title; the key itself must not appear in the interface.
    QTest::newRow("other key") << "cookies"
                               << "en"
                               << "";
    QTest::newRow("no key") << ""
                            << "ru"
                            << "";
}

void TestAgreements::pageTitle()
{
    QFETCH(QString, titleKey);
    QFETCH(QString, language);
    QFETCH(QString, title);
    Host host;
    host.container().read(localeProvider).setLocale(QLocale(language));
    // The page is loaded directly, without a navigator, so the title depends only on the key and
    // the locale set before.
    QQuickItem* page =
        host.load(AgreementNavigation::kWebViewPage, {{"url", QString()}, {"titleKey", titleKey}});
    QVERIFY(page);
    QCOMPARE(findItem(page, "pageTitle")->property("text").toString(), title);
    // Without an address, the empty one is handed on.
    QCOMPARE(findItem(page, "fakeWebView")->property("url").toString(), QString());
}

// The spinner shows from the moment the page is created, and only pageFinished hides it. A start
// or an error leaves it visible, and a further start after finishing brings it back.
void TestAgreements::spinnerUntilThePageHasFinished()
{
    Host host;
    QQuickItem* page = host.load(AgreementNavigation::kWebViewPage,
                                 {{"url", QStringLiteral("http://127.0.0.1:1/none")},
                                  {"titleKey", QStringLiteral("terms")}});
    QVERIFY(page);
    QQuickItem* spinner = findItem(page, "loadingIndicator");
    QQuickItem* webView = findItem(page, "fakeWebView");
    QVERIFY(spinner->isVisible());

    // The fake sends no events of its own here, so the test triggers them by name. The Q_ARG type
    // has to match the declared parameter, or the call does not go through.
    QMetaObject::invokeMethod(webView, "pageStarted", Q_ARG(QString, "http://127.0.0.1:1/none"));
    QVERIFY(spinner->isVisible());
    // An error is written to the log but does not end the loading state; the spinner waits for the
    // pageFinished that follows.
    QMetaObject::invokeMethod(webView, "resourceError", Q_ARG(QString, "connection refused"));
    QVERIFY(spinner->isVisible());
    QVERIFY(CapturedLog::install().contains("WebView load failed: connection refused"));

    QMetaObject::invokeMethod(webView, "pageFinished", Q_ARG(QString, "http://127.0.0.1:1/none"));
    QVERIFY(!spinner->isVisible());
    QMetaObject::invokeMethod(webView, "pageStarted", Q_ARG(QString, "http://127.0.0.1:1/next"));
    QVERIFY(spinner->isVisible());
}

void TestAgreements::backLeavesThePage()
{
    Host host;
    QQuickItem* stack = host.navigator();
    QVERIFY(host.show());
    AgreementNavigation::openTermsOfService(host.container());
    QTRY_COMPARE(stack->property("depth").toInt(), 2);
    QQuickItem* back = findItem(currentPage(stack), "backButton");
    // A click needs real geometry, and the button has none until the page is laid out.
    QTRY_VERIFY(back->isVisible() && back->width() > 0);
    // The stack is busy while its push transition runs. Waiting for the end keeps the button from
    // moving away under the click.
    QTRY_VERIFY(!stack->property("busy").toBool());
    clickItem(back);
    QTRY_COMPARE(stack->property("depth").toInt(), 1);
    RootNavigator::instance().setNavigator(nullptr);
}

// Unlike a guiless main, this creates a GUI application, which the QML items and the simulated
// click need.
QTEST_MAIN(TestAgreements)
#include "tst_agreements.moc"
