#include "im_load_driver.h"
#include "im_test_bench.h"

#include <QTest>

// A bounded load on loopback: every client sends to its group and to a peer at once.
class TestImLoad : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void manyClientsLoseNothingAndKeepOrder()
    {
        ImTestBench bench;
        QVERIFY2(bench.isRunning(), qPrintable(bench.errorString()));
        ImLoadDriver::Config config;
        config.serviceUrl = bench.imUrl();
        config.clients = 10;
        config.messagesPerClient = 50;
        config.groupSize = 5;
        config.signatureFor = [&bench](const QString& userId) {
            return bench.signatureFor(userId);
        };
        ImLoadDriver driver(config);
        QString error;
        QVERIFY2(driver.prepare(&error), qPrintable(error));
        // Only a stalled run should end here; a loaded machine makes a sound one slow.
        auto report = driver.run(240000);
        driver.checkUnread(report);
        qInfo("load: %d messages, %.0f messages/s, p50 %.1f ms, p99 %.1f ms", report.acknowledged,
              report.messagesPerSecond, report.p50LatencyMs, report.p99LatencyMs);
        QVERIFY2(report.error.isEmpty(), qPrintable(report.error));
        QCOMPARE(report.acknowledged, 500);
        QCOMPARE(report.failed, 0);
        QCOMPARE(report.deliveries, report.expectedDeliveries);
        QCOMPARE(report.duplicates, 0);
        QCOMPARE(report.outOfOrder, 0);
        QCOMPARE(report.unreadMismatches, 0);
    }
};

QTEST_GUILESS_MAIN(TestImLoad)
#include "tst_im_load.moc"
