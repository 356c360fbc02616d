// The report endpoint's rules over HTTP: who may report, what it accepts, what it keeps.
#include "localserver/accounts/account_fixture.h"
#include "localserver/core/database.h"
#include "localserver/testing/test_server.h"
#include "support/endpoint_test_bench.h"

#include <QSqlQuery>

using namespace localserver;
using namespace account_fixture;

namespace {

// Both the raw client call and the bench's post helper use this one path.
const QString kPath = QStringLiteral("/contacts/reports");

QString repeated(const QString& piece, int times)
{
    return piece.repeated(times);
}

} // namespace

// One server bench serves the whole class and is reset before each test and each data row. That is
// why storedCount() can be compared with fixed numbers: whatever the table holds was written by
// the row now running.
class ReportEndpointsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<EndpointTestBench> m_bench;

    // Counts the rows straight in the server's database, past the HTTP layer. A query that yields
    // no row gives -1, which matches neither 0 nor 1, so a broken query fails the comparison
    // instead of passing for an empty table.
    int storedCount()
    {
        QSqlQuery query = m_bench->server().context().database().exec(
            QStringLiteral("SELECT COUNT(*) FROM user_reports"));
        return query.next() ? query.value(0).toInt() : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Built once for the class. When the check below fails, Qt Test runs none of the test
        // functions.
        m_bench = std::make_unique<EndpointTestBench>();
        QVERIFY2(m_bench->isRunning(), qPrintable(m_bench->errorString()));
    }

    void init()
    {
        QVERIFY(m_bench->reset());
        // Wang is the reporter in most tests, so his session must exist before the test body asks
        // for his token. A test with another reporter signs that user in itself.
        QVERIFY(!m_bench->signIn(kWangPhone).isEmpty());
    }

    // Qt Test calls this before init() has signed anyone in for the rows, so no real token is
    // known here. The text "wang" in the token column marks rows where the test body puts in
    // Wang's token; any other value is sent as it stands.
    void refusalsKeepNothing_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // The base of the rows: each row below spoils one thing, so its refusal can have just one
        // cause.
        const QJsonObject valid{{"target_user_id", kAnnaId}, {"reason", "spam"}};
        // Inserting replaces a key that is already there and adds one that is not: with("reason",
        // "boring") keeps the target, while with("description", ...) makes a body of three keys.
        const auto with = [&](const QString& key, const QJsonValue& value) {
            QJsonObject body = valid;
            body.insert(key, value);
            return body;
        };
        QTest::newRow("no token") << valid << "" << 401 << "UNAUTHORIZED";
        QTest::newRow("unknown token") << valid << "not-a-token" << 401 << "UNAUTHORIZED";
        QTest::newRow("unknown reason")
            << with("reason", "boring") << "wang" << 400 << "INVALID_REQUEST";
        QTest::newRow("reason in another case")
            << with("reason", "Spam") << "wang" << 400 << "INVALID_REQUEST";
        QTest::newRow("reason not a text")
            << with("reason", 3) << "wang" << 400 << "INVALID_REQUEST";
        QTest::newRow("no reason")
            << QJsonObject{{"target_user_id", kAnnaId}} << "wang" << 400 << "INVALID_REQUEST";
        // The id is well formed as a text but belongs to nobody, hence 404 where a missing target
        // gives 400.
        QTest::newRow("unknown user")
            << with("target_user_id", "u9999999") << "wang" << 404 << "USER_NOT_FOUND";
        QTest::newRow("no target")
            << QJsonObject{{"reason", "spam"}} << "wang" << 400 << "INVALID_REQUEST";
        QTest::newRow("oneself") << with("target_user_id", kWangId) << "wang" << 400
                                 << "INVALID_REQUEST";
        QTest::newRow("description not a text")
            << with("description", QJsonObject()) << "wang" << 400 << "INVALID_REQUEST";
        // One above the limit; the longest accepted description, 500 characters, is covered by
        // aReportIsKeptWithItsReporter.
        QTest::newRow("501 characters")
            << with("description", repeated("a", 501)) << "wang" << 400 << "INVALID_REQUEST";
        // One user-perceived character of 9,001 code points: within the count, not the bytes.
        QTest::newRow("one huge character")
            << with("description", QString(u"e" + repeated(QStringLiteral("\u0301"), 9000)))
            << "wang" << 400 << "INVALID_REQUEST";
    }

    void refusalsKeepNothing()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QString, token);
        QFETCH(int, status);
        QFETCH(QString, code);
        // Posts through the bare client rather than the bench's helper, which takes a user id;
        // here the token itself must be free to be empty or unknown.
        const TestResponse response = m_bench->client().post(
            kPath, body, token == QLatin1String("wang") ? m_bench->token(kWangId) : token);
        QCOMPARE(response.status, status);
        QCOMPARE(response.code(), code);
        QCOMPARE(storedCount(), 0);
    }

    // Anna and Emily are no friends and never chatted: neither can report the other.
    void onlyAPartnerOfAOneToOneChatIsReported()
    {
        QVERIFY(!m_bench->signIn(kAnnaPhone).isEmpty());
        // Both the target and the reason would pass on their own, so the 403 comes from how the
        // two users stand to each other.
        const QJsonObject body{{"target_user_id", kEmilyId}, {"reason", "spam"}};
        const TestResponse refused = m_bench->post(kAnnaId, kPath, body);
        QCOMPARE(refused.status, 403);
        QCOMPARE(storedCount(), 0);
    }

    // Reporting is idempotent for the same reporter, target and reason: a repeat is answered as a
    // success with the first report's id, not as a conflict, and adds no row.
    void aRepeatedReportAnswersTheFirst()
    {
        const QJsonObject body{{"target_user_id", kAnnaId}, {"reason", "spam"}};
        const TestResponse first = m_bench->post(kWangId, kPath, body);
        QVERIFY2(first.isOk(), first.body.constData());
        for (int i = 0; i < 50; ++i) {
            const TestResponse again = m_bench->post(kWangId, kPath, body);
            QVERIFY2(again.isOk(), again.body.constData());
            QCOMPARE(again.data().value("id"), first.data().value("id"));
        }
        QCOMPARE(storedCount(), 1);
    }

    // A null QVariant in the stored column means the database must hold NULL, which is different
    // from an empty text.
    void aReportIsKeptWithItsReporter_data()
    {
        QTest::addColumn<QJsonValue>("description");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("no description") << QJsonValue(QJsonValue::Undefined) << QVariant();
        // 250 pairs of "e" and a combining accent plus 250 single letters are 500 user-perceived
        // characters but 750 UTF-16 units. Counting with QString::size() would refuse this text.
        QTest::newRow("500 characters, some of them combined")
            << QJsonValue(repeated(QStringLiteral("e\u0301"), 250) + repeated("я", 250))
            << QVariant(repeated(QStringLiteral("e\u0301"), 250) + repeated("я", 250));
    }

    void aReportIsKeptWithItsReporter()
    {
        QFETCH(QJsonValue, description);
        QFETCH(QVariant, stored);
        QJsonObject body{{"target_user_id", kAnnaId}, {"reason", "explicit"}};
        if (!description.isUndefined()) {
            body.insert("description", description);
        }
        const TestResponse response = m_bench->post(kWangId, kPath, body);
        QVERIFY2(response.isOk(), response.body.constData());
        QVERIFY(response.data().value("id").toString().startsWith("rp_"));

        // There is no WHERE clause on purpose: the table must hold this report alone, and the last
        // check of the test proves it.
        QSqlQuery query = m_bench->server().context().database().exec(
            QStringLiteral("SELECT id, reporter_id, target_id, reason, description, created_at "
                           "FROM user_reports"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), response.data().value("id").toString());
        QCOMPARE(query.value(1).toString(), kWangId);
        QCOMPARE(query.value(2).toString(), kAnnaId);
        QCOMPARE(query.value(3).toString(), QStringLiteral("explicit"));
        // NULL is compared first, since toString() would turn a NULL into an empty text and hide
        // the difference.
        QCOMPARE(query.value(4).isNull(), stored.isNull());
        if (!stored.isNull()) {
            QCOMPARE(query.value(4).toString(), stored.toString());
        }
        QVERIFY(!query.value(5).toString().isEmpty());
        QVERIFY(!query.next());
    }
};

QTEST_GUILESS_MAIN(ReportEndpointsTest)
#include "tst_report_endpoints.moc"
