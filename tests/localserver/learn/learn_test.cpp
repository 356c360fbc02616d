// The learning scenarios: signed-in callers only, titles by the query's language, and scenarios
// withdrawn through the development surface.
#include "../accounts/account_fixture.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "support/endpoint_test_bench.h"

#include <QJsonArray>
#include <QTest>

using namespace localserver;

namespace {

// Builds the query that both learning routes are called with; a code the server doesn't know is
// passed on unchanged, which the "fr" row relies on.
QUrlQuery languageQuery(const QString& language)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("language"), language);
    return query;
}

} // namespace

// All tests share one server, started and signed in to once, so what one test changes is still
// there for the next. The init step undoes the one lasting change made here, the withdrawal of
// "travel".
class LearnTest : public QObject {
    Q_OBJECT

private:
    TestResponse list(const QString& language)
    {
        return m_bench->get(account_fixture::kWangId, QStringLiteral("/learn/scenarios"),
                            languageQuery(language));
    }
    // The path is appended as given, with no escaping here, so a caller must pass an id that is
    // already fit for a URL.
    TestResponse detail(const QString& rawPath, const QString& language = QStringLiteral("en"))
    {
        return m_bench->get(account_fixture::kWangId, QStringLiteral("/learn/scenarios/") + rawPath,
                            languageQuery(language));
    }
    // An answer without an items array gives an empty list rather than a failure, so a check that
    // an id is absent proves little unless the size is checked too.
    QStringList listedIds()
    {
        QStringList ids;
        for (const QJsonValue item : list(QStringLiteral("en")).data().value("items").toArray()) {
            ids.append(item.toObject().value("id").toString());
        }
        return ids;
    }

    std::unique_ptr<EndpointTestBench> m_bench;

private Q_SLOTS:
    void initTestCase()
    {
        m_bench = std::make_unique<EndpointTestBench>();
        QVERIFY2(m_bench->isRunning(), qPrintable(m_bench->errorString()));
        // The helpers above make their requests as this user, so the sign-in has to come before
        // the first test.
        QVERIFY(!m_bench->signIn(account_fixture::kWangPhone).isEmpty());
    }

    // Runs before each test function and each data row. A failed check leaves a test early, so
    // restoring "travel" here rather than at the end of a test keeps the count of 8 right for
    // whatever runs next.
    void init()
    {
        QVERIFY(m_bench->client()
                    .dev("POST", QStringLiteral("/__dev/learn/withdrawn"),
                         {{"id", "travel"}, {"withdrawn", false}})
                    .isOk());
    }

    void onlySignedInCallersAreServed_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("list") << "/learn/scenarios";
        QTest::newRow("scenario") << "/learn/scenarios/greetings";
    }

    void onlySignedInCallersAreServed()
    {
        QFETCH(QString, path);
        const TestResponse none = m_bench->client().get(path, languageQuery("en"));
        QCOMPARE(none.status, 401);
        QCOMPARE(none.code(), QStringLiteral("UNAUTHORIZED"));
        // The first request carries no token at all and this one carries a token the server never
        // issued; both must be refused.
        const TestResponse forged = m_bench->client().get(path, languageQuery("en"), "not-a-token");
        QCOMPARE(forged.status, 401);
        // The same path and query succeed for the signed-in user, which shows that the refusals
        // came from the missing session and not from a bad path.
        QVERIFY(m_bench->get(account_fixture::kWangId, path, languageQuery("en")).isOk());
    }

    void titlesFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("zh") << "zh" << QStringLiteral("问候");
        QTest::newRow("ru") << "ru" << QStringLiteral("Приветствия");
        QTest::newRow("en") << "en" << QStringLiteral("Greetings");
        // A language outside the three above isn't an error: "fr" gets the English title.
        QTest::newRow("unknown: English") << "fr" << QStringLiteral("Greetings");
    }

    void titlesFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        const TestResponse answer = list(language);
        QVERIFY2(answer.isOk(), answer.body.constData());
        const QJsonArray items = answer.data().value("items").toArray();
        // This is the full list with nothing withdrawn; the withdrawal test expects one fewer, 7,
        // so a new scenario changes both numbers.
        QCOMPARE(items.size(), 8);
        const QJsonObject first = items.first().toObject();
        QCOMPARE(first.value("id").toString(), QStringLiteral("greetings"));
        QCOMPARE(first.value("title").toString(), title);
        QCOMPARE(first.value("icon_key").toString(), QStringLiteral("waving_hand"));
        QCOMPARE(first.value("phrase_count").toInt(), 8);
        // The single scenario must pick its title by the same language rule as the list, including
        // the fallback to English.
        QCOMPARE(detail("greetings", language).data().value("title").toString(), title);
    }

    void aScenarioCarriesChineseAndRussianPhrases()
    {
        const TestResponse answer = detail("shopping");
        QVERIFY2(answer.isOk(), answer.body.constData());
        const QJsonArray phrases = answer.data().value("phrases").toArray();
        // Checking the size first keeps the loop from passing on an empty array and makes the call
        // to first() below valid.
        QCOMPARE(phrases.size(), 8);
        for (const QJsonValue phrase : phrases) {
            QVERIFY(!phrase.toObject().value("chinese").toString().isEmpty());
            QVERIFY(!phrase.toObject().value("russian").toString().isEmpty());
        }
        QCOMPARE(phrases.first().toObject().value("chinese").toString(),
                 QStringLiteral("这个多少钱？"));
    }

    void unknownAndWithdrawnScenariosAreNotFound()
    {
        const TestResponse unknownId = detail("nothing");
        QCOMPARE(unknownId.status, 404);
        QCOMPARE(unknownId.code(), QStringLiteral("NOT_FOUND"));

        // Seeing "travel" listed beforehand ties its later absence to the withdrawal.
        QVERIFY(listedIds().contains("travel"));
        // The body leaves out the "withdrawn" flag that init sends as false; without it the route
        // withdraws the scenario, as the next checks confirm.
        QVERIFY(m_bench->client()
                    .dev("POST", QStringLiteral("/__dev/learn/withdrawn"), {{"id", "travel"}})
                    .isOk());
        QVERIFY(!listedIds().contains("travel"));
        // Going from 8 to exactly 7 shows that only "travel" went, and that the list wasn't simply
        // empty.
        QCOMPARE(listedIds().size(), 7);
        QCOMPARE(detail("travel").code(), QStringLiteral("NOT_FOUND"));

        // A reset brings it back (and ends every session).
        QVERIFY(m_bench->reset());
        // The new sign-in must come before the next requests, since the user's earlier session is
        // gone.
        m_bench->signIn(account_fixture::kWangPhone);
        QVERIFY(listedIds().contains("travel"));
        QVERIFY(detail("travel").isOk());

        // The development route also rejects an id that matches no scenario, so a mistyped id in a
        // test shows up as NOT_FOUND.
        const TestResponse unknown = m_bench->client().dev(
            "POST", QStringLiteral("/__dev/learn/withdrawn"), {{"id", "nothing"}});
        QCOMPARE(unknown.code(), QStringLiteral("NOT_FOUND"));
    }
};

QTEST_GUILESS_MAIN(LearnTest)
#include "learn_test.moc"
