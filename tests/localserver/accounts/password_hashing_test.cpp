// Password hashes are slow by design. While sign-ins wait for theirs, the server's event loop goes
// on answering everything else.
#include "account_fixture.h"
#include "localserver/accounts/password_hasher.h"
#include "localserver/testing/test_server.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

using namespace localserver;
using namespace account_fixture;

class PasswordHashingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signInsDoNotStallTheServer();
};

void PasswordHashingTest::signInsDoNotStallTheServer()
{
    // Strong enough that one hash takes a good fraction of a second here.
    constexpr int kIterations = 400000;
    QElapsedTimer hashing;
    hashing.start();
    PasswordHasher(kIterations).hash(kDemoPassword);
    const qint64 hashMs = hashing.elapsed();

    TestServer server(QJsonObject{{QStringLiteral("password_iterations"), kIterations}});
    QVERIFY2(server.isRunning(), qPrintable(server.errorString()));

    // The event loop this test shares with the server: the widest gap between two ticks of a
    // 10 ms timer while the sign-ins run.
    QElapsedTimer pulse;
    pulse.start();
    qint64 lastTick = 0;
    qint64 widestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    connect(&ticker, &QTimer::timeout, this, [&] {
        widestGap = std::max(widestGap, pulse.elapsed() - lastTick);
        lastTick = pulse.elapsed();
    });

    QNetworkAccessManager network;
    std::vector<std::unique_ptr<QNetworkReply>> replies;
    for (const QString& phone :
         {kWangPhone, kAnnaPhone, kEmilyPhone, kWangPhone, kAnnaPhone, kEmilyPhone}) {
        QNetworkRequest request(server.apiUrl(QStringLiteral("/auth/login")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        replies.emplace_back(
            network.post(request, QJsonDocument(passwordLogin(phone, kDemoPassword)).toJson()));
    }
    lastTick = pulse.elapsed();
    ticker.start();
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(replies.begin(), replies.end(),
                                         [](const auto& reply) { return reply->isFinished(); }),
                             120000);
    ticker.stop();
    for (const auto& reply : replies)
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // Six hashes ran meanwhile, one after another, and none of them held the loop.
    QVERIFY2(widestGap < hashMs / 2,
             qPrintable(QStringLiteral("the loop stood still for %1 ms; one hash takes %2 ms")
                            .arg(widestGap)
                            .arg(hashMs)));
}

QTEST_GUILESS_MAIN(PasswordHashingTest)
#include "password_hashing_test.moc"
