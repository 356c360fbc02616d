// The first-launch consent screen and the notification-permission prompt, loaded offscreen with
// a web view that loads nothing.

#include "core/constants/agreement_urls.h"
#include "core/l10n/locale_notifier.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/platform/process_exit.h"
#include "core/state/provider_container.h"
#include "core/storage/platform_store_providers.h"
#include "features/privacy/presentation/widgets/notification_permission_dialog.h"
#include "features/privacy/providers/privacy_gate_provider.h"
#include "shared/widgets/app_toast.h"
#include "support/breakable_preference_store.h"
#include "support/fake_web_view.h"
#include "support/qml_host.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QTest>

namespace {

const QUrl kConsentScreen(QStringLiteral("qrc:/Varmesh/Privacy/FirstLaunchPrivacyDialog.qml"));

// Replaces the web view provider in the constructor, so the fake is in place before a test loads a
// screen that may ask for one. The container is given the address of webView, which ties that
// override to this one Host.
struct Host : QmlHost {
    FakeWebView webView;

    Host() { container().overrideWithValue<WebView>(webViewProvider, &webView); }

    // Searches from the window's content item, because dialogs and sheets are put over the screen
    // and are not found below it. The tests take a null result to mean that the dialog or sheet is
    // gone.
    QQuickItem* overlayItem(const QString& name) { return findItem(window().contentItem(), name); }
};

// A null item gives the marker text, so a comparison fails with a readable message and no null
// pointer is read.
QString textOf(QQuickItem* item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

} // namespace

class TestPrivacyViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A script error in a page shows as a warning only; here it fails the test.
    void init()
    {
        // The pattern has to match at the start of the message and is case-sensitive, so a line
        // with "TypeError" from a page under qrc:/Varmesh/ fails the test, while a warning from
        // elsewhere does not. Qt Test drops such patterns after each test function, which is why
        // this is set in init and not once for the whole run.
        QTest::failOnWarning(
            QRegularExpression(QStringLiteral("^qrc:/Varmesh/.*(Error|Unable to assign)")));
    }
    void consentTexts_data();
    void consentTexts();
    void agreeOpensTheGate();
    void failedAgreeIsToldAndCanBeTriedAgain_data();
    void failedAgreeIsToldAndCanBeTriedAgain();
    void disagreeShowsTheNotice();
    void linksOpenTheDocumentsInASheet();
    void escapeDoesNotLeave();
    void notificationPrompt_data();
    void notificationPrompt();
};

void TestPrivacyViews::consentTexts_data()
{
    QTest::addColumn<QString>("language");
    // The order is fixed, as consentTexts reads the list by index: title, privacy link, terms
    // link, disagree label, agree label.
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("en") << "en"
                        << QStringList{"Privacy Policy & Terms of Service", "Privacy Policy",
                                       "Terms of Service", "Disagree", "Agree"};
    QTest::newRow("zh") << "zh"
                        << QStringList{"隐私政策与用户协议", "隐私政策", "用户协议", "不同意",
                                       "同意"};
    // The title and the privacy link have the same text in Russian, so the items must be looked up
    // by object name and not by what they show.
    QTest::newRow("ru") << "ru"
                        << QStringList{"Политика конфиденциальности", "Политика конфиденциальности",
                                       "Условия использования", "Не согласен", "Принять"};
}

void TestPrivacyViews::consentTexts()
{
    QFETCH(QString, language);
    QFETCH(QStringList, texts);
    Host host;
    // The language is chosen before the screen is loaded, so the texts compared are those it is
    // built with.
    host.container().read(localeProvider).setLocale(QLocale(language));
    QQuickItem* screen = host.load(kConsentScreen);
    QVERIFY(screen);
    QVERIFY(host.show());
    QCOMPARE(textOf(findItem(screen, "consentTitle")), texts.at(0));
    QCOMPARE(textOf(findItem(screen, "privacyPolicyLink")), texts.at(1));
    QCOMPARE(textOf(findItem(screen, "termsOfServiceLink")), texts.at(2));
    QCOMPARE(textOf(findItem(findItem(screen, "disagreeButton"), "buttonLabel")), texts.at(3));
    QCOMPARE(textOf(findItem(findItem(screen, "agreeButton"), "buttonLabel")), texts.at(4));
    // The sizes are checked for every language row: labels of different length, such as "Не
    // согласен" and "Принять", must leave both buttons equally wide.
    QCOMPARE(findItem(screen, "disagreeButton")->height(), 36.0);
    QCOMPARE(findItem(screen, "agreeButton")->height(), 48.0);
    QCOMPARE(findItem(screen, "agreeButton")->width(), findItem(screen, "disagreeButton")->width());
}

void TestPrivacyViews::agreeOpensTheGate()
{
    Host host;
    QQuickItem* screen = host.load(kConsentScreen);
    QVERIFY(host.show());
    const PrivacyGateNotifier& gate = host.container().read(privacyGateProvider);
    QVERIFY(!gate.isAccepted());
    clickItem(findItem(screen, "agreeButton"));
    QTRY_VERIFY(gate.isAccepted());
    // Read once without retrying, so the version has to be in the store by the time the gate
    // reports acceptance.
    QCOMPARE(host.preferences().getString("privacy_consent_version"), QStringLiteral("1.0.0"));
}

void TestPrivacyViews::failedAgreeIsToldAndCanBeTriedAgain_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("message");
    QTest::newRow("zh") << "zh"
                        << "保存失败，请重试";
    QTest::newRow("ru") << "ru"
                        << "Не удалось сохранить согласие. Попробуйте снова";
    QTest::newRow("en") << "en"
                        << "Could not save your consent. Please try again";
}

// Runs the same click twice, first with writes failing and then with writes working. The first
// must give an error toast in the chosen language and leave the gate shut; the second must open
// the gate without the screen being loaded again.
void TestPrivacyViews::failedAgreeIsToldAndCanBeTriedAgain()
{
    QFETCH(QString, language);
    QFETCH(QString, message);
    Host host;
    // Wraps the host's own store, so once writes work again the accepted version ends up in
    // host.preferences(), where the last check looks for it. The override has to come before the
    // gate is first read.
    BreakablePreferenceStore breakable(host.preferences());
    host.container().overrideWithValue<PreferenceStore>(preferenceStoreProvider, &breakable);
    host.container().read(localeProvider).setLocale(QLocale(language));
    QQuickItem* screen = host.load(kConsentScreen);
    QVERIFY(host.show());
    const PrivacyGateNotifier& gate = host.container().read(privacyGateProvider);
    // Lets the gate finish its first load before writes are made to fail, so the failure can only
    // concern the click that follows.
    QTRY_VERIFY(!gate.state().isLoading());

    breakable.failWrites = true;
    clickItem(findItem(screen, "agreeButton"));
    QTRY_VERIFY(AppToast::instance().currentView());
    QCOMPARE(AppToast::instance().currentView()->property("message").toString(), message);
    QCOMPARE(AppToast::instance().currentView()->property("toastType").toInt(),
             int(AppToast::Error));
    QVERIFY(!gate.isAccepted());
    QVERIFY(findItem(screen, "consentCard")->isVisible());

    breakable.failWrites = false;
    // The button has to be usable again after the failure, otherwise the second click would do
    // nothing.
    QVERIFY(findItem(screen, "agreeButton")->isEnabled());
    clickItem(findItem(screen, "agreeButton"));
    QTRY_VERIFY(gate.isAccepted());
    QCOMPARE(host.preferences().getString("privacy_consent_version"), QStringLiteral("1.0.0"));
}

void TestPrivacyViews::disagreeShowsTheNotice()
{
    Host host;
    host.container().read(localeProvider).setLocale(QLocale(QStringLiteral("zh")));
    QQuickItem* screen = host.load(kConsentScreen);
    QVERIFY(host.show());
    std::optional<int> exitCode;
    // Records the exit code, so the test can go on after the exit button is pressed. The lambda
    // refers to a local of this function, so it is taken out again at the end.
    setProcessExitHandlerForTesting([&](int code) { exitCode = code; });

    clickItem(findItem(screen, "disagreeButton"));
    QTRY_VERIFY(host.overlayItem("reviewAgainButton"));
    QCOMPARE(textOf(host.overlayItem("dialogTitle")), QStringLiteral("提示"));
    QTRY_VERIFY(host.overlayItem("reviewAgainButton")->isVisible());
    clickItem(host.overlayItem("reviewAgainButton"));
    // Waits until the notice has left the item tree. Otherwise the second round below could find
    // the buttons of the first one.
    QTRY_VERIFY(!host.overlayItem("reviewAgainButton"));
    QVERIFY(!exitCode);
    QVERIFY(findItem(screen, "consentCard")->isVisible());

    clickItem(findItem(screen, "disagreeButton"));
    // The button can exist before it is visible, and the click needs it visible, so both are
    // awaited together.
    QTRY_VERIFY(host.overlayItem("exitAppButton") &&
                host.overlayItem("exitAppButton")->isVisible());
    clickItem(host.overlayItem("exitAppButton"));
    // Compared without retrying: the exit has to be requested while the click is handled, with
    // code 0.
    QCOMPARE(exitCode, std::optional<int>(0));
    QVERIFY(!host.container().read(privacyGateProvider).isAccepted());
    setProcessExitHandlerForTesting({});
}

void TestPrivacyViews::linksOpenTheDocumentsInASheet()
{
    Host host;
    host.container().read(localeProvider).setLocale(QLocale(QStringLiteral("ru")));
    QQuickItem* screen = host.load(kConsentScreen);
    QVERIFY(host.show());

    clickItem(findItem(screen, "termsOfServiceLink"));
    QTRY_VERIFY(host.overlayItem("sheetTitle"));
    QCOMPARE(textOf(host.overlayItem("sheetTitle")), QStringLiteral("Условия использования"));
    QQuickItem* webView = host.overlayItem("fakeWebView");
    QVERIFY(webView);
    QCOMPARE(webView->property("url").toString(), AgreementUrls::termsOfService("ru"));
    QVERIFY(webView->property("scriptsEnabled").toBool());
    QVERIFY(webView->property("zoomEnabled").toBool());
    // The measured item is two levels above the title. 560 * 0.85 is 476, and the height is polled
    // until it settles there; rounding both sides keeps a fraction of a pixel from failing it.
    QTRY_COMPARE(qRound(host.overlayItem("sheetTitle")->parentItem()->parentItem()->height() + 0.0),
                 qRound(560 * 0.85));

    QTRY_VERIFY(host.overlayItem("closeButton")->isVisible());
    clickItem(host.overlayItem("closeButton"));
    // The first sheet must be gone before the second link is clicked, or the lookup of fakeWebView
    // could return the old view with the terms address.
    QTRY_VERIFY(!host.overlayItem("sheetTitle"));

    clickItem(findItem(screen, "privacyPolicyLink"));
    QTRY_VERIFY(host.overlayItem("fakeWebView"));
    QCOMPARE(host.overlayItem("fakeWebView")->property("url").toString(),
             AgreementUrls::privacyPolicy("ru"));
}

void TestPrivacyViews::escapeDoesNotLeave()
{
    Host host;
    QQuickItem* screen = host.load(kConsentScreen);
    QVERIFY(host.show());
    std::optional<int> exitCode;
    setProcessExitHandlerForTesting([&](int code) { exitCode = code; });

    // The keys go to a control of the screen, so anything on the way up to the screen sees them.
    QQuickItem* agree = findItem(screen, "agreeButton");
    agree->forceActiveFocus(Qt::TabFocusReason);
    QTRY_COMPARE(host.window().activeFocusItem(), agree);
    QVERIFY(screen->isAncestorOf(host.window().activeFocusItem()));

    // Key_Back is what Android sends for its back button, so both ways of leaving a screen are
    // tried.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Back}) {
        QTest::keyClick(&host.window(), key);
        // Nothing is expected to happen, so there is no condition to poll for; the pause gives an
        // unwanted reaction time to show.
        QTest::qWait(50);
        QVERIFY(screen->isVisible());
        QVERIFY(findItem(screen, "consentCard")->isVisible());
        QCOMPARE(host.window().activeFocusItem(), agree);
        QVERIFY(!host.overlayItem("dialogTitle"));
        QVERIFY(!host.overlayItem("sheetTitle"));
        QVERIFY(!exitCode);
    }
    QVERIFY(!host.container().read(privacyGateProvider).isAccepted());
    QVERIFY(!host.preferences().contains("privacy_consent_accepted"));
    setProcessExitHandlerForTesting({});
}

void TestPrivacyViews::notificationPrompt_data()
{
    // Holds the object name of the button to click, except for "escape", which stands for the key.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("result");
    QTest::newRow("allow") << "allowButton" << true;
    QTest::newRow("not now") << "notNowButton" << false;
    QTest::newRow("escape") << "escape" << false;
}

void TestPrivacyViews::notificationPrompt()
{
    QFETCH(QString, answer);
    QFETCH(bool, result);
    Host host;
    QQuickItem* page = host.loadQml("import QtQuick\nItem {}");
    QVERIFY(host.show());
    // Empty until the prompt is answered, which keeps "no answer yet" apart from the answer false.
    std::optional<bool> answered;
    // The coroutine uses the lambda's captures after it resumes, so the lambda must be a named
    // local that outlives the wait. Calling a temporary one would leave those references dangling.
    const auto ask = [&]() -> QCoro::Task<void> {
        answered = co_await NotificationPermissionDialog::show(page);
    };
    // The coroutine starts at once and runs on to its end although the returned task is dropped.
    // The result arrives through answered.
    ask();
    QTRY_VERIFY(host.overlayItem("allowButton") && host.overlayItem("allowButton")->isVisible());
    QCOMPARE(textOf(host.overlayItem("dialogTitle")), QStringLiteral("Enable Notifications"));

    // A click outside does not dismiss it.
    QTest::mouseClick(&host.window(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::qWait(50);
    QVERIFY(!answered);

    if (answer == "escape") {
        QTest::keyClick(&host.window(), Qt::Key_Escape);
    } else {
        clickItem(host.overlayItem(answer));
    }
    QTRY_VERIFY(answered.has_value());
    QCOMPARE(*answered, result);
}

QTEST_MAIN(TestPrivacyViews)
#include "tst_privacy_views.moc"
