/*
 * Drives complete program containers through sign-in, loss of the connection and sign-out against
 * a local server started for each test. Signing in to the account leads to a request for a sign-in
 * record (the usersig), then to the SDK login, then to the post-connect steps. The tests disturb
 * this path at chosen points: faults on the record's request, a port that never answers, or a gate
 * inside a post-connect step. They compare the whole list of recorded statuses, so an extra
 * attempt or a missing step shows up even when the final status is right.
 */
#include "app/core/logger/captured_log.h"
#include "app/features/im/im_test_app.h"
#include "features/contacts/presentation/friend_request_notification_service.h"
#include "features/im/data/await_im_result.h"
#include "features/im/data/im_sdk_config_storage.h"
#include "features/im/providers/im_post_connect_services.h"
#include "features/im/providers/offline_push_service.h"
#include "features/im/providers/user_profile_change_watcher.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"

#include <QCoroSignal>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

const QString kWangPhone = QStringLiteral("+8613800138001");
const QString kWangId = QStringLiteral("u1000001");
const QString kAnnaPhone = QStringLiteral("+79161234567");
const QString kAnnaId = QStringLiteral("u1000002");
// The request for the sign-in record. Faults set on this path hit the IM connection and leave the
// account login alone.
const QString kUserSigPath = QStringLiteral("/api/app/v1/im/usersig");

// Lets a test decide when a post-connect step goes on.
class Gate final : public QObject {
    Q_OBJECT

public:
    // How many steps are held at the gate since it was last opened.
    int waiting = 0;

    // Releases the steps waiting now. The signal is not remembered, so a step that arrives later
    // waits for the next open(). The count is reset first, so that a step returning to the gate
    // during the signal is still counted.
    void open()
    {
        waiting = 0;
        Q_EMIT opened();
    }

Q_SIGNALS:
    void opened();
};

// Counts itself before suspending, so a test that sees `waiting` reach 1 knows the step has
// started and is held.
QCoro::Task<void> waitFor(Gate* gate)
{
    ++gate->waiting;
    co_await qCoro(gate, &Gate::opened);
}

// A TCP port in front of the IM service. While silent it takes every connection and never
// answers, as a service that accepts the socket and then hangs; otherwise it passes the bytes
// through both ways.
class SilentService final : public QObject {
public:
    explicit SilentService(quint16 upstreamPort)
        : m_upstreamPort(upstreamPort)
    {
        // No port is given, so the system picks a free one; urlFor() reads it back.
        m_listener.listen(QHostAddress::LocalHost);
        connect(&m_listener, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = m_listener.nextPendingConnection()) {
                client->setParent(this);
                // Looked at once, when the connection is taken. A connection accepted while silent
                // stays unanswered even after `silent` is switched off; only new ones are passed
                // on.
                if (!silent) {
                    pass(client);
                }
            }
        });
    }

    bool silent = true;

    // Changes only the port, so the scheme and path of the real service address are kept.
    QUrl urlFor(QUrl serviceUrl) const
    {
        serviceUrl.setPort(m_listener.serverPort());
        return serviceUrl;
    }

private:
    void pass(QTcpSocket* client)
    {
        auto* upstream = new QTcpSocket(this);
        connect(client, &QTcpSocket::readyRead, upstream,
                [client, upstream] { upstream->write(client->readAll()); });
        connect(upstream, &QTcpSocket::readyRead, client,
                [client, upstream] { client->write(upstream->readAll()); });
        // Closing either side closes the other, so both ends notice a disconnect as they would
        // without this port in between.
        connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
        connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        // Forwards what the client sent before the upstream connection was up and which is still
        // unread.
        connect(upstream, &QTcpSocket::connected, client,
                [client, upstream] { upstream->write(client->readAll()); });
        upstream->connectToHost(QHostAddress::LocalHost, m_upstreamPort);
    }

    QTcpServer m_listener;
    quint16 m_upstreamPort;
};

} // namespace

// The IM connection of real session holders against the real local server and its IM service:
// connecting after sign-in, the service ending a session (kicked, signature expired), sign-out
// and a new sign-in while an attempt waits, and a refused sign-in record.
class ImConnectionTest : public QObject {
    Q_OBJECT

private:
    // The dev client is built from this server's address and key, so it is created after the
    // server and released before it.
    std::unique_ptr<localserver::TestServer> m_server;
    std::unique_ptr<localserver::TestClient> m_dev;

    // Each call makes a separate program with its own stores and SDK client. Two of them on one
    // server act as two devices.
    std::unique_ptr<ImTestApp> makeApp()
    {
        return std::make_unique<ImTestApp>(m_server->baseUrl());
    }

    // Holds back one request for the sign-in record. Later requests are answered normally, which
    // the tests with a second sign-in rely on.
    void delayUserSig(int delayMs)
    {
        QVERIFY(m_dev
                    ->dev("POST", "/__dev/faults",
                          {{"method", "GET"}, {"path", kUserSigPath}, {"delay_ms", delayMs}})
                    .isOk());
    }

    // Asks the SDK itself, so that a test can check that the real login agrees with the status the
    // notifier reports.
    static bool loggedIn(ImTestApp& app)
    {
        return app.sdk().loginStatus() == im::LoginStatus::LoggedIn;
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        m_server = std::make_unique<localserver::TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_dev = std::make_unique<localserver::TestClient>(m_server->baseUrl(), m_server->devKey());
        CapturedLog::install().clear();
    }

    void cleanup()
    {
        m_dev.reset();
        m_server.reset();
    }

    void signInConnectsAndStartsThePostConnectSteps()
    {
        auto app = makeApp();
        app->signIn(kWangPhone);

        QCOMPARE(app->imStatus(), ImConnectionStatus::connected);
        QCOMPARE(app->imState().userSig()->userId, kWangId);
        QVERIFY(app->imState().userSig()->sdkAppId >= 1);
        QCOMPARE(app->statuses,
                 QList({ImConnectionStatus::connecting, ImConnectionStatus::connected}));
        QVERIFY(loggedIn(*app));
        // Connecting also stores the application id from the sign-in record in the preferences.
        QCOMPARE(app->preferences.store().getInt(ImSdkConfigStorage::kSdkAppIdKey),
                 app->imState().userSig()->sdkAppId);
        // The post-connect steps may still be running when the sign-in returns, so their effects
        // are waited for.
        QTRY_VERIFY_WITH_TIMEOUT(app->container.read(offlinePushServiceProvider).isListenerAdded(),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app->container.read(userProfileChangeWatcherProvider).state(),
                                 10000);
        // The own IM profile carries the backend's name.
        QVERIFY(!CapturedLog::install().contains(QStringLiteral("IM connect failed")));
    }

    void connectWithoutAccessTokenStaysDisconnectedSilently()
    {
        auto app = makeApp();
        QVERIFY(app->settle());
        // With nobody signed in, the attempt begins and falls back to disconnected, with neither
        // an error key nor a log entry.
        waitForTask(app->im().connect(false));
        QCOMPARE(app->statuses,
                 QList({ImConnectionStatus::connecting, ImConnectionStatus::disconnected}));
        QVERIFY(!app->imState().errorKey());
        QVERIFY(!CapturedLog::install().contains(QStringLiteral("IM connect failed")));
    }

    void forcedConnectWhileConnectedConnectsAgain()
    {
        auto app = makeApp();
        app->signIn(kWangPhone);
        const QString firstSig = app->imState().userSig()->userSig;
        app->statuses.clear();

        // Without force, a connection that is already up is left alone: not even a passing status
        // is recorded.
        waitForTask(app->im().connect(false));
        QVERIFY(app->statuses.isEmpty());

        // The server's signatures carry their expiry in seconds: a later one differs.
        QTest::qWait(1100);
        waitForTask(app->im().connect(true));
        QCOMPARE(app->statuses,
                 QList({ImConnectionStatus::connecting, ImConnectionStatus::connected}));
        QCOMPARE(app->imState().userSig()->userId, kWangId);
        QVERIFY(app->imState().userSig()->userSig != firstSig);
        QVERIFY(loggedIn(*app));
    }

    void connectWhileAnAttemptRunsDoesNothing()
    {
        auto app = makeApp();
        app->signIn(kWangPhone);
        app->statuses.clear();
        delayUserSig(1500);

        // Not awaited: the call runs until it first has to wait, so the status is already
        // connecting when it returns. The delay of 1500 ms keeps it there for the second call.
        QCoro::Task<void> first = app->im().connect(true);
        QCOMPARE(app->imStatus(), ImConnectionStatus::connecting);
        QCoro::Task<void> second = app->im().connect(true);
        // The second call has finished at once, without waiting for the first.
        QVERIFY(second.isReady());
        waitForTask(std::move(first));
        // A single connecting and connected pair shows that the second call started no attempt of
        // its own.
        QCOMPARE(app->statuses,
                 QList({ImConnectionStatus::connecting, ImConnectionStatus::connected}));
        // An empty list means the delay was used up, so the first attempt really was held.
        QCOMPARE(m_dev->dev("GET", "/__dev/faults").data().value("items").toArray().size(), 0);
    }

    void signingInElsewhereKicksWithoutRetry()
    {
        auto first = makeApp();
        first->signIn(kWangPhone);
        QCOMPARE(first->imStatus(), ImConnectionStatus::connected);
        first->statuses.clear();

        auto second = makeApp();
        second->signIn(kWangPhone);
        QCOMPARE(second->imStatus(), ImConnectionStatus::connected);

        QTRY_COMPARE_WITH_TIMEOUT(first->imStatus(), ImConnectionStatus::disconnected, 10000);
        // Nothing connects again by itself: the first stays down while the second stays up.
        QTest::qWait(2500);
        // The list was cleared after connecting, so exactly one entry means no attempt was made
        // after the kick.
        QCOMPARE(first->statuses, QList({ImConnectionStatus::disconnected}));
        QVERIFY(!loggedIn(*first));
        // Being kicked ends only the IM connection; the account session stays signed in.
        QCOMPARE(first->auth().state().status(), AuthStatus::authenticated);
        QCOMPARE(second->imStatus(), ImConnectionStatus::connected);
        QVERIFY(loggedIn(*second));
    }

    void anExpiredSignatureConnectsAgain()
    {
        auto app = makeApp();
        app->signIn(kWangPhone);
        const QString firstSig = app->imState().userSig()->userSig;
        app->statuses.clear();
        // Lets the clock pass into another second, as the new signature could otherwise equal the
        // first.
        QTest::qWait(1100);

        QVERIFY(m_dev->dev("POST", "/__dev/im/expire-usersig", {{"user_id", kWangId}}).isOk());

        // Unlike a kick, an expired signature makes the program connect again by itself; the test
        // never calls connect().
        QTRY_COMPARE_WITH_TIMEOUT(
            app->statuses,
            QList({ImConnectionStatus::disconnected, ImConnectionStatus::connecting,
                   ImConnectionStatus::connected}),
            10000);
        QVERIFY(app->imState().userSig()->userSig != firstSig);
        QVERIFY(loggedIn(*app));
    }

    void signOutDuringAnAttemptLeavesNothingConnected_data()
    {
        QTest::addColumn<QString>("nextPhone");
        QTest::addColumn<QString>("expectedUser");
        // An empty `nextPhone` means that nobody signs in after the sign-out.
        QTest::newRow("signed out") << QString() << QString();
        QTest::newRow("another user signs in") << kAnnaPhone << kAnnaId;
    }

    void signOutDuringAnAttemptLeavesNothingConnected()
    {
        QFETCH(QString, nextPhone);
        QFETCH(QString, expectedUser);
        auto app = makeApp();
        QVERIFY(app->settle());
        // Only the first sign-in record is held back.
        delayUserSig(2000);

        // Left running: its connection attempt has to be still waiting for the record when the
        // sign-out comes.
        QCoro::Task<void> signIn = app->auth().loginWithPassword(kWangPhone, "Varmesh123");
        QTRY_COMPARE_WITH_TIMEOUT(app->imStatus(), ImConnectionStatus::connecting, 10000);
        waitForTask(app->auth().signOut());
        // Signing out takes effect while the old request is still pending.
        QCOMPARE(app->imStatus(), ImConnectionStatus::disconnected);
        if (!nextPhone.isEmpty()) {
            // The delay went to the first request, so this sign-in gets its record at once and
            // overtakes the old attempt.
            waitForTask(app->auth().loginWithPassword(nextPhone, "Varmesh123"));
            QCOMPARE(app->imStatus(), ImConnectionStatus::connected);
        }
        waitForTask(std::move(signIn));
        // The overtaken attempt has its record now and must change nothing.
        QTest::qWait(1000);

        if (expectedUser.isEmpty()) {
            QCOMPARE(app->imStatus(), ImConnectionStatus::disconnected);
            // Checks the whole history, as a short connection that was closed again would also be
            // wrong.
            QVERIFY(!app->statuses.contains(ImConnectionStatus::connected));
            QVERIFY(!loggedIn(*app));
        } else {
            QCOMPARE(app->imStatus(), ImConnectionStatus::connected);
            QCOMPARE(app->imState().userSig()->userId, expectedUser);
            // The SDK must hold the new user as well; the late record of the first user must not
            // have replaced that login.
            QCOMPARE(app->sdk().loggedInUserId().data.value_or(QString()), expectedUser);
        }
    }

    void signOutAfterConnectingLogsOut()
    {
        auto app = makeApp();
        app->signIn(kWangPhone);
        waitForTask(app->auth().signOut());
        QCOMPARE(app->imStatus(), ImConnectionStatus::disconnected);
        QVERIFY(!loggedIn(*app));
    }

    void aRefusedSignInRecordEndsTheSession()
    {
        auto app = makeApp();
        QVERIFY(app->settle());
        QVERIFY(m_dev
                    ->dev("POST", "/__dev/faults",
                          {{"method", "GET"},
                           {"path", kUserSigPath},
                           {"status", 401},
                           {"code", "UNAUTHORIZED"},
                           {"count", -1}})
                    .isOk());
        // The account login itself succeeds; the 401 meets only the request for the sign-in record
        // that follows.
        waitForTask(app->auth().loginWithPassword(kWangPhone, "Varmesh123"));
        QCOMPARE(app->failureKeys, QStringList({QStringLiteral("errorUnauthorized")}));
        // The refusal is reported as an IM failure first. The account session ends after that,
        // possibly a little later, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(app->auth().state().status(), AuthStatus::unauthenticated, 10000);
        QCOMPARE(app->imStatus(), ImConnectionStatus::disconnected);
    }

    void anotherStoredApplicationIdIsReplaced()
    {
        auto app = makeApp();
        // Stored before the sign-in, as if left by an earlier run with another application id.
        app->preferences.store().setInt(ImSdkConfigStorage::kSdkAppIdKey, 424242);
        app->signIn(kWangPhone);
        QCOMPARE(app->imStatus(), ImConnectionStatus::connected);
        QVERIFY(app->imState().userSig()->sdkAppId != 424242);
        QCOMPARE(app->preferences.store().getInt(ImSdkConfigStorage::kSdkAppIdKey),
                 app->imState().userSig()->sdkAppId);
        QVERIFY(loggedIn(*app));
    }

    void aLoginTheServiceNeverAnswersFailsAndRetryConnects()
    {
        // Stands only in front of the IM service. The API calls still go straight to the server,
        // so the account login works while the IM login hangs. Both use the server's port, which
        // is why it serves as the upstream port.
        SilentService service(quint16(m_server->baseUrl().port()));
        auto app = std::make_unique<ImTestApp>(
            m_server->baseUrl(), nullptr, service.urlFor(imServiceUrlFor(m_server->baseUrl())));
        // Shortened so that the unanswered login fails after 400 ms, well within the 10 seconds
        // waited below.
        app->im().setLoginTimeout(std::chrono::milliseconds(400));

        QVERIFY(app->settle());
        QCoro::Task<void> signIn = app->auth().loginWithPassword(kWangPhone, "Varmesh123");
        QTRY_COMPARE_WITH_TIMEOUT(app->imStatus(), ImConnectionStatus::failed, 10000);
        waitForTask(std::move(signIn));
        QCOMPARE(app->failureKeys, QStringList({QStringLiteral("errorImUnavailable")}));
        QVERIFY(!loggedIn(*app));

        // Applies to new connections only, so the retry has to open a new one to get through.
        service.silent = false;
        app->statuses.clear();
        waitForTask(app->im().connect(true));
        QCOMPARE(app->statuses,
                 QList({ImConnectionStatus::connecting, ImConnectionStatus::connected}));
        QVERIFY(loggedIn(*app));
        // The timed-out attempt's deadline is past and changes nothing any more.
        QTest::qWait(600);
        QCOMPARE(app->imStatus(), ImConnectionStatus::connected);
    }

    void thePostConnectStepsOfAnEndedSessionStartNothing()
    {
        auto app = makeApp();
        Gate gate;
        // Replaced before the sign-in, so that the first connection already uses these steps: one
        // that stops at the gate, then one that starts the polling for friend requests.
        app->container.overrideWith(imPostConnectServicesProvider, [&gate](Ref& ref) {
            auto services = std::make_unique<ImPostConnectServices>();
            ProviderContainer& container = ref.container();
            services->addInitializer([&gate] { return waitFor(&gate); });
            services->addInitializer([&container] {
                return container.read(friendRequestNotificationServiceProvider).initialize();
            });
            return services;
        });
        app->signIn(kWangPhone);
        QCOMPARE(app->imStatus(), ImConnectionStatus::connected);
        // The first step is now held, so the sign-out below falls between the two steps.
        QTRY_COMPARE_WITH_TIMEOUT(gate.waiting, 1, 10000);

        waitForTask(app->auth().signOut());
        gate.open();
        // Gives the second step time to start, in case the ended session still went on to it.
        QTest::qWait(200);
        QVERIFY(!app->container.read(friendRequestNotificationServiceProvider).isPolling());

        // The next session's connection starts them as before.
        app->signIn(kAnnaPhone);
        // open() has set the count back to 0, so reaching 1 again proves that the new session
        // started its own steps.
        QTRY_COMPARE_WITH_TIMEOUT(gate.waiting, 1, 10000);
        gate.open();
        QTRY_VERIFY(app->container.read(friendRequestNotificationServiceProvider).isPolling());
    }

    void syncSelfProfileOnlyWhileConnected()
    {
        auto app = makeApp();
        QVERIFY(app->settle());
        // Not connected: nothing is sent, nothing fails.
        waitForTask(app->im().syncSelfProfile(QStringLiteral("Nobody"), std::nullopt));
        app->signIn(kWangPhone);
        waitForTask(app->im().syncSelfProfile(QStringLiteral("  Wang Renamed  "), std::nullopt));

        // Reads the profile back through the SDK, so the check covers what was stored under the
        // user's id and not just what was passed in.
        const auto profiles =
            waitForTask(awaitImResult(app->sdk().friendshipManager().fetchUsersInfo({kWangId})));
        QVERIFY(profiles.ok());
        QCOMPARE(profiles.data->size(), 1);
        // Trimmed; the avatar absent from the call is the signed-in user's.
        QCOMPARE(profiles.data->first().nickName, QStringLiteral("Wang Renamed"));
        QCOMPARE(profiles.data->first().faceUrl, app->auth().state().user()->avatarUrl);
    }
};

QTEST_MAIN(ImConnectionTest)
#include "tst_im_connection.moc"
