// Wrong passwords at sign-in are limited per account and address and per address, for a while.
#include "account_fixture.h"
#include "localserver/testing/test_server.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>

using namespace localserver;
using namespace account_fixture;

// Drives the server's sign-in endpoint through scripted sequences of right and wrong passwords and
// checks the answer code after each one. One server with small limits is started for the whole
// class, and each test begins with its data reset and its clock frozen. The table test feeds its
// steps to login(), which signs in through the shared client or, for steps marked @other, through
// a raw socket bound to a second loopback address. The last two tests bypass the step language:
// one reads the refusal in full, the other sends its guesses without waiting for answers.
class SignInThrottleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void wrongPasswords_data();
    void wrongPasswords();
    void refusalSaysWhenToTryAgain();
    void guessesSentAtOnceCountWhileTheyAreChecked();

private:
    QString login(const QString& step);
    QString loginFromOtherAddress(const QJsonObject& body);

    // Declared before the client, so it is destroyed after it.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TestClient> m_client;
};

void SignInThrottleTest::initTestCase()
{
    // The two limits differ so that a test can tell which one refused: three failures lock one
    // account while the address still has two left.
    m_server = std::make_unique<TestServer>(
        QJsonObject{{QStringLiteral("sign_in_max_failures"), 3},
                    {QStringLiteral("sign_in_max_failures_per_address"), 5},
                    {QStringLiteral("sign_in_failure_window_seconds"), 60}});
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    m_client = std::make_unique<TestClient>(m_server->baseUrl(), m_server->devKey());
}

void SignInThrottleTest::init()
{
    // The server is shared, so failures counted in one test would otherwise lock accounts in the
    // next.
    QVERIFY(m_client->dev("POST", QStringLiteral("/__dev/reset")).isOk());
    // Time moves only by the steps, however long a password check takes on a loaded machine.
    m_server->clock().freeze();
}

// A raw request from 127.0.0.2: the server sees another client address than the TestClient's.
QString SignInThrottleTest::loginFromOtherAddress(const QJsonObject& body)
{
    QTcpSocket socket;
    if (!socket.bind(QHostAddress(QStringLiteral("127.0.0.2"))))
        return QStringLiteral("cannot bind 127.0.0.2: ") + socket.errorString();
    socket.connectToHost(QHostAddress::LocalHost, m_server->baseUrl().port());
    const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // Writing before the connection is up is fine, as the socket buffers the bytes. "Connection:
    // close" matters: the wait below takes the closed connection as the end of the answer.
    socket.write("POST /api/app/v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                 "Content-Type: application/json\r\nX-Device-ID: other-desktop\r\n"
                 "Connection: close\r\nContent-Length: " +
                 QByteArray::number(payload.size()) + "\r\n\r\n" + payload);
    QByteArray answer;
    // qWaitFor runs the event loop, which the socket needs to connect, send and receive. A failed
    // connection also ends in UnconnectedState; the answer is then empty and the returned code is
    // an empty string.
    const bool closed = QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        10000);
    if (!closed)
        return QStringLiteral("no answer from 127.0.0.2");
    answer += socket.readAll();
    // The body is whatever follows the blank line after the headers, parsed as it stands, so this
    // relies on an answer that is not chunked.
    const QJsonObject envelope =
        QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
    return envelope.value(QStringLiteral("code")).toString();
}

// "<W|A|E|nobody>[@other].<right|wrong>": the code of that sign-in.
QString SignInThrottleTest::login(const QString& step)
{
    const QHash<QString, QString> phones{
        {QStringLiteral("W"), kWangPhone},
        {QStringLiteral("A"), kAnnaPhone},
        {QStringLiteral("E"), kEmilyPhone},
        {QStringLiteral("nobody"), QStringLiteral("+8613900000009")}};
    const QString who = step.section(QLatin1Char('.'), 0, 0);
    const bool right = step.section(QLatin1Char('.'), 1) == QLatin1String("right");
    // A name missing from the table gives an empty phone, so a new name in a step needs an entry
    // above.
    const QJsonObject body = passwordLogin(phones.value(who.section(QLatin1Char('@'), 0, 0)),
                                           right ? kDemoPassword : QStringLiteral("Wrong12345"));
    if (who.endsWith(QLatin1String("@other")))
        return loginFromOtherAddress(body);
    return m_client->post(QStringLiteral("/auth/login"), body).code();
}

void SignInThrottleTest::wrongPasswords_data()
{
    // Limits: 3 wrong passwords per account and address, 5 per address, within 60 s. Steps:
    // "<who>[@other].<right|wrong>=<code>", "clock+<seconds>"; W, A, E are the demo users, nobody
    // an unknown phone, @other signs in from another client address.
    QTest::addColumn<QStringList>("steps");
    const QString bad = QStringLiteral("INVALID_CREDENTIAL");
    const QString locked = QStringLiteral("LOGIN_TOO_FREQUENT");
    // A.right passes because three failures are below the address limit of 5. The failures happen
    // at second 0, so the lock still holds at 59 and is gone at 60.
    QTest::newRow("three wrong passwords lock the account for the window")
        << QStringList{"W.wrong=" + bad,    "W.wrong=" + bad, "W.wrong=" + bad, "W.right=" + locked,
                       "W.wrong=" + locked, "A.right=OK",     "clock+59",       "W.right=" + locked,
                       "clock+1",           "W.right=OK"};
    // The refused tries come at second 30. If they counted as failures they would stay in the
    // window until 90, and the right password at 60 would be refused.
    QTest::newRow("refused attempts do not lengthen the lock")
        << QStringList{"W.wrong=" + bad,    "W.wrong=" + bad,    "W.wrong=" + bad,
                       "clock+30",          "W.wrong=" + locked, "W.wrong=" + locked,
                       "W.right=" + locked, "clock+30",          "W.right=OK"};
    // Failures at 0, 30 and 30 lock the account. At 60 only the first has expired, which leaves
    // two: one more wrong password is checked, brings the count back to three, and the next try is
    // refused.
    QTest::newRow("failures leave the window one by one")
        << QStringList{"W.wrong=" + bad,    "clock+30", "W.wrong=" + bad, "W.wrong=" + bad,
                       "W.right=" + locked, "clock+30", "W.wrong=" + bad, "W.right=" + locked};
    // Without the new start, the third wrong password overall would lock the account and the last
    // sign-in would fail. The four failures together stay below the address limit.
    QTest::newRow("a right password starts the account's count again")
        << QStringList{"W.wrong=" + bad, "W.wrong=" + bad, "W.right=OK",
                       "W.wrong=" + bad, "W.wrong=" + bad, "W.right=OK"};
    // The success from the other address must not clear the count held for this one, hence the
    // final refusal.
    QTest::newRow("a lock here does not lock the account elsewhere") << QStringList{
        "W.wrong=" + bad,   "W.wrong=" + bad,       "W.wrong=" + bad,   "W.right=" + locked,
        "W@other.right=OK", "W@other.wrong=" + bad, "W.right=" + locked};
    // Two failures for W, two for A and one for E make five. A's success in between clears its own
    // count but not the address's, so E and A are refused although neither account has reached
    // three. W still gets in from the other address.
    QTest::newRow("the address's failures over all accounts") << QStringList{
        "W.wrong=" + bad,   "W.wrong=" + bad, "A.wrong=" + bad,    "A.right=OK",
        "A.wrong=" + bad,   "E.wrong=" + bad, "E.right=" + locked, "A.right=" + locked,
        "W@other.right=OK", "clock+60",       "E.right=OK"};
    // Six tries, one more than the address limit, so W would be refused if these were counted for
    // the address.
    QTest::newRow("unknown phones are not counted") << QStringList{"nobody.wrong=USER_NOT_FOUND",
                                                                   "nobody.wrong=USER_NOT_FOUND",
                                                                   "nobody.wrong=USER_NOT_FOUND",
                                                                   "nobody.wrong=USER_NOT_FOUND",
                                                                   "nobody.wrong=USER_NOT_FOUND",
                                                                   "nobody.wrong=USER_NOT_FOUND",
                                                                   "W.right=OK"};
}

void SignInThrottleTest::wrongPasswords()
{
    QFETCH(QStringList, steps);
    for (const QString& step : std::as_const(steps)) {
        if (step.startsWith(QLatin1String("clock+"))) {
            // "clock+59" leaves "59" after the six-character prefix, and the clock moves 59000 ms.
            m_server->clock().advanceMs(step.mid(6).toLongLong() * 1000);
            continue;
        }
        const QString actual = login(step.section(QLatin1Char('='), 0, 0));
        // Stops at the first mismatch, since later steps build on the state the earlier ones left.
        QVERIFY2(actual == step.section(QLatin1Char('='), 1),
                 qPrintable(step + QStringLiteral(" gave ") + actual));
    }
}

void SignInThrottleTest::refusalSaysWhenToTryAgain()
{
    for (int i = 0; i < 3; ++i)
        m_client->post(QStringLiteral("/auth/login"), passwordLogin(kAnnaPhone, "Wrong12345"));
    // The failures were at 0 and the window is 60 s, so 39.5 s remain. The expected 40 shows that
    // the wait is rounded up; 39 would send the client back too early.
    m_server->clock().advanceMs(20500);
    const TestResponse refused =
        m_client->post(QStringLiteral("/auth/login"), passwordLogin(kAnnaPhone, kDemoPassword));
    QCOMPARE(refused.status, 429);
    QCOMPARE(refused.code(), QStringLiteral("LOGIN_TOO_FREQUENT"));
    QCOMPARE(refused.json.value(QStringLiteral("message")).toString(),
             QStringLiteral("too many wrong passwords, try again in 40 s"));
    // The same wait as a number, for the client to say when to try again.
    QCOMPARE(refused.data().value(QStringLiteral("retry_after_seconds")).toInt(), 40);
    QCOMPARE(refused.header("Retry-After"), QByteArray("40"));
}

void SignInThrottleTest::guessesSentAtOnceCountWhileTheyAreChecked()
{
    // Ten wrong passwords for one account, all on the way before the first is checked: only as
    // many are checked as the limit allows (3), the others refused.
    QNetworkAccessManager network;
    // Declared after the manager so that the replies are destroyed first. They are also the
    // manager's children, and it would otherwise delete them before their unique_ptrs do.
    std::vector<std::unique_ptr<QNetworkReply>> replies;
    for (int i = 0; i < 10; ++i) {
        QNetworkRequest request(m_server->apiUrl(QStringLiteral("/auth/login")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        replies.emplace_back(network.post(
            request,
            QJsonDocument(passwordLogin(kWangPhone, QStringLiteral("Wrong12345"))).toJson()));
    }
    // The requests make progress only while this wait runs the event loop; the loop above merely
    // queues them.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(replies.begin(), replies.end(),
                                         [](const auto& reply) { return reply->isFinished(); }),
                             60000);
    int checked = 0;
    int refused = 0;
    for (const auto& reply : replies) {
        const QString code = QJsonDocument::fromJson(reply->readAll())
                                 .object()
                                 .value(QStringLiteral("code"))
                                 .toString();
        // The comparison adds 1 or 0. A reply with some other code, or no JSON, adds to neither
        // count, so 3 and 7 together also prove that all ten were answered as expected.
        checked += code == QLatin1String("INVALID_CREDENTIAL");
        refused += code == QLatin1String("LOGIN_TOO_FREQUENT");
    }
    QCOMPARE(checked, 3);
    QCOMPARE(refused, 7);
}

QTEST_GUILESS_MAIN(SignInThrottleTest)
#include "sign_in_throttle_test.moc"
