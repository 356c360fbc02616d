/*
 * Puts the sign-up and password-reset pages through whole exchanges with a local server and checks
 * both what the user is told and what becomes of the session. init() builds the app with its
 * server, a client for the server's dev endpoints, the window and then the page, since each step
 * needs the one before. A test fills the page's state object, calls submit() and reads the outcome
 * from the object's signals and from the status of the AuthNotifier in the same app. The codes
 * come out of the server's SMS outbox, so no test has to know one in advance.
 */
#include "app/core/logger/captured_log.h"
#include "app/features/auth/auth_test_engine.h"
#include "core/l10n/locale_notifier.h"
#include "features/auth/presentation/pages/forgot_password_page_state.h"
#include "features/auth/presentation/pages/register_page_state.h"
#include "features/auth/providers/auth_notifier.h"
#include "localserver/testing/test_client.h"
#include "support/wait_for_task.h"

#include <QJsonArray>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

// One number in two shapes: the form takes the local digits and the country code apart, while
// server calls and the session use the full number. The server must not know this number at the
// start of a test, whereas the Wang number below must already be registered.
const QString kNewLocal = QStringLiteral("13912345678");
const QString kNewPhone = QStringLiteral("+8613912345678");
const QString kWangLocal = QStringLiteral("13800138001");

} // namespace

// The sign-up page, loaded offscreen with the real session holder, against the local server:
// the code the server sent is the only one it accepts.
class RegisterPageTest : public QObject {
    Q_OBJECT

private:
    // Declared in order of dependence. Members are destroyed from the last to the first, so the
    // page goes before the window it is shown in, and the engine that made it goes last.
    std::unique_ptr<AuthTestEngine> m_app;
    std::unique_ptr<localserver::TestClient> m_dev;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_page;

    AuthNotifier& auth() { return m_app->auth(); }

    // State has to be the type behind the page loaded last; with another type the cast gives null
    // and the reference is invalid. Fetch it again after each loadPage(), which replaces the page.
    template <class State> State& pageState()
    {
        return *qobject_cast<State*>(m_page->property("pageState").value<QObject*>());
    }

    // An item that isn't found reads as an empty string, so a renamed object shows up as a failed
    // comparison instead of a crash.
    QString text(const char* name)
    {
        auto* item = m_page->findChild<QQuickItem*>(name);
        return item ? item->property("text").toString() : QString();
    }

    bool loadPage(const char* file)
    {
        // The old page is destroyed before the next one is created, so two pages never share the
        // window.
        m_page.reset();
        QQmlComponent component(&m_app->engine->qmlEngine(),
                                QUrl(QStringLiteral("qrc:/Varmesh/Auth/") + QLatin1String(file)));
        m_page.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!m_page) {
            qWarning() << component.errorString();
            return false;
        }
        // This sets only the visual parent, which the page needs in order to be drawn in the
        // window. Ownership stays with m_page.
        m_page->setParentItem(m_window->contentItem());
        m_page->setSize(QSizeF(400, 560));
        return true;
    }

    // Asks the server for a code of `scene` and reads it from its outbox.
    QString codeFromServer(const QString& phone, const QString& scene)
    {
        const localserver::TestResponse sent =
            m_dev->post("/auth/phone-code", {{"phone", phone},
                                             {"scene", scene},
                                             {"captcha", QJsonObject{{"lot_number", "l"},
                                                                     {"captcha_output", "o"},
                                                                     {"pass_token", "p"},
                                                                     {"gen_time", "1"}}}});
        // A refused request ends as an empty code, which callers can check before they fill the
        // form.
        if (!sent.isOk()) {
            return QString();
        }
        // The plus sign has to be escaped, because a query may read it as a space: +8613912345678
        // is sent as %2B8613912345678. The lookup names the phone but not the scene, and takes the
        // first item; an empty list gives an empty string.
        return m_dev
            ->dev("GET", QStringLiteral("/__dev/sms-outbox?phone=") +
                             QString::fromLatin1(QUrl::toPercentEncoding(phone)))
            .data()
            .value("items")
            .toArray()
            .first()
            .toObject()
            .value("code")
            .toString();
    }

    // Expects the local digits in `phone`, as the country code is set apart. The confirmation
    // repeats the password, so no test here can fail on a mismatch. setProperty() takes names as
    // text: a misspelled one would quietly create a dynamic property and leave the form's own
    // field unset.
    void fill(PhonePasswordFormState& form, const QString& phone, const QString& code,
              const QString& password)
    {
        form.setCountryCode("+86");
        form.setProperty("phone", phone);
        form.setProperty("code", code);
        form.setProperty("password", password);
        form.setProperty("confirmation", password);
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    // Runs before each test and each data row, so an account or a code made by one of them isn't
    // there for the next.
    void init()
    {
        m_app = std::make_unique<AuthTestEngine>();
        QVERIFY2(m_app->start(), qPrintable(m_app->server.errorString()));
        m_dev = std::make_unique<localserver::TestClient>(m_app->server.baseUrl(),
                                                          m_app->server.devKey());
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(400, 560);
        m_app->engine->attachWindow(m_window.get());
        m_window->show();
        QVERIFY(loadPage("RegisterPage.qml"));
    }

    // Runs after failed tests too. It takes things down in the reverse order of init(), with the
    // server's app last.
    void cleanup()
    {
        m_page.reset();
        m_window.reset();
        m_dev.reset();
        m_app.reset();
    }

    void showsItsTextsInTheChosenLanguage_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("texts"); // title, button, footer button
        QTest::newRow("zh") << QLocale(QLocale::Chinese)
                            << QStringList{"创建 Varmesh 账号", "注册", "返回登录"};
        QTest::newRow("ru") << QLocale(QLocale::Russian)
                            << QStringList{"Создайте аккаунт Varmesh", "Регистрация",
                                           "Вернуться ко входу"};
        QTest::newRow("en") << QLocale(QLocale::English)
                            << QStringList{"Create your Varmesh account", "Sign up",
                                           "Back to sign in"};
    }

    void showsItsTextsInTheChosenLanguage()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, texts);
        m_app->engine->container().read(localeProvider).setLocale(locale);
        // Polled, because the bindings may pick up the new language only after the event loop has
        // run.
        QTRY_COMPARE(
            (QStringList{
                text("pageTitle"),
                m_page->findChild<QQuickItem*>("registerButton")->property("label").toString(),
                m_page->findChild<QQuickItem*>("backToSignInButton")
                    ->property("label")
                    .toString()}),
            texts);
    }

    void withoutTheAgreementNothingIsSent()
    {
        const QString code = codeFromServer(kNewPhone, "register");
        QVERIFY(!code.isEmpty());
        auto& form = pageState<RegisterPageState>();
        QSignalSpy errors(&form, &RegisterPageState::toastError);
        fill(form, kNewLocal, code, "secret123");
        form.submit();
        // Counted without running the event loop in between, so the refusal has to come from
        // submit() itself and not from an answer of the server.
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toString(),
                 QStringLiteral("Please agree to the terms to continue"));
        QVERIFY(!form.submitting());
        QCOMPARE(auth().state().status(), AuthStatus::unauthenticated);

        // The code was not spent: agreeing now signs up with it.
        form.setProperty("agreed", true);
        form.submit();
        QTRY_COMPARE_WITH_TIMEOUT(auth().state().status(), AuthStatus::authenticated, 10000);
    }

    void theServerJudgesTheCode_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<bool>("askForCode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("toast");
        QTest::newRow("a code that was never sent") << kNewLocal << false << "123456"
                                                    << "Invalid or expired verification code";
        QTest::newRow("a wrong code") << kNewLocal << true << "000000"
                                      << "Invalid or expired verification code";
        // No code was sent to this number either, so the row also shows which complaint wins: the
        // registered number is reported, not the bad code.
        QTest::newRow("a known number") << kWangLocal << false << "123456"
                                        << "Phone number already registered";
    }

    void theServerJudgesTheCode()
    {
        QFETCH(QString, local);
        QFETCH(bool, askForCode);
        QFETCH(QString, code);
        QFETCH(QString, toast);
        if (askForCode) {
            const QString sent = codeFromServer("+86" + local, "register");
            QVERIFY(!sent.isEmpty());
            // Guards the row's premise: should the server happen to send 000000, the code would be
            // right and the test would prove nothing.
            QVERIFY(sent != code);
        }
        auto& form = pageState<RegisterPageState>();
        QSignalSpy errors(&form, &RegisterPageState::toastError);
        fill(form, local, code, "secret123");
        form.setProperty("agreed", true);
        form.submit();
        // Must hold as soon as submit() returns, while the request is still under way; it has to
        // be false again once the toast has been shown.
        QVERIFY(form.submitting());
        QVERIFY(errors.wait(10000));
        QCOMPARE(errors.first().first().toString(), toast);
        QVERIFY(!form.submitting());
        QCOMPARE(auth().state().status(), AuthStatus::unauthenticated);
    }

    void aNewAccountResetsItsPasswordAndSignsInAgain()
    {
        auto& form = pageState<RegisterPageState>();
        fill(form, kNewLocal, codeFromServer(kNewPhone, "register"), "first1234");
        form.setProperty("agreed", true);
        form.submit();
        QTRY_COMPARE_WITH_TIMEOUT(auth().state().status(), AuthStatus::authenticated, 10000);
        QCOMPARE(auth().state().user()->phone, kNewPhone);
        // Signing out here makes the sign-ins at the end count: the status can only become
        // authenticated again through them.
        waitForTask(auth().signOut());

        // Destroys the sign-up page, so `form` must not be used from here on.
        QVERIFY(loadPage("ForgotPasswordPage.qml"));
        auto& reset = pageState<ForgotPasswordPageState>();
        QSignalSpy finished(&reset, &ForgotPasswordPageState::finished);
        fill(reset, kNewLocal, codeFromServer(kNewPhone, "forgot_password"), "second1234");
        reset.submit();
        QVERIFY(finished.wait(10000));

        // The old password has to fail before the new one is tried. If only the new one were
        // checked, a server that kept both valid would pass.
        bool refused = false;
        try {
            waitForTask(auth().loginWithPassword(kNewPhone, "first1234"));
        } catch (const std::exception&) {
            refused = true;
        }
        QVERIFY(refused);
        waitForTask(auth().loginWithPassword(kNewPhone, "second1234"));
        QCOMPARE(auth().state().status(), AuthStatus::authenticated);
    }
};

QTEST_MAIN(RegisterPageTest)
#include "tst_register_page.moc"
