// The QR sign-in ticket: its state machine as the desktop and the phone see it.
#include "account_fixture.h"
#include "localserver/testing/test_server.h"

#include <QRegularExpression>

using namespace localserver;
using namespace account_fixture;

// Drives the QR sign-in ticket of a running test server over HTTP, both as the desktop that shows
// the code and as the phone that scans it. The tests share one server and one client; init()
// resets the server, puts the desktop's device id on the client and freezes the clock before a
// test or data row runs. createTicket() and poll() are the desktop's side, while the phone's side
// is posted with an access token or played through the /__dev routes. A test that changes the
// shared client must put it back, as the client outlives the test.
class QrLoginTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void stateMachine_data();
    void stateMachine();
    void confirmedTicketGoesOnceToItsDesktop();
    void ticketNeedsADeviceId();
    void ticketsAreUrlSafeAndUnique();
    void devSurfacePlaysThePhone();
    void confirmedTicketAfterARestartReadsExpired();
    void forgottenTicketsAreDeleted();

private:
    QString createTicket();
    QString poll(const QString& ticket, QJsonObject* data = nullptr,
                 const QString& deviceId = kDesktopDevice);

    static inline const QString kDesktopDevice = QStringLiteral("desktop-42");
    static inline const QString kStrangerDevice = QStringLiteral("stranger-9");

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TestClient> m_client;
};

// If the server did not start, the failed check returns early and Qt Test runs none of the tests,
// so m_client is not used while it is null.
void QrLoginTest::initTestCase()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    m_client = std::make_unique<TestClient>(m_server->baseUrl(), m_server->devKey());
}

void QrLoginTest::init()
{
    QVERIFY(m_client->dev("POST", QStringLiteral("/__dev/reset")).isOk());
    // The client may still carry another id from the test before, such as phone-7 when a check
    // failed before poll() put the desktop's id back.
    m_client->setDeviceId(kDesktopDevice);
    // Time moves only by the steps, however slow the machine.
    m_server->clock().freeze();
}

// Posts under the device id the client carries at that moment, which makes that device the
// ticket's owner. If the answer holds no ticket, the lookups end in an empty string.
QString QrLoginTest::createTicket()
{
    return m_client->post(QStringLiteral("/auth/qr-login/tickets"))
        .data()
        .value(QStringLiteral("ticket"))
        .toString();
}

// The status, or the failure code when the poll fails. Only a "confirmed" answer carries tokens.
QString QrLoginTest::poll(const QString& ticket, QJsonObject* data, const QString& deviceId)
{
    // The client goes back to kDesktopDevice right after the request, whatever id it had before. A
    // caller that set an id of its own has to set it again after a poll.
    m_client->setDeviceId(deviceId);
    const TestResponse response = m_client->get(QStringLiteral("/auth/qr-login/tickets/") + ticket);
    m_client->setDeviceId(kDesktopDevice);
    if (data)
        *data = response.data();
    if (!response.isOk())
        return response.code();
    const QString status = response.data().value(QStringLiteral("status")).toString();
    const bool hasTokens = response.data().contains(QStringLiteral("access_token")) ||
                           response.data().contains(QStringLiteral("refresh_token"));
    // Tokens must come with "confirmed" and with no other status. A mismatch gives a text such as
    // "pending with tokens", which equals none of the expected values, so the caller's comparison
    // fails and shows what was wrong.
    if (hasTokens != (status == QLatin1String("confirmed")))
        return status + QLatin1String(hasTokens ? " with tokens" : " without tokens");
    return status;
}

// Qt Test runs stateMachine() once for each row added here, with init() before it, so the steps of
// a row build on each other but not on another row.
void QrLoginTest::stateMachine_data()
{
    // Steps: "poll=<status or code>" (by the desktop that created the ticket), "stranger.poll=..."
    // (by another device), "<W|A|nobody>.<scan|confirm|cancel>=<OK or code>", "clock+<seconds>".
    // W is Wang, A is Anna, nobody sends no token.
    QTest::addColumn<QStringList>("steps");
    // A second scan by the same user is accepted. Once the tokens are handed out, the desktop
    // reads the ticket as expired, while the phone is told of an invalid state.
    QTest::newRow("scan, scan again, confirm") << QStringList{"poll=pending",
                                                              "W.scan=OK",
                                                              "poll=scanned",
                                                              "W.scan=OK",
                                                              "W.confirm=OK",
                                                              "poll=confirmed",
                                                              "poll=expired",
                                                              "W.scan=qrLoginTicketInvalidState",
                                                              "W.cancel=qrLoginTicketInvalidState"};
    QTest::newRow("cancel while pending")
        << QStringList{"W.cancel=OK", "poll=cancelled", "W.scan=qrLoginTicketInvalidState"};
    QTest::newRow("cancel after scan") << QStringList{"W.scan=OK", "W.cancel=OK", "poll=cancelled",
                                                      "W.confirm=qrLoginTicketInvalidState"};
    // The first scan binds the ticket to Wang. Anna is refused all three actions, and her attempts
    // must leave the ticket as it was, so that Wang can still confirm.
    QTest::newRow("another user's scan refused")
        << QStringList{"W.scan=OK",
                       "A.scan=qrLoginTicketInvalidState",
                       "A.confirm=qrLoginTicketInvalidState",
                       "A.cancel=qrLoginTicketInvalidState",
                       "poll=scanned",
                       "W.confirm=OK",
                       "poll=confirmed"};
    // A stranger can see pending and scanned, but reads expired once the ticket is confirmed.
    // Those polls must not use up the session: the desktop still gets it after two of them.
    QTest::newRow("another device never gets the session")
        << QStringList{"stranger.poll=pending", "W.scan=OK",
                       "stranger.poll=scanned", "W.confirm=OK",
                       "stranger.poll=expired", "stranger.poll=expired",
                       "poll=confirmed",        "stranger.poll=expired",
                       "poll=expired"};
    QTest::newRow("confirm before scan")
        << QStringList{"W.confirm=qrLoginTicketInvalidState", "poll=pending"};
    // The ticket lives 120 seconds: at 119 it is still pending, at 119 + 1 = 120 it is expired.
    QTest::newRow("pending expires") << QStringList{"clock+119",
                                                    "poll=pending",
                                                    "clock+1",
                                                    "poll=expired",
                                                    "W.scan=qrLoginTicketExpired",
                                                    "W.cancel=qrLoginTicketExpired"};
    QTest::newRow("scanned expires")
        << QStringList{"W.scan=OK", "clock+121", "poll=expired", "W.confirm=qrLoginTicketExpired"};
    // An expired ticket stays readable for 300 more seconds. At 419 it still says expired; at 420,
    // which is 120 + 300, it is not found.
    QTest::newRow("deleted some minutes later")
        << QStringList{"clock+419", "poll=expired", "clock+1", "poll=qrLoginTicketNotFound",
                       "W.scan=qrLoginTicketNotFound"};
    // Confirmation lifts the 120 second limit, so the session can still be collected at 400. The
    // deletion at 400 + 20 = 420 applies all the same.
    QTest::newRow("confirmed until deleted")
        << QStringList{"W.scan=OK",      "W.confirm=OK", "clock+400",
                       "poll=confirmed", "clock+20",     "poll=qrLoginTicketNotFound"};
    QTest::newRow("phone side needs a token")
        << QStringList{"nobody.scan=UNAUTHORIZED", "nobody.confirm=UNAUTHORIZED",
                       "nobody.cancel=UNAUTHORIZED", "poll=pending"};
}

void QrLoginTest::stateMachine()
{
    QFETCH(QStringList, steps);
    // The sign-ins below take real time on a loaded machine; only the steps move the clock.
    m_server->clock().freezeAt(m_server->clock().nowMs());
    const QString ticket = createTicket();
    QVERIFY(!ticket.isEmpty());
    // An actor name that is not listed here would look up an empty token and so act like nobody.
    const QHash<QString, QString> tokens{
        {QStringLiteral("W"), signIn(*m_client, kWangPhone).accessToken},
        {QStringLiteral("A"), signIn(*m_client, kAnnaPhone).accessToken},
        {QStringLiteral("nobody"), QString()}};
    for (const QString& step : std::as_const(steps)) {
        // A clock step has no expected answer. "clock+" is six characters long, so mid(6) of
        // "clock+119" is "119" and the clock moves by 119000 ms.
        if (step.startsWith(QLatin1String("clock+"))) {
            m_server->clock().advanceMs(step.mid(6).toLongLong() * 1000);
            continue;
        }
        const QString expected = step.section(QLatin1Char('='), 1);
        const QString action = step.section(QLatin1Char('='), 0, 0);
        QString actual;
        // Both polls are matched before the general form, because "stranger.poll" has a dot too
        // and would otherwise be posted as a phone action.
        if (action == QLatin1String("poll")) {
            actual = poll(ticket);
        } else if (action == QLatin1String("stranger.poll")) {
            actual = poll(ticket, nullptr, kStrangerDevice);
        } else {
            // "A.scan" splits into the actor A, who picks the token, and the verb scan, which
            // becomes the last part of the URL.
            const QString actor = action.section(QLatin1Char('.'), 0, 0);
            const QString verb = action.section(QLatin1Char('.'), 1);
            actual = m_client
                         ->post(QStringLiteral("/auth/qr-login/tickets/") + ticket +
                                    QLatin1Char('/') + verb,
                                {}, tokens.value(actor))
                         .code();
        }
        // A success has the code OK, so one comparison serves both outcomes. The row stops at its
        // first wrong step, with a message such as "poll=pending gave expired".
        QVERIFY2(actual == expected, qPrintable(step + QStringLiteral(" gave ") + actual));
    }
}

// Follows one ticket until the desktop has a working session. The wrong device polls first, to
// show that it neither gets the session nor uses it up; only then does the desktop collect it.
void QrLoginTest::confirmedTicketGoesOnceToItsDesktop()
{
    const QString ticket = createTicket();
    // The ticket already belongs to the desktop. The phone signs in under its own id, so that its
    // session is not counted as the desktop's in the query at the end.
    m_client->setDeviceId(QStringLiteral("phone-7"));
    const QString phoneToken = signIn(*m_client, kAnnaPhone).accessToken;
    const TestResponse scanned =
        m_client->post(QStringLiteral("/auth/qr-login/tickets/") + ticket + QStringLiteral("/scan"),
                       {}, phoneToken);
    const QJsonObject device = scanned.data().value(QStringLiteral("device")).toObject();
    QCOMPARE(device.value(QStringLiteral("os")).toString(), QStringLiteral("macos"));
    QCOMPARE(device.value(QStringLiteral("name")).toString(),
             QStringLiteral("Varmesh Desktop 1.0.0"));
    QVERIFY(
        m_client
            ->post(QStringLiteral("/auth/qr-login/tickets/") + ticket + QStringLiteral("/confirm"),
                   {}, phoneToken)
            .isOk());

    // Whoever photographed the code polls it from elsewhere: no session.
    QJsonObject data;
    QCOMPARE(poll(ticket, &data, QStringLiteral("phone-7")), QStringLiteral("expired"));
    // Comparing the whole object shows that the status is all the other device learns: no tokens
    // and no user.
    QCOMPARE(data, QJsonObject({{QStringLiteral("status"), QStringLiteral("expired")}}));

    QCOMPARE(poll(ticket, &data), QStringLiteral("confirmed"));
    QCOMPARE(data.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString(),
             kAnnaId);
    QCOMPARE(data.value(QStringLiteral("token_type")).toString(), QStringLiteral("Bearer"));
    const QString desktopToken = data.value(QStringLiteral("access_token")).toString();
    QVERIFY(!desktopToken.isEmpty() && desktopToken != phoneToken);
    QVERIFY(m_client->post(QStringLiteral("/auth/profile"), {}, desktopToken).isOk());
    QVERIFY(m_client
                ->post(QStringLiteral("/auth/refresh"),
                       {{QStringLiteral("refresh_token"),
                         data.value(QStringLiteral("refresh_token")).toString()}})
                .isOk());

    // Handed out once: the desktop's next poll, like any other, reads the ticket as expired.
    QCOMPARE(poll(ticket, &data), QStringLiteral("expired"));
    QCOMPARE(data, QJsonObject({{QStringLiteral("status"), QStringLiteral("expired")}}));

    // The session is the desktop's own.
    QSqlQuery device_ = m_server->context().database().exec(
        QStringLiteral("SELECT COUNT(*) FROM sessions WHERE user_id = ? AND device_id = ?"),
        {kAnnaId, kDesktopDevice});
    // The refresh above has already run, so a count of one also shows that it left no second
    // session for this device.
    QVERIFY(device_.next());
    QCOMPARE(device_.value(0).toInt(), 1);
}

void QrLoginTest::ticketNeedsADeviceId()
{
    // The parameters are switched on again before the checks, because a failed check returns at
    // once and init() does not restore them.
    m_client->setCommonParams(false);
    const TestResponse created = m_client->post(QStringLiteral("/auth/qr-login/tickets"));
    m_client->setCommonParams(true);
    QCOMPARE(created.status, 400);
    QCOMPARE(created.code(), QStringLiteral("INVALID_REQUEST"));
}

void QrLoginTest::ticketsAreUrlSafeAndUnique()
{
    const TestResponse created = m_client->post(QStringLiteral("/auth/qr-login/tickets"));
    QCOMPARE(created.data().value(QStringLiteral("expires_in")).toInt(), 120);
    QSet<QString> seen;
    // poll() puts the ticket into the URL path as it is, so it may hold only characters that need
    // no escaping there.
    const QRegularExpression urlSafe(QStringLiteral("^[A-Za-z0-9_-]{20,}$"));
    for (int i = 0; i < 20; ++i) {
        const QString ticket = createTicket();
        QVERIFY2(urlSafe.match(ticket).hasMatch(), qPrintable(ticket));
        seen.insert(ticket);
    }
    QCOMPARE(seen.size(), 20);
}

// Plays the phone without an access token: the /__dev routes take the acting user from the body,
// as a phone number or as an id.
void QrLoginTest::devSurfacePlaysThePhone()
{
    const QString ticket = createTicket();
    const TestResponse listed =
        m_client->dev("GET", QStringLiteral("/__dev/qr-login/tickets?limit=1"));
    // On an empty list first() gives an undefined value and toObject() an empty object, so a
    // missing ticket ends in a failed comparison below.
    const QJsonObject newest =
        listed.data().value(QStringLiteral("items")).toArray().first().toObject();
    QCOMPARE(newest.value(QStringLiteral("ticket")).toString(), ticket);
    QCOMPARE(newest.value(QStringLiteral("status")).toString(), QStringLiteral("pending"));

    const QString path = QStringLiteral("/__dev/qr-login/tickets/") + ticket;
    QVERIFY(
        m_client
            ->dev("POST", path + QStringLiteral("/scan"), {{QStringLiteral("user"), kEmilyPhone}})
            .isOk());
    // The scan by phone number has bound the ticket to Emily, so Wang is refused here as he would
    // be on the phone's own routes.
    QCOMPARE(
        m_client
            ->dev("POST", path + QStringLiteral("/confirm"), {{QStringLiteral("user"), kWangId}})
            .code(),
        QStringLiteral("qrLoginTicketInvalidState"));
    QVERIFY(
        m_client
            ->dev("POST", path + QStringLiteral("/confirm"), {{QStringLiteral("user"), kEmilyId}})
            .isOk());
    QJsonObject data;
    QCOMPARE(poll(ticket, &data), QStringLiteral("confirmed"));
    QCOMPARE(data.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString(),
             kEmilyId);
    // The ticket is already handed out, yet the answer is about the user: an unknown number is
    // reported ahead of the ticket's state.
    QCOMPARE(m_client
                 ->dev("POST", path + QStringLiteral("/scan"),
                       {{QStringLiteral("user"), QStringLiteral("+10000000000")}})
                 .code(),
             QStringLiteral("USER_NOT_FOUND"));
}

void QrLoginTest::confirmedTicketAfterARestartReadsExpired()
{
    const QString ticket = createTicket();
    const QString path = QStringLiteral("/__dev/qr-login/tickets/") + ticket;
    m_client->dev("POST", path + QStringLiteral("/scan"), {{QStringLiteral("user"), kWangId}});
    m_client->dev("POST", path + QStringLiteral("/confirm"), {{QStringLiteral("user"), kWangId}});
    // No clock step is made in this test, so it is the restart that ends the ticket and not its
    // age.
    QVERIFY2(m_server->restart(), qPrintable(m_server->errorString()));
    m_client = std::make_unique<TestClient>(m_server->baseUrl(), m_server->devKey());
    // The session's clear tokens were never written down, so the desktop starts over.
    QCOMPARE(poll(ticket), QStringLiteral("expired"));
}

void QrLoginTest::forgottenTicketsAreDeleted()
{
    for (int i = 0; i < 3; ++i)
        createTicket();
    // 420 seconds is the 120 of a ticket's life plus the 300 it is kept afterwards. Nobody polls
    // the three old tickets, so they have to go without being asked for.
    m_server->clock().advanceMs(420 * 1000);
    createTicket();
    QSqlQuery count =
        m_server->context().database().exec(QStringLiteral("SELECT COUNT(*) FROM qr_tickets"));
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), 1);
}

// Makes a main() with a QCoreApplication, which gives an event loop without needing a display. The
// .moc include has to follow because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(QrLoginTest)
#include "qr_login_test.moc"
