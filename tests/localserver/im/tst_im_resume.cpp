#include "im/im_codes.h"
#include "im/message_factory.h"
#include "im_test_bench.h"
#include "loopback_proxy.h"
#include "sdk/im/future_wait.h"

#include <QTcpServer>
#include <QTest>

using namespace im;
using im::testing::await;

namespace {

QString arrived(const MessageRecord& message)
{
    return QStringLiteral("msg:") + message.msgID;
}

// Records connection events, and whether one came while the test was inside an SDK call.
class CallProbe : public ConnectionListener {
public:
    void onConnecting() override { note(QStringLiteral("connecting")); }
    void onConnected() override { note(QStringLiteral("connected")); }
    void onConnectFailed(int, const QString&) override { note(QStringLiteral("failed")); }

    bool inCall = false;
    QStringList seen;

private:
    void note(const QString& event)
    {
        seen.append(inCall ? event + QStringLiteral(" inside the call") : event);
    }
};

} // namespace

// How a session comes back: after a drop, a silent service, a refusal or the service ending it.
class TestImResume : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ImTestBench> bench;

private Q_SLOTS:
    void init()
    {
        bench = std::make_unique<ImTestBench>();
        QVERIFY2(bench->isRunning(), qPrintable(bench->errorString()));
    }

    void cleanup() { bench.reset(); }

    void connectionEventsWaitForTheEventLoop()
    {
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost, 0));
        QUrl nowhere = bench->imUrl();
        nowhere.setPort(gone.serverPort());
        gone.close();
        for (const QUrl& url : {bench->imUrl(), nowhere}) {
            WsImSdk sdk;
            CallProbe probe;
            InitOptions options;
            options.serviceUrl = url;
            QVERIFY(await(sdk.initialize(1, &probe, options)).ok());
            probe.inCall = true;
            const auto login =
                sdk.login(QStringLiteral("alice"), bench->signatureFor(QStringLiteral("alice")));
            probe.inCall = false;
            const bool reachable = url == bench->imUrl();
            QCOMPARE(await(login).code, reachable ? 0 : code::kNoConnection);
            QTRY_COMPARE(probe.seen.size(), 2);
            QCOMPARE(probe.seen, (QStringList{QStringLiteral("connecting"),
                                              reachable ? QStringLiteral("connected")
                                                        : QStringLiteral("failed")}));
        }
    }

    void aResumeReplaysTheGapOnceAndNothingElse()
    {
        LoopbackProxy proxy(bench->imUrl());
        auto alice = bench->userVia(proxy.url(), QStringLiteral("alice"));
        auto bob = bench->user(QStringLiteral("bob"));
        QVERIFY(alice && bob);
        const MessageRecord before = bob->sendTextTo(QStringLiteral("alice"), QStringLiteral("1"));
        QTRY_VERIFY(alice->log.contains(arrived(before)));
        // Alice's own send is in her inbox too, after her mark: this session was never told.
        const MessageRecord own = alice->sendTextTo(QStringLiteral("bob"), QStringLiteral("2"));
        QVERIFY(!own.msgID.isEmpty());

        proxy.cut();
        const MessageRecord gap1 = bob->sendTextTo(QStringLiteral("alice"), QStringLiteral("3"));
        const MessageRecord gap2 = bob->sendTextTo(QStringLiteral("alice"), QStringLiteral("4"));
        QTRY_VERIFY_WITH_TIMEOUT(alice->log.contains(arrived(gap2)), 10000);
        QTRY_COMPARE(alice->countInLog(QStringLiteral("sync-finished")), 2);
        QCOMPARE(alice->countInLog(arrived(gap1)), 1);
        QCOMPARE(alice->countInLog(arrived(gap2)), 1);
        QVERIFY(alice->log.indexOf(arrived(gap1)) < alice->log.indexOf(arrived(gap2)));
        QCOMPARE(alice->countInLog(arrived(before)), 1);
        QCOMPARE(alice->countInLog(arrived(own)), 0);
        QCOMPARE(alice->lastRow(QStringLiteral("c2c_bob"))->unreadCount, 3);

        // A second drop with nothing new in between announces nothing again.
        const auto received = alice->received.size();
        proxy.cut();
        QTRY_VERIFY_WITH_TIMEOUT(alice->countInLog(QStringLiteral("connected")) == 3, 10000);
        const MessageRecord after = bob->sendTextTo(QStringLiteral("alice"), QStringLiteral("5"));
        QTRY_VERIFY(alice->log.contains(arrived(after)));
        QCOMPARE(alice->received.size(), received + 1);
    }

    void aSilentServiceIsNoticedAndLeft()
    {
        LoopbackProxy proxy(bench->imUrl());
        auto alice = bench->userVia(proxy.url(), QStringLiteral("alice"),
                                    [](im::InitOptions& options) { options.heartbeatMs = 200; });
        auto bob = bench->user(QStringLiteral("bob"));
        QVERIFY(alice && bob);
        // The connection stays open and says nothing; only the heartbeat can tell.
        proxy.silence();
        const MessageRecord during =
            bob->sendTextTo(QStringLiteral("alice"), QStringLiteral("during the silence"));
        QTRY_VERIFY_WITH_TIMEOUT(alice->log.contains(arrived(during)), 15000);
        QVERIFY(proxy.accepted() >= 2);
        QCOMPARE(alice->countInLog(arrived(during)), 1);
        QCOMPARE(alice->sdk().loginStatus(), LoginStatus::LoggedIn);
    }

    void aRefusedResumeEndsTheSession_data()
    {
        QTest::addColumn<bool>("sameService");
        QTest::addColumn<QJsonObject>("otherSettings");
        QTest::addColumn<int>("code");
        QTest::newRow("the signature expired") << true << QJsonObject{} << code::kUserSigExpired;
        QTest::newRow("a service that never issued the signature")
            << false << QJsonObject{} << code::kUserSigInvalid;
        QTest::newRow("a service of another application")
            << false << QJsonObject{{QStringLiteral("im_app_id"), 2}} << code::kAppIdMismatch;
    }

    void aRefusedResumeEndsTheSession()
    {
        QFETCH(bool, sameService);
        QFETCH(QJsonObject, otherSettings);
        QFETCH(int, code);
        LoopbackProxy proxy(bench->imUrl());
        auto alice = bench->userVia(proxy.url(), QStringLiteral("alice"), {}, 60);
        auto bob = bench->user(QStringLiteral("bob"));
        QVERIFY(alice && bob);
        std::unique_ptr<ImTestBench> other;
        if (!sameService) {
            other = std::make_unique<ImTestBench>(otherSettings);
            QVERIFY(other->isRunning());
            proxy.setTarget(other->imUrl());
        }
        proxy.silence();
        const auto pending = alice->messages().postMessage(
            *MessageFactory::text(QStringLiteral("in flight")).data, [] {
                SendOptions options;
                options.receiverUserId = QStringLiteral("bob");
                return options;
            }());
        proxy.cut();
        if (sameService) {
            bench->server().clock().advanceMs(61 * 1000);
        }
        const MessageRecord gap = bob->sendTextTo(QStringLiteral("alice"), QStringLiteral("gap"));

        // The application still thought it was connected: it is told, as for an expired
        // signature, and the SDK is logged out.
        QTRY_VERIFY_WITH_TIMEOUT(alice->log.contains(QStringLiteral("expired")), 10000);
        QCOMPARE(alice->sdk().loginStatus(), LoginStatus::LoggedOut);
        const auto refusal = alice->log.indexOf(QStringLiteral("failed:") + QString::number(code));
        QVERIFY2(refusal >= 0, qPrintable(alice->log.join(QLatin1Char(' '))));
        QCOMPARE(alice->log.at(refusal + 1), QStringLiteral("expired"));
        QCOMPARE(await(pending).code, code);

        // The application answers with a fresh signature and a new login, which resumes.
        proxy.setTarget(bench->imUrl());
        QCOMPARE(
            alice->loginAs(QStringLiteral("alice"), bench->signatureFor(QStringLiteral("alice"))),
            0);
        QTRY_VERIFY(alice->log.contains(arrived(gap)));
        QCOMPARE(alice->countInLog(arrived(gap)), 1);
    }

    void theNextLoginPicksUpWhereTheServiceEndedTheSession_data()
    {
        QTest::addColumn<bool>("kicked");
        QTest::newRow("kicked by an administrator") << true;
        QTest::newRow("signature expired") << false;
    }

    void theNextLoginPicksUpWhereTheServiceEndedTheSession()
    {
        QFETCH(bool, kicked);
        auto alice = bench->user(QStringLiteral("alice"));
        auto bob = bench->user(QStringLiteral("bob"));
        QVERIFY(alice && bob);
        const MessageRecord before = bob->sendTextTo(QStringLiteral("alice"), QStringLiteral("1"));
        QTRY_VERIFY(alice->log.contains(arrived(before)));
        kicked ? bench->admin().kickUser(QStringLiteral("alice"))
               : bench->admin().expireUserSig(QStringLiteral("alice"));
        QTRY_VERIFY(
            alice->log.contains(kicked ? QStringLiteral("kicked") : QStringLiteral("expired")));
        QCOMPARE(alice->sdk().loginStatus(), LoginStatus::LoggedOut);

        const MessageRecord gap1 = bob->sendTextTo(QStringLiteral("alice"), QStringLiteral("2"));
        const MessageRecord gap2 = bob->sendTextTo(QStringLiteral("alice"), QStringLiteral("3"));
        QCOMPARE(
            alice->loginAs(QStringLiteral("alice"), bench->signatureFor(QStringLiteral("alice"))),
            0);
        QTRY_VERIFY(alice->log.contains(arrived(gap2)));
        QCOMPARE(alice->countInLog(arrived(gap1)), 1);
        QCOMPARE(alice->countInLog(arrived(gap2)), 1);
        QVERIFY(alice->log.indexOf(arrived(gap1)) < alice->log.indexOf(arrived(gap2)));
        QCOMPARE(alice->countInLog(arrived(before)), 1);
        // The rows are brought up to date as after a reconnection.
        QTRY_COMPARE(alice->countInLog(QStringLiteral("sync-finished")), 2);
        QCOMPARE(alice->lastRow(QStringLiteral("c2c_bob"))->unreadCount, 3);
    }

    void anotherUserStartsAfresh()
    {
        auto device = bench->user(QStringLiteral("alice"));
        auto carol = bench->user(QStringLiteral("carol"));
        QVERIFY(device && carol);
        // Bob's inbox runs well past Alice's mark.
        bench->admin().setProfile(QStringLiteral("bob"), QStringLiteral("BOB"), QString());
        for (int i = 0; i < 6; ++i) {
            carol->sendTextTo(QStringLiteral("bob"), QStringLiteral("for bob"));
        }
        bench->admin().kickUser(QStringLiteral("alice"));
        QTRY_VERIFY(device->log.contains(QStringLiteral("kicked")));
        const MessageRecord missed =
            carol->sendTextTo(QStringLiteral("alice"), QStringLiteral("while away"));

        QCOMPARE(device->loginAs(QStringLiteral("bob"), bench->signatureFor(QStringLiteral("bob"))),
                 0);
        const MessageRecord forBob =
            carol->sendTextTo(QStringLiteral("bob"), QStringLiteral("new"));
        QTRY_VERIFY(device->log.contains(arrived(forBob)));
        QCOMPARE(device->received.size(), 1);

        // Alice after Bob starts afresh too: her mark went with her store.
        QCOMPARE(
            device->loginAs(QStringLiteral("alice"), bench->signatureFor(QStringLiteral("alice"))),
            0);
        const MessageRecord forAlice =
            carol->sendTextTo(QStringLiteral("alice"), QStringLiteral("new"));
        QTRY_VERIFY(device->log.contains(arrived(forAlice)));
        QVERIFY(!device->log.contains(arrived(missed)));
        QCOMPARE(device->received.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestImResume)
#include "tst_im_resume.moc"
