/*
 * Drives the sign-in record route over HTTP against a bench server that is rebuilt for each test
 * row, so no session or IM account carries over. One test sends requests without a usable token
 * and expects a refusal. The other opens a session directly in the server's store, fetches the
 * record, logs in to the IM service with its signature, then reads the account's name through a
 * second user.
 */
#include "im/im_codes.h"
#include "im_test_bench.h"
#include "localserver/accounts/demo_users.h"
#include "localserver/accounts/session_store.h"
#include "localserver/core/iso_time.h"
#include "localserver/testing/test_client.h"
#include "sdk/im/future_wait.h"

#include <QTest>

// GET /im/usersig: the signed-in user's IM sign-in record, and the IM account that comes with it.
class TestImUserSig : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ImTestBench> bench;

private Q_SLOTS:
    void init()
    {
        // The lifetime set here is the number the record must report as expires_in, so change both
        // together.
        bench = std::make_unique<ImTestBench>(QJsonObject{{"im_usersig_ttl_seconds", 3600}});
        QVERIFY2(bench->isRunning(), qPrintable(bench->errorString()));
    }

    void cleanup() { bench.reset(); }

    void needsASignedInUser_data()
    {
        QTest::addColumn<QString>("token");
        // A null string stands for a caller with no token; both rows must end in the same 401 and
        // code.
        QTest::newRow("no token") << QString();
        QTest::newRow("unknown token") << QStringLiteral("not-a-token");
    }

    void needsASignedInUser()
    {
        QFETCH(QString, token);
        localserver::TestClient client(bench->server().baseUrl());
        const auto response = client.get(QStringLiteral("/im/usersig"), {}, token);
        QCOMPARE(response.status, 401);
        QCOMPARE(response.code(), QStringLiteral("UNAUTHORIZED"));
    }

    void answersARecordTheServiceAccepts()
    {
        const auto demo = localserver::DemoUsers::entries().first();
        // The session comes straight from the running server's own store, so this test doesn't
        // depend on a login route.
        auto* sessions = bench->server().context().services().find<localserver::SessionStore>();
        QVERIFY(sessions);
        const QString token =
            sessions->startSession(demo.id, QStringLiteral("device-1")).accessToken;
        localserver::TestClient client(bench->server().baseUrl());
        const auto response = client.get(QStringLiteral("/im/usersig"), {}, token);
        QVERIFY2(response.isOk(), response.body.constData());
        const QJsonObject data = response.data();
        QCOMPARE(data.value("sdk_app_id").toInt(), 1);
        QCOMPARE(data.value("user_id").toString(), demo.id);
        QCOMPARE(data.value("expires_in").toInt(), 3600);
        QVERIFY(localserver::fromIsoTime(data.value("expires_at").toString()).isValid());
        const QString userSig = data.value("user_sig").toString();
        QVERIFY(userSig.startsWith(QStringLiteral("v1.")));

        // The IM account now carries the backend's display name.
        SignedInImUser user(demo.id, bench->imUrl());
        QCOMPARE(user.login(userSig), 0);
        const auto peer = bench->user(QStringLiteral("peer"));
        // The conversation is looked up from the peer's side, where its id is "c2c_" plus the
        // other user's id, so showName is the name others see for the demo user.
        const auto rows = im::testing::await(
            peer->conversations().fetchConversation(QStringLiteral("c2c_") + demo.id));
        QCOMPARE(rows.data->showName, demo.displayName);
    }
};

QTEST_GUILESS_MAIN(TestImUserSig)
#include "tst_im_usersig.moc"
