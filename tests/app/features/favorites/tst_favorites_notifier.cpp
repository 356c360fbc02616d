/*
 * Tests the state that holds the favourites list, with the app signed in as Wang against a local
 * server. The app talks to the server directly, while the test client adds notes or sets faults
 * behind its back, so the list learns of a change only by loading again. Most tests store their
 * notes first, wait for the first load to settle, then call the holder and compare its state.
 * Calls that are deliberately not waited for create overlapping requests, and a delay fault
 * decides which answer comes last.
 */
#include "app/core/logger/captured_log.h"
#include "app/features/auth/auth_test_app.h"
#include "core/state/provider_container.h"
#include "features/favorites/data/favorites_repository.h"
#include "features/favorites/models/favorite_exception.h"
#include "features/favorites/providers/favorites_notifier.h"
#include "localserver/accounts/account_fixture.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "support/wait_for_task.h"

#include <QJsonArray>
#include <QSet>
#include <QTest>

#include <memory>

using namespace account_fixture;

namespace {

// The full path, as the faults name it. The client's own get and post calls take the short
// "/favorites".
const QString kListRoute = QStringLiteral("/api/app/v1/favorites");

// Keeps the order of the list, so a comparison also checks that the newest favourite comes first.
QStringList contentsOf(const FavoritesState& state)
{
    QStringList contents;
    for (const FavoriteItem& item : state.items()) {
        contents.append(item.content);
    }
    return contents;
}

} // namespace

// The favourites holder in the program's container, signed in against the local server: paging,
// late and overlapping answers, removals, failures and the end of a session.
class FavoritesNotifierTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<localserver::TestServer> m_server;
    std::unique_ptr<localserver::TestClient> m_client;
    std::unique_ptr<AuthTestApp> m_app;
    // Wang's and Anna's sessions on another device, to change their favourites behind the app.
    QString m_wang;
    QString m_anna;

    // init() does not call this, so a test can store its notes before it first asks for the list.
    // The state is read anew with each call, which lets the waiting loops see it change.
    FavoritesNotifier& holder() { return m_app->container.read(favoritesProvider); }
    const FavoritesState& state() { return holder().state(); }

    // Stores a note with the given user's token and returns its id, which the removal test needs.
    QString addNote(const QString& token, const QString& content)
    {
        const auto added = m_client->post(QStringLiteral("/favorites"),
                                          {{"message_type", "note"}, {"content", content}}, token);
        return added.data().value("item").toObject().value("id").toString();
    }

    // The next `count` list requests wait `delayMs` before they are answered.
    void delayLists(int delayMs, int count = 1)
    {
        // QVERIFY returns from the function it stands in, so a failure here is reported but ends
        // only this helper and not the calling test.
        QVERIFY(m_client
                    ->dev("POST", "/__dev/faults",
                          {{"method", "GET"},
                           {"path", kListRoute},
                           {"delay_ms", delayMs},
                           {"count", count}})
                    .isOk());
    }

    // True as soon as nothing is loading, which includes a load that ended in an error, so tests
    // still check the contents themselves.
    bool settled()
    {
        return QTest::qWaitFor([this] { return state().status() != FavoritesStatus::loading; },
                               10000);
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        m_server = std::make_unique<localserver::TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_client =
            std::make_unique<localserver::TestClient>(m_server->baseUrl(), m_server->devKey());
        m_wang = signIn(*m_client, kWangPhone).accessToken;
        m_anna = signIn(*m_client, kAnnaPhone).accessToken;
        QVERIFY(!m_wang.isEmpty() && !m_anna.isEmpty());
        m_app = std::make_unique<AuthTestApp>(m_server->baseUrl().toString());
        QVERIFY(m_app->settle());
        waitForTask(m_app->auth().loginWithPassword(kWangPhone, kDemoPassword));
        QCOMPARE(m_app->status(), AuthStatus::authenticated);
    }

    void cleanup()
    {
        // The app goes before the server, so that nothing is left to call a server that has gone.
        m_app.reset();
        m_client.reset();
        m_server.reset();
    }

    void pagesNeitherRepeatNorSkipWhileFavoritesAreAdded()
    {
        QStringList original;
        // Prepending builds the expected order, newest first: "note 44" is at the front and "note
        // 0" at the end.
        for (int i = 0; i < 45; ++i) {
            original.prepend(QStringLiteral("note %1").arg(i));
            addNote(m_wang, original.first());
        }
        QVERIFY(settled());
        QCOMPARE(state().itemCount(), 20);
        QCOMPARE(state().total(), 45);
        QVERIFY(state().hasMore());
        int added = 0;
        // The list grows from 20 to 40 to 45 items, so the loop runs twice. Each added note pushes
        // the older ones down by one: after the first, "note 25", already shown in 20th place, is
        // 21st on the server. Paging by position alone would fetch it again.
        while (state().hasMore()) {
            // Another device keeps favourites between two pages.
            addNote(m_wang, QStringLiteral("added while paging %1").arg(state().itemCount()));
            ++added;
            const int before = state().itemCount();
            waitForTask(holder().loadMore());
            // Each page must bring something, or the loop would never end.
            QVERIFY(state().itemCount() > before);
        }
        // The notes added meanwhile are not in the list, and none of the original 45 is missing or
        // repeated.
        QCOMPARE(contentsOf(state()), original);
        QCOMPARE(state().status(), FavoritesStatus::ready);
        QVERIFY(!state().isLoadingMore());

        // A refresh shows what was added.
        waitForTask(holder().refresh());
        QCOMPARE(added, 2);
        // 45 notes and the two added while paging make 47.
        QCOMPARE(state().total(), 45 + added);
        QVERIFY(contentsOf(state()).first().startsWith(QStringLiteral("added while paging")));
    }

    void aLateAnswerNeverReplacesANewerList()
    {
        addNote(m_wang, QStringLiteral("apple"));
        addNote(m_wang, QStringLiteral("banana"));
        QVERIFY(settled());

        // The first search is answered after the second.
        delayLists(1500);
        // Neither search is waited for, so both are under way together. The delay holds for one
        // list request only, which lets the second search overtake the first.
        holder().setQuery(QStringLiteral("apple"));
        holder().setQuery(QStringLiteral("banana"));
        QTRY_COMPARE_WITH_TIMEOUT(state().status(), FavoritesStatus::ready, 10000);
        QCOMPARE(contentsOf(state()), QStringList({QStringLiteral("banana")}));
        // 2000 ms is longer than the delay of 1500 ms, so the late answer for "apple" has arrived
        // and must have been ignored.
        QTest::qWait(2000);
        QCOMPARE(contentsOf(state()), QStringList({QStringLiteral("banana")}));
        QCOMPARE(state().query(), QStringLiteral("banana"));

        // A page more that is overtaken by a refresh adds nothing to the new list.
        for (int i = 0; i < 25; ++i) {
            // With the first "banana" this makes 26 matches for the query still set, more than one
            // page of 20, so loadMore() has something to fetch.
            addNote(m_wang, QStringLiteral("banana %1").arg(i));
        }
        waitForTask(holder().refresh());
        QCOMPARE(state().itemCount(), 20);
        delayLists(1500);
        holder().loadMore();
        QVERIFY(state().isLoadingMore());
        // All the matches are notes, so the filter leaves the same first page of 20. If the
        // overtaken page were still added, the count would be 26.
        waitForTask(holder().setTypeFilter(QStringLiteral("note")));
        QTest::qWait(2000);
        QCOMPARE(state().itemCount(), 20);
        // The loading mark must be cleared too, although the page it stood for was dropped.
        QVERIFY(!state().isLoadingMore());
        QCOMPARE(state().typeFilter(), std::optional<QString>(QStringLiteral("note")));
    }

    void theEndOfTheSessionEmptiesEverything()
    {
        addNote(m_wang, QStringLiteral("Wang's secret"));
        addNote(m_anna, QStringLiteral("Anna's list"));
        QVERIFY(settled());
        // Both a type and a query are set, so that the sign-out has something of each to clear.
        waitForTask(holder().setTypeFilter(QStringLiteral("note")));
        waitForTask(holder().setQuery(QStringLiteral("secret")));
        QCOMPARE(contentsOf(state()), QStringList({QStringLiteral("Wang's secret")}));

        // An answer still on its way when the user signs out writes nothing.
        delayLists(1500);
        // Not waited for: its answer is held back for 1500 ms and so arrives after the sign-out.
        holder().refresh();
        waitForTask(m_app->auth().signOut());
        // The state must equal a newly made one, with items, query, filter and status all back at
        // their defaults.
        QCOMPARE(state(), FavoritesState());
        QTest::qWait(2000);
        QCOMPARE(state().itemCount(), 0);
        QCOMPARE(state().query(), QString());
        QCOMPARE(state().typeFilter(), std::nullopt);

        // The next user gets their own list, unfiltered.
        waitForTask(m_app->auth().loginWithPassword(kAnnaPhone, kDemoPassword));
        // "Anna's list" does not contain "secret", so a query left over from Wang would hide it.
        QTRY_COMPARE_WITH_TIMEOUT(contentsOf(state()), QStringList({QStringLiteral("Anna's list")}),
                                  10000);
    }

    void removalsShortenTheListAndCountFailures()
    {
        const QString a = addNote(m_wang, QStringLiteral("a"));
        const QString b = addNote(m_wang, QStringLiteral("b"));
        const QString c = addNote(m_wang, QStringLiteral("c"));
        const QString annas = addNote(m_anna, QStringLiteral("not Wang's"));
        QVERIFY(settled());
        QCOMPARE(state().total(), 3);

        // Anna's favourite fails in the middle; the others go, and the list is reloaded.
        QList<FavoritesState> seen;
        // Keeps a copy of the state at each change, because the steps in between are gone once the
        // task has ended.
        const ProviderSubscription watching =
            m_app->container.listen(favoritesProvider, [&] { seen.append(state()); });
        // Wang cannot remove Anna's favourite. It stands in the middle to show that the removals
        // after a failure are still carried out.
        const int failures = waitForTask(holder().removeMany({c, annas, a}));
        QCOMPARE(failures, 1);
        QVERIFY(CapturedLog::install().contains(QStringLiteral("Remove favorite failed")));
        // The deleted ones leave the list first, then the list is loaded again.
        QVERIFY(seen.size() >= 2);
        // Both successful removals appear in one change: three items less two leave "b" and a
        // total of 1, even before the server is asked again.
        QCOMPARE(contentsOf(seen.at(0)), QStringList({QStringLiteral("b")}));
        QCOMPARE(seen.at(0).total(), 1);
        QCOMPARE(seen.at(1).status(), FavoritesStatus::loading);
        // The reload may still be running when removeMany() has given its count, so its end is
        // awaited separately.
        QTRY_COMPARE_WITH_TIMEOUT(state().status(), FavoritesStatus::ready, 10000);
        QCOMPARE(contentsOf(state()), QStringList({QStringLiteral("b")}));
        QCOMPARE(state().total(), 1);
        QCOMPARE(waitForTask(holder().removeMany({})), 0);

        // One that fails changes nothing and reaches the caller.
        QVERIFY_THROWS_EXCEPTION(FavoriteException, waitForTask(holder().remove(annas)));
        // An empty id is refused with the same exception as one that cannot be removed.
        QVERIFY_THROWS_EXCEPTION(FavoriteException, waitForTask(holder().remove(QString())));
        QCOMPARE(state().total(), 1);
        waitForTask(holder().remove(b));
        QCOMPARE(state().itemCount(), 0);
        QCOMPARE(state().total(), 0);
        QCOMPARE(contentsOf(state()), QStringList());
        // Anna's favourite is still there after both attempts to remove it as Wang.
        QCOMPARE(m_client->get("/favorites", {}, m_anna).data().value("total").toInt(), 1);
    }

    void aFailedLoadShowsItsKeyAndNoItems()
    {
        addNote(m_wang, QStringLiteral("shown before"));
        QVERIFY(settled());
        QCOMPARE(state().itemCount(), 1);
        // The next list request is refused with 403, once only, so the second refresh below
        // succeeds.
        QVERIFY(m_client
                    ->dev("POST", "/__dev/faults",
                          {{"method", "GET"},
                           {"path", kListRoute},
                           {"status", 403},
                           {"code", "FORBIDDEN"},
                           {"count", 1}})
                    .isOk());
        waitForTask(holder().refresh());
        QCOMPARE(state().status(), FavoritesStatus::error);
        QCOMPARE(state().errorKey(), std::optional<QString>(QStringLiteral("errorUnauthorized")));
        // The items loaded before do not stay beside the error.
        QCOMPARE(state().itemCount(), 0);
        // Nothing pages from an error.
        waitForTask(holder().loadMore());
        // The fault is used up by now, so a request from loadMore() would have succeeded. The
        // unchanged error status shows that it loaded nothing.
        QCOMPARE(state().status(), FavoritesStatus::error);
        waitForTask(holder().refresh());
        QCOMPARE(contentsOf(state()), QStringList({QStringLiteral("shown before")}));
        // A successful load clears the key of the earlier error as well as bringing the items
        // back.
        QCOMPARE(state().errorKey(), std::nullopt);
    }
};

QTEST_MAIN(FavoritesNotifierTest)
#include "tst_favorites_notifier.moc"
