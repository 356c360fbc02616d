/*
 * Checks what an SDK user receives after losing a session and getting it back. Several cases put a
 * proxy between Alice and the service, break the link there, and let Bob send while she is away.
 * Her log, which holds arrivals and connection changes in order, then shows whether missed
 * messages came exactly once and known ones stayed away. This rests on a mark of how far her inbox
 * was read, which outlives a drop, a refusal or a kick but not a change of user. The last case
 * leaves the network out and checks the stored inbox across a schema upgrade.
 */
#include "im/im_codes.h"
#include "im/message_factory.h"
#include "im_test_bench.h"
#include "localserver/core/database.h"
#include "localserver/core/migration_runner.h"
#include "localserver/im/im_schema.h"
#include "localserver/im/im_sql.h"
#include "localserver/im/inbox_store.h"
#include "loopback_proxy.h"
#include "sdk/im/future_wait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace im;
using im::testing::await;

namespace {

// Gives the log entry for an arrived message: msgID m1 becomes msg:m1. The text has to match what
// the test user logs, or waits for it time out and checks that a message did not come pass for
// nothing.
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

    // Set by the test around sdk.login(), so an event noted while it is true was raised
    // synchronously by that call.
    bool inCall = false;
    QStringList seen;

private:
    // A connecting event raised during the call is kept as "connecting inside the call", which
    // then fails the comparison with the plain names.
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
    // Rebuilt for each test function and each data row, so a moved clock or a kicked user does not
    // carry over.
    std::unique_ptr<ImTestBench> bench;

private Q_SLOTS:
    void init()
    {
        bench = std::make_unique<ImTestBench>();
        QVERIFY2(bench->isRunning(), qPrintable(bench->errorString()));
    }

    // Runs after the test function has returned, so the users and proxies it held as locals are
    // gone before the service is.
    void cleanup() { bench.reset(); }

    void connectionEventsWaitForTheEventLoop()
    {
        // Port 0 lets the system choose a free port. Closing the listener again leaves an address
        // where nothing accepts connections, for the login that must fail.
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
            // Covers just the login call; the await further down runs the event loop, where the
            // events are allowed to come.
            probe.inCall = true;
            const auto login =
                sdk.login(QStringLiteral("alice"), bench->signatureFor(QStringLiteral("alice")));
            probe.inCall = false;
            const bool reachable = url == bench->imUrl();
            QCOMPARE(await(login).code, reachable ? 0 : code::kNoConnection);
            // The login result and the second event need not come together, so the count is waited
            // for before the order is compared.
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
        // Alice must have this message before the cut. Otherwise it would be part of the gap, and
        // finding it once would not show that the replay left it out.
        QTRY_VERIFY(alice->log.contains(arrived(before)));
        // Alice's own send is in her inbox too, after her mark: this session was never told.
        const MessageRecord own = alice->sendTextTo(QStringLiteral("bob"), QStringLiteral("2"));
        QVERIFY(!own.msgID.isEmpty());

        proxy.cut();
        // Bob is connected straight to the service, so the cut leaves his sends working while
        // Alice misses them.
        const MessageRecord gap1 = bob->sendTextTo(QStringLiteral("alice"), QStringLiteral("3"));
        const MessageRecord gap2 = bob->sendTextTo(QStringLiteral("alice"), QStringLiteral("4"));
        QTRY_VERIFY_WITH_TIMEOUT(alice->log.contains(arrived(gap2)), 10000);
        // One sync belongs to the first login and one to the resume.
        QTRY_COMPARE(alice->countInLog(QStringLiteral("sync-finished")), 2);
        QCOMPARE(alice->countInLog(arrived(gap1)), 1);
        QCOMPARE(alice->countInLog(arrived(gap2)), 1);
        QVERIFY(alice->log.indexOf(arrived(gap1)) < alice->log.indexOf(arrived(gap2)));
        QCOMPARE(alice->countInLog(arrived(before)), 1);
        QCOMPARE(alice->countInLog(arrived(own)), 0);
        // Bob's messages 1, 3 and 4 are unread; Alice's own message 2 does not count.
        QCOMPARE(alice->lastRow(QStringLiteral("c2c_bob"))->unreadCount, 3);

        // A second drop with nothing new in between announces nothing again.
        const auto received = alice->received.size();
        proxy.cut();
        // The first login, the return after the first cut and the return after this one make 3.
        QTRY_VERIFY_WITH_TIMEOUT(alice->countInLog(QStringLiteral("connected")) == 3, 10000);
        const MessageRecord after = bob->sendTextTo(QStringLiteral("alice"), QStringLiteral("5"));
        QTRY_VERIFY(alice->log.contains(arrived(after)));
        // Waiting for a newer message gives a wrong replay the chance to show: it would raise the
        // count by more than 1.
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
        // The first connection and at least one more. An exact count would fail if the SDK needed
        // several attempts.
        QVERIFY(proxy.accepted() >= 2);
        QCOMPARE(alice->countInLog(arrived(during)), 1);
        QCOMPARE(alice->sdk().loginStatus(), LoginStatus::LoggedIn);
    }

    void aRefusedResumeEndsTheSession_data()
    {
        // When sameService is true the service stays and the signature runs out; when false the
        // proxy is pointed at a second service started with otherSettings. The code is what the
        // refused resume must report.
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
            // Must come before the cut, so that the reconnection lands on the other service.
            proxy.setTarget(other->imUrl());
        }
        // Silenced before the send, so that no answer reaches Alice and the message is still
        // pending at the cut.
        proxy.silence();
        const auto pending = alice->messages().postMessage(
            *MessageFactory::text(QStringLiteral("in flight")).data, [] {
                SendOptions options;
                options.receiverUserId = QStringLiteral("bob");
                return options;
            }());
        proxy.cut();
        if (sameService) {
            // The signature was issued for 60 seconds; moving the service's clock by 61 puts it
            // past its end without a real wait.
            bench->server().clock().advanceMs(61 * 1000);
        }
        // Stored by the first service in all rows, since Bob does not use the proxy. The login at
        // the end has to fetch it from there.
        const MessageRecord gap = bob->sendTextTo(QStringLiteral("alice"), QStringLiteral("gap"));

        // The application still thought it was connected: it is told, as for an expired
        // signature, and the SDK is logged out.
        QTRY_VERIFY_WITH_TIMEOUT(alice->log.contains(QStringLiteral("expired")), 10000);
        QCOMPARE(alice->sdk().loginStatus(), LoginStatus::LoggedOut);
        // The entry with the refusal's code must stand directly before the expired one, so both
        // the reason and the order are checked.
        const auto refusal = alice->log.indexOf(QStringLiteral("failed:") + QString::number(code));
        QVERIFY2(refusal >= 0, qPrintable(alice->log.join(QLatin1Char(' '))));
        QCOMPARE(alice->log.at(refusal + 1), QStringLiteral("expired"));
        // The unanswered send finishes with the refusal's code too, rather than staying open.
        QCOMPARE(await(pending).code, code);

        // The application answers with a fresh signature and a new login, which resumes.
        proxy.setTarget(bench->imUrl());
        QCOMPARE(
            alice->loginAs(QStringLiteral("alice"), bench->signatureFor(QStringLiteral("alice"))),
            0);
        // This message was sent while Alice was out, so its arrival shows that the refusal left
        // her mark in place.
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
        // Both endings come from the service over a working connection, unlike the refusals above,
        // which meet a reconnecting client.
        kicked ? bench->admin().kickUser(QStringLiteral("alice"))
               : bench->admin().expireUserSig(QStringLiteral("alice"));
        QTRY_VERIFY(
            alice->log.contains(kicked ? QStringLiteral("kicked") : QStringLiteral("expired")));
        QCOMPARE(alice->sdk().loginStatus(), LoginStatus::LoggedOut);

        // Sent once Alice is known to be logged out, so both can reach her just through the next
        // login.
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
        // Bob's 1, 2 and 3: the message she already had still counts as unread, although it is not
        // announced again.
        QCOMPARE(alice->lastRow(QStringLiteral("c2c_bob"))->unreadCount, 3);
    }

    void anotherUserStartsAfresh()
    {
        // One SDK that Alice, Bob and then Alice again use in turn, which is what could let one
        // user's mark leak into another's session.
        auto device = bench->user(QStringLiteral("alice"));
        auto carol = bench->user(QStringLiteral("carol"));
        QVERIFY(device && carol);
        // Bob's inbox runs well past Alice's mark.
        bench->admin().setProfile(QStringLiteral("bob"), QStringLiteral("BOB"), QString());
        // If Alice's mark were applied to Bob's inbox, these would look like a gap and be replayed
        // to him.
        for (int i = 0; i < 6; ++i) {
            carol->sendTextTo(QStringLiteral("bob"), QStringLiteral("for bob"));
        }
        bench->admin().kickUser(QStringLiteral("alice"));
        QTRY_VERIFY(device->log.contains(QStringLiteral("kicked")));
        // Alice would get this on her next login if her mark had been kept; the checks at the end
        // need it to stay away.
        const MessageRecord missed =
            carol->sendTextTo(QStringLiteral("alice"), QStringLiteral("while away"));

        QCOMPARE(device->loginAs(QStringLiteral("bob"), bench->signatureFor(QStringLiteral("bob"))),
                 0);
        const MessageRecord forBob =
            carol->sendTextTo(QStringLiteral("bob"), QStringLiteral("new"));
        QTRY_VERIFY(device->log.contains(arrived(forBob)));
        // Just forBob: the six earlier messages are history to a user who starts afresh, not
        // arrivals.
        QCOMPARE(device->received.size(), 1);

        // Alice after Bob starts afresh too: her mark went with her store.
        QCOMPARE(
            device->loginAs(QStringLiteral("alice"), bench->signatureFor(QStringLiteral("alice"))),
            0);
        const MessageRecord forAlice =
            carol->sendTextTo(QStringLiteral("alice"), QStringLiteral("new"));
        QTRY_VERIFY(device->log.contains(arrived(forAlice)));
        QVERIFY(!device->log.contains(arrived(missed)));
        // The list runs on across logins, so 2 means forBob and forAlice and nothing replayed.
        QCOMPARE(device->received.size(), 2);
    }

    // A data directory from before the inbox kept a user's events of one transaction together:
    // its events are replayed after the upgrade, before the ones stored since, each once.
    void eventsStoredBeforeAnUpgradeAreReplayed()
    {
        QTemporaryDir dir;
        localserver::Database database(dir.filePath(QStringLiteral("server.sqlite")));
        database.open();
        localserver::MigrationRunner runner(database);
        // Applying the first two migrations alone gives the old table layout that the rows below
        // are written in.
        runner.apply(localserver::im::imMigrations().mid(0, 2),
                     QStringLiteral("2026-01-01T00:00:00.000Z"));
        const QStringList oldEvents{QStringLiteral("{\"msgID\":\"m1\"}"),
                                    QStringLiteral("{\"conversationIDs\":[\"c2c_bob\"]}"),
                                    QStringLiteral("not json")};
        // Alice gets events 1 and 3 and Bob gets 2, so the numbers run across users and leave
        // holes in each inbox. Event 3 holds text that is not JSON.
        for (int i = 0; i < oldEvents.size(); ++i) {
            database.execWrite(QStringLiteral("INSERT INTO im_inbox (user_id, seq, created_at, "
                                              "event, data) VALUES (?, ?, ?, ?, ?)"),
                               {i == 1 ? QStringLiteral("bob") : QStringLiteral("alice"), i + 1,
                                100 + i, QStringLiteral("evt%1").arg(i), oldEvents.at(i)});
        }
        // The whole list is passed again, its first two steps included, so this also depends on
        // the runner coping with steps already applied.
        runner.apply(localserver::im::imMigrations(), QStringLiteral("2026-02-01T00:00:00.000Z"));

        localserver::im::ImSql sql(database);
        localserver::im::InboxStore inbox(sql);
        {
            // One transaction around all three appends is what lets Alice's events 4 and 6 share a
            // row, even with Bob's 5 between them.
            localserver::Transaction transaction(database);
            inbox.append(QStringLiteral("alice"), 4, 200, QStringLiteral("new"), "{\"a\":1}");
            inbox.append(QStringLiteral("bob"), 5, 200, QStringLiteral("new"), "{\"b\":2}");
            inbox.append(QStringLiteral("alice"), 6, 200, QStringLiteral("newer"), "{\"a\":2}");
            // Read inside the transaction that holds them too.
            QCOMPARE(inbox.after(QStringLiteral("alice"), 3, 10).size(), 2);
            transaction.commit();
        }
        // Turns each entry into one line, such as 4 new {"a":1}, so that number, name, data and
        // order are compared together.
        const auto seqsAndData = [&](const QString& user, qint64 after, int limit) {
            QStringList out;
            for (const auto& entry : inbox.after(user, after, limit)) {
                out.append(QString::number(entry.seq) + QLatin1Char(' ') + entry.event +
                           QLatin1Char(' ') + QString::fromUtf8(entry.data));
            }
            return out;
        };
        // The unreadable data of event 3 comes back as an empty object; the event keeps its place,
        // so the sequence has no unexplained hole.
        QCOMPARE(
            seqsAndData(QStringLiteral("alice"), 0, 10),
            (QStringList{QStringLiteral("1 evt0 {\"msgID\":\"m1\"}"), QStringLiteral("3 evt2 {}"),
                         QStringLiteral("4 new {\"a\":1}"), QStringLiteral("6 newer {\"a\":2}")}));
        // The lower bound is exclusive and applies to events, not rows: 4 and 6 share a row, yet 6
        // alone is returned.
        QCOMPARE(seqsAndData(QStringLiteral("alice"), 4, 10),
                 (QStringList{QStringLiteral("6 newer {\"a\":2}")}));
        // After 1 there are 3, 4 and 6. The limit of 2 has to stop inside the shared row, after 4.
        QCOMPARE(seqsAndData(QStringLiteral("alice"), 1, 2).size(), 2);
        QCOMPARE(seqsAndData(QStringLiteral("bob"), 0, 10),
                 (QStringList{QStringLiteral("2 evt1 {\"conversationIDs\":[\"c2c_bob\"]}"),
                              QStringLiteral("5 new {\"b\":2}")}));
        // Both of Alice's new events went into one row.
        auto rows =
            database.exec(QStringLiteral("SELECT COUNT(*) FROM im_inbox WHERE user_id = 'alice'"));
        // The old events 1 and 3 keep a row each, and 4 and 6 share the third.
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toInt(), 3);
        sql.clear();
    }
};

// Provides the application object and event loop that the sockets and waits need, without a GUI.
// The moc file is included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestImResume)
#include "tst_im_resume.moc"
