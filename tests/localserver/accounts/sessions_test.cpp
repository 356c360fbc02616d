// Tokens: rotation, reuse, expiry through the clock, revocation, restarts, and what is stored.
#include "account_fixture.h"
#include "localserver/testing/test_server.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace localserver;
using namespace account_fixture;

// Signs in to a running test server and checks when access and refresh tokens work and when they
// stop: after rotation, reuse, expiry, a password change or a restart. Access tokens are tried on
// /auth/profile through profileWorks(), refresh tokens through refresh(). A refresh uses up the
// token it is given, and replaying a used one ends the session, so the order of the checks inside
// a test matters. The tests share one server and one client, and init() resets the server in
// between; the test that needs a shorter token life starts a server of its own.
class SessionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void missingOrBadTokensAreUnauthorized_data();
    void missingOrBadTokensAreUnauthorized();
    void refreshRotatesAndReuseRevokes();
    void refreshErrors_data();
    void refreshErrors();
    void accessTokenExpiresWithTheClock();
    void refreshTokenExpiresAfterItsLife();
    void tokensSurviveARestart();
    void passwordResetSignsEveryDeviceOut();
    void passwordChangeKeepsTheCallersSession();
    void passwordChangeErrors_data();
    void passwordChangeErrors();
    void devSurfaceExpiresAndRevokesTokens();
    void secretsAreStoredOnlyAsHashes();

private:
    bool profileWorks(const QString& token);
    TestResponse refresh(const QString& refreshToken);

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TestClient> m_client;
};

void SessionsTest::initTestCase()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    m_client = std::make_unique<TestClient>(m_server->baseUrl(), m_server->devKey());
}

// Two of the tests change Wang's password. This reset is what lets the next test sign in with the
// usual one again.
void SessionsTest::init()
{
    QVERIFY(m_client->dev("POST", QStringLiteral("/__dev/reset")).isOk());
}

// Only a 401 with the code UNAUTHORIZED is taken quietly as a dead token. Another failure returns
// false too, but logs the body, so that a broken request can be told from an expired token.
bool SessionsTest::profileWorks(const QString& token)
{
    const TestResponse response = m_client->post(QStringLiteral("/auth/profile"), {}, token);
    if (response.status == 401 && response.code() == QLatin1String("UNAUTHORIZED"))
        return false;
    if (!response.isOk())
        qWarning() << "unexpected profile answer:" << response.body;
    return response.isOk();
}

// Gives back the whole answer, because some callers need the new session and others the failure
// code. After a success the caller has to go on with the refresh token in the answer, as the old
// one is spent.
TestResponse SessionsTest::refresh(const QString& refreshToken)
{
    return m_client->post(QStringLiteral("/auth/refresh"),
                          {{QStringLiteral("refresh_token"), refreshToken}});
}

void SessionsTest::missingOrBadTokensAreUnauthorized_data()
{
    QTest::addColumn<QByteArray>("authorization");
    QTest::newRow("no header") << QByteArray();
    // Here the header is sent with nothing after the scheme, while the row above sends no header.
    QTest::newRow("empty bearer") << QByteArray("Bearer ");
    QTest::newRow("unknown token")
        << QByteArray("Bearer 0123456789abcdefghijklmnopqrstuvwxyzABCDEFG");
    QTest::newRow("another scheme") << QByteArray("Basic dTEwMDAwMDE6VmFybWVzaDEyMw==");
    // A marker and not a header value. The test puts a real refresh token in its place, which it
    // can only get by signing in after init() has run.
    QTest::newRow("refresh token as access token") << QByteArray("refresh");
}

void SessionsTest::missingOrBadTokensAreUnauthorized()
{
    QFETCH(QByteArray, authorization);
    // QFETCH declares a local variable, so it can be overwritten. The token is a live one, so a
    // refusal shows that the server tells the two kinds of token apart.
    if (authorization == "refresh")
        authorization = "Bearer " + signIn(*m_client).refreshToken.toUtf8();
    QList<QPair<QByteArray, QByteArray>> headers{
        {QByteArray("Content-Type"), QByteArray("application/json")}};
    if (!authorization.isEmpty())
        headers.append({QByteArray("Authorization"), authorization});
    // send() takes the headers as raw bytes, so the Authorization value can be malformed or of
    // another scheme.
    const TestResponse response =
        m_client->send("POST", QStringLiteral("/api/app/v1/auth/profile"), "{}", headers);
    QCOMPARE(response.status, 401);
    QCOMPARE(response.code(), QStringLiteral("UNAUTHORIZED"));
}

// Takes one session through a refresh and then a replay of the old refresh token. The access
// tokens are tried before the replay, because the replay kills them.
void SessionsTest::refreshRotatesAndReuseRevokes()
{
    const Session first = signIn(*m_client);
    const TestResponse rotated = refresh(first.refreshToken);
    QVERIFY2(rotated.isOk(), rotated.body.constData());
    const Session second = sessionOf(rotated);
    QCOMPARE(second.userId, kWangId);
    QVERIFY(second.accessToken != first.accessToken);
    QVERIFY(second.refreshToken != first.refreshToken);
    QVERIFY(profileWorks(second.accessToken));
    QVERIFY2(profileWorks(first.accessToken), "access tokens issued before a refresh stay valid");

    // The rotated token is dead at once; using it again is taken as theft of the session.
    const TestResponse reused = refresh(first.refreshToken);
    QCOMPARE(reused.status, 401);
    QCOMPARE(reused.code(), QStringLiteral("UNAUTHORIZED"));
    // This refresh token has not been used yet, so its refusal comes from the replay alone, as
    // does that of both access tokens below.
    QCOMPARE(refresh(second.refreshToken).code(), QStringLiteral("UNAUTHORIZED"));
    QVERIFY(!profileWorks(second.accessToken));
    QVERIFY(!profileWorks(first.accessToken));

    // Other sessions of the user are untouched.
    const Session other = signIn(*m_client);
    QVERIFY(refresh(other.refreshToken).isOk());
}

void SessionsTest::refreshErrors_data()
{
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::newRow("unknown") << QJsonObject{{QStringLiteral("refresh_token"),
                                             QStringLiteral("no-such-token")}}
                             << 401 << "UNAUTHORIZED";
    QTest::newRow("empty") << QJsonObject{{QStringLiteral("refresh_token"), QString()}} << 401
                           << "UNAUTHORIZED";
    QTest::newRow("missing") << QJsonObject{} << 401 << "UNAUTHORIZED";
    // Only a value of the wrong type makes the request malformed. Unknown, empty and missing
    // tokens get the same 401.
    QTest::newRow("not a text") << QJsonObject{{QStringLiteral("refresh_token"), 42}} << 400
                                << "INVALID_REQUEST";
}

void SessionsTest::refreshErrors()
{
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    QFETCH(QString, code);
    const TestResponse response = m_client->post(QStringLiteral("/auth/refresh"), body);
    QCOMPARE(response.status, status);
    QCOMPARE(response.code(), code);
}

void SessionsTest::accessTokenExpiresWithTheClock()
{
    // A separate server keeps the five second life away from the shared one, and its clock is
    // moved by hand, so the test does not have to wait.
    TestServer shortLived({{QStringLiteral("access_token_ttl_seconds"), 5}});
    QVERIFY2(shortLived.isRunning(), qPrintable(shortLived.errorString()));
    TestClient client(shortLived.baseUrl(), shortLived.devKey());
    const TestResponse signedIn =
        client.post(QStringLiteral("/auth/login"), passwordLogin(kWangPhone, kDemoPassword));
    QCOMPARE(signedIn.data().value(QStringLiteral("expires_in")).toInt(), 5);
    const Session session = sessionOf(signedIn);
    QVERIFY(client.post(QStringLiteral("/auth/profile"), {}, session.accessToken).isOk());

    // Moves the clock by the token's whole life. Its age is now at least 5000 ms, so it has to be
    // refused.
    shortLived.clock().advanceMs(5 * 1000);
    const TestResponse expired =
        client.post(QStringLiteral("/auth/profile"), {}, session.accessToken);
    QCOMPARE(expired.status, 401);
    QCOMPARE(expired.code(), QStringLiteral("UNAUTHORIZED"));

    // The client's road: one refresh, then the resend succeeds.
    const Session renewed =
        sessionOf(client.post(QStringLiteral("/auth/refresh"),
                              {{QStringLiteral("refresh_token"), session.refreshToken}}));
    // The new token's life counts from the refresh. With the end of the old one it would already
    // be refused here.
    QVERIFY(client.post(QStringLiteral("/auth/profile"), {}, renewed.accessToken).isOk());
}

void SessionsTest::refreshTokenExpiresAfterItsLife()
{
    const Session session = signIn(*m_client);
    // Thirty days are 2592000000 ms, more than a 32-bit int can hold, so the LL on the first
    // factor makes the whole product 64-bit. Taking 1000 ms off leaves the token in its last
    // second, where it must still work.
    m_server->clock().advanceMs(30LL * 24 * 3600 * 1000 - 1000);
    const TestResponse stillAlive = refresh(session.refreshToken);
    QVERIFY(stillAlive.isOk());
    // The token in use is now the rotated one, so this second step covers a full life from its own
    // issue and not from the sign-in.
    m_server->clock().advanceMs(30LL * 24 * 3600 * 1000);
    QCOMPARE(refresh(sessionOf(stillAlive).refreshToken).code(), QStringLiteral("UNAUTHORIZED"));
}

void SessionsTest::tokensSurviveARestart()
{
    const Session session = signIn(*m_client);
    QVERIFY2(m_server->restart(), qPrintable(m_server->errorString()));
    // The old client was built with the base URL and dev key from before the restart, so a new one
    // is made from the current values. The session's tokens stay the same, which is the point of
    // the test.
    m_client = std::make_unique<TestClient>(m_server->baseUrl(), m_server->devKey());
    QVERIFY(profileWorks(session.accessToken));
    QVERIFY(refresh(session.refreshToken).isOk());
}

// The reset is made with a phone code and without an access token, so there is no calling session
// to spare: both sessions must end.
void SessionsTest::passwordResetSignsEveryDeviceOut()
{
    const Session desktop = signIn(*m_client);
    const Session phone = signIn(*m_client);
    const QString code = requestCode(*m_client, kWangPhone, QStringLiteral("forgot_password"));
    QVERIFY(m_client
                ->post(QStringLiteral("/auth/password/forgot"),
                       {{QStringLiteral("phone"), kWangPhone},
                        {QStringLiteral("verification_code"), code},
                        {QStringLiteral("new_password"), QStringLiteral("Reset2024x")},
                        {QStringLiteral("confirm_password"), QStringLiteral("Reset2024x")}})
                .isOk());
    for (const Session& session : {desktop, phone}) {
        QVERIFY(!profileWorks(session.accessToken));
        QCOMPARE(refresh(session.refreshToken).code(), QStringLiteral("UNAUTHORIZED"));
    }
}

// Unlike a reset, this change is made from within a session, and that session is the one that
// stays alive.
void SessionsTest::passwordChangeKeepsTheCallersSession()
{
    // A sign-in takes its device id from the client, so the id is set before the call. Wang's two
    // sessions then belong to different devices.
    m_client->setDeviceId(QStringLiteral("desktop"));
    const Session caller = signIn(*m_client);
    m_client->setDeviceId(QStringLiteral("phone"));
    const Session other = signIn(*m_client);
    const Session someoneElse = signIn(*m_client, kAnnaPhone);

    const TestResponse changed =
        m_client->post(QStringLiteral("/auth/password"),
                       {{QStringLiteral("new_password"), QStringLiteral("Changed2024")},
                        {QStringLiteral("confirm_password"), QStringLiteral("Changed2024")}},
                       caller.accessToken);
    QVERIFY2(changed.isOk(), changed.body.constData());
    // The access token is tried first, since the refresh after it replaces the caller's refresh
    // token.
    QVERIFY(profileWorks(caller.accessToken));
    QVERIFY(refresh(caller.refreshToken).isOk());
    QVERIFY(!profileWorks(other.accessToken));
    QCOMPARE(refresh(other.refreshToken).code(), QStringLiteral("UNAUTHORIZED"));
    // Anna's session shows that the sign-out reaches only the user whose password was changed.
    QVERIFY(profileWorks(someoneElse.accessToken));
    QVERIFY(m_client
                ->post(QStringLiteral("/auth/login"),
                       passwordLogin(kWangPhone, QStringLiteral("Changed2024")))
                .isOk());
}

void SessionsTest::passwordChangeErrors_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    // The user already has this password, and setting it again is answered as a bad credential
    // rather than a malformed request.
    QTest::newRow("same as the current one")
        << kDemoPassword << kDemoPassword << true << 400 << "INVALID_CREDENTIAL";
    // The text has letters and digits, so its length is the one thing wrong with it.
    QTest::newRow("too short") << "abc123"
                               << "abc123" << true << 400 << "INVALID_REQUEST";
    QTest::newRow("confirmation differs") << "Changed2024"
                                          << "Changed2025" << true << 400 << "INVALID_REQUEST";
    // The password itself would be accepted, so the 401 can only come from the missing token.
    QTest::newRow("no token") << "Changed2024"
                              << "Changed2024" << false << 401 << "UNAUTHORIZED";
}

void SessionsTest::passwordChangeErrors()
{
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(bool, withToken);
    QFETCH(int, status);
    QFETCH(QString, code);
    const QString token = withToken ? signIn(*m_client).accessToken : QString();
    const TestResponse response =
        m_client->post(QStringLiteral("/auth/password"),
                       {{QStringLiteral("new_password"), password},
                        {QStringLiteral("confirm_password"), confirmation}},
                       token);
    QCOMPARE(response.status, status);
    QCOMPARE(response.code(), code);
}

void SessionsTest::devSurfaceExpiresAndRevokesTokens()
{
    const Session session = signIn(*m_client, kEmilyPhone);
    const TestResponse expired = m_client->dev(
        "POST", QStringLiteral("/__dev/users/") + kEmilyId + QStringLiteral("/tokens/expire"),
        {{QStringLiteral("kind"), QStringLiteral("access")}});
    // One sign-in has issued one access token, and the refresh token is not counted. It is still
    // alive and renews the session below.
    QCOMPARE(expired.data().value(QStringLiteral("tokens")).toInt(), 1);
    QVERIFY(!profileWorks(session.accessToken));
    const Session renewed = sessionOf(refresh(session.refreshToken));
    QVERIFY(profileWorks(renewed.accessToken));

    // By phone number too; revoking refresh tokens leaves the access token until it expires.
    QVERIFY(m_client
                ->dev("POST", QStringLiteral("/__dev/users/%2B12025550123/tokens/revoke"),
                      {{QStringLiteral("kind"), QStringLiteral("refresh")}})
                .isOk());
    // Tried before the refresh, because presenting a dead refresh token can end the session along
    // with its access token. The revoke above spells out Emily's number with %2B for the plus
    // sign, so it has to change together with kEmilyPhone.
    QVERIFY(profileWorks(renewed.accessToken));
    QCOMPARE(refresh(renewed.refreshToken).code(), QStringLiteral("UNAUTHORIZED"));

    // The body names no kind, yet the answer is about the user, whose id does not exist.
    QCOMPARE(m_client->dev("POST", QStringLiteral("/__dev/users/u0000000/tokens/revoke")).code(),
             QStringLiteral("USER_NOT_FOUND"));
    // Here the user exists, so it is the unknown kind that gets refused.
    QCOMPARE(
        m_client
            ->dev("POST",
                  QStringLiteral("/__dev/users/") + kEmilyId + QStringLiteral("/tokens/revoke"),
                  {{QStringLiteral("kind"), QStringLiteral("some")}})
            .code(),
        QStringLiteral("INVALID_REQUEST"));
}

// Opens a session and has a phone code sent first, so that the server holds real secrets. Then it
// reads the users table and searches the raw bytes of the database files.
void SessionsTest::secretsAreStoredOnlyAsHashes()
{
    const Session session = signIn(*m_client);
    const QString code = requestCode(*m_client, kAnnaPhone, QStringLiteral("login"));

    Database& database = m_server->context().database();
    QSqlQuery hashes = database.exec(QStringLiteral("SELECT password_hash FROM users ORDER BY id"));
    QStringList stored;
    while (hashes.next())
        stored.append(hashes.value(0).toString());
    // This also guards at(0) and at(1) below, which must not be reached with fewer than two rows.
    QCOMPARE(stored.size(), 3);
    // The expected form is the scheme, a number and two non-empty parts, with dollar signs in
    // between. The doubled backslashes make those literal dollars; the last dollar is the end of
    // the text.
    for (const QString& hash : std::as_const(stored))
        QVERIFY2(QRegularExpression(QStringLiteral("^pbkdf2-sha256\\$[0-9]+\\$[^$]+\\$[^$]+$"))
                     .match(hash)
                     .hasMatch(),
                 qPrintable(hash));
    QVERIFY2(stored.at(0) != stored.at(1),
             "the same password must hash differently under different salts");

    // Nothing secret in clear anywhere in the database files (WAL included).
    QByteArray files;
    // The pattern also takes the files SQLite keeps next to the main one, such as
    // server.sqlite-wal, where recent writes can sit before they reach the main file.
    for (const QString& name :
         QDir(m_server->dataDir()).entryList({QStringLiteral("server.sqlite*")}, QDir::Files)) {
        QFile file(m_server->dataDir() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        files += file.readAll();
    }
    // If the pattern matched no file, the searches below would all pass on an empty buffer.
    QVERIFY(!files.isEmpty());
    QVERIFY(!files.contains(kDemoPassword.toUtf8()));
    QVERIFY(!files.contains(session.accessToken.toUtf8()));
    QVERIFY(!files.contains(session.refreshToken.toUtf8()));
    QVERIFY(!files.contains(code.toUtf8()));
}

// The tests need an event loop for their network traffic but no window, hence the main() without a
// GUI.
QTEST_GUILESS_MAIN(SessionsTest)
#include "sessions_test.moc"
