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

const QString kAnnaPhone = QStringLiteral("+79161234567");
const QString kStatusPath = QStringLiteral("/api/app/v1/auth/qr-login/tickets/{ticket}");
// Two polls and a little.
constexpr int kPollWaitMs = 2 * QrLoginPanelState::kPollIntervalMs + 1500;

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

    void showPanel()
    {
        QVERIFY(m_app->settle());
        m_panel = std::make_unique<QrLoginPanelState>();
        m_panel->attach(m_app->container);
        QVERIFY(QTest::qWaitFor([this] { return !panel().ticket().isEmpty(); }, 5000));
        QVERIFY(!panel().loading());
        QVERIFY(panel().polling());
    }

    bool phoneDoes(const QString& action)
    {
        const auto response =
            m_phone->dev("POST", "/__dev/qr-login/tickets/" + panel().ticket() + "/" + action,
                         {{"user", kAnnaPhone}});
        return response.isOk();
    }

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

    bool faultsUsedUp() { return m_server->context().faults().faults().isEmpty(); }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        m_server = std::make_unique<localserver::TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_phone =
            std::make_unique<localserver::TestClient>(m_server->baseUrl(), m_server->devKey());
        m_app = std::make_unique<AuthTestApp>(m_server->baseUrl().toString());
    }

    void cleanup()
    {
        m_panel.reset();
        m_app.reset();
        m_phone.reset();
        m_server.reset();
    }

    void codeCarriesTheTicket()
    {
        showPanel();
        const QUrl content(panel().qrContent());
        QCOMPARE(content.host(), QStringLiteral("app.kestrivo.example"));
        QCOMPARE(content.path(), QStringLiteral("/qr-login"));
        QCOMPARE(QUrlQuery(content).queryItemValue("ticket"), panel().ticket());
        const QImage modules = QrCodeItem::encode(panel().qrContent());
        QVERIFY(!modules.isNull());
        QCOMPARE(modules.width(), modules.height());
        QVERIFY(QrCodeItem::encode(QString()).isNull());
    }

    void scannedThenConfirmedSignsIn()
    {
        showPanel();
        QVERIFY(phoneDoes("scan"));
        QVERIFY(QTest::qWaitFor([this] { return panel().scanned(); }, kPollWaitMs));
        QVERIFY(!panel().confirmed());

        QVERIFY(phoneDoes("confirm"));
        QVERIFY(QTest::qWaitFor([this] { return panel().confirmed(); }, kPollWaitMs));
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
        QVERIFY(QTest::qWaitFor(
            [&] { return !panel().ticket().isEmpty() && panel().ticket() != first; }, kPollWaitMs));
        QVERIFY(!panel().expired());
        QVERIFY(panel().polling());
    }

    void expiredAndForgottenTicketsShowTheOverlay_data()
    {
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
        QVERIFY(QTest::qWaitFor([&] { return panel().ticket() != old && !panel().loading(); }));
        QVERIFY(!panel().expired());
    }

    void threeFailedPollsInARowExpire()
    {
        showPanel();
        failStatusPolls(2);
        QVERIFY(QTest::qWaitFor([this] { return panel().failures() == 2; }, 3 * kPollWaitMs));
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
        m_app->secrets.setFailing(true);
        QVERIFY(phoneDoes("scan"));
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
        QVERIFY(m_app->settle());
        m_panel = std::make_unique<QrLoginPanelState>();
        m_panel->attach(m_app->container);
        m_panel.reset();
        QTest::qWait(600);
    }
};

QTEST_MAIN(QrLoginPanelTest)
#include "tst_qr_login_panel.moc"
