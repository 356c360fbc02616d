/*
 * Runs the API client against a real HTTP server started within the test process, so that
 * requests, reply parsing, error mapping and logging are checked together. init() builds a new
 * server, preference store and client before a test function, and cleanup() takes client and
 * server down again. The tests sign in through signIn(), then pass the access token by hand to
 * rename(), whose reply shows whether the server accepted it. The captured log is shared by the
 * whole process, so init() empties it for the checks on leaked secrets.
 */
#include "app/core/logger/captured_log.h"
#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "core/network/api_exception.h"
#include "core/network/app_api_client.h"
#include "core/network/json_fields.h"
#include "features/auth/models/auth_user.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QTest>

namespace {

// No test registers an account, so phone and password must match one the server starts with, the
// user whose id is u1000002.
const QString kPhone = QStringLiteral("+79161234567");
const QString kPassword = QStringLiteral("Varmesh123");

struct Session {
    AuthUser user;
    QString accessToken;
    QString refreshToken;

    // Parses the login reply and the refresh reply alike. A reply without a user or refresh token
    // still gives a session, with an empty part in its place; the access token is read as
    // required.
    static Session fromJson(const QJsonObject& data)
    {
        return Session{
            AuthUser::fromJson(json_fields::optionalObject(data, u"user").value_or(QJsonObject())),
            json_fields::requiredString(data, u"access_token"),
            json_fields::optionalString(data, u"refresh_token").value_or(QString())};
    }
};

} // namespace

// Round trips with the stand-in backend: sign-in, a call with the token, and the refresh after
// the server let the access token expire.
class AppApiClientLocalServerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<localserver::TestServer> m_server;
    std::unique_ptr<TempPreferenceStore> m_preferences;
    FakePackageInfo m_packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    // Built with pointers to the store and the package info, so it stands after them: members are
    // destroyed in reverse order, and the client goes first.
    std::unique_ptr<AppApiClient> m_client;

    Session signIn()
    {
        return waitForTask(m_client->post(QStringLiteral("/auth/login"), Session::fromJson,
                                          {.body = QJsonObject{{"login_type", "password"},
                                                               {"phone", kPhone},
                                                               {"password", kPassword}}}));
    }

    // The token goes into the options of this one call, which lets a test send one that has
    // expired.
    AuthUser rename(const QString& name, const QString& accessToken)
    {
        AppApiClient::PostOptions options;
        options.accessToken = accessToken;
        options.body.insert(QStringLiteral("display_name"), name);
        return waitForTask(
            m_client->post(QStringLiteral("/auth/profile"), AuthUser::fromJson, options));
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        // A new server per test keeps a display name changed by one test out of the next.
        m_server = std::make_unique<localserver::TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_preferences = std::make_unique<TempPreferenceStore>();
        m_client = std::make_unique<AppApiClient>(m_preferences->store(), &m_packageInfo, [] {
            return QLocale(QLocale::Russian, QLocale::Russia);
        });
        // The address is known once the server runs, so this has to follow its start.
        useApiBaseUrl(m_server->baseUrl().toString());
        CapturedLog::install().clear();
    }

    void cleanup()
    {
        // The client goes before the server it talks to. This also leaves no client pointing to
        // the old store when the next init() replaces it.
        m_client.reset();
        m_server.reset();
    }

    void signsInAndCallsWithTheToken()
    {
        const Session session = signIn();
        QCOMPARE(session.user.id, QStringLiteral("u1000002"));
        QCOMPARE(session.user.displayName, QStringLiteral("Анна Смирнова"));
        QVERIFY(session.user.createdAtMicros);
        QVERIFY(!session.accessToken.isEmpty());

        const AuthUser renamed = rename(QStringLiteral("Аня"), session.accessToken);
        QCOMPARE(renamed.displayName, QStringLiteral("Аня"));
        QCOMPARE(renamed.id, session.user.id);
    }

    void wrongPasswordIsTheBackendsCode()
    {
        try {
            waitForTask(m_client->post(QStringLiteral("/auth/login"), Session::fromJson,
                                       {.body = QJsonObject{{"login_type", "password"},
                                                            {"phone", kPhone},
                                                            {"password", "Wrong1234"}}}));
            // Reached when the login succeeds; without it, a missing exception would pass
            // unnoticed.
            QFAIL("the password is wrong");
        } catch (const ApiException& error) {
            QCOMPARE(error.code(), QStringLiteral("INVALID_CREDENTIAL"));
            QCOMPARE(error.statusCode(), 400);
        }
        QVERIFY(!CapturedLog::install().contains(QStringLiteral("Wrong1234")));
    }

    void expiredTokenIsRefreshedOnceAndTheCallResent()
    {
        const Session session = signIn();
        int refreshes = 0;
        QString refreshToken = session.refreshToken;
        // The lambda refers to locals of this test, which outlive the exchange because rename()
        // waits for its end.
        m_client->setAccessTokenRefresher([&](QString) -> QCoro::Task<std::optional<QString>> {
            ++refreshes;
            AppApiClient::PostOptions options;
            options.body.insert(QStringLiteral("refresh_token"), refreshToken);
            const Session renewed = co_await m_client->post(QStringLiteral("/auth/refresh"),
                                                            Session::fromJson, options);
            // Keeps the newly issued refresh token, which is compared with the first one below.
            refreshToken = renewed.refreshToken;
            co_return renewed.accessToken;
        });
        localserver::TestClient devClient(m_server->baseUrl(), m_server->devKey());
        // Expires just the access kind, so the refresh token can still buy a new one.
        QVERIFY(devClient
                    .dev("POST", QStringLiteral("/__dev/users/u1000002/tokens/expire"),
                         QJsonObject{{"kind", "access"}})
                    .isOk());

        // Sends the stale token on purpose: success means that the client refreshed and repeated
        // the call.
        const AuthUser renamed = rename(QStringLiteral("Анна"), session.accessToken);
        QCOMPARE(renamed.displayName, QStringLiteral("Анна"));
        QCOMPARE(refreshes, 1);
        QVERIFY(refreshToken != session.refreshToken);
        const QString log = CapturedLog::install().text();
        QVERIFY(!log.contains(session.accessToken));
        QVERIFY(!log.contains(session.refreshToken));
    }
};

QTEST_GUILESS_MAIN(AppApiClientLocalServerTest)
#include "tst_app_api_client_local_server.moc"
