/*
 * Checks ChatReportRepository from two sides: the HTTP request it sends, captured by a scripted
 * server, and the row or refusal that a local server produces for it. Each data row calls
 * makeRepository with the address of its own server, puts a token into m_secureStore where one is
 * wanted, and then goes through submit, which turns an ApiException into a comparable pair. The
 * local-server test afterwards reads user_reports directly. m_secureStore outlives the rows, so
 * cleanup has to blank its token.
 */
#include "app/core/network/api_base_url.h"
#include "app/core/network/scripted_http_server.h"
#include "core/network/api_exception.h"
#include "core/network/app_api_client.h"
#include "core/storage/token_storage.h"
#include "features/chat/data/chat_report_repository.h"
#include "localserver/core/database.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "support/in_memory_secure_store.h"
#include "support/temp_preference_store.h"
#include "support/wait_for_task.h"

#include <QJsonDocument>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using localserver::TestClient;
using localserver::TestServer;

namespace {

// Signing in with this phone makes kWangId the reporter that the stored row is expected to name.
const QString kWangPhone = QStringLiteral("+8613800138001");
const QString kWangId = QStringLiteral("u1000001");
const QString kAnnaId = QStringLiteral("u1000002");

ChatTarget partner(const QString& id)
{
    return ChatTarget{ChatKind::c2c, id, QStringLiteral("Partner")};
}

// One row of user_reports. The description stays a raw QVariant, while the other columns are
// already turned into strings when the row is read.
struct StoredReport {
    QString reporter;
    QString target;
    QString reason;
    QVariant description;
};

} // namespace

// Reporting a chat partner: what the request carries, and what the local server makes of it.
class ChatReportRepositoryTest : public QObject {
    Q_OBJECT

private:
    // Declared in the order in which they are built, because members are destroyed in reverse: the
    // repository, made from *m_api and *m_tokens, goes before both.
    std::unique_ptr<TempPreferenceStore> m_preferences;
    InMemorySecureStore m_secureStore;
    std::unique_ptr<TokenStorage> m_tokens;
    std::unique_ptr<AppApiClient> m_api;
    std::unique_ptr<ChatReportRepository> m_repository;

    // The address is set before the client is built, since AppApiClient's constructor is not
    // handed one. Each call replaces the four objects but leaves the entries of m_secureStore
    // alone.
    void makeRepository(const QString& baseUrl)
    {
        useApiBaseUrl(baseUrl);
        m_preferences = std::make_unique<TempPreferenceStore>();
        m_tokens = std::make_unique<TokenStorage>(m_secureStore);
        m_api = std::make_unique<AppApiClient>(m_preferences->store(), nullptr);
        m_repository = std::make_unique<ChatReportRepository>(*m_api, *m_tokens);
    }

    // The failure's code and HTTP status, or "OK" when the report went through.
    std::pair<QString, int> submit(const QString& description, ChatReportReason reason,
                                   const QString& targetId)
    {
        try {
            waitForTask(m_repository->submitReport(description, reason, partner(targetId)));
        } catch (const ApiException& error) {
            // Other exception types are not caught here and leave submit, so a row that expects a
            // refusal passes only on an ApiException with the right code and status.
            return {error.code(), error.statusCode()};
        }
        // The 200 is a fixed value, not read from the response. It lets success be compared with
        // the same pair type as a failure.
        return {QStringLiteral("OK"), 200};
    }

    static QList<StoredReport> storedReports(TestServer& server)
    {
        // rowid breaks ties between reports with an equal created_at, which keeps the order of the
        // list stable.
        QSqlQuery query = server.context().database().exec(
            QStringLiteral("SELECT reporter_id, target_id, reason, description FROM user_reports "
                           "ORDER BY created_at, rowid"));
        QList<StoredReport> reports;
        while (query.next()) {
            reports.append({query.value(0).toString(), query.value(1).toString(),
                            query.value(2).toString(), query.value(3)});
        }
        return reports;
    }

private Q_SLOTS:
    // Runs after each data row, also when a check has failed. Users go before what they were built
    // from, and the blank token keeps the sign-in of the "kept" row from leaking into "no token",
    // which writes none itself.
    void cleanup()
    {
        m_repository.reset();
        m_api.reset();
        m_tokens.reset();
        m_preferences.reset();
        m_secureStore.setEntry("access_token", QString());
    }

    // These names are also what the request's "reason" member carries, so renaming one changes
    // what the server receives, not only a label.
    void theReasonsKeepTheirOrderAndNames()
    {
        QStringList names;
        for (const ChatReportReason reason : chat_report_reason::all()) {
            names.append(chat_report_reason::name(reason));
        }
        QCOMPARE(names,
                 QStringList({"spam", "harassment", "fraud", "explicit", "illegal", "other"}));
    }

    void theRequestCarriesWhatWasChosen_data()
    {
        // The reason travels as an int and is cast back to ChatReportReason in the test.
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<QJsonValue>("sentDescription");
        // Only the ends are trimmed: "  he sent links \n" becomes "he sent links", with the inner
        // spaces kept.
        QTest::newRow("with a token and details")
            << "token-1"
            << "  he sent links \n"
            << int(ChatReportReason::explicit_) << QByteArray("Bearer token-1")
            << QJsonValue("he sent links");
        // QJsonObject::value gives Undefined for a key that is absent, so this row tells a
        // left-out description from one sent as null or as an empty string.
        QTest::newRow("blank details are left out")
            << "token-1"
            << " \t " << int(ChatReportReason::spam) << QByteArray("Bearer token-1")
            << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("no stored token still sends, without authorisation")
            << ""
            << "x" << int(ChatReportReason::other) << QByteArray() << QJsonValue("x");
    }

    void theRequestCarriesWhatWasChosen()
    {
        QFETCH(QString, token);
        QFETCH(QString, description);
        QFETCH(int, reason);
        QFETCH(QByteArray, authorization);
        QFETCH(QJsonValue, sentDescription);
        ScriptedHttpServer server;
        // Whatever arrives is answered with success, so the outcome depends only on what was sent.
        server.setHandler([](const CapturedRequest&, QTcpSocket* socket) {
            ScriptedHttpServer::respond(socket, 200, R"({"code":"OK","message":"","data":{}})");
        });
        makeRepository(server.baseUrl());
        // Stored after TokenStorage and the client exist, so the request has to fetch the token
        // later than their construction.
        m_secureStore.setEntry("access_token", token);

        // The blanks around the target are deliberate input: the body must still hold " peer ",
        // although the description is trimmed.
        QCOMPARE(submit(description, ChatReportReason(reason), QStringLiteral(" peer ")).first,
                 QStringLiteral("OK"));

        // Exactly one request also means no repeat was sent, and the check guards first() below
        // against an empty list.
        QCOMPARE(server.requests().size(), 1);
        const CapturedRequest& sent = server.requests().first();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.url.path(), QStringLiteral("/api/app/v1/contacts/reports"));
        QCOMPARE(sent.header("Authorization"), authorization);
        const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
        QCOMPARE(body.value("target_user_id"), QJsonValue(" peer "));
        QCOMPARE(body.value("reason"),
                 QJsonValue(chat_report_reason::name(ChatReportReason(reason))));
        QCOMPARE(body.value("description"), sentDescription);
    }

    void theLocalServerKeepsOrRefusesTheReport_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("status");
        // One row per outcome: success, a signed-in user naming an unknown target, and a valid
        // target without a sign-in.
        QTest::newRow("kept") << true << kAnnaId << "OK" << 200;
        QTest::newRow("unknown user") << true << "u9999999"
                                      << "USER_NOT_FOUND" << 404;
        QTest::newRow("no token") << false << kAnnaId << "UNAUTHORIZED" << 401;
    }

    void theLocalServerKeepsOrRefusesTheReport()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, target);
        QFETCH(QString, code);
        QFETCH(int, status);
        TestServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        TestClient client(server.baseUrl(), server.devKey());
        makeRepository(server.baseUrl().toString());
        // The sign-in goes through TestClient, and only its token is handed over, so the
        // repository is used for nothing but the report.
        if (signedIn) {
            const auto login = client.post(
                "/auth/login",
                {{"phone", kWangPhone}, {"login_type", "password"}, {"password", "Varmesh123"}});
            m_secureStore.setEntry("access_token", login.data().value("access_token").toString());
        }

        // The padded Chinese text checks trimming and the encoding in one go: it has to come back
        // from the database as the two characters alone.
        QCOMPARE(submit(QStringLiteral(" 骚扰 "), ChatReportReason::harassment, target),
                 std::make_pair(code, status));

        const QList<StoredReport> stored = storedReports(server);
        // A refused report must leave no row at all, not merely return an error.
        if (code != QStringLiteral("OK")) {
            QVERIFY(stored.isEmpty());
            return;
        }
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().reporter, kWangId);
        QCOMPARE(stored.first().target, kAnnaId);
        QCOMPARE(stored.first().reason, QStringLiteral("harassment"));
        QCOMPARE(stored.first().description.toString(), QStringLiteral("骚扰"));
    }
};

QTEST_GUILESS_MAIN(ChatReportRepositoryTest)
#include "tst_chat_report_repository.moc"
