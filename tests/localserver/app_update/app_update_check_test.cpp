// The update check over the releases table, the stand-in store page and the development surface
// that edits the table.
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"

#include <QJsonArray>
#include <QTest>

using namespace localserver;

namespace {

// Publishes releases through the development endpoints and checks what the public update check
// then answers for a given platform, channel and caller build. One server is shared by the tests,
// and a reset before each test brings the table back to its single seeded release, build 1. Most
// tests publish what they need with publish() and ask with the query built here, whose defaults,
// macos and store, match what the server fills in when a release names neither. The store page and
// the refused queries are fetched by raw path instead.
QUrlQuery checkQuery(const QString& build, const QString& platform = QStringLiteral("macos"),
                     const QString& channel = QStringLiteral("store"))
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("platform"), platform);
    query.addQueryItem(QStringLiteral("channel"), channel);
    query.addQueryItem(QStringLiteral("build"), build);
    return query;
}

} // namespace

class AppUpdateCheckTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void seededReleaseIsTheRunningProgram();
    void answersByBuildAndMinimumSupportedBuild_data();
    void answersByBuildAndMinimumSupportedBuild();
    void otherPlatformsAndChannelsAreSeparate();
    void storeUrlDefaultsToTheStandInPage();
    void badQueriesAreRefused_data();
    void badQueriesAreRefused();
    void devSurfaceEditsTheTable();
    void releasesSurviveARestart();

private:
    // Sends the release as given, with no defaults added, so tests can leave out fields or send
    // wrong types. The answer is returned unchecked for the same reason: some callers expect a
    // refusal.
    TestResponse publish(const QJsonObject& release)
    {
        return m_client->dev("POST", QStringLiteral("/__dev/app-releases"), release);
    }

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TestClient> m_client;
};

void AppUpdateCheckTest::initTestCase()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    m_client = std::make_unique<TestClient>(m_server->baseUrl(), m_server->devKey());
}

void AppUpdateCheckTest::init()
{
    // Releases published by one test would otherwise be offered in the next, for example build 9
    // to a caller that expects 5.
    QVERIFY(m_client->dev("POST", QStringLiteral("/__dev/reset")).isOk());
}

void AppUpdateCheckTest::seededReleaseIsTheRunningProgram()
{
    const TestResponse current =
        m_client->get(QStringLiteral("/app-version/check"), checkQuery("1"));
    QVERIFY2(current.isOk(), current.body.constData());
    // The default of true makes a missing field fail here; with the plain toBool() it would pass
    // as false.
    QCOMPARE(current.data().value("has_update").toBool(true), false);
    QCOMPARE(current.data().value("force").toBool(true), false);
    QVERIFY(!current.data().contains("release"));

    // Build 0 stands for a caller that does not know its build. It is below the seeded build 1, so
    // the release is offered and its fields can be checked.
    const TestResponse unknown =
        m_client->get(QStringLiteral("/app-version/check"), checkQuery("0"));
    QVERIFY(unknown.isOk());
    QCOMPARE(unknown.data().value("has_update").toBool(), true);
    const QJsonObject release = unknown.data().value("release").toObject();
    QCOMPARE(release.value("version").toString(), QStringLiteral("1.0.0"));
    QCOMPARE(release.value("build").toInteger(), 1);
    QCOMPARE(release.value("notes").toObject().value("ru").toString(),
             QStringLiteral("Первая версия."));
    // Only the type is checked: the keys must be present as strings, whatever they hold.
    for (const char* key : {"download_url", "file_sha256"}) {
        QVERIFY2(release.value(key).isString(), key);
    }
    // isDouble() is true for any JSON number, whole ones included, so this rules out a missing,
    // null or string size.
    QVERIFY(release.value("file_size").isDouble());
}

void AppUpdateCheckTest::answersByBuildAndMinimumSupportedBuild_data()
{
    QTest::addColumn<QString>("callerBuild");
    QTest::addColumn<bool>("hasUpdate");
    QTest::addColumn<bool>("force");

    // The newest release is build 5 with minimum 3. Caller 2 is below both, so the update is
    // forced; caller 3 is below 5 but not below 3, so it is only offered. The minimum itself is
    // still supported.
    QTest::newRow("below the minimum") << "2" << true << true;
    QTest::newRow("at the minimum") << "3" << true << false;
    QTest::newRow("just below the release") << "4" << true << false;
    QTest::newRow("the release itself") << "5" << false << false;
    QTest::newRow("newer than the release") << "6" << false << false;
    // 0 is compared like any other number: below 3, therefore forced.
    QTest::newRow("unknown build") << "0" << true << true;
}

void AppUpdateCheckTest::answersByBuildAndMinimumSupportedBuild()
{
    QFETCH(QString, callerBuild);
    QFETCH(bool, hasUpdate);
    QFETCH(bool, force);

    QVERIFY(publish({{"build", 5}, {"version", "1.4.0"}, {"min_supported_build", 3}}).isOk());
    // Published after build 5 and without a minimum. The answers must still come from build 5,
    // which shows that the highest build wins and not the latest one published.
    QVERIFY(publish({{"build", 4}, {"version", "1.3.0"}}).isOk());
    const TestResponse answer =
        m_client->get(QStringLiteral("/app-version/check"), checkQuery(callerBuild));
    QVERIFY2(answer.isOk(), answer.body.constData());
    QCOMPARE(answer.data().value("has_update").toBool(), hasUpdate);
    QCOMPARE(answer.data().value("force").toBool(), force);
    if (hasUpdate) {
        QCOMPARE(answer.data().value("release").toObject().value("version").toString(),
                 QStringLiteral("1.4.0"));
    }
}

void AppUpdateCheckTest::otherPlatformsAndChannelsAreSeparate()
{
    // Each release differs from the default query in one field only, channel here and platform
    // below, so a check that ignored either field would offer build 9 to the store caller.
    QVERIFY(publish({{"build", 9}, {"version", "2.0.0"}, {"channel", "sideload"}}).isOk());
    QVERIFY(publish({{"build", 9}, {"version", "2.0.0"}, {"platform", "windows"}}).isOk());
    // For macos and store only the seeded build 1 exists, which the caller already has.
    const TestResponse store = m_client->get(QStringLiteral("/app-version/check"), checkQuery("1"));
    QCOMPARE(store.data().value("has_update").toBool(), false);
    const TestResponse sideload =
        m_client->get(QStringLiteral("/app-version/check"), checkQuery("1", "macos", "sideload"));
    QCOMPARE(sideload.data().value("has_update").toBool(), true);
}

void AppUpdateCheckTest::storeUrlDefaultsToTheStandInPage()
{
    // No store_url is given, so the server has to supply one. The markup in the notes is there for
    // the escaping check further down.
    QVERIFY(
        publish(
            {{"build", 7}, {"version", "1.7.0"}, {"notes", QJsonObject{{"en", "<b>Faster</b>"}}}})
            .isOk());
    const TestResponse answer =
        m_client->get(QStringLiteral("/app-version/check"), checkQuery("1"));
    const QUrl storeUrl(answer.data().value("release").toObject().value("store_url").toString());
    QCOMPARE(storeUrl.scheme(), QStringLiteral("http"));
    QCOMPARE(storeUrl.port(), m_server->baseUrl().port());
    // The path is built from the release: platform macos, channel store, build 7. The first
    // "store" is part of the route, the second is the channel.
    QCOMPARE(storeUrl.path(), QStringLiteral("/store/macos/store/7"));

    // send() takes the full path, since the page lies outside the /api/app/v1 prefix.
    const TestResponse page = m_client->send("GET", storeUrl.path(), {}, {});
    QCOMPARE(page.status, 200);
    QVERIFY(page.header("content-type").startsWith("text/html"));
    QVERIFY(page.body.contains("Varmesh 1.7.0"));
    QVERIFY(page.body.contains("Stand-in store page"));
    // Notes are text on the page, never markup.
    QVERIFY(page.body.contains("&lt;b&gt;Faster&lt;/b&gt;"));
    // Build 8 is not published yet, so it has no page. This has to run before the publish below.
    QCOMPARE(m_client->send("GET", "/store/macos/store/8", {}, {}).status, 404);

    // Build 8 is higher than 7, so the check now picks this release, and its own store_url must
    // come back unchanged.
    QVERIFY(
        publish({{"build", 8}, {"version", "1.8.0"}, {"store_url", "https://store.example/app"}})
            .isOk());
    const TestResponse explicitUrl =
        m_client->get(QStringLiteral("/app-version/check"), checkQuery("1"));
    QCOMPARE(explicitUrl.data().value("release").toObject().value("store_url").toString(),
             QStringLiteral("https://store.example/app"));
}

void AppUpdateCheckTest::badQueriesAreRefused_data()
{
    QTest::addColumn<QString>("pathAndQuery");
    // Whole paths are written out because checkQuery() always sends all three parameters, so it
    // cannot leave one out. Each row has a single fault; otherwise a refusal would not show which
    // rule caused it.
    QTest::newRow("build not a number")
        << "/api/app/v1/app-version/check?platform=macos&channel=store&build=abc";
    QTest::newRow("negative build")
        << "/api/app/v1/app-version/check?platform=macos&channel=store&build=-1";
    QTest::newRow("no build") << "/api/app/v1/app-version/check?platform=macos&channel=store";
    QTest::newRow("no platform") << "/api/app/v1/app-version/check?channel=store&build=1";
    QTest::newRow("no channel") << "/api/app/v1/app-version/check?platform=macos&build=1";
}

void AppUpdateCheckTest::badQueriesAreRefused()
{
    QFETCH(QString, pathAndQuery);
    const TestResponse answer = m_client->send("GET", pathAndQuery, {}, {});
    QCOMPARE(answer.status, 400);
    QCOMPARE(answer.code(), QStringLiteral("INVALID_REQUEST"));
}

void AppUpdateCheckTest::devSurfaceEditsTheTable()
{
    // Three releases that must be refused: no build, a build sent as a string, and a note that is
    // not text. None may leave a row behind, which the count below would show.
    QCOMPARE(publish({{"version", "1.1.0"}}).status, 400);
    QCOMPARE(publish({{"build", "2"}, {"version", "1.1.0"}}).status, 400);
    QCOMPARE(
        publish({{"build", 2}, {"version", "1.1.0"}, {"notes", QJsonObject{{"en", 3}}}}).status,
        400);

    const TestResponse published = publish({{"build", 2}, {"version", "1.1.0"}});
    QVERIFY(published.isOk());
    const QString id = published.data().value("id").toString();
    // The seeded release and the one just published.
    QCOMPARE(m_client->dev("GET", QStringLiteral("/__dev/app-releases"))
                 .data()
                 .value("items")
                 .toArray()
                 .size(),
             2);

    QVERIFY(m_client->dev("DELETE", QStringLiteral("/__dev/app-releases/") + id).isOk());
    // Deleting the same id again gives 404, so the first call really removed the row.
    QCOMPARE(m_client->dev("DELETE", QStringLiteral("/__dev/app-releases/") + id).status, 404);
    // Without an id the whole table is emptied, the seeded release included. Even build 0, which
    // is offered any release there is, then gets no update.
    QVERIFY(m_client->dev("DELETE", QStringLiteral("/__dev/app-releases")).isOk());
    const TestResponse none = m_client->get(QStringLiteral("/app-version/check"), checkQuery("0"));
    QCOMPARE(none.data().value("has_update").toBool(), false);

    // Without the key the surface is closed.
    TestClient stranger(m_server->baseUrl());
    QCOMPARE(stranger
                 .dev("POST", QStringLiteral("/__dev/app-releases"),
                      {{"build", 3}, {"version", "1.2.0"}})
                 .status,
             403);
}

void AppUpdateCheckTest::releasesSurviveARestart()
{
    // Build 3 is above both the caller's build 1 and the seeded release, so it is offered only if
    // the row outlived the restart.
    QVERIFY(publish({{"build", 3}, {"version", "1.2.0"}}).isOk());
    QVERIFY(m_server->restart());
    // The client is built again from the address and key the server reports after the restart.
    m_client = std::make_unique<TestClient>(m_server->baseUrl(), m_server->devKey());
    const TestResponse answer =
        m_client->get(QStringLiteral("/app-version/check"), checkQuery("1"));
    QCOMPARE(answer.data().value("release").toObject().value("version").toString(),
             QStringLiteral("1.2.0"));
}

QTEST_GUILESS_MAIN(AppUpdateCheckTest)
#include "app_update_check_test.moc"
