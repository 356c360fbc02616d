/*
 * Follows a QR-login panel from ticket to sign-in, expiry or replacement, with a second client
 * acting as the phone that scans and confirms. Most tests start with showPanel(), which leaves the
 * panel polling with a ticket; the phone or the server's clock then changes the ticket, and the
 * test waits for a poll to bring the change back. Failures, delays and request counts all go
 * through the server's list of faults, which tests share with the helpers, so the helpers that
 * look at the list's size depend on what else was added. The panel is attached to the app's
 * container and is destroyed before it.
 */
#include "app/core/logger/captured_log.h"
#include "app/features/auth/auth_test_app.h"
#include "features/auth/presentation/widgets/qr_code_item.h"
#include "features/auth/presentation/widgets/qr_login_panel_state.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace {

// The phone client acts as this user, so a completed sign-in must end with this number.
const QString kAnnaPhone = QStringLiteral("+79161234567");
// With the {ticket} placeholder a fault applies to the status requests of any ticket. A path with
// a real ticket in it applies to that ticket alone.
const QString kStatusPath = QStringLiteral("/api/app/v1/auth/qr-login/tickets/{ticket}");
// Two polls and room for a loaded machine.
constexpr int kPollWaitMs = 2 * QrLoginPanelState::kPollIntervalMs + 5000;

} // namespace

// The QR-login panel against the real local server, with the development surface playing the
// phone.
class QrLoginPanelTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<localserver::TestServer> m_server;
    std::unique_ptr<localserver::TestClient> m_phone;
    std::unique_ptr<AuthTestApp> m_app;
    std::unique_ptr<QrLoginPanelState> m_panel;

    QrLoginPanelState& panel() { return *m_panel; }

    // Attaching the panel makes it request a ticket. On return the ticket is there, loading is
    // over and polling has begun, the starting point for most tests.
    void showPanel()
    {
        QVERIFY(m_app->settle());
        m_panel = std::make_unique<QrLoginPanelState>();
        m_panel->attach(m_app->container);
        QVERIFY(QTest::qWaitFor([this] { return !panel().ticket().isEmpty(); }, 5000));
        QVERIFY(!panel().loading());
        QVERIFY(panel().polling());
    }

    // Acts on the ticket the panel holds at the moment of the call. A test that needs an earlier
    // ticket has to call dev() itself. The result tells only that the server accepted the action;
    // the panel learns of it at a later poll.
    bool phoneDoes(const QString& action)
    {
        const auto response =
            m_phone->dev("POST", "/__dev/qr-login/tickets/" + panel().ticket() + "/" + action,
                         {{"user", kAnnaPhone}});
        return response.isOk();
    }

    // Makes the next `count` status requests fail with 503. The fault leaves the list once it is
    // used up, and later polls are answered normally again.
    void failStatusPolls(int count)
    {
        localserver::Fault fault;
        fault.method = QStringLiteral("GET");
        fault.path = kStatusPath;
        fault.status = 503;
        fault.code = QStringLiteral("INTERNAL_ERROR");
        fault.remaining = count;
        m_server->context().faults().add(fault);
    }

    // Looks at the whole list, so it can't be used while a counter from countRequests is in place.
    bool faultsUsedUp() { return m_server->context().faults().faults().isEmpty(); }

    // Holds the next status request of any ticket for `delayMs` before the server answers it:
    // with a 503 when `fails`, else with the ticket's state at that time.
    void holdNextStatusPoll(int delayMs, bool fails)
    {
        localserver::Fault slow;
        slow.method = QStringLiteral("GET");
        slow.path = kStatusPath;
        slow.delayMs = delayMs;
        if (fails) {
            slow.status = 503;
            slow.code = QStringLiteral("INTERNAL_ERROR");
        }
        m_server->context().faults().add(slow);
    }

    // Counts the status requests that reach the server for `path` from now on (each is held for
    // 1 ms); read the count with requestsCounted.
    int countRequests(const QString& method, const QString& path)
    {
        // A counter is a fault without an error status: requests are still answered normally, and
        // each one lowers `remaining` by one.
        localserver::Fault counter;
        counter.method = method;
        counter.path = path;
        counter.delayMs = 1;
        counter.remaining = kCounterStart;
        return m_server->context().faults().add(counter);
    }

    // The count is how far `remaining` has dropped: 99997 left of 100000 means 3 requests. A
    // counter no longer in the list has been used up, so the full start value is returned.
    int requestsCounted(int counterId)
    {
        for (const localserver::Fault& fault : m_server->context().faults().faults()) {
            if (fault.id == counterId) {
                return kCounterStart - fault.remaining;
            }
        }
        return kCounterStart;
    }

    // Pass the number of faults listed before the request. With a delay and a counter in place
    // that is 2, and the result turns true when the delay is taken, which happens as the request
    // arrives, not when its answer leaves.
    bool faultTaken(int faultsBefore)
    {
        return m_server->context().faults().faults().size() < faultsBefore;
    }

    // Far above the number of requests a test makes, so a counter stays in the list and doesn't
    // upset faultTaken.
    static constexpr int kCounterStart = 100000;

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        m_server = std::make_unique<localserver::TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        // The development calls need this server's own key, so the client is built anew with each
        // server.
        m_phone =
            std::make_unique<localserver::TestClient>(m_server->baseUrl(), m_server->devKey());
        m_app = std::make_unique<AuthTestApp>(m_server->baseUrl().toString());
    }

    void cleanup()
    {
        // The panel goes first because it is attached to the container inside m_app.
        m_panel.reset();
        m_app.reset();
        m_phone.reset();
        m_server.reset();
    }

    void codeCarriesTheTicket()
    {
        showPanel();
        const QUrl content(panel().qrContent());
        // The configured web address: the local server in a local run.
        QCOMPARE(content.host(), m_server->baseUrl().host());
        QCOMPARE(content.port(), m_server->baseUrl().port());
        QCOMPARE(content.path(), QStringLiteral("/qr-login"));
        // The phone learns the ticket from this query item alone, so it must equal the one the
        // panel polls.
        QCOMPARE(QUrlQuery(content).queryItemValue("ticket"), panel().ticket());
        const QImage modules = QrCodeItem::encode(panel().qrContent());
        QVERIFY(!modules.isNull());
        // A QR code is square. Empty content must give a null image instead of a code.
        QCOMPARE(modules.width(), modules.height());
        QVERIFY(QrCodeItem::encode(QString()).isNull());
    }

    void scannedThenConfirmedSignsIn()
    {
        showPanel();
        QVERIFY(phoneDoes("scan"));
        QVERIFY(QTest::qWaitFor([this] { return panel().scanned(); }, kPollWaitMs));
        // A scan only shows that the phone has seen the code; it must not count as consent.
        QVERIFY(!panel().confirmed());

        QVERIFY(phoneDoes("confirm"));
        QVERIFY(QTest::qWaitFor([this] { return panel().confirmed(); }, kPollWaitMs));
        // Confirmation ends the polling at once, while the sign-in itself may still be finishing,
        // hence the separate wait.
        QVERIFY(!panel().polling());
        QVERIFY(
            QTest::qWaitFor([this] { return m_app->status() == AuthStatus::authenticated; }, 5000));
        QCOMPARE(m_app->auth().state().user()->phone, kAnnaPhone);
    }

    void cancelledTicketIsReplaced()
    {
        showPanel();
        const QString first = panel().ticket();
        QVERIFY(phoneDoes("cancel"));
        // The panel fetches the new ticket by itself, without a tap. Checking for a non-empty
        // ticket keeps a moment with no ticket from passing as a replacement.
        QVERIFY(QTest::qWaitFor(
            [&] { return !panel().ticket().isEmpty() && panel().ticket() != first; }, kPollWaitMs));
        QVERIFY(!panel().expired());
        QVERIFY(panel().polling());
    }

    void expiredAndForgottenTicketsShowTheOverlay_data()
    {
        // The rows move the server's clock by 125 s and 525 s. Both must end in the same expired
        // state for the user.
        QTest::addColumn<int>("advanceSeconds");
        QTest::newRow("expired") << 125;
        QTest::newRow("forgotten") << 125 + 400;
    }

    void expiredAndForgottenTicketsShowTheOverlay()
    {
        QFETCH(int, advanceSeconds);
        showPanel();
        m_server->clock().advanceMs(advanceSeconds * 1000LL);
        QVERIFY(QTest::qWaitFor([this] { return panel().expired(); }, kPollWaitMs));
        QVERIFY(!panel().polling());

        // A tap on the overlay starts again.
        const QString old = panel().ticket();
        panel().refresh();
        // A ticket that was merely cleared would differ from the old one too, so loading must also
        // have ended.
        QVERIFY(QTest::qWaitFor([&] { return panel().ticket() != old && !panel().loading(); }));
        QVERIFY(!panel().expired());
    }

    void threeFailedPollsInARowExpire()
    {
        showPanel();
        // Traces the failure count: two failures give 2, a good poll resets it to 0, two more give
        // 2 again rather than 4, and a third in a row expires the panel.
        failStatusPolls(2);
        QVERIFY(QTest::qWaitFor([this] { return panel().failures() == 2; }, 3 * kPollWaitMs));
        // With no fault left, the next poll succeeds, and that success is what resets the count.
        QVERIFY(faultsUsedUp());
        QVERIFY(QTest::qWaitFor([this] { return panel().failures() == 0; }, kPollWaitMs));
        failStatusPolls(2);
        QVERIFY(QTest::qWaitFor([this] { return panel().failures() == 2; }, 3 * kPollWaitMs));
        QVERIFY(!panel().expired());

        failStatusPolls(1);
        QVERIFY(QTest::qWaitFor([this] { return panel().expired(); }, kPollWaitMs));
    }

    void failedTicketCreationOffersATap()
    {
        localserver::Fault fault;
        fault.method = QStringLiteral("POST");
        fault.path = QStringLiteral("/api/app/v1/auth/qr-login/tickets");
        fault.status = 503;
        fault.code = QStringLiteral("INTERNAL_ERROR");
        m_server->context().faults().add(fault);

        // Built by hand because showPanel() would wait for a ticket, and here none arrives.
        QVERIFY(m_app->settle());
        m_panel = std::make_unique<QrLoginPanelState>();
        m_panel->attach(m_app->container);
        QVERIFY(QTest::qWaitFor([this] { return panel().expired(); }, 5000));
        QVERIFY(!panel().loading());
        QVERIFY(panel().ticket().isEmpty());
    }

    void signInThatFailsAfterConfirmationClaimsNoSuccess()
    {
        showPanel();
        QSignalSpy failed(&panel(), &QrLoginPanelState::signInFailed);
        // Set after showPanel() has let the app settle, so the failure hits the storing of the new
        // session and not the start of the app.
        m_app->secrets.setFailing(true);
        QVERIFY(phoneDoes("scan"));
        // Confirmed right after the scan, so the panel may meet the confirmed state without having
        // polled the scanned one.
        QVERIFY(phoneDoes("confirm"));
        QVERIFY(failed.wait(kPollWaitMs));
        QCOMPARE(failed.first().first().toString(),
                 QStringLiteral("Sign in failed. Please try again later"));
        QVERIFY(!panel().confirmed());
        QVERIFY(panel().expired());
        QCOMPARE(m_app->status(), AuthStatus::unauthenticated);
    }

    void panelThatGoesAwayMidRequestIsLeftAlone()
    {
        localserver::Fault slow;
        slow.method = QStringLiteral("POST");
        slow.path = QStringLiteral("/api/app/v1/auth/qr-login/tickets");
        slow.delayMs = 300;
        m_server->context().faults().add(slow);
        // Added before the panel exists, so that even a first status request would be counted. It
        // is also the second entry that faultTaken(2) below relies on.
        const int statusPolls = countRequests(QStringLiteral("GET"), kStatusPath);
        QVERIFY(m_app->settle());
        m_panel = std::make_unique<QrLoginPanelState>();
        m_panel->attach(m_app->container);
        // The ticket request has reached the server and waits there.
        QVERIFY(QTest::qWaitFor([this] { return faultTaken(2); }, 5000));
        m_panel.reset();

        // The ticket arrives after the panel has gone: nobody polls it, nobody signs in.
        QTest::qWait(300 + 2 * QrLoginPanelState::kPollIntervalMs + 500);
        QCOMPARE(requestsCounted(statusPolls), 0);
        QCOMPARE(m_app->status(), AuthStatus::unauthenticated);
    }

    void slowStatusRequestsDoNotOverlap()
    {
        showPanel();
        // Longer than two poll periods: the timer fires at least twice meanwhile.
        const int held = 2 * QrLoginPanelState::kPollIntervalMs + 1500;
        // The delay is added before the counter, so the first poll takes the delay and the counter
        // sees only those after it. Ending in a 503 gives a visible sign, failures() == 1, that
        // the held request has returned.
        holdNextStatusPoll(held, true);
        const int later = countRequests(QStringLiteral("GET"), kStatusPath);
        QVERIFY(QTest::qWaitFor([this] { return faultTaken(2); }, kPollWaitMs));

        // The held request fails; no other request went out while it was outstanding.
        QVERIFY(QTest::qWaitFor([this] { return panel().failures() == 1; }, held + kPollWaitMs));
        QCOMPARE(requestsCounted(later), 0);

        // Then polling goes on, one request at a time.
        QVERIFY(QTest::qWaitFor([&] { return requestsCounted(later) >= 1; }, kPollWaitMs));
        // Counted requests are answered normally, so the first of them clears the failure.
        QVERIFY(QTest::qWaitFor([this] { return panel().failures() == 0; }, kPollWaitMs));
        QVERIFY(!panel().expired());
    }

    void lateAnswerForAReplacedTicketIsDropped()
    {
        showPanel();
        const QString replaced = panel().ticket();
        const int held = 2 * QrLoginPanelState::kPollIntervalMs + 1500;
        // Answered without an error: the reply carries the ticket's state when the delay ends, so
        // a confirmation made meanwhile is in it.
        holdNextStatusPoll(held, false);
        QVERIFY(QTest::qWaitFor([this] { return faultTaken(1); }, kPollWaitMs));

        // While the old ticket's status is on its way, the user asks for a new code, and the
        // phone then scans and confirms the old one: the late answer says confirmed, with a
        // session.
        panel().refresh();
        QVERIFY(QTest::qWaitFor(
            [&] { return !panel().ticket().isEmpty() && panel().ticket() != replaced; }, 5000));
        const QString current = panel().ticket();
        // Uses the new ticket's exact path, so polls for the replaced ticket don't count.
        const int currentPolls = countRequests(
            QStringLiteral("GET"), QStringLiteral("/api/app/v1/auth/qr-login/tickets/") + current);
        // Called directly because phoneDoes() would act on the panel's current ticket.
        QVERIFY(m_phone
                    ->dev("POST", "/__dev/qr-login/tickets/" + replaced + "/scan",
                          {{"user", kAnnaPhone}})
                    .isOk());
        QVERIFY(m_phone
                    ->dev("POST", "/__dev/qr-login/tickets/" + replaced + "/confirm",
                          {{"user", kAnnaPhone}})
                    .isOk());

        // The new ticket is polled only after the late answer came back (unless that answer
        // wrongly ended the polling).
        QVERIFY(QTest::qWaitFor(
            [&] {
                return requestsCounted(currentPolls) >= 1 || panel().confirmed() ||
                       panel().scanned() || panel().expired();
            },
            held + kPollWaitMs));
        // Gives a wrongly accepted answer time to change the panel or sign the user in before the
        // checks.
        QTest::qWait(200);
        QCOMPARE(panel().ticket(), current);
        QVERIFY(!panel().scanned());
        QVERIFY(!panel().confirmed());
        QVERIFY(!panel().expired());
        QVERIFY(panel().polling());
        QCOMPARE(m_app->status(), AuthStatus::unauthenticated);

        // The new ticket still works.
        QVERIFY(phoneDoes("scan"));
        QVERIFY(QTest::qWaitFor([this] { return panel().scanned(); }, kPollWaitMs));
    }
};

QTEST_MAIN(QrLoginPanelTest)
#include "tst_qr_login_panel.moc"
