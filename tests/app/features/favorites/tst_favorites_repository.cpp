/*
 * Runs the favourites client against a fresh local server for each test, then against a scripted
 * HTTP server where a test needs to see the raw request or supply an unusual answer. A call starts
 * in the repository, takes its token from the backend helper and its address from the current API
 * base URL, and ends as a value or a FavoriteException. Switching user, token or base URL in the
 * middle of a test therefore affects the repository that already exists. Failures are compared by
 * message key, and the captured log shows which of them were also logged.
 */
#include "app/core/logger/captured_log.h"
#include "app/core/network/api_base_url.h"
#include "app/core/network/scripted_http_server.h"
#include "features/favorites/data/favorites_repository.h"
#include "features/favorites/models/favorite_exception.h"
#include "localserver/accounts/account_fixture.h"
#include "support/local_server_api.h"
#include "support/wait_for_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {

// Two different users, so that one can own a favourite the other then tries to reach.
const QString kWangPhone = QStringLiteral("+8613800138001");
const QString kAnnaPhone = QStringLiteral("+79161234567");

} // namespace

// The favourites client: what it sends, what it reads back, and how each refusal and unreadable
// answer becomes a message key; against the local server, and against a scripted one for
// answers the server never gives.
class FavoritesRepositoryTest : public QObject {
    Q_OBJECT

private:
    // The repository is built from this object's api and tokens, so the backend is created first
    // and released last.
    std::unique_ptr<LocalServerApi> m_backend;
    std::unique_ptr<FavoritesRepository> m_repository;

    // Runs the task to its end and gives the message key it failed with. A task that ends normally
    // yields "succeeded", so a missing failure shows up as a readable mismatch in QCOMPARE.
    // Exceptions of other types are not caught here and still reach the test. The task is moved in
    // and can't be used again afterwards.
    template <class T> QString failureOf(QCoro::Task<T> task)
    {
        try {
            waitForTask(std::move(task));
        } catch (const FavoriteException& error) {
            return error.messageKey();
        }
        return QStringLiteral("succeeded");
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    // Each test gets its own server, so totals such as 1 or 0 count only what that test has added.
    void init()
    {
        m_backend = std::make_unique<LocalServerApi>();
        QVERIFY2(m_backend->isReady(), qPrintable(m_backend->errorString()));
        m_repository = std::make_unique<FavoritesRepository>(m_backend->api, m_backend->tokens);
        m_backend->signIn(kWangPhone);
        // Cleared after the sign-in, so that later log checks see only what the test itself
        // caused.
        CapturedLog::install().clear();
    }

    void cleanup()
    {
        // Goes before the backend whose api and tokens it was given.
        m_repository.reset();
        m_backend.reset();
    }

    void aNoteIsAddedChangedListedAndRemoved()
    {
        // The spaces around the text are part of the test: " Купить " has to come back as
        // "Купить".
        const FavoriteItem created =
            waitForTask(m_repository->addFavorite(FavoriteDraft::note(QStringLiteral(" Купить "))));
        QCOMPARE(created.messageType, FavoriteMessageType::note);
        QCOMPARE(created.content, QStringLiteral("Купить"));
        QVERIFY(created.createdAt.has_value());

        const FavoriteItem changed =
            waitForTask(m_repository->updateContent(created.id, QStringLiteral("Купить хлеб")));
        QCOMPARE(changed.id, created.id);
        QCOMPARE(changed.content, QStringLiteral("Купить хлеб"));

        // The query "  ХЛЕБ " must find "Купить хлеб", so outer spaces and letter case don't
        // matter, for Cyrillic letters too.
        const FavoriteListResult listed = waitForTask(
            m_repository->fetchList(0, QStringLiteral("  ХЛЕБ "), QStringLiteral("note")));
        // Compares whole items, so the list must return the favourite exactly as the change
        // answered it, not merely the same id.
        QCOMPARE(listed.items, QList<FavoriteItem>({changed}));
        QCOMPARE(listed.total, 1);
        QVERIFY(!listed.snapshot.isEmpty());

        waitForTask(m_repository->removeFavorite(created.id));
        QCOMPARE(waitForTask(m_repository->fetchList(0, QString(), std::nullopt)).total, 0);
        // Removing the same id a second time is a failure, not a silent success.
        QCOMPARE(failureOf(m_repository->removeFavorite(created.id)),
                 QStringLiteral("errorRequestFailed"));
    }

    void aLaterPageGoesOnAfterTheLastFavoriteWhenAnotherDeviceDeletes()
    {
        // Ids in the order the list should show them, newest first: each new id is prepended, so
        // "note 29" ends up at index 0 and "note 0" at index 29.
        QStringList original;
        for (int i = 0; i < 30; ++i) {
            original.prepend(waitForTask(m_repository->addFavorite(
                                             FavoriteDraft::note(QStringLiteral("note %1").arg(i))))
                                 .id);
        }
        const FavoriteListResult first = waitForTask(m_repository->fetchList(0, {}, std::nullopt));
        // With a page size of 20, the 30 notes make one full page and a second one of 10.
        QCOMPARE(first.items.size(), FavoritesRepository::kPageSize);
        // The user's other device deletes a favourite this one already shows.
        FavoritesRepository otherDevice(m_backend->api, m_backend->tokens);
        // This shifts the rest up by one. An offset of 20 counted over the 29 remaining notes
        // would start at original index 21, and index 20 would never be shown.
        waitForTask(otherDevice.removeFavorite(first.items.at(3).id));

        // The snapshot from the first page ties this offset to the list as it was then, so the
        // page starts at original index 20.
        const FavoriteListResult next = waitForTask(m_repository->fetchList(
            FavoritesRepository::kPageSize, {}, std::nullopt, first.snapshot));
        QStringList seen;
        for (const FavoriteItem& item : first.items + next.items) {
            seen.append(item.id);
        }
        // The first page was read before the deletion and still holds the deleted id. Both pages
        // together must therefore give all 30 ids, in order, with no gap and no repeat.
        QCOMPARE(seen, original);
    }

    void failuresBecomeMessageKeys()
    {
        // A favourite of another user is as unknown as one that never was.
        m_backend->signIn(kAnnaPhone);
        const QString annas =
            waitForTask(m_repository->addFavorite(FavoriteDraft::note(QStringLiteral("mine")))).id;
        // Only the signed-in user changes. The same repository now acts for the other user, while
        // `annas` still names a favourite he does not own.
        m_backend->signIn(kWangPhone);
        QCOMPARE(failureOf(m_repository->updateContent(annas, QStringLiteral("x"))),
                 QStringLiteral("errorRequestFailed"));
        QCOMPARE(failureOf(m_repository->removeFavorite(annas)),
                 QStringLiteral("errorRequestFailed"));
        // A note of nothing but spaces counts as empty and gets a different key from an unknown
        // id.
        QCOMPARE(failureOf(m_repository->addFavorite(FavoriteDraft::note(QStringLiteral("  ")))),
                 QStringLiteral("errorInvalidRequest"));

        // A session the backend no longer knows.
        m_backend->useToken(QStringLiteral("expired"));
        QCOMPARE(failureOf(m_repository->fetchList(0, QString(), std::nullopt)),
                 QStringLiteral("errorUnauthorized"));
        // A refused session is an expected outcome: it reaches the caller as a key but leaves no
        // failure entry in the log.
        QVERIFY(!CapturedLog::install().contains(QStringLiteral("Fetch favorites failed")));
    }

    void nothingIsSentWithoutATokenOrForAnEmptyId()
    {
        ScriptedHttpServer server;
        // Any request would be answered with success, so one sent by mistake is counted below
        // instead of leaving the test waiting.
        server.setHandler([](const CapturedRequest&, QTcpSocket* socket) {
            ScriptedHttpServer::respond(socket, 200, R"({"code":"OK","message":"","data":{}})");
        });
        useApiBaseUrl(server.baseUrl());
        m_backend->useToken(QString());
        QCOMPARE(failureOf(m_repository->fetchList(0, QString(), std::nullopt)),
                 QStringLiteral("errorUnauthorized"));
        QCOMPARE(failureOf(m_repository->addFavorite(FavoriteDraft::note(QStringLiteral("x")))),
                 QStringLiteral("errorUnauthorized"));
        // With a token present, the next refusals can come only from the empty id.
        m_backend->useToken(QStringLiteral("t"));
        // An empty id would name the whole collection.
        QCOMPARE(failureOf(m_repository->removeFavorite(QString())),
                 QStringLiteral("errorInvalidRequest"));
        QCOMPARE(failureOf(m_repository->updateContent(QString(), QStringLiteral("x"))),
                 QStringLiteral("errorInvalidRequest"));
        // The keys alone could also stem from an answer; the count proves that the client refused
        // before sending.
        QCOMPARE(server.requests().size(), 0);
    }

    void requestsCarryWhatWasAskedFor_data()
    {
        // `query`, `type` and `snapshot` go into fetchList; `expected` is the encoded query
        // string, with its parameters in the order they are sent.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("snapshot");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first page") << ""
                                    << ""
                                    << ""
                                    << "limit=20&offset=0";
        QTest::newRow("blank query, empty type") << "  "
                                                 << ""
                                                 << ""
                                                 << "limit=20&offset=0";
        // " a&b " is trimmed to "a&b", and its ampersand must travel as %26, or it would end the q
        // parameter early.
        QTest::newRow("query trimmed and type") << " a&b "
                                                << "image"
                                                << ""
                                                << "limit=20&offset=0&q=a%26b&type=image";
        QTest::newRow("later page of a snapshot") << ""
                                                  << ""
                                                  << "41"
                                                  << "limit=20&offset=0&snapshot=41";
    }

    void requestsCarryWhatWasAskedFor()
    {
        QFETCH(QString, query);
        QFETCH(QString, type);
        QFETCH(QString, snapshot);
        QFETCH(QString, expected);
        ScriptedHttpServer server;
        server.setHandler([](const CapturedRequest&, QTcpSocket* socket) {
            ScriptedHttpServer::respond(socket, 200,
                                        R"({"code":"OK","message":"","data":{"items":[]}})");
        });
        useApiBaseUrl(server.baseUrl());
        m_backend->useToken(QStringLiteral("t"));
        // An empty type in a row stands for no type filter at all, hence the nullopt.
        waitForTask(m_repository->fetchList(
            0, query, type.isEmpty() ? std::nullopt : std::optional<QString>(type), snapshot));
        QCOMPARE(server.requests().size(), 1);
        const QUrl url = server.requests().first().url;
        QCOMPARE(url.path(), QStringLiteral("/api/app/v1/favorites"));
        QUrlQuery sent(url);
        QUrlQuery own;
        // Keeps only the parameters under test, so others in the URL don't disturb the comparison.
        // Reading them fully encoded preserves %26, which the expected text contains.
        for (const auto& [key, value] : sent.queryItems(QUrl::FullyEncoded)) {
            if (key == u"limit" || key == u"offset" || key == u"q" || key == u"type" ||
                key == u"snapshot") {
                own.addQueryItem(key, value);
            }
        }
        QCOMPARE(own.toString(QUrl::FullyEncoded), expected);
        QCOMPARE(server.requests().first().header("Authorization"), QByteArray("Bearer t"));
    }

    void idsArePathSegmentsAndAnswersMayBeBare()
    {
        ScriptedHttpServer server;
        // The method picks the shape: PATCH gets the favourite directly as data, the POST for a
        // new one gets it inside "item".
        server.setHandler([](const CapturedRequest& request, QTcpSocket* socket) {
            // Once wrapped in "item", once the favourite itself as data.
            ScriptedHttpServer::respond(
                socket, 200,
                request.method == "PATCH"
                    ? R"({"code":"OK","message":"","data":{"id":"a/b","content":"x"}})"
                    : R"({"code":"OK","message":"","data":{"item":{"id":"n","content":"y"}}})");
        });
        useApiBaseUrl(server.baseUrl());
        m_backend->useToken(QStringLiteral("t"));
        QCOMPARE(waitForTask(m_repository->updateContent(QStringLiteral("a/b"), "x")).id,
                 QStringLiteral("a/b"));
        QCOMPARE(waitForTask(m_repository->addFavorite(FavoriteDraft::note("y"))).id,
                 QStringLiteral("n"));
        // The slash in the id "a/b" must be sent as %2F; left as it is, it would split the id into
        // two path segments.
        QCOMPARE(server.requests().first().url.path(QUrl::FullyEncoded),
                 QStringLiteral("/api/app/v1/favorites/a%2Fb"));
        QCOMPARE(QJsonDocument::fromJson(server.requests().first().body).object().value("content"),
                 QJsonValue("x"));
    }

    void unreadableAnswersAreLoggedAsFailures_data()
    {
        // `logged` tells whether the failure must also appear in the log. The message key is the
        // same for each row.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("logged");
        // The envelope is valid here and only the item is wrong: its id is the number 5 where text
        // is expected. Such an answer is logged.
        QTest::newRow("number for a text")
            << QByteArray(R"({"code":"OK","message":"","data":{"items":[{"id":5}],"total":1}})")
            << true;
        // The client's envelope rules and the backend's refusals are failures with a code.
        QTest::newRow("no envelope") << QByteArray("[]") << false;
        QTest::newRow("refusal") << QByteArray(R"({"code":"NOT_FOUND","message":"x","data":null})")
                                 << false;
    }

    void unreadableAnswersAreLoggedAsFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, logged);
        ScriptedHttpServer server;
        server.setHandler([body](const CapturedRequest&, QTcpSocket* socket) {
            ScriptedHttpServer::respond(socket, 200, body);
        });
        useApiBaseUrl(server.baseUrl());
        m_backend->useToken(QStringLiteral("t"));
        QCOMPARE(failureOf(m_repository->fetchList(0, QString(), std::nullopt)),
                 QStringLiteral("errorRequestFailed"));
        // This is where the rows differ: the caller sees one key for all of them, and only the log
        // separates an unreadable item from a refusal.
        QCOMPARE(CapturedLog::install().contains(QStringLiteral("Fetch favorites failed")), logged);
    }
};

QTEST_MAIN(FavoritesRepositoryTest)
#include "tst_favorites_repository.moc"
