/*
 * Checks that either end of an IM connection gives up on the other once its traffic stops, with a
 * relay that can be frozen standing between client and service. The first case freezes a raw
 * client's link and polls the service's own session list until that session is gone. The second
 * freezes an SDK user's link and waits for the SDK to come back through the same relay. In both,
 * the login is confirmed before the freeze, since the later waits would otherwise prove nothing.
 */
#include "frozen_relay.h"
#include "im_test_bench.h"
#include "localserver/im/im_area.h"
#include "localserver/im/im_service.h"
#include "localserver/im/im_session.h"
#include "raw_im_client.h"

#include <QTest>

using namespace im;

namespace {

// Generous: the silence must be noticed, on a machine that may be busy.
constexpr int kNoticeMs = 60000;

} // namespace

// A connection whose other end went silent is given up, on either side; one that only answers
// the heartbeat is kept.
class TestImHeartbeat : public QObject {
    Q_OBJECT

private:
    static QStringList platformsOf(ImTestBench& bench, const QString& userId)
    {
        auto* area = bench.server().server().findArea<localserver::im::ImArea>();
        QStringList platforms;
        for (const auto* session : area->service().core().hub().sessionsOf(userId)) {
            platforms.append(session->platform());
        }
        // Sorted so that tests can compare with a fixed list, whatever order the hub returns.
        platforms.sort();
        return platforms;
    }

    static std::unique_ptr<RawImClient> rawLogin(ImTestBench& bench, const QUrl& url,
                                                 const QString& platform)
    {
        auto raw = std::make_unique<RawImClient>();
        const QJsonObject login{{"appId", 1},
                                {"userId", "alice"},
                                {"userSig", bench.signatureFor(QStringLiteral("alice"))},
                                {"platform", platform}};
        // A reply without a code reads as -1, so it counts as a refused login and gives null, as a
        // failed open does.
        if (!raw->open(url) ||
            raw->request(QStringLiteral("login"), login).value("code").toInt(-1) != 0) {
            return nullptr;
        }
        return raw;
    }

private Q_SLOTS:
    void theServiceDropsASilentSession()
    {
        ImTestBench bench({{"im_heartbeat_seconds", 2}});
        QVERIFY2(bench.isRunning(), qPrintable(bench.errorString()));
        bench.admin().setProfile(QStringLiteral("alice"), QStringLiteral("Alice"), {});
        FrozenRelay relay;
        QVERIFY(relay.listen(bench.imUrl()));
        auto relayed = rawLogin(bench, relay.url(), QStringLiteral("phone"));
        auto direct = rawLogin(bench, bench.imUrl(), QStringLiteral("desktop"));
        QVERIFY(relayed && direct);
        // Both sessions must be listed first; otherwise the wait below could pass on a phone
        // session that was not there to drop.
        QCOMPARE(platformsOf(bench, QStringLiteral("alice")),
                 (QStringList{QStringLiteral("desktop"), QStringLiteral("phone")}));

        relay.freeze();
        QTRY_COMPARE_WITH_TIMEOUT(platformsOf(bench, QStringLiteral("alice")),
                                  QStringList{QStringLiteral("desktop")}, kNoticeMs);
        // The other session sent nothing either in that time, but it answered every ping.
        QVERIFY(direct->isConnected());
    }

    void theClientLeavesASilentServiceAndComesBack()
    {
        ImTestBench bench;
        QVERIFY2(bench.isRunning(), qPrintable(bench.errorString()));
        bench.admin().setProfile(QStringLiteral("alice"), QStringLiteral("Alice"), {});
        FrozenRelay relay;
        QVERIFY(relay.listen(bench.imUrl()));
        SignedInImUser alice(QStringLiteral("alice"), relay.url());
        alice.options.heartbeatMs = 200;
        QCOMPARE(alice.login(bench.signatureFor(QStringLiteral("alice"))), 0);
        QCOMPARE(relay.connections(), 1);
        // The first login left its own connected entry, which would satisfy the wait below at
        // once.
        alice.log.clear();

        // The socket stays open, so only the heartbeat can tell the service is gone.
        relay.freeze();
        QTRY_VERIFY_WITH_TIMEOUT(alice.log.contains(QStringLiteral("connected")), kNoticeMs);
        // One connection from the login and one from the return, which gets through although the
        // relay was frozen.
        QCOMPARE(relay.connections(), 2);
        QCOMPARE(alice.sdk().loginStatus(), LoginStatus::LoggedIn);
    }
};

QTEST_GUILESS_MAIN(TestImHeartbeat)
#include "tst_im_heartbeat.moc"
