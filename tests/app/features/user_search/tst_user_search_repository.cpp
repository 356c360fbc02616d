/*
 * Runs UserSearchRepository against a scripted HTTP server and checks both what it sends and what
 * it makes of the reply. init() builds a new server and app for each test; a test then sets
 * m_status and m_answer, which the server's handler reads when a request arrives, and calls the
 * repository. Results are compared directly, while failureOf() and searchFailureOf() turn a thrown
 * UserSearchException into a value that can be compared. The last test leaves the scripted server
 * aside and logs in to a localserver::TestServer instead.
 */
#include "app/core/logger/captured_log.h"
#include "app/core/network/scripted_http_server.h"
#include "app/features/auth/auth_test_app.h"
#include "features/user_search/data/user_search_repository.h"
#include "features/user_search/models/user_search_exception.h"
#include "localserver/testing/test_server.h"
#include "support/wait_for_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>

namespace {

// The data argument is used only with the code "OK". With another code the body carries "data":
// null, whatever was passed.
QByteArray envelope(const QString& code, const QJsonObject& data = {})
{
    QJsonObject body{{"code", code}, {"message", "answer"}};
    body.insert("data", code == QLatin1String("OK") ? QJsonValue(data) : QJsonValue());
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

} // namespace

// Profiles by id: what is asked for, what the answer gives, and how every failure becomes a
// message key or the not-found failure.
class UserSearchRepositoryTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScriptedHttpServer> m_server;
    // Declared after m_server, so it is destroyed first even if cleanup() has not run.
    std::unique_ptr<AuthTestApp> m_app;
    // Shared with the server's handler: whatever m_answer and m_status hold when a request arrives
    // is what gets sent, so set them before calling the repository.
    QByteArray m_answer;
    int m_status = 200;

    // Looked up in the current m_app on each call, so a test that replaces m_app gets the new
    // app's repository.
    UserSearchRepository& repository()
    {
        return m_app->container.read(userSearchRepositoryProvider);
    }

    // Hands back the caught exception by value. If the call succeeds, the result is built from
    // "(no failure)", which is none of the keys the tests expect, so the comparison fails with a
    // readable text. Exceptions of another type pass through.
    UserSearchException failureOf(const QStringList& ids)
    {
        try {
            waitForTask(repository().fetchProfiles(ids));
        } catch (const UserSearchException& error) {
            return error;
        }
        return UserSearchException(QStringLiteral("(no failure)"));
    }

    // Kept apart from failureOf() because the two calls judge the same answer differently: a list
    // without a readable item gives an empty result from fetchProfiles() but an exception from
    // search().
    UserSearchException searchFailureOf(const QString& query)
    {
        try {
            waitForTask(repository().search(query));
        } catch (const UserSearchException& error) {
            return error;
        }
        return UserSearchException(QStringLiteral("(no failure)"));
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        m_server = std::make_unique<ScriptedHttpServer>();
        // The lambda captures this and reads the members per request, which is why they can be set
        // below, after the handler is installed.
        m_server->setHandler([this](const CapturedRequest&, QTcpSocket* socket) {
            ScriptedHttpServer::respond(socket, m_status, m_answer);
        });
        // Needs the server's address, so the server has to exist first.
        m_app = std::make_unique<AuthTestApp>(m_server->baseUrl());
        m_app->secrets.setEntry(QStringLiteral("access_token"), QStringLiteral("tok"));
        m_status = 200;
        // Resets what an earlier test left behind: by default the answer is a success with no
        // users in it.
        m_answer = envelope("OK", {{"items", QJsonArray{}}, {"total", 0}});
    }

    void cleanup()
    {
        // The app goes before the server whose address it was given.
        m_app.reset();
        m_server.reset();
    }

    void idsAreTrimmedAndAskedForOnce()
    {
        // The items come in another order than the ids were asked for, and u1 comes twice, first
        // as A1 and then as A2, so the checks below show that the later item wins.
        m_answer =
            envelope("OK", {{"items", QJsonArray{QJsonObject{{"id", "u2"}, {"display_name", "B"}},
                                                 QJsonObject{{"id", "u1"}, {"display_name", "A1"}},
                                                 QJsonObject{{"id", "u1"},
                                                             {"display_name", "A2"},
                                                             {"remark_name", "Аня"},
                                                             {"avatar_url", "https://x/a.png"},
                                                             {"is_friend", true}}}},
                            {"total", 3}});
        // Trimming makes the first two ids equal, the empty one is dropped, and "u1,u2" remains,
        // in the order first given and in a single request.
        const auto profiles = waitForTask(repository().fetchProfiles({" u1 ", "u1", "", "u2"}));
        QCOMPARE(m_server->requests().size(), 1);
        const CapturedRequest& request = m_server->requests().first();
        QCOMPARE(request.url.path(), QStringLiteral("/api/app/v1/users/profiles"));
        // Compared fully decoded, so it does not matter whether the comma was percent-encoded on
        // the way.
        QCOMPARE(QUrlQuery(request.url).queryItemValue("ids", QUrl::FullyDecoded),
                 QStringLiteral("u1,u2"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
        // Three items but two distinct ids.
        QCOMPARE(profiles.size(), 2);
        const SearchedUser u1 = profiles.value("u1");
        QCOMPARE(u1.displayName, QStringLiteral("A2"));
        QCOMPARE(u1.remarkName, QStringLiteral("Аня"));
        QCOMPARE(u1.avatarUrl, std::optional<QString>("https://x/a.png"));
        QVERIFY(u1.isFriend);
        // The u2 item had no avatar_url, which gives an empty optional and not an empty string.
        QVERIFY(!profiles.value("u2").avatarUrl);

        // Nothing is left of these ids after trimming, so the result is empty without a request:
        // the count stays at the 1 from above.
        QVERIFY(waitForTask(repository().fetchProfiles({"  ", ""})).isEmpty());
        QCOMPARE(m_server->requests().size(), 1);
    }

    // Each row is tried on both fetchProfiles() and search(). The row with notFound set expects an
    // empty code, because that failure carries a flag instead of a message key.
    void failuresBecomeKeys_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("notFound");
        QTest::newRow("not found") << 404 << envelope("USER_NOT_FOUND") << "" << true;
        QTest::newRow("invalid") << 400 << envelope("INVALID_REQUEST") << "errorInvalidRequest"
                                 << false;
        QTest::newRow("unauthorized")
            << 401 << envelope("UNAUTHORIZED") << "errorUnauthorized" << false;
        QTest::newRow("internal") << 500 << envelope("INTERNAL_ERROR") << "errorInternalError"
                                  << false;
        // A code without a key of its own falls back to errorRequestFailed.
        QTest::newRow("other code")
            << 409 << envelope("SOMETHING") << "errorRequestFailed" << false;
        // From here on the status is 200, so it is the body that must be refused. Here items is an
        // object where a list is expected.
        QTest::newRow("items not a list")
            << 200 << envelope("OK", {{"items", QJsonObject{{"id", "u1"}}}}) << "errorRequestFailed"
            << false;
        // The empty list alone would be acceptable; the total given as text is what spoils the
        // whole answer.
        QTest::newRow("total a text")
            << 200 << envelope("OK", {{"items", QJsonArray{}}, {"total", "1"}})
            << "errorRequestFailed" << false;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "errorRequestFailed" << false;
    }

    void failuresBecomeKeys()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, code);
        QFETCH(bool, notFound);
        m_status = status;
        m_answer = answer;
        // Both calls are made while the braced list is built, before the first comparison, so each
        // gets the same status and answer.
        for (const UserSearchException& failure : {failureOf({"u1"}), searchFailureOf("u1")}) {
            QCOMPARE(failure.code(), code);
            QCOMPARE(failure.notFound(), notFound);
            // The not-found failure has no key, so its text is the server's code instead.
            QCOMPARE(failure.toString(), notFound ? QStringLiteral("USER_NOT_FOUND") : code);
        }
    }

    // The column profiles holds the sorted ids fetchProfiles() must return, and found the id
    // search() must return; an empty found means that search() must fail.
    void aBadItemCostsOnlyItself_data()
    {
        QTest::addColumn<QJsonArray>("items");
        QTest::addColumn<QStringList>("profiles");
        QTest::addColumn<QString>("found");
        // Placed after the bad item in the rows that mix the two, so reading has to go on past the
        // bad one to reach it.
        const QJsonObject good{{"id", "u2"}, {"display_name", "Good"}};
        QTest::newRow("no id, then a good one")
            << QJsonArray{QJsonObject{{"display_name", "x"}}, good} << QStringList{"u2"} << "u2";
        // The id is fine here; one field of the wrong type is enough to drop the item, so u1 is
        // missing from the result.
        QTest::newRow("a phone as number, then a good one")
            << QJsonArray{QJsonObject{{"id", "u1"}, {"phone", 1}}, good} << QStringList{"u2"}
            << "u2";
        QTest::newRow("not an object") << QJsonArray{7, good} << QStringList{"u2"} << "u2";
        // Nothing readable in a list that had items: a broken answer, not a missing user.
        QTest::newRow("only a bad one")
            << QJsonArray{QJsonObject{{"id", 5}}} << QStringList() << "";
        // The first item has no display_name and still counts as readable.
        QTest::newRow("two good ones: the first is found")
            << QJsonArray{QJsonObject{{"id", "u1"}}, good} << QStringList{"u1", "u2"} << "u1";
    }

    void aBadItemCostsOnlyItself()
    {
        QFETCH(QJsonArray, items);
        QFETCH(QStringList, profiles);
        QFETCH(QString, found);
        // No total is given, and the answer is still accepted; compare the row "total a text"
        // above, where a total of the wrong type is not.
        m_answer = envelope("OK", {{"items", items}});
        QStringList ids = waitForTask(repository().fetchProfiles({"u1", "u2"})).keys();
        // Sorted so that the comparison does not depend on the order in which the result keeps its
        // keys.
        ids.sort();
        QCOMPARE(ids, profiles);
        if (found.isEmpty()) {
            // The code tells this apart from a missing user, whose code would be empty.
            QCOMPARE(searchFailureOf("u1").code(), QStringLiteral("errorRequestFailed"));
        } else {
            // The query x matches neither id, so the result is simply the first readable item, not
            // one compared with the query.
            QCOMPARE(waitForTask(repository().search(" x ")).id, found);
        }
    }

    void searchAsksForTheTrimmedQuery()
    {
        m_answer = envelope("OK", {{"items", QJsonArray{}}, {"total", 0}});
        // An empty list with status 200 means not found for a search, just as a 404 does.
        QVERIFY(searchFailureOf("  +7 916 ").notFound());
        QCOMPARE(m_server->requests().size(), 1);
        const QUrlQuery query(m_server->requests().first().url);
        // Only the outer blanks go; the leading plus and the inner space must survive the
        // encoding.
        QCOMPARE(query.queryItemValue("q", QUrl::FullyDecoded), QStringLiteral("+7 916"));
        // A blank query gets the same key as the server's INVALID_REQUEST but is refused before
        // sending, so the request count stays at 1.
        QCOMPARE(searchFailureOf("   ").code(), QStringLiteral("errorInvalidRequest"));
        QCOMPARE(m_server->requests().size(), 1);
    }

    void withoutATokenNothingIsSent()
    {
        waitForTask(m_app->secrets.remove(QStringLiteral("access_token")));
        QCOMPARE(failureOf({"u1"}).code(), QStringLiteral("errorUnauthorized"));
        // An empty stored token is treated like a missing one.
        m_app->secrets.setEntry(QStringLiteral("access_token"), QString());
        QCOMPARE(failureOf({"u1"}).code(), QStringLiteral("errorUnauthorized"));
        QCOMPARE(searchFailureOf("u1").code(), QStringLiteral("errorUnauthorized"));
        // The scripted server would have answered 200, so the failures above must have come from
        // the client itself.
        QCOMPARE(m_server->requests().size(), 0);
    }

    void theLocalServerAnswersAsTheCallerSeesUsers()
    {
        localserver::TestServer server;
        QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
        // The token set in init() belonged to the app replaced here, so this one has to log in
        // before it can ask for profiles.
        m_app = std::make_unique<AuthTestApp>(server.baseUrl().toString());
        QVERIFY(m_app->settle());
        waitForTask(m_app->auth().loginWithPassword("+8613800138001", "Varmesh123"));
        const auto profiles =
            waitForTask(repository().fetchProfiles({"u1000002", "u1000003", "u9999999"}));
        // Three ids were asked for; u9999999 has no profile and is left out without failing the
        // other two.
        QCOMPARE(profiles.size(), 2);
        QCOMPARE(profiles.value("u1000002").remarkName, QStringLiteral("安娜"));
        QCOMPARE(profiles.value("u1000002").displayName, QStringLiteral("Анна Смирнова"));
        QVERIFY(profiles.value("u1000003").isFriend);
        // The local server is destroyed when this function returns, before cleanup() runs, so the
        // app using it has to go here.
        m_app.reset();
    }
};

QTEST_MAIN(UserSearchRepositoryTest)
#include "tst_user_search_repository.moc"
