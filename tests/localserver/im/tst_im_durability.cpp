/*
 * Kills a server process in the middle of a load and checks that a second process on the same data
 * directory still has the messages the first one acknowledged. ImLoadDriver makes the load, and
 * its acknowledged signal sets off the kill. Its report, which lists the acknowledged ids by user,
 * outlives the driver; after the restart a new client for each of these users looks the ids up.
 */
#include "im/im_sdk.h"
#include "im/ws_im_sdk.h"
#include "im_load_driver.h"
#include "localserver/im/user_sig_codec.h"
#include "sdk/im/future_wait.h"
#include "server_process.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr auto kSecret = "durability-test-secret";

// Signs with the secret the servers are started with and for app id 1, which the clients below
// pass to initialize() too. The time in it lies an hour ahead of the call.
QString signatureFor(const QString& userId)
{
    localserver::im::UserSigCodec codec(kSecret);
    return codec.issue({1, userId, QDateTime::currentSecsSinceEpoch() + 3600});
}

} // namespace

// The server killed with SIGKILL in the middle of a load keeps every message it acknowledged.
class TestImDurability : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void acknowledgedMessagesSurviveAKill()
    {
        QTemporaryDir dataDir;
        QVERIFY(dataDir.isValid());
        // Both processes get this same list; with another secret the restarted server would refuse
        // the logins.
        const QStringList settings{QStringLiteral("im_signature_secret=") + QLatin1String(kSecret)};
        ServerProcess server(dataDir.path(), settings);
        QVERIFY(server.start());

        ImLoadDriver::Report report;
        {
            ImLoadDriver::Config config;
            config.serviceUrl = server.imUrl();
            // Ten clients with 100 messages each make 1000, so a kill at the 300th acknowledgement
            // falls well inside the load.
            config.clients = 10;
            config.messagesPerClient = 100;
            config.groupSize = 5;
            config.window = 4;
            config.signatureFor = signatureFor;
            ImLoadDriver driver(config);
            QString error;
            QVERIFY2(driver.prepare(&error), qPrintable(error));
            constexpr int killAfter = 300;
            int acknowledged = 0;
            QObject::connect(&driver, &ImLoadDriver::acknowledged, &driver, [&] {
                // Equality makes the kill happen once; later acknowledgements only raise the
                // count.
                if (++acknowledged == killAfter) {
                    server.killHard();
                }
            });
            report = driver.run(240000, killAfter);
            // It may be more than 300, since answers already on their way when the process died
            // can still be read.
            QVERIFY(report.acknowledged >= killAfter);
            // The load clients go with the driver here, so none of them can reconnect to the
            // restarted server and mix in with the checks below.
        }

        ServerProcess restarted(dataDir.path(), settings);
        QVERIFY(restarted.start());
        int found = 0;
        for (auto it = report.acknowledgedBy.cbegin(); it != report.acknowledgedBy.cend(); ++it) {
            // A new client: its answers come from the restarted server, not a local copy.
            im::WsImSdk sdk;
            im::InitOptions options;
            options.serviceUrl = restarted.imUrl();
            options.platform = QStringLiteral("phone");
            QVERIFY(im::testing::await(sdk.initialize(1, nullptr, options)).ok());
            const auto login = im::testing::await(sdk.login(it.key(), signatureFor(it.key())));
            QVERIFY2(login.ok(), qPrintable(QStringLiteral("login of %1 failed: %2 %3")
                                                .arg(it.key())
                                                .arg(login.code)
                                                .arg(login.desc)));
            const QStringList ids = it.value();
            // Asks for at most 100 ids at a time. mid() cuts the last chunk short, so 130 ids go
            // as 100 and 30.
            for (qsizetype start = 0; start < ids.size(); start += 100) {
                const auto chunk = ids.mid(start, 100);
                const auto messages =
                    im::testing::await(sdk.messageManager().findMessagesByIds(chunk));
                QVERIFY(messages.ok());
                QCOMPARE(messages.data->size(), chunk.size());
                found += static_cast<int>(messages.data->size());
            }
        }
        qInfo("%d messages acknowledged before the kill, all found after the restart",
              report.acknowledged);
        // The two numbers come from different fields of the report, so this also shows that the
        // lists by user hold as many ids as were counted.
        QCOMPARE(found, report.acknowledged);
    }
};

QTEST_GUILESS_MAIN(TestImDurability)
#include "tst_im_durability.moc"
