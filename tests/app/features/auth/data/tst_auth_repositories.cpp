/*
 * Each test sets one canned status and body, runs a repository coroutine to its end, then compares
 * the value or message key it gave and the requests the server captured. The server's handler
 * reads the canned answer when a request arrives, so an answer must be set before the call it is
 * meant for. A new server and app are made for every test and begin with a successful session
 * answer, so a test that sets nothing gets a good login. Tokens are written straight into the
 * app's secret store instead of being earned by signing in. The last test uses no HTTP at all and
 * parses session objects directly.
 */
#include "app/core/logger/captured_log.h"
#include "app/core/network/scripted_http_server.h"
#include "app/features/auth/auth_test_app.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/data/qr_login_repository.h"
#include "features/auth/models/auth_exception.h"
#include "support/wait_for_task.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// In the international form the repositories accept. The same digits without the plus are the
// rejected login in inputIsCheckedBeforeAnythingIsSent().
const QString kPhone = QStringLiteral("+8613800138001");
// Ten characters with letters and digits, so it passes the password rules and a test that expects
// some other failure gets as far as that failure.
const QString kPassword = QStringLiteral("Varmesh123");

// Builds the backend's outer object as bytes. Data is used only with the code "OK": envelope("X",
// data) drops it and gives {"code":"X","data":null,"message":"answer"}.
QByteArray envelope(const QString& code, const QJsonObject& data = {})
{
    QJsonObject body{{"code", code}, {"message", "answer"}};
    // A default QJsonValue is JSON null, so a failure has a null data key, while a success without
    // data still has an empty object.
    body.insert("data", code == QLatin1String("OK") ? QJsonValue(data) : QJsonValue());
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// A session answer with all its fields in their proper types. Passing false leaves the refresh
// token key out altogether; the key with a null value is another case, covered in
// sessionAnswersAreStrict_data().
QJsonObject sessionData(bool withRefreshToken = true)
{
    QJsonObject data{{"user", QJsonObject{{"id", "u1000001"}, {"phone", kPhone}}},
                     {"access_token", "access-1"},
                     {"token_type", "Bearer"},
                     {"expires_in", 600}};
    if (withRefreshToken) {
        data.insert("refresh_token", "refresh-1");
    }
    return data;
}

// Runs the task and turns its failure into text that can be compared. Only AuthException is
// caught, so any other exception escapes into the test. The task's result is dropped, and success
// gives a text that equals no expected key, so a call that should have failed cannot pass
// unnoticed.
template <class T> QString keyOf(QCoro::Task<T> task)
{
    try {
        waitForTask(std::move(task));
    } catch (const AuthException& error) {
        return error.messageKey();
    }
    return QStringLiteral("(no failure)");
}

// A body that is not a JSON object comes back as an empty object. A check that a key is absent
// would then hold by itself, so pair it with a check on a key that must be there.
QJsonObject bodyOf(const CapturedRequest& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

// The account and QR-login repositories against a scripted backend: what they check before
// sending, what they send, and how every failure becomes a message key.
class AuthRepositoriesTest : public QObject {
    Q_OBJECT

private:
    // Made before the app, which needs its address, and released after it.
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<AuthTestApp> m_app;
    // Status and body of the next answers. The handler reads both members at the time of each
    // request.
    int m_status = 200;
    QByteArray m_answer;

    // Usable only between init() and cleanup(), since m_app is null outside them.
    AuthRepository& auth() { return m_app->container.read(authRepositoryProvider); }
    QrLoginRepository& qr() { return m_app->container.read(qrLoginRepositoryProvider); }

    // Stays in force for every later request until it is called again. It has no effect once a
    // test has put its own handler in place of the one from init().
    void answer(int status, const QByteArray& body)
    {
        m_status = status;
        m_answer = body;
    }

    // Writes the entries the repositories take their tokens from. The scripted server checks no
    // token, so the values can be anything a test wants to find again in a request.
    void storeTokens(const QString& access, const QString& refresh)
    {
        m_app->secrets.setEntry(QStringLiteral("access_token"), access);
        m_app->secrets.setEntry(QStringLiteral("refresh_token"), refresh);
    }

private Q_SLOTS:
    // install() also returns the log, which is why the tests call it again wherever they read or
    // clear it.
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        m_server = std::make_unique<ScriptedHttpServer>();
        // Captures the test object and not a copy of the answer, so answer() can change the reply
        // between two calls without a new handler.
        m_server->setHandler([this](const CapturedRequest&, QTcpSocket* socket) {
            ScriptedHttpServer::respond(socket, m_status, m_answer);
        });
        m_app = std::make_unique<AuthTestApp>(m_server->baseUrl());
        answer(200, envelope("OK", sessionData()));
        // Cleared last, so that nothing logged while the app was being built can decide a test's
        // check of the log.
        CapturedLog::install().clear();
    }

    void cleanup()
    {
        // The app goes first, while the server it was pointed at still exists.
        m_app.reset();
        m_server.reset();
    }

    // Holds the calls as functions so that each one runs only when the loop reaches it. No tokens
    // are stored, so the rows that need one fail for that reason. Rows with two faults at once fix
    // the order of the checks: "short1" without a token must report the length, not the missing
    // token.
    void inputIsCheckedBeforeAnythingIsSent()
    {
        using Check = std::function<QString()>;
        const GeetestCaptchaResult captcha{"l", "o", "p", "1"};
        const QList<std::tuple<const char*, Check, const char*>> checks{
            {"login: no plus",
             [&] { return keyOf(auth().loginWithPassword("8613800138001", "x")); },
             "errorInvalidPhone"},
            {"login: empty password", [&] { return keyOf(auth().loginWithPassword(kPhone, "")); },
             "errorPasswordRequired"},
            {"sms: five characters",
             [&] { return keyOf(auth().loginWithSmsCode(kPhone, "12345")); },
             "errorVerificationCodeInvalid"},
            {"register: terms",
             [&] {
                 // Only the last argument is at fault: the same call with true reaches the server
                 // in failuresWithoutABackendAnswerUseTheFallback().
                 return keyOf(
                     auth().registerAccount(kPhone, kPassword, kPassword, "123456", false));
             },
             "errorAgreeTermsRequired"},
            {"register: mismatch before the code",
             [&] {
                 // Two faults at once: the passwords differ in their last digit and the code has
                 // one character. The expected key shows that the passwords are compared first.
                 return keyOf(auth().registerAccount(kPhone, kPassword, "Varmesh124", "1", true));
             },
             "errorPasswordMismatch"},
            {"reset: code",
             [&] { return keyOf(auth().resetPassword(kPhone, "1234567", kPassword, kPassword)); },
             "errorVerificationCodeInvalid"},
            {"change: no token", [&] { return keyOf(auth().changePassword(kPassword, kPassword)); },
             "errorUnauthorized"},
            {"change: passwords before the token",
             [&] { return keyOf(auth().changePassword("short1", "short1")); },
             "errorPasswordTooShort"},
            {"refresh: no refresh token", [&] { return keyOf(auth().refreshSession()); },
             "errorUnauthorized"},
            {"profile: no token",
             [&] { return keyOf(auth().updateProfile({.displayName = QStringLiteral("x")})); },
             "errorUnauthorized"},
            {"phone code: phone",
             [&] { return keyOf(auth().sendPhoneVerificationCode("+86", captcha, "login")); },
             "errorInvalidPhone"},
            {"scan: no token", [&] { return keyOf(qr().scanTicket("t")); }, "errorUnauthorized"},
            {"confirm: no token", [&] { return keyOf(qr().confirmTicket("t")); },
             "errorUnauthorized"},
            {"cancel: no token", [&] { return keyOf(qr().cancelTicket("t")); },
             "errorUnauthorized"},
        };
        // Ends at the first row whose key differs and prints that row's name.
        for (const auto& [name, check, key] : checks) {
            QVERIFY2(check() == QLatin1String(key), name);
        }
        // An entry that exists but is empty must count as no refresh token, just like a missing
        // one.
        m_app->secrets.setEntry(QStringLiteral("refresh_token"), QString());
        QCOMPARE(keyOf(auth().refreshSession()), QStringLiteral("errorUnauthorized"));
        // Shows that the keys came from local checks: one request from any of the calls above
        // would be listed here.
        QVERIFY(m_server->requests().isEmpty());
    }

    // Uses a password with a leading and an inner space, so trimming or collapsing spaces would
    // show up in the body.
    void passwordLoginSendsThePasswordUnchanged()
    {
        const AuthSession session =
            waitForTask(auth().loginWithPassword(kPhone, QStringLiteral(" Pass word1")));
        QCOMPARE(session.user.id, QStringLiteral("u1000001"));
        QCOMPARE(session.tokens.refreshToken, QStringLiteral("refresh-1"));
        const CapturedRequest& request = m_server->requests().constLast();
        QCOMPARE(request.url.path(), QStringLiteral("/api/app/v1/auth/login"));
        QCOMPARE(bodyOf(request).value("password").toString(), QStringLiteral(" Pass word1"));
        QCOMPARE(bodyOf(request).value("login_type").toString(), QStringLiteral("password"));
        QVERIFY(request.header("Authorization").isEmpty());
        // The text searched for lacks the leading space, so a trimmed copy of the password in the
        // log would be found as well.
        QVERIFY(!CapturedLog::install().contains(QStringLiteral("Pass word1")));
    }

    void callsForTheUserCarryTheToken()
    {
        storeTokens(QStringLiteral("access-9"), QStringLiteral("refresh-9"));
        // A profile answer has the user's fields directly in data, not under a "user" key as in a
        // session.
        answer(200, envelope("OK", QJsonObject{{"id", "u1"}, {"display_name", "Mei"}}));
        const AuthUser user = waitForTask(auth().updateProfile(
            {.displayName = QStringLiteral("  Mei "), .translationAuto = false}));
        QCOMPARE(user.displayName, QStringLiteral("Mei"));
        const CapturedRequest& request = m_server->requests().constLast();
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer access-9"));
        const QJsonObject body = bodyOf(request);
        // The name went in as "  Mei " and is sent trimmed. The returned user proves nothing about
        // this, because its name comes from the canned answer.
        QCOMPARE(body.value("display_name").toString(), QStringLiteral("Mei"));
        // An explicit false must be sent. Treating it as unset would make it impossible to turn
        // the option off.
        QCOMPARE(body.value("translation_auto"), QJsonValue(false));
        // Fields the caller did not set are left out, not sent as null.
        QVERIFY(!body.contains("avatar_url"));
        QVERIFY(!body.contains("bio"));

        // The refresh reads a whole session, so the profile answer set above would not do.
        answer(200, envelope("OK", sessionData()));
        waitForTask(auth().refreshSession());
        QCOMPARE(bodyOf(m_server->requests().constLast()).value("refresh_token").toString(),
                 QStringLiteral("refresh-9"));
        // An access token is stored at this point, yet the refresh goes out without it: the
        // refresh token in the body is all it carries.
        QVERIFY(m_server->requests().constLast().header("Authorization").isEmpty());
    }

    void phoneCodeSendsTheCaptchaAndReadsTheWait()
    {
        // Success with empty data: with no "resend_after" the wait falls back to 60 seconds.
        answer(200, envelope("OK"));
        const GeetestCaptchaResult captcha{"lot", "output", "pass", "170"};
        QCOMPARE(waitForTask(auth().sendPhoneVerificationCode(kPhone, captcha, "register")), 60);
        const QJsonObject body = bodyOf(m_server->requests().constLast());
        QCOMPARE(body.value("scene").toString(), QStringLiteral("register"));
        QCOMPARE(body.value("captcha").toObject(), captcha.toJson());

        answer(200, envelope("OK", {{"resend_after", 45}}));
        QCOMPARE(waitForTask(auth().sendPhoneVerificationCode(kPhone, captcha, "login")), 45);
        // The number 45 is taken as it is, but the text "45" is neither converted nor replaced by
        // the default of 60; the call fails.
        answer(200, envelope("OK", {{"resend_after", "45"}}));
        QCOMPARE(keyOf(auth().sendPhoneVerificationCode(kPhone, captcha, "login")),
                 QStringLiteral("errorRequestFailed"));
    }

    // Each row gives a backend code, the key it becomes on login and the key it becomes on a
    // password change. The change keeps the login's key for INVALID_REQUEST, UNAUTHORIZED and
    // INTERNAL_ERROR, has a key of its own for INVALID_CREDENTIAL, and reports the other codes as
    // errorPasswordChangeFailed.
    void backendCodesBecomeMessageKeys_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("loginKey");
        QTest::addColumn<QString>("changeKey");
        QTest::newRow("credential") << "INVALID_CREDENTIAL"
                                    << "errorInvalidCredential"
                                    << "errorNewPasswordSameAsCurrent";
        QTest::newRow("user") << "USER_NOT_FOUND"
                              << "errorUserNotFound"
                              << "errorPasswordChangeFailed";
        QTest::newRow("email") << "EMAIL_ALREADY_EXISTS"
                               << "errorEmailAlreadyExists"
                               << "errorPasswordChangeFailed";
        QTest::newRow("phone") << "PHONE_ALREADY_EXISTS"
                               << "errorPhoneAlreadyExists"
                               << "errorPasswordChangeFailed";
        QTest::newRow("frequent") << "PHONE_CODE_TOO_FREQUENT"
                                  << "errorPhoneCodeTooFrequent"
                                  << "errorPasswordChangeFailed";
        QTest::newRow("sms") << "SMS_UNAVAILABLE"
                             << "errorSmsUnavailable"
                             << "errorPasswordChangeFailed";
        QTest::newRow("code") << "INVALID_PHONE_CODE"
                              << "errorInvalidPhoneCode"
                              << "errorPasswordChangeFailed";
        QTest::newRow("captcha") << "INVALID_CAPTCHA"
                                 << "errorCaptchaFailed"
                                 << "errorPasswordChangeFailed";
        QTest::newRow("captcha down") << "CAPTCHA_UNAVAILABLE"
                                      << "errorCaptchaUnavailable"
                                      << "errorPasswordChangeFailed";
        QTest::newRow("request") << "INVALID_REQUEST"
                                 << "errorInvalidRequest"
                                 << "errorInvalidRequest";
        QTest::newRow("unauthorized") << "UNAUTHORIZED"
                                      << "errorUnauthorized"
                                      << "errorUnauthorized";
        QTest::newRow("im") << "IM_UNAVAILABLE"
                            << "errorImUnavailable"
                            << "errorPasswordChangeFailed";
        QTest::newRow("internal") << "INTERNAL_ERROR"
                                  << "errorInternalError"
                                  << "errorInternalError";
        // A code the login does not know becomes errorRequestFailed, not errorLoginFailed. The
        // latter appears when a successful answer cannot be read, as in
        // failuresWithoutABackendAnswerUseTheFallback().
        QTest::newRow("unknown") << "SOMETHING_NEW"
                                 << "errorRequestFailed"
                                 << "errorPasswordChangeFailed";
        QTest::newRow("empty code") << ""
                                    << "errorRequestFailed"
                                    << "errorPasswordChangeFailed";
    }

    void backendCodesBecomeMessageKeys()
    {
        QFETCH(QString, code);
        // The status is 400 for every row, so the differing keys can only come from the code in
        // the body.
        answer(400, envelope(code));
        QTEST(keyOf(auth().loginWithPassword(kPhone, kPassword)), "loginKey");
        // Without a stored token the password change stops before sending with errorUnauthorized,
        // which would hide the mapping under test.
        storeTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1"));
        QTEST(keyOf(auth().changePassword(kPassword, kPassword)), "changeKey");
    }

    // Codes are matched exactly, letter case included: qrLoginTicketExpired has its own key, while
    // QR_LOGIN_TICKET_EXPIRED ends in the general one.
    void qrCodesBecomeMessageKeys_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::newRow("not found") << "qrLoginTicketNotFound"
                                   << "errorQrTicketNotFound";
        QTest::newRow("expired") << "qrLoginTicketExpired"
                                 << "errorQrTicketExpired";
        QTest::newRow("state") << "qrLoginTicketInvalidState"
                               << "errorQrTicketInvalidState";
        QTest::newRow("unauthorized") << "UNAUTHORIZED"
                                      << "errorUnauthorized";
        QTest::newRow("internal") << "INTERNAL_ERROR"
                                  << "errorInternalError";
        QTest::newRow("upper case") << "QR_LOGIN_TICKET_EXPIRED"
                                    << "errorRequestFailed";
    }

    void qrCodesBecomeMessageKeys()
    {
        QFETCH(QString, code);
        // Every row answers 404, even the expired and unauthorized ones, so the code decides and
        // not the status. No token is stored either: asking for a ticket's status does not need
        // one.
        answer(404, envelope(code));
        QTEST(keyOf(qr().getTicketStatus("t1")), "key");
    }

    void failuresWithoutABackendAnswerUseTheFallback()
    {
        // The code is "OK", but the data holds a user and no tokens, so no session can be read
        // from it. Login then reports its own fallback key.
        answer(200, envelope("OK", QJsonObject{{"user", QJsonObject{{"id", "u1"}}}}));
        QCOMPARE(keyOf(auth().loginWithPassword(kPhone, kPassword)),
                 QStringLiteral("errorLoginFailed"));
        QVERIFY(CapturedLog::install().contains(QStringLiteral("Password login request failed")));

        // Drops the connection without any reply. From here on the canned answer is no longer
        // used.
        m_server->setHandler([](const CapturedRequest&, QTcpSocket* socket) { socket->abort(); });
        QCOMPARE(keyOf(auth().registerAccount(kPhone, kPassword, kPassword, "123456", true)),
                 QStringLiteral("errorRegisterFailed"));
        QCOMPARE(keyOf(auth().resetPassword(kPhone, "123456", kPassword, kPassword)),
                 QStringLiteral("errorPasswordResetFailed"));
        // Creating a ticket falls back to the general key, unlike register and reset above, which
        // each have their own.
        QCOMPARE(keyOf(qr().createTicket()), QStringLiteral("errorRequestFailed"));
        QVERIFY(CapturedLog::install().contains(QStringLiteral("Create qr login ticket failed")));
    }

    // Only exact lower-case texts are recognised. "Pending" with a capital, a missing status and
    // the number 1 all read as expired, not as a failed call. The confirmed status has its own
    // test because it needs a session beside it.
    void ticketStatuses_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QrLoginTicketStatus>("status");
        QTest::newRow("pending") << QJsonObject{{"status", "pending"}}
                                 << QrLoginTicketStatus::pending;
        QTest::newRow("scanned") << QJsonObject{{"status", "scanned"}}
                                 << QrLoginTicketStatus::scanned;
        QTest::newRow("cancelled")
            << QJsonObject{{"status", "cancelled"}} << QrLoginTicketStatus::cancelled;
        QTest::newRow("other text")
            << QJsonObject{{"status", "Pending"}} << QrLoginTicketStatus::expired;
        QTest::newRow("none") << QJsonObject{} << QrLoginTicketStatus::expired;
        QTest::newRow("not a text") << QJsonObject{{"status", 1}} << QrLoginTicketStatus::expired;
    }

    void ticketStatuses()
    {
        QFETCH(QJsonObject, data);
        answer(200, envelope("OK", data));
        const QrLoginTicketState state = waitForTask(qr().getTicketStatus("t1"));
        QTEST(state.status, "status");
        // None of these statuses may bring a session along.
        QVERIFY(!state.session);
    }

    void confirmedTicketCarriesTheSession()
    {
        // The session's fields and the status lie side by side in the same data object. Leaving
        // out the refresh token is allowed and reads as none.
        QJsonObject data = sessionData(false);
        data.insert("status", "confirmed");
        answer(200, envelope("OK", data));
        const QrLoginTicketState state = waitForTask(qr().getTicketStatus("t1"));
        QCOMPARE(state.status, QrLoginTicketStatus::confirmed);
        QCOMPARE(state.session->tokens.accessToken, QStringLiteral("access-1"));
        QVERIFY(!state.session->tokens.refreshToken);

        // Confirmed, but with no access token. The whole call must fail, so that a caller never
        // gets a confirmed state without a session.
        answer(200, envelope("OK", QJsonObject{{"status", "confirmed"},
                                               {"user", QJsonObject{{"id", "u1"}}}}));
        QCOMPARE(keyOf(qr().getTicketStatus("t1")), QStringLiteral("errorRequestFailed"));
    }

    void ticketIsOnePathSegment()
    {
        answer(200, envelope("OK", {{"status", "pending"}}));
        // Unescaped, the slashes would lead to another endpoint, and the "?" and "#" would begin a
        // query and a fragment.
        waitForTask(qr().getTicketStatus(QStringLiteral("../../auth/profile?x=1#y")));
        // path() decodes by default, which would turn %2F back into a slash and hide whether it
        // had been escaped.
        QCOMPARE(m_server->requests().constLast().url.path(QUrl::FullyEncoded),
                 QStringLiteral(
                     "/api/app/v1/auth/qr-login/tickets/..%2F..%2Fauth%2Fprofile%3Fx%3D1%23y"));

        // Unlike reading the status, scanning is done for the signed-in user and stops with
        // errorUnauthorized when there is no token.
        storeTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1"));
        answer(200, envelope("OK", {{"device", QJsonObject{{"os", "macos"}, {"name", "Desk"}}}}));
        const QrLoginScanResult scan = waitForTask(qr().scanTicket(QStringLiteral("Ab_1")));
        // The label is the system followed by the name in full-width brackets.
        QCOMPARE(scan.device.label(), QStringLiteral("macos（Desk）"));
        QCOMPARE(m_server->requests().constLast().url.path(),
                 QStringLiteral("/api/app/v1/auth/qr-login/tickets/Ab_1/scan"));
        QCOMPARE(m_server->requests().constLast().header("Authorization"),
                 QByteArray("Bearer access-1"));
    }

    // Each row copies the complete session and changes a single field, so a wrong result points at
    // that field.
    void sessionAnswersAreStrict_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<bool>("readable");
        QJsonObject good = sessionData();
        QTest::newRow("complete") << good << true;
        QJsonObject nullRefresh = good;
        nullRefresh.insert("refresh_token", QJsonValue());
        QTest::newRow("null refresh token") << nullRefresh << true;
        QJsonObject numberToken = good;
        numberToken.insert("access_token", 5);
        QTest::newRow("numeric token") << numberToken << false;
        QJsonObject fraction = good;
        // The expiry must be a whole number: 600 is read, 1.5 is refused, and so is the text "600"
        // in the next row.
        fraction.insert("expires_in", 1.5);
        QTest::newRow("fractional expiry") << fraction << false;
        QJsonObject textExpiry = good;
        textExpiry.insert("expires_in", "600");
        QTest::newRow("text expiry") << textExpiry << false;
        QJsonObject noUser = good;
        noUser.remove("user");
        QTest::newRow("no user") << noUser << false;
        QJsonObject badUser = good;
        // A fault inside the nested user makes the whole session unreadable.
        badUser.insert("user", QJsonObject{{"id", "u1"}, {"translation_auto", "yes"}});
        QTest::newRow("user field of another type") << badUser << false;
    }

    void sessionAnswersAreStrict()
    {
        QFETCH(QJsonObject, data);
        QFETCH(bool, readable);
        bool read = true;
        // Any standard exception counts as refused; which type is thrown is not checked here.
        try {
            AuthSession::fromJson(data);
        } catch (const std::exception&) {
            read = false;
        }
        QCOMPARE(read, readable);
    }
};

// Makes a QCoreApplication, which is enough for sockets and their event loop. The .moc include
// after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(AuthRepositoriesTest)
#include "tst_auth_repositories.moc"
