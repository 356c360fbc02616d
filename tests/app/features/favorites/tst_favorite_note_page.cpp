/*
 * Drives the note page's state object as a user would and checks which requests go out and which
 * notes the server then holds. The app is given the address of the relay, whose handler records
 * each change to favourites, sends the request on through the test client and returns the server's
 * answer. The helpers that store and list notes use the same client directly, so their requests
 * never appear in the recorded list. Timing matters throughout: saves wait for a pause in typing,
 * so tests either poll for a status or wait longer than that pause.
 */
#include "app/core/logger/captured_log.h"
#include "app/core/network/scripted_http_server.h"
#include "app/features/auth/auth_test_app.h"
#include "core/state/provider_container.h"
#include "features/favorites/presentation/favorites_pane.h"
#include "features/favorites/presentation/pages/favorite_note_page_state.h"
#include "features/favorites/providers/favorites_notifier.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "localserver/accounts/account_fixture.h"
#include "localserver/testing/test_client.h"
#include "localserver/testing/test_server.h"
#include "support/wait_for_task.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

using namespace account_fixture;

// The note page's saving without pixels, against the local server through a relay that records
// every request and can spoil an answer on its way back.
class FavoriteNotePageTest : public QObject {
    Q_OBJECT

private:
    // The client talks to the server, the relay's handler uses the client, and the app is given
    // the relay's address. init() builds them in this order and cleanup() takes them down in
    // reverse.
    std::unique_ptr<localserver::TestServer> m_server;
    std::unique_ptr<localserver::TestClient> m_client;
    std::unique_ptr<ScriptedHttpServer> m_relay;
    std::unique_ptr<AuthTestApp> m_app;
    // Wang's access token from a sign-in apart from the app's own, so it can still read the notes
    // after the app has signed out.
    QString m_wang;
    // "POST /favorites", "PATCH /favorites/<id>"... as the relay passed them on.
    QStringList m_sent;
    // Works once: relay() clears it when it spoils an answer, and init() clears it again in case a
    // test never got that far.
    bool m_spoilNextCreate = false;
    ProviderSubscription m_listWatch;
    ProviderSubscription m_paneWatch;
    // Set as soon as the list is seen loading and kept until openNote() watches anew, because the
    // loading status itself soon passes.
    bool m_reloaded = false;

    // Runs for every request the app makes, sign-in included. Only changes to favourites are
    // recorded.
    void relay(const CapturedRequest& request, QTcpSocket* socket)
    {
        // The prefix is cut off only for recording and comparing. The request sent on keeps its
        // full path.
        const QString path = request.url.path().mid(QStringLiteral("/api/app/v1").size());
        // The list's own reloads are not the note's saves.
        if (path.startsWith(QStringLiteral("/favorites")) && request.method != "GET") {
            m_sent.append(QString::fromLatin1(request.method) + u' ' + path);
        }
        QList<QPair<QByteArray, QByteArray>> headers;
        for (const auto& [name, value] : request.headers) {
            // These two headers describe the request as it was made to the relay. The others go
            // along unchanged, so the server sees the app's own session. Header names are compared
            // without regard to case, as HTTP requires.
            if (name.compare("Host", Qt::CaseInsensitive) != 0 &&
                name.compare("Content-Length", Qt::CaseInsensitive) != 0) {
                headers.append({name, value});
            }
        }
        // Removing scheme and authority leaves the path with its query, which the client then
        // sends to the real server.
        const localserver::TestResponse answer = m_client->send(
            request.method, request.url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority),
            request.body, headers);
        QByteArray body = answer.body;
        if (m_spoilNextCreate && request.method == "POST" && path == u"/favorites") {
            // The note is stored, but the answer cannot be read.
            m_spoilNextCreate = false;
            // A number as id makes FavoriteItem::fromApiJson throw. The status stays the server's
            // own, so only the reading of the answer fails, after the server has already handled
            // the create.
            body = R"({"code":"OK","message":"","data":{"item":{"id":5}}})";
        }
        ScriptedHttpServer::respond(socket, answer.status, body);
    }

    // Opens a note as the favourites page does: as the detail pane's only page. `answer` hears
    // how the page went back: the favourites page came back to the pane, with the list reloaded
    // (a stored note exists) or not.
    std::unique_ptr<FavoriteNotePageState> openNote(const std::optional<FavoriteItem>& existing,
                                                    std::optional<QVariant>* answer = nullptr)
    {
        ProviderContainer& container = m_app->container;
        // The list must be done with its first load before anything is watched, or that load would
        // be taken for the reload that follows a save.
        FavoritesNotifier& list = container.read(favoritesProvider);
        if (!QTest::qWaitFor([&] { return list.state().status() != FavoritesStatus::loading; },
                             10000)) {
            return nullptr;
        }
        auto page = std::make_unique<FavoriteNotePageState>();
        if (existing) {
            page->setExisting(QVariant::fromValue(*existing));
        }
        page->setEmbedded(true);
        page->attach(container);
        favorites_pane::showNote(container, existing);
        // Watching starts only after the note is shown, so opening it cannot count as going back.
        if (answer) {
            m_reloaded = false;
            m_listWatch = container.listen(favoritesProvider, [this, &list] {
                m_reloaded = m_reloaded || list.state().status() == FavoritesStatus::loading;
            });
            m_paneWatch = container.listen(desktopDetailPaneProvider, [this, answer, &container] {
                const DesktopDetailPaneNotifier& pane = container.read(desktopDetailPaneProvider);
                // Depth 1 with the favourites key means the note has left the pane. The answer is
                // whatever m_reloaded holds at that moment, so a reload must have begun by then to
                // give true.
                if (pane.depth() == 1 && pane.pages().first().key == u"/favorites") {
                    *answer = m_reloaded;
                }
            });
        }
        return page;
    }

    // Asks the server directly as Wang, so the result shows what is really stored and not what the
    // app believes.
    QStringList storedNotes()
    {
        QStringList contents;
        const auto listed = m_client->get(QStringLiteral("/favorites"), {}, m_wang);
        for (const QJsonValue item : listed.data().value("items").toArray()) {
            contents.append(item.toObject().value("content").toString());
        }
        return contents;
    }

    // Stores a note past the relay, so a test can begin with an existing note and still expect
    // m_sent to be empty.
    FavoriteItem storedNote(const QString& content)
    {
        const auto added = m_client->post(QStringLiteral("/favorites"),
                                          {{"message_type", "note"}, {"content", content}}, m_wang);
        return FavoriteItem::fromApiJson(added.data().value("item").toObject());
    }

    // Types `text` as a user would: the field reports each change.
    static void type(FavoriteNotePageState& page, const QString& text) { page.edited(text); }

    // Runs the event loop while it waits, so timers and network answers go on. It returns at once
    // if the page already has the status.
    bool waitForStatus(FavoriteNotePageState& page, FavoriteNotePageState::Status status)
    {
        return QTest::qWaitFor([&] { return page.status() == status; }, 10000);
    }

private Q_SLOTS:
    void initTestCase() { CapturedLog::install(); }

    void init()
    {
        m_server = std::make_unique<localserver::TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_client =
            std::make_unique<localserver::TestClient>(m_server->baseUrl(), m_server->devKey());
        m_client->setCommonParams(false);
        m_wang = signIn(*m_client, kWangPhone).accessToken;
        m_relay = std::make_unique<ScriptedHttpServer>();
        m_relay->setHandler(
            [this](const CapturedRequest& request, QTcpSocket* socket) { relay(request, socket); });
        // The app gets the relay's address and not the server's. Otherwise nothing would be
        // recorded or spoiled.
        m_app = std::make_unique<AuthTestApp>(m_relay->baseUrl());
        QVERIFY(m_app->settle());
        waitForTask(m_app->auth().loginWithPassword(kWangPhone, kDemoPassword));
        QCOMPARE(m_app->status(), AuthStatus::authenticated);
        // The same test object serves all the tests, so what the one before recorded has to go.
        m_sent.clear();
        m_spoilNextCreate = false;
    }

    void cleanup()
    {
        // The subscriptions go first, while the container they listen to still exists. Then the
        // app goes before the relay it calls, and the relay before the client its handler uses.
        m_paneWatch = {};
        m_listWatch = {};
        m_app.reset();
        m_relay.reset();
        m_client.reset();
        m_server.reset();
    }

    void oneSaveGoesOut800MsAfterTheLastChange()
    {
        auto page = openNote(std::nullopt);
        // Each pause of 300 ms is shorter than the 800 ms wait, but the five together take 1500
        // ms. A wait that did not start again with each change would have sent something before
        // the check below.
        for (const char* text : {"H", "He", "Hel", "Hell", "Hello"}) {
            type(*page, QString::fromLatin1(text));
            QTest::qWait(300);
        }
        QCOMPARE(m_sent, QStringList());
        QCOMPARE(page->status(), FavoriteNotePageState::Status::Idle);
        QVERIFY(waitForStatus(*page, FavoriteNotePageState::Status::Saved));
        QCOMPARE(m_sent, QStringList({"POST /favorites"}));

        // The next pause changes the same note, by the id the create gave.
        type(*page, QStringLiteral("  Hello world  "));
        // Saving is awaited first because the status may still be Saved from the create, and the
        // next wait would then end before the second save began.
        QVERIFY(waitForStatus(*page, FavoriteNotePageState::Status::Saving));
        QVERIFY(waitForStatus(*page, FavoriteNotePageState::Status::Saved));
        QCOMPARE(m_sent,
                 QStringList({"POST /favorites", "PATCH /favorites/" + page->favoriteId()}));
        QCOMPARE(storedNotes(), QStringList({"Hello world"}));

        // Blanks around the saved text, or a field of blanks, are no change.
        type(*page, QStringLiteral("Hello world   "));
        // 1200 ms is longer than the 800 ms pause, so a save that was wrongly queued would have
        // gone out by now.
        QTest::qWait(1200);
        QCOMPARE(m_sent.size(), 2);
        auto blank = openNote(std::nullopt);
        type(*blank, QStringLiteral("   "));
        QTest::qWait(1200);
        QCOMPARE(m_sent.size(), 2);
        QCOMPARE(blank->status(), FavoriteNotePageState::Status::Idle);
    }

    void goingBackSavesOnceAndAnswersAfterwards()
    {
        std::optional<QVariant> answer;
        auto page = openNote(std::nullopt, &answer);
        type(*page, QStringLiteral("Quick"));
        page->back();
        // back() returns before the save is answered, and the pane must not go back until then.
        QVERIFY(!answer);
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 10000);
        QCOMPARE(*answer, QVariant(true));
        QCOMPARE(m_sent, QStringList({"POST /favorites"}));
        // Typing had also queued a save for after the pause. Waiting past it proves that back()
        // took that save over and did not add a second one.
        QTest::qWait(1200);
        QCOMPARE(m_sent.size(), 1);
        QCOMPARE(storedNotes(), QStringList({"Quick"}));
    }

    void goingBackUntouchedSendsNothing_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("existing note answers true") << true;
        QTest::newRow("new note answers false") << false;
    }

    // An existing note answers true even though nothing was changed, and a new note that was never
    // stored answers false.
    void goingBackUntouchedSendsNothing()
    {
        QFETCH(bool, existing);
        const std::optional<FavoriteItem> note =
            existing ? std::optional(storedNote(QStringLiteral("kept"))) : std::nullopt;
        std::optional<QVariant> answer;
        auto page = openNote(note, &answer);
        QCOMPARE(page->initialText(), existing ? QStringLiteral("kept") : QString());
        // Reporting the starting text as an edit is not a change, so neither the pause nor back()
        // may send it.
        type(*page, page->initialText());
        page->back();
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 10000);
        QCOMPARE(*answer, QVariant(existing));
        QCOMPARE(m_sent, QStringList());
    }

    void aFailedSaveSaysSoAndTheNextOneSaves()
    {
        // The server fails the next create with 503, once only, so the second attempt gets
        // through. The path is the full one because the fault is set at the server.
        QVERIFY(m_client
                    ->dev("POST", "/__dev/faults",
                          {{"method", "POST"},
                           {"path", "/api/app/v1/favorites"},
                           {"status", 503},
                           {"code", "UNAVAILABLE"},
                           {"count", 1}})
                    .isOk());
        std::optional<QVariant> answer;
        auto page = openNote(std::nullopt, &answer);
        type(*page, QStringLiteral("first"));
        QVERIFY(waitForStatus(*page, FavoriteNotePageState::Status::Failed));
        QCOMPARE(page->statusText(), QStringLiteral("Save failed"));
        QVERIFY(CapturedLog::install().contains(
            QStringLiteral("Save favorite note failed: errorRequestFailed")));
        // The same text is sent again because it was never saved. After a successful save it would
        // count as no change.
        type(*page, QStringLiteral("first"));
        QVERIFY(waitForStatus(*page, FavoriteNotePageState::Status::Saved));
        QCOMPARE(page->statusText(), QStringLiteral("Saved"));
        QCOMPARE(storedNotes(), QStringList({"first"}));
    }

    void aCreateWhoseAnswerIsLostMakesNoSecondNote()
    {
        m_spoilNextCreate = true;
        std::optional<QVariant> answer;
        auto page = openNote(std::nullopt, &answer);
        type(*page, QStringLiteral("draft"));
        QVERIFY(waitForStatus(*page, FavoriteNotePageState::Status::Failed));
        // The note is on the server although the page reports a failure, and the page has not been
        // given a readable id for it.
        QCOMPARE(storedNotes(), QStringList({"draft"}));
        type(*page, QStringLiteral("draft, longer"));
        QVERIFY(waitForStatus(*page, FavoriteNotePageState::Status::Saved));
        // A single entry shows that the second save changed the stored note. A plain second create
        // would have left "draft" beside it.
        QCOMPARE(storedNotes(), QStringList({"draft, longer"}));
        page->back();
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 10000);
        QCOMPARE(*answer, QVariant(true));
    }

    void emptyingAStoredNoteRemovesItAndSaysSo()
    {
        std::optional<QVariant> answer;
        auto page = openNote(storedNote(QStringLiteral("to be cleared")), &answer);
        type(*page, QString());
        QVERIFY(waitForStatus(*page, FavoriteNotePageState::Status::Removed));
        QCOMPARE(page->statusText(), QStringLiteral("Note deleted"));
        QCOMPARE(storedNotes(), QStringList());
        // Writing again makes a new note.
        type(*page, QStringLiteral("again"));
        QVERIFY(waitForStatus(*page, FavoriteNotePageState::Status::Saved));
        QCOMPARE(storedNotes(), QStringList({"again"}));
        // Going back right after emptying the field must carry out the removal without waiting for
        // the pause. The answer is then false, as no note is left.
        type(*page, QString());
        page->back();
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 10000);
        QCOMPARE(*answer, QVariant(false));
        QCOMPARE(storedNotes(), QStringList());
    }

    void aPageThatGoesStillSavesButNotForTheNextUser()
    {
        auto page = openNote(std::nullopt);
        type(*page, QStringLiteral("left behind"));
        // The page is destroyed well within the 800 ms pause, so the pending save has to outlive
        // it.
        page.reset();
        QTRY_COMPARE_WITH_TIMEOUT(storedNotes(), QStringList({"left behind"}), 10000);

        // After the user signs out a queued save is dropped, not sent under anyone else.
        auto other = openNote(std::nullopt);
        type(*other, QStringLiteral("Wang's words"));
        // The sign-out comes before the page is destroyed, so the save left behind by the page
        // finds its user gone.
        waitForTask(m_app->auth().signOut());
        other.reset();
        // Anna signs in so that there is a session under which a wrongly kept save could go out.
        // Without her, it might fail unnoticed.
        waitForTask(m_app->auth().loginWithPassword(kAnnaPhone, kDemoPassword));
        QTest::qWait(1200);
        QCOMPARE(storedNotes(), QStringList({"left behind"}));
        // Both accounts are checked: Wang must have gained nothing, and Anna's list must be empty.
        const QString anna = signIn(*m_client, kAnnaPhone).accessToken;
        QCOMPARE(m_client->get(QStringLiteral("/favorites"), {}, anna).data().value("total"),
                 QJsonValue(0));
    }
};

QTEST_MAIN(FavoriteNotePageTest)
#include "tst_favorite_note_page.moc"
