/*
 * Plays a user on the password-reset page: fills in the fields by property name, submits, and
 * checks the errors, toasts and signals that follow. The code field is tested by itself, with the
 * real captcha service wired to a presenter that only records, so a test ends the captcha by
 * calling the session as its page would. What was really sent is read from the local server's SMS
 * outbox. Server, app and clients are new for each test, but the presenter is shared by all of
 * them.
 */
#include "app/core/logger/captured_log.h"
#include "app/features/auth/auth_test_app.h"
#include "core/captcha/geetest_captcha_service.h"
#include "core/l10n/locale_notifier.h"
#include "features/auth/presentation/pages/forgot_password_page_state.h"
#include "features/auth/presentation/widgets/verification_code_field_state.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "sdk/captcha/recording_presenter.h"
#include "support/wait_for_task.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// The number as typed beside the country code +86; the next constant is the same number as the
// server knows it.
const QString kWangLocal = QStringLiteral("13800138001");
const QString kWangPhone = QStringLiteral("+8613800138001");

} // namespace

// The password-reset page and its code field against the real local server; the captcha page is
// played by the test.
class ForgotPasswordPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<localserver::TestServer> m_server;
    std::unique_ptr<localserver::TestClient> m_dev;
    std::unique_ptr<AuthTestApp> m_app;
    // Not remade by init(), so its count runs on from test to test. A test that expects an
    // absolute count must come before others that present a captcha, or compare with the count it
    // started from, as aGuardOnTheFieldSeesItGo() does.
    RecordingPresenter m_presenter;

    // Counts the messages to every number, so zero means nothing was sent to anyone.
    int codesSent()
    {
        return m_dev->dev("GET", "/__dev/sms-outbox").data().value("items").toArray().size();
    }

    // The plus is written as %2B because a bare one in a query may be read as a space. At least
    // one code must have been sent to this number before the call, since first() may not be used
    // on an empty array.
    QString lastCode()
    {
        return m_dev->dev("GET", "/__dev/sms-outbox?phone=%2B8613800138001")
            .data()
            .value("items")
            .toArray()
            .first()
            .toObject()
            .value("code")
            .toString();
    }

    // Sets the properties by name, as QML would, and then attaches the field. A misspelt name
    // would not stop the test: setProperty() just adds a dynamic property. The caller owns the
    // field and decides when it goes.
    std::unique_ptr<VerificationCodeFieldState> codeField(const QString& phone)
    {
        auto field = std::make_unique<VerificationCodeFieldState>();
        field->setProperty("scene", "forgot_password");
        field->setProperty("countryCode", "+86");
        field->setProperty("phone", phone);
        field->attach(m_app->container);
        return field;
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        m_server = std::make_unique<localserver::TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_dev = std::make_unique<localserver::TestClient>(m_server->baseUrl(), m_server->devKey());
        m_app = std::make_unique<AuthTestApp>(m_server->baseUrl().toString());
        // Keeps the real service and session and replaces only what shows the page. The session is
        // given the local server's address, which is why the finishing URLs in the tests begin
        // with it.
        m_app->container.overrideWith(geetestCaptchaServiceProvider, [this](Ref&) {
            return std::make_unique<GeetestCaptchaService>(
                QStringLiteral("local-captcha"), [this](const QString& id, const QString& lang) {
                    return std::make_unique<captcha::CaptchaSession>(
                        id, captcha::CaptchaConfig{m_server->baseUrl(), lang}, &m_presenter);
                });
        });
        QVERIFY(m_app->settle());
    }

    void cleanup()
    {
        // The app goes before the server because the captcha factory it holds reads m_server.
        m_app.reset();
        m_dev.reset();
        m_server.reset();
    }

    // Before attach() the page has no container to ask for the language, so the label is English
    // even though Chinese is already set. Attaching must also emit formChanged, or a label already
    // on screen would stay in English.
    void theCountryIsNamedInTheInterfaceLanguageOnceAttached()
    {
        m_app->container.read(localeProvider).setLocale(QLocale(QLocale::Chinese));
        ForgotPasswordPageState page;
        QCOMPARE(page.countryLabel(), QStringLiteral("China (+86)"));
        QSignalSpy changes(&page, &PhonePasswordFormState::formChanged);
        page.attach(m_app->container);
        QVERIFY(!changes.isEmpty());
        QCOMPARE(page.countryLabel(), QStringLiteral("中国 (+86)"));
    }

    void fieldsAreCheckedWhenThePageIsSent_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QStringList>("errors"); // phone, code, password, confirmation

        const QString fine;
        // An empty confirmation equals the empty password, so only the password is reported.
        QTest::newRow("everything missing")
            << ""
            << ""
            << ""
            << ""
            << QStringList{"Please enter phone number", "Please enter a 6-digit verification code",
                           "Password must be 8-20 characters and include letters and numbers",
                           fine};
        // Eight letters are long enough but contain no digit. The trailing space counts as a
        // difference, so the confirmation is not trimmed before it is compared.
        QTest::newRow("letters only, confirmation with a trailing space")
            << kWangLocal << "123456"
            << "abcdefgh"
            << "abcdefgh "
            << QStringList{fine, fine,
                           "Password must be 8-20 characters and include letters and numbers",
                           "Passwords do not match"};
        // Ten letters, ten digits and one more letter: one over the limit of 20. The confirmation
        // matches and is not reported.
        QTest::newRow("21 characters, five-digit code")
            << kWangLocal << "12345"
            << "abcdefghij0123456789x"
            << "abcdefghij0123456789x"
            << QStringList{fine, "Please enter a 6-digit verification code",
                           "Password must be 8-20 characters and include letters and numbers",
                           fine};
        // The length is right, but the number begins with 2.
        QTest::newRow("not a Chinese mobile number")
            << "23800138001"
            << "123456"
            << "abcd1234"
            << "abcd1234" << QStringList{"Please enter a valid phone number", fine, fine, fine};
    }

    void fieldsAreCheckedWhenThePageIsSent()
    {
        QFETCH(QString, phone);
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QStringList, errors);
        ForgotPasswordPageState page;
        page.attach(m_app->container);
        page.setCountryCode("+86");
        page.setProperty("phone", phone);
        page.setProperty("code", code);
        page.setProperty("password", password);
        page.setProperty("confirmation", confirmation);
        page.submit();
        // All four are compared together, so every faulty field must be reported after one submit
        // and not just the first. The errors are there as soon as submit() returns.
        QCOMPARE((QStringList{page.phoneError(), page.codeError(), page.passwordError(),
                              page.confirmationError()}),
                 errors);
        // With any field at fault no request is started.
        QVERIFY(!page.submitting());
    }

    void resetWithTheSentCodeGoesBack()
    {
        // Asks the server for the code directly, past the field and its captcha. The scene is the
        // one the field uses for this page.
        QVERIFY(m_dev
                    ->post("/auth/phone-code", {{"phone", kWangPhone},
                                                {"scene", "forgot_password"},
                                                {"captcha", QJsonObject{{"lot_number", "l"},
                                                                        {"captcha_output", "o"},
                                                                        {"pass_token", "p"},
                                                                        {"gen_time", "1"}}}})
                    .isOk());
        ForgotPasswordPageState page;
        page.attach(m_app->container);
        QSignalSpy finished(&page, &ForgotPasswordPageState::finished);
        QSignalSpy succeeded(&page, &ForgotPasswordPageState::toastSuccess);
        page.setCountryCode("+86");
        // The spaces must be removed before sending: the code was issued for +8613800138001.
        page.setProperty("phone", " 138 0013 8001 ");
        page.setProperty("code", lastCode());
        page.setProperty("password", "Changed123");
        page.setProperty("confirmation", "Changed123");
        page.submit();
        // submit() returns while the request is still on its way; the result comes through the
        // signals.
        QVERIFY(page.submitting());
        QVERIFY(finished.wait(5000));
        QCOMPARE(succeeded.first().first().toString(),
                 QStringLiteral("Password reset. Please sign in again"));
        QVERIFY(!page.submitting());
        // Signing in with the new password shows that the server really changed it, beyond what
        // the toast says.
        waitForTask(m_app->auth().loginWithPassword(kWangPhone, "Changed123"));
        QCOMPARE(m_app->status(), AuthStatus::authenticated);
    }

    void codeNeedsAPhoneNumberFirst()
    {
        auto field = codeField(QString());
        QSignalSpy errors(field.get(), &VerificationCodeFieldState::toastError);
        field->sendCode();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("Please enter phone number"));
        // The number is checked before the captcha is shown, so the user does not solve one for
        // nothing. The button stays usable for another try.
        QCOMPARE(m_presenter.presented, 0);
        QVERIFY(field->canSend());
    }

    void passedCaptchaSendsTheCodeAndCountsDown()
    {
        auto field = codeField(kWangLocal);
        QSignalSpy sent(field.get(), &VerificationCodeFieldState::toastSuccess);
        field->sendCode();
        // The button is blocked from the tap on, before the captcha has ended, so a second tap
        // cannot start a second send.
        QVERIFY(field->sending());
        QVERIFY(!field->canSend());
        QCOMPARE(m_presenter.presented, 1);
        // Plays the page's last navigation. The session takes the captcha result from the part
        // after "#", and true means it recognised the address as the end.
        QVERIFY(m_presenter.session()->pageNavigating(
            QUrl(m_server->baseUrl().toString() +
                 "/captcha/v4/done#lot_number=L&captcha_output=O&pass_token=P&gen_time=1")));
        QVERIFY(sent.wait(5000));
        QCOMPARE(sent.first().first().toString(), QStringLiteral("Verification code sent"));
        QCOMPARE(codesSent(), 1);
        // The wait starts at 60 and the button shows it as "60s" in place of its label.
        QCOMPARE(field->countdown(), 60);
        QCOMPARE(field->buttonText(), QStringLiteral("60s"));
        // Allows three seconds for a tick that is due after one, so a slow machine does not fail
        // the test.
        QTRY_COMPARE_WITH_TIMEOUT(field->countdown(), 59, 3000);
        // Disabled while counting down: a tap sends nothing.
        field->sendCode();
        QCOMPARE(m_presenter.presented, 1);
    }

    void closedCaptchaLeavesTheButtonUsable()
    {
        auto field = codeField(kWangLocal);
        QSignalSpy errors(field.get(), &VerificationCodeFieldState::toastError);
        QSignalSpy sent(field.get(), &VerificationCodeFieldState::toastSuccess);
        field->sendCode();
        m_presenter.session()->pageClosed();
        // The end of the captcha reaches the field through the event loop, so the state is polled
        // and not read at once.
        QTRY_VERIFY(field->canSend());
        // Closing the captcha is reported once as an error, but it sends no code and starts no
        // countdown.
        QCOMPARE(errors.size(), 1);
        QCOMPARE(sent.size(), 0);
        QCOMPARE(field->countdown(), 0);
        QCOMPARE(codesSent(), 0);
    }

    // A passed captcha goes on to the server and a closed one ends in an error, so each way of
    // finishing a send is tried.
    void aGuardOnTheFieldSeesItGo_data()
    {
        QTest::addColumn<bool>("passed");
        QTest::newRow("captcha passed") << true;
        QTest::newRow("captcha closed") << false;
    }

    // Sending a code, whatever the captcha's end, leaves the field's guard count whole: a
    // guard that outlives the field sees it go instead of reading a count freed with it.
    void aGuardOnTheFieldSeesItGo()
    {
        QFETCH(bool, passed);
        auto field = codeField(kWangLocal);
        const QPointer<VerificationCodeFieldState> guard(field.get());
        // Earlier tests and rows have already raised the count, so only the increase is checked.
        const int presented = m_presenter.presented;
        field->sendCode();
        QTRY_COMPARE(m_presenter.presented, presented + 1);
        if (passed) {
            QVERIFY(m_presenter.session()->pageNavigating(
                QUrl(m_server->baseUrl().toString() +
                     "/captcha/v4/done#lot_number=L&captcha_output=O&pass_token=P&gen_time=1")));
        } else {
            m_presenter.session()->pageClosed();
        }
        // The field is destroyed only after the send has ended, so this covers what a finished
        // send leaves behind, not destruction in the middle of one.
        QTRY_VERIFY(!field->sending());
        field.reset();
        // Destroying a QObject clears the QPointers to it.
        QVERIFY(guard.isNull());
    }
};

QTEST_MAIN(ForgotPasswordPageTest)
#include "tst_forgot_password_page.moc"
