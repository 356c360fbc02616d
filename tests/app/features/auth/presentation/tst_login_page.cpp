/*
 * Drives the sign-in page through its state object and compares what the QML items then show,
 * while a local server answers the requests. For each test, init starts the server, points the app
 * at it, overrides the container's stores, and only then loads the page into a window; cleanup
 * takes these down in reverse. Tests act through pageState(), read displayed text and visibility
 * through child(), and read the sign-in result from auth(). Replies come in through the event
 * loop, so tests wait for a condition or a signal before they compare network results.
 */
#include "app/core/logger/captured_log.h"
#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "app/features/auth/recording_im_link.h"
#include "app_engine.h"
#include "core/config/package_info_provider.h"
#include "core/l10n/locale_notifier.h"
#include "core/storage/platform_store_providers.h"
#include "features/auth/presentation/pages/login_page_state.h"
#include "features/auth/presentation/widgets/qr_login_panel_state.h"
#include "features/auth/providers/auth_notifier.h"
#include "localserver/testing/test_server.h"
#include "support/in_memory_secure_store.h"
#include "support/temp_preference_store.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

// The sign-in page, loaded offscreen, against the real local server.
class LoginPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<localserver::TestServer> m_server;
    // The container gets plain pointers to this and the next three members. They are declared
    // ahead of m_engine, so they are destroyed after it.
    TempPreferenceStore m_preferences;
    InMemorySecureStore m_secrets;
    FakePackageInfo m_packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    RecordingImLink m_imLink;
    std::unique_ptr<AppEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_page;

    // Takes the state object from a property of the loaded QML root, so it can be called only
    // while m_page is set. The state belongs to that page; don't keep the reference past cleanup.
    LoginPageState& pageState()
    {
        return *qobject_cast<LoginPageState*>(m_page->property("pageState").value<QObject*>());
    }

    // Searches by objectName through the whole object tree and returns null if nothing matches.
    // Hidden items are found too, which is how a test can ask whether passwordForm is visible.
    QQuickItem* child(const char* name) { return m_page->findChild<QQuickItem*>(name); }

    QString titleText() { return child("title")->property("text").toString(); }

    // Read anew on each call because the container belongs to m_engine, which init replaces for
    // each test.
    AuthNotifier& auth() { return m_engine->container().read(authProvider); }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        m_server = std::make_unique<localserver::TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        // The address comes from the running server, and it is set before the engine exists so
        // that nothing in the engine can pick up an earlier one.
        useApiBaseUrl(m_server->baseUrl().toString());
        m_engine = std::make_unique<AppEngine>();
        ProviderContainer& container = m_engine->container();
        // Overrides go in before the first read below, so providers built from then on get the
        // test's objects. The casts hand over pointers of the interface types rather than of the
        // fakes.
        container.overrideWithValue(preferenceStoreProvider,
                                    static_cast<PreferenceStore*>(&m_preferences.store()));
        container.overrideWithValue(secureStoreProvider, static_cast<SecureStore*>(&m_secrets));
        container.overrideWithValue(packageInfoProvider, static_cast<PackageInfo*>(&m_packageInfo));
        container.overrideWithValue(imSessionLinkProvider, static_cast<ImSessionLink*>(&m_imLink));
        // The expected texts are English unless a test switches language, so the locale is set
        // here whatever was in force before.
        container.read(localeProvider).setLocale(QLocale(QLocale::English));
        // Lets the initial auth status settle, so that a status seen later results from the test's
        // own steps.
        QVERIFY(QTest::qWaitFor([this] { return auth().state().status() != AuthStatus::loading; }));

        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(400, 560);
        m_engine->attachWindow(m_window.get());
        QQmlComponent component(&m_engine->qmlEngine(),
                                QUrl(QStringLiteral("qrc:/Varmesh/Auth/LoginPage.qml")));
        // create() returns null when the QML fails to load, and the cast passes that on; the check
        // below then prints the component's errors.
        m_page.reset(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(m_page, qPrintable(component.errorString()));
        // This sets the visual parent only. The page is still owned by m_page, which is why
        // cleanup resets it before the window.
        m_page->setParentItem(m_window->contentItem());
        m_page->setSize(QSizeF(400, 560));
        m_window->show();
    }

    // QML objects must go before their engine, so the page is first. The server is last, so it is
    // still there while the client side shuts down.
    void cleanup()
    {
        m_page.reset();
        m_window.reset();
        m_engine.reset();
        m_server.reset();
    }

    void opensOnTheQrCode()
    {
        QCOMPARE(pageState().mode(), LoginPageState::Qr);
        QCOMPARE(titleText(), QStringLiteral("Welcome back"));
        // The panel's state is found by type, not by name. Its ticket is fetched from the server,
        // hence the wait.
        auto* panel = m_page->findChild<QrLoginPanelState*>();
        QVERIFY(panel);
        QVERIFY(QTest::qWaitFor([panel] { return !panel->ticket().isEmpty(); }, 5000));
        QVERIFY(!child("passwordForm")->isVisible());
    }

    void switchingModesStopsTheOldTicket()
    {
        // A QPointer turns null when its object is destroyed, so it can prove below that leaving
        // QR mode really removed the panel.
        QPointer<QrLoginPanelState> first = m_page->findChild<QrLoginPanelState*>();
        QVERIFY(QTest::qWaitFor([&] { return first && !first->ticket().isEmpty(); }, 5000));
        // Both fields are filled before the switch to show the difference: the password is
        // cleared, the phone stays "138".
        pageState().setPassword(QStringLiteral("secret12"));
        pageState().setPhone(QStringLiteral("138"));

        pageState().selectMode(LoginPageState::Password);
        QVERIFY(QTest::qWaitFor([&] { return first.isNull(); }));
        QVERIFY(child("passwordForm")->isVisible());
        QCOMPARE(pageState().password(), QString());
        QCOMPARE(pageState().phone(), QStringLiteral("138"));

        pageState().selectMode(LoginPageState::Qr);
        // The first panel is already destroyed, so this search can only find a new one, which must
        // fetch a ticket of its own.
        auto* second = m_page->findChild<QrLoginPanelState*>();
        QVERIFY(second);
        QVERIFY(QTest::qWaitFor([second] { return !second->ticket().isEmpty(); }, 5000));
    }

    void formIsCheckedBeforeSending()
    {
        QSignalSpy toasts(&pageState(), &LoginPageState::toastError);
        pageState().selectMode(LoginPageState::Password);
        pageState().setCountryCode(QStringLiteral("+86"));
        // A phone of spaces counts as missing. The password was never set, so a single attempt has
        // to report both fields.
        pageState().setPhone(QStringLiteral("   "));
        pageState().signIn();
        QCOMPARE(pageState().phoneError(), QStringLiteral("Please enter phone number"));
        QCOMPARE(pageState().passwordError(), QStringLiteral("Please enter your password"));

        pageState().setPhone(QStringLiteral("138 0013 8001"));
        pageState().setPassword(QStringLiteral("Varmesh123"));
        pageState().signIn();
        QCOMPARE(pageState().phoneError(), QString());
        // One toast after two attempts: the first attempt showed field errors only, and the
        // second, with valid fields, stopped at the terms.
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().first().toString(),
                 QStringLiteral("Please agree to the terms to continue"));
        // Checked without running the event loop. A form that is sent has submitting set right
        // after signIn(), as the next test shows.
        QVERIFY(!pageState().submitting());
        QCOMPARE(auth().state().status(), AuthStatus::unauthenticated);
    }

    void wrongPasswordShowsTheKeysText()
    {
        QSignalSpy toasts(&pageState(), &LoginPageState::toastError);
        pageState().selectMode(LoginPageState::Password);
        pageState().setCountryCode(QStringLiteral("+7"));
        pageState().setPhone(QStringLiteral("9161234567"));
        pageState().setPassword(QStringLiteral("Wrong1234"));
        pageState().setAgreementAccepted(true);
        pageState().signIn();
        // The reply can't be handled until the event loop runs, so submitting must still be true
        // here; the wait below lets the reply in.
        QVERIFY(pageState().submitting());
        QVERIFY(toasts.wait(5000));
        QCOMPARE(toasts.first().first().toString(), QStringLiteral("Incorrect phone or password"));
        QVERIFY(!pageState().submitting());
        // The message must also stay on the page, not just pass by as a toast.
        QCOMPARE(child("errorText")->property("text").toString(),
                 QStringLiteral("Incorrect phone or password"));
    }

    // The backend's refusal after too many wrong passwords names how long to wait; the page
    // says so in the interface language.
    void tooManyAttemptsSayWhenToTryAgain_data()
    {
        // Each row runs with its own init, so each language makes its six attempts against a
        // server started for that row.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en") << "en"
                            << "Too many sign-in attempts. Try again in 15 min";
        QTest::newRow("ru") << "ru"
                            << "Слишком много попыток входа. Попробуйте через 15 мин";
        QTest::newRow("zh") << "zh"
                            << "登录尝试次数过多，请在 15 分钟后重试";
    }
    void tooManyAttemptsSayWhenToTryAgain()
    {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        // Set before the attempts, so that the refusal is worded in this language when it arrives.
        pageState().setLanguage(language);
        QSignalSpy toasts(&pageState(), &LoginPageState::toastError);
        pageState().selectMode(LoginPageState::Password);
        pageState().setCountryCode(QStringLiteral("+7"));
        pageState().setPhone(QStringLiteral("9161234567"));
        pageState().setAgreementAccepted(true);
        // The server's default: five wrong passwords within 15 minutes.
        for (int attempt = 1; attempt <= 6; ++attempt) {
            // Set again each round, so the attempt doesn't depend on what the page does with the
            // field after a refusal.
            pageState().setPassword(QStringLiteral("Wrong1234"));
            pageState().signIn();
            // Each attempt must add exactly one toast and finish submitting before the next
            // begins. Rounds 1 to 5 use up the allowance and round 6 gets the refusal, so only the
            // last toast is compared below.
            QVERIFY(QTest::qWaitFor([&] { return toasts.size() == attempt; }, 10000));
            QVERIFY(QTest::qWaitFor([&] { return !pageState().submitting(); }));
        }
        QCOMPARE(toasts.last().first().toString(), expected);
        QCOMPARE(child("errorText")->property("text").toString(), expected);
    }

    void passwordSignInSignsIn()
    {
        pageState().selectMode(LoginPageState::Password);
        pageState().setCountryCode(QStringLiteral("+7"));
        // Spaces are dropped and the country code is put in front: "+7" and "916 123 45 67" become
        // +79161234567.
        pageState().setPhone(QStringLiteral("916 123 45 67"));
        pageState().setPassword(QStringLiteral("Varmesh123"));
        pageState().setAgreementAccepted(true);
        pageState().signIn();
        QVERIFY(QTest::qWaitFor(
            [this] { return auth().state().status() == AuthStatus::authenticated; }, 5000));
        QCOMPARE(auth().state().user()->phone, QStringLiteral("+79161234567"));
    }

    void languageChangesEveryText()
    {
        QCOMPARE(pageState().languageName(), QStringLiteral("English"));
        QCOMPARE(pageState().languageOptions().size(), 3);
        pageState().setLanguage(QStringLiteral("ru"));
        // Read straight after the switch with no wait: the shown text has to follow the language
        // at once.
        QCOMPARE(titleText(), QStringLiteral("С возвращением"));
        QCOMPARE(pageState().languageName(), QStringLiteral("Русский"));
        pageState().setLanguage(QStringLiteral("zh"));
        QCOMPARE(titleText(), QStringLiteral("欢迎回来"));
        // No country is chosen in this test, so the expected label depends on the code the page
        // started with.
        QCOMPARE(pageState().countryLabel(), pageState().countryCode() == QLatin1String("+7")
                                                 ? QStringLiteral("俄罗斯 (+7)")
                                                 : QStringLiteral("中国 (+86)"));
    }

    void countryCaptionIsInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("captions");
        // Captions stand in the order of countryCodes(): +86, +7, +1. The test pairs them by
        // index.
        QTest::newRow("zh") << "zh" << QStringList{"中国 (+86)", "俄罗斯 (+7)", "美国/加拿大 (+1)"};
        QTest::newRow("ru") << "ru" << QStringList{"Китай (+86)", "Россия (+7)", "США/Канада (+1)"};
        QTest::newRow("en") << "en" << QStringList{"China (+86)", "Russia (+7)", "US/Canada (+1)"};
    }

    void countryCaptionIsInTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, captions);
        pageState().setLanguage(language);
        pageState().selectMode(LoginPageState::Password);
        QQuickItem* caption = child("countryCaption");
        QVERIFY(caption);
        const QStringList codes = pageState().countryCodes();
        // Fixing the codes and their order first keeps the index below valid for captions. In the
        // "ru" row, index 1 sets +7 and expects "Россия (+7)".
        QCOMPARE(codes, (QStringList{"+86", "+7", "+1"}));
        for (qsizetype i = 0; i < codes.size(); ++i) {
            pageState().setCountryCode(codes.at(i));
            QCOMPARE(caption->property("text").toString(), captions.at(i));
        }
    }
};

QTEST_MAIN(LoginPageTest)
#include "tst_login_page.moc"
