/*
 * Checks the favourites list and the note editor end to end, from clicks and keys in the QML down
 * to what the local server stores. A new app is built and signed in before each test, and a second
 * session on the server's dev client supplies the token for direct requests. Tests store
 * favourites through that client, behind the app's back, then load a page, wait for its state
 * object to leave Loading, and drive it by clicks, keys or direct calls. Rows come from the shared
 * favourites provider, while opened pages and picked results go through the detail pane notifier.
 * The pane holds descriptions of pages, so a test loads the matching QML item itself.
 */
#include "app/core/logger/captured_log.h"
#include "core/l10n/locale_notifier.h"
#include "core/platform/platform_bridge_providers.h"
#include "features/chat/data/file_upload_repository.h"
#include "features/chat/utils/chat_file_rules.h"
#include "features/chat/utils/file_checksum.h"
#include "features/favorites/presentation/favorites_pane.h"
#include "features/favorites/presentation/pages/favorites_page_state.h"
#include "features/favorites/providers/favorites_notifier.h"
#include "features/profile/presentation/profile_detail_pane.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "localserver/accounts/account_fixture.h"
#include "shared/widgets/app_toast.h"
#include "support/fake_url_opener.h"
#include "support/local_server_qml_app.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace account_fixture;

namespace {

const QUrl kPage(QStringLiteral("qrc:/Varmesh/Favorites/FavoritesPage.qml"));
const QUrl kNotePage(QStringLiteral("qrc:/Varmesh/Favorites/FavoriteNotePage.qml"));

} // namespace

// The favourites page loaded offscreen in the program's engine, signed in as Emily against the
// local server: its texts, search, tabs, paging, multi-select, deletion, picking, opening by kind
// and the note page in the detail pane.
class FavoritesPageTest : public QObject {
    Q_OBJECT

private:
    // Rebuilt in init() and dropped in cleanup(), so no item, state or provider reference may be
    // kept from one test to the next.
    std::unique_ptr<LocalServerQmlApp> m_app;
    // The container is given this object's address, so it has to outlive the app of the running
    // test.
    FakeUrlOpener m_urlOpener;
    // Belongs to the dev client's own sign-in, separate from the session the app opened for the
    // same account.
    QString m_token;
    QTemporaryDir m_dir;

    ProviderContainer& container() { return m_app->container(); }
    // The same provider the pages listen to: a query set or a page loaded through it shows up in
    // an open page as well.
    FavoritesNotifier& holder() { return container().read(favoritesProvider); }

    // Posts straight to the server, so the app's list learns of the item at its next load. Returns
    // the new item's id, or an empty string when the reply carries none, because missing JSON
    // values fall back to empty ones.
    QString add(const QJsonObject& body)
    {
        return m_app->dev.post(QStringLiteral("/favorites"), body, m_token)
            .data()
            .value("item")
            .toObject()
            .value("id")
            .toString();
    }

    QString addNote(const QString& content)
    {
        return add({{"message_type", "note"}, {"content", content}});
    }

    // Loads the page, then shows the host window, since clicks, key events and focus need a shown
    // window. Returns null if either step fails.
    QQuickItem* show(const QVariantMap& properties = {{"embedded", true}}, const QUrl& url = kPage)
    {
        QQuickItem* page = m_app->host->load(url, properties);
        if (page && !m_app->host->show()) {
            return nullptr;
        }
        return page;
    }

    // The cast gives null when the page's pageState is missing or of another type.
    static FavoritesPageState* stateOf(QQuickItem* page)
    {
        return qobject_cast<FavoritesPageState*>(page->property("pageState").value<QObject*>());
    }

    // Waits for the first load to end in whatever way: any body other than Loading counts, Empty
    // included. False means that 10 seconds passed. Row counts and taps that depend on the first
    // load belong after this call.
    bool loaded(FavoritesPageState* state)
    {
        return QTest::qWaitFor([&] { return state->body() != FavoritesPageState::Body::Loading; },
                               10000);
    }

    // An empty string stands for "no toast showing".
    QString toastText() const
    {
        QQuickItem* view = AppToast::instance().currentView();
        return view ? view->property("message").toString() : QString();
    }

    // Dialogs sit under the window's content item and not under the page, so a search from the
    // page would miss them. It looks once, without waiting, and gives null when nothing matches.
    template <typename T> T* overWindow(const char* objectName)
    {
        return m_app->host->window().contentItem()->findChild<T*>(QLatin1String(objectName));
    }

private Q_SLOTS:
    void initTestCase()
    {
        CapturedLog::install();
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        // Qt Test drops these patterns when a test function ends, so they are set again here for
        // each one. Any warning that names a QML file of the favourites module then fails the
        // running test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Varmesh/Favorites/")));
        m_app = std::make_unique<LocalServerQmlApp>(QSize(800, 900));
        QVERIFY2(m_app->isReady(), qPrintable(m_app->errorString()));
        // Cleared before it is handed over, so URLs opened in an earlier test do not count in this
        // one.
        m_urlOpener = FakeUrlOpener();
        // The cast makes the overriding value a pointer to the base type, which is what code
        // reading the provider works with. The override is in place before a page is loaded, so no
        // test opens a real program.
        container().overrideWithValue(urlOpenerProvider, static_cast<UrlOpener*>(&m_urlOpener));
        // Pinned because many tests compare English texts such as "1 selected". Tests about
        // languages set their own locale afterwards, before they load the page.
        container().read(localeProvider).setLocale(QLocale(QLocale::English));
        QVERIFY(m_app->signIn(kEmilyPhone));
        m_token = signIn(m_app->dev, kEmilyPhone).accessToken;
        QVERIFY(!m_token.isEmpty());
    }

    // Destroys the app while m_urlOpener, whose address its container holds, is still alive.
    void cleanup() { m_app.reset(); }

    // The last row repeats Russian with selectMode on: the title changes to the picking one while
    // the tab label stays the same.
    void texts_data()
    {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<bool>("selectMode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("imagesTab");
        QTest::newRow("en") << QLocale::English << false << "My Favorites"
                            << "Images";
        QTest::newRow("zh") << QLocale::Chinese << false << "我的收藏"
                            << "图片";
        QTest::newRow("ru") << QLocale::Russian << false << "Избранное"
                            << "Фото";
        QTest::newRow("ru, select") << QLocale::Russian << true << "Выберите избранное"
                                    << "Фото";
    }

    void texts()
    {
        QFETCH(QLocale::Language, language);
        QFETCH(bool, selectMode);
        // Set before show(), so the page is built in the row's language.
        container().read(localeProvider).setLocale(QLocale(language));
        QQuickItem* page = show({{"embedded", true}, {"selectMode", selectMode}});
        QVERIFY(page);
        QTEST(findItem(page, "pageTitle")->property("text").toString(), "title");
        QQuickItem* tab = findItem(page, "tab_image");
        QVERIFY(tab);
        // The label is expected as the tab's first child item, so another item placed before it in
        // the QML would break this check.
        QTEST(tab->childItems().first()->property("text").toString(), "imagesTab");
        QVERIFY(loaded(stateOf(page)));
        // Nothing is stored in this test, so the loaded list has to be empty.
        QCOMPARE(findItem(page, "emptyView")->isVisible(), true);
        // In select mode there is nothing to add.
        QCOMPARE(findItem(page, "addNoteButton")->isVisible(), !selectMode);
        // In the pane the plain list has nothing to go back to. While picking, the button is the
        // way to leave without a pick, as selectModeHandsThePickBack() checks.
        QCOMPARE(findItem(page, "backButton")->isVisible(), selectMode);
    }

    void oneSearchGoesOut500MsAfterTheLastKey()
    {
        addNote(QStringLiteral("apple pie"));
        addNote(QStringLiteral("banana"));
        // The field shows the search the shared list stands for.
        waitForTask(holder().setQuery(QStringLiteral("an")));
        QQuickItem* page = show();
        QVERIFY(page);
        FavoritesPageState* state = stateOf(page);
        QCOMPARE(findItem(page, "searchField")->property("text").toString(), QStringLiteral("an"));

        // Counts changes of the query and not notifications, because the provider also notifies
        // for other changes of its state, such as loading.
        int searches = 0;
        QString lastQuery = holder().state().query();
        const ProviderSubscription counting = container().listen(favoritesProvider, [&] {
            if (holder().state().query() != lastQuery) {
                lastQuery = holder().state().query();
                ++searches;
            }
        });
        QQuickItem* field = findItem(page, "searchField");
        // Key events sent to the window go to the item with active focus, so the field has to have
        // it first.
        field->forceActiveFocus();
        // Two backspaces remove "an" and three keys type "app". These five edits in quick
        // succession must end in a single search.
        QTest::keyClick(&m_app->host->window(), Qt::Key_Backspace);
        QTest::keyClick(&m_app->host->window(), Qt::Key_Backspace);
        for (const char key : {'a', 'p', 'p'}) {
            QTest::keyClick(&m_app->host->window(), key);
        }
        // 350 ms is still inside the 500 ms pause, so no search may have started yet.
        QTest::qWait(350);
        QCOMPARE(searches, 0);
        QTRY_COMPARE_WITH_TIMEOUT(searches, 1, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(state->rows().rowCount(), 1, 10000);
        QCOMPARE(state->rows().itemAt(0)->content, QStringLiteral("apple pie"));
        // Longer than another full pause: a second search left waiting by the earlier edits would
        // have been counted by now.
        QTest::qWait(700);
        QCOMPARE(searches, 1);
    }

    void aTabReloadsAlsoWhenItIsTheCurrentOne()
    {
        addNote(QStringLiteral("n"));
        add({{"message_type", "text"}, {"content", "t"}});
        QQuickItem* page = show();
        FavoritesPageState* state = stateOf(page);
        QVERIFY(loaded(state));
        QCOMPARE(state->rows().rowCount(), 2);
        clickItem(findItem(page, "tab_note"));
        QTRY_COMPARE_WITH_TIMEOUT(state->rows().rowCount(), 1, 10000);
        QCOMPARE(state->typeFilter(), QStringLiteral("note"));
        // The page is not told of this note. With the note tab already current, the count can go
        // from 1 to 2 only if the second click loads the list again.
        addNote(QStringLiteral("n2"));
        clickItem(findItem(page, "tab_note"));
        QTRY_COMPARE_WITH_TIMEOUT(state->rows().rowCount(), 2, 10000);
        // Two notes and one text make 3. The "all" tab stands for an empty type filter.
        clickItem(findItem(page, "tab_all"));
        QTRY_COMPARE_WITH_TIMEOUT(state->rows().rowCount(), 3, 10000);
        QCOMPARE(state->typeFilter(), QString());
    }

    void aShortFirstPageStillLoadsTheNext()
    {
        for (int i = 0; i < 45; ++i) {
            addNote(QStringLiteral("note %1").arg(i));
        }
        // In a window this tall the first rows can end well above the bottom edge. Nothing here
        // scrolls, so further pages have to be asked for without a scroll until all 45 notes are
        // in.
        m_app->host->window().resize(800, 4000);
        QQuickItem* page = show();
        FavoritesPageState* state = stateOf(page);
        QTRY_COMPARE_WITH_TIMEOUT(state->rows().rowCount(), 45, 10000);
    }

    // Stores 101 notes, one more than the limit, so that a row is left over to be refused.
    void multiSelectHoldsAtMost100()
    {
        for (int i = 0; i < 101; ++i) {
            addNote(QStringLiteral("note %1").arg(i));
        }
        QQuickItem* page = show();
        FavoritesPageState* state = stateOf(page);
        QVERIFY(loaded(state));
        // Rows arrive in pages, and row 100 can be tapped only after the last page is in.
        while (holder().state().hasMore()) {
            waitForTask(holder().loadMore());
        }
        QCOMPARE(state->rows().rowCount(), 101);
        // The menu action enters multi-select and selects row 0 in the same step, hence "1
        // selected".
        state->runMenuAction(0, int(FavoritesPageState::MenuAction::Select), page);
        QVERIFY(state->multiSelect());
        QVERIFY(!state->rowHasMenu());
        QCOMPARE(findItem(page, "pageTitle")->property("text").toString(),
                 QStringLiteral("1 selected"));
        // Rows 1 to 99 add 99 to the one already selected, which makes exactly 100.
        for (int row = 1; row < 100; ++row) {
            state->tapRow(row, page);
        }
        QCOMPARE(state->selectedCount(), 100);
        // The 101st row is refused: the count stays at 100 and a toast tells the user why.
        state->tapRow(100, page);
        QCOMPARE(state->selectedCount(), 100);
        QCOMPARE(toastText(), QStringLiteral("Select up to 100 items"));
        // Tapping a selected row takes it out again, which still works at the limit: 100 becomes
        // 99.
        state->tapRow(5, page);
        QCOMPARE(state->selectedCount(), 99);
        QCOMPARE(state->rows().data(state->rows().index(5), FavoritesListModel::SelectedRole),
                 QVariant(false));
        // The selection holds ids: it survives a reload.
        waitForTask(holder().refresh());
        QCOMPARE(state->selectedCount(), 99);
        state->cancelMultiSelect();
        QVERIFY(!state->multiSelect());
        QCOMPARE(state->selectedCount(), 0);
    }

    void deletingFromTheMenuAndInABatch()
    {
        const QString only = addNote(QStringLiteral("only"));
        QQuickItem* page = show();
        FavoritesPageState* state = stateOf(page);
        QVERIFY(loaded(state));
        // Deleting from a row's menu goes ahead with no question to answer here, unlike the batch
        // below.
        state->runMenuAction(0, int(FavoritesPageState::MenuAction::Delete), page);
        QTRY_COMPARE_WITH_TIMEOUT(state->body(), FavoritesPageState::Body::Empty, 10000);
        QVERIFY(findItem(page, "emptyView")->isVisible());

        for (const char* content : {"a", "b", "c"}) {
            addNote(QString::fromLatin1(content));
        }
        // The three notes were stored behind the app's back, so the list has to be fetched again
        // before its rows can be used.
        state->refresh();
        QTRY_COMPARE_WITH_TIMEOUT(state->rows().rowCount(), 3, 10000);
        // The newest favourite comes first, so the rows are c, b, a. Selecting row 0 and tapping
        // row 2 marks c and a, and b is the one left at the end.
        state->runMenuAction(0, int(FavoritesPageState::MenuAction::Select), page);
        state->tapRow(2, page);
        QVERIFY(findItem(page, "actionBar")->isVisible());
        state->deleteSelected(page);
        QQuickItem* question = nullptr;
        // The assignment sits inside the condition so that the search is repeated on each try
        // until the dialog has been created.
        QTRY_VERIFY_WITH_TIMEOUT((question = overWindow<QQuickItem>("deleteQuestion")), 5000);
        QCOMPARE(question->property("text").toString(),
                 QStringLiteral("Delete the selected 2 favorites?"));
        clickItem(overWindow<QQuickItem>("deleteButton"));
        QTRY_COMPARE_WITH_TIMEOUT(state->rows().rowCount(), 1, 10000);
        QVERIFY(!state->multiSelect());
        QCOMPARE(state->rows().itemAt(0)->content, QStringLiteral("b"));
    }

    void selectModeHandsThePickBack()
    {
        addNote(QStringLiteral("pick me"));
        // The optional tells "not answered yet" from "answered with nothing", which arrives as an
        // invalid QVariant.
        std::optional<QVariant> answer;
        DesktopDetailPaneNotifier& pane = container().read(desktopDetailPaneProvider);
        // The pane entry carries the callback. The page loaded below is a separate item, and its
        // pick reaches the callback because the page closes the entry on top of the pane with a
        // result.
        pane.push(favorites_pane::favoritesPage(true, true),
                  [&answer](const QVariant& result) { answer = result; });
        QQuickItem* page = show({{"embedded", true}, {"selectMode", true}});
        FavoritesPageState* state = stateOf(page);
        QVERIFY(loaded(state));
        QVERIFY(!state->rowHasMenu());
        state->tapRow(0, page);
        QVERIFY(answer.has_value());
        QCOMPARE(answer->value<FavoriteItem>().content, QStringLiteral("pick me"));
        QCOMPARE(pane.depth(), 0);

        answer.reset();
        // The pick emptied the pane, so a new entry is needed for the back button to close.
        pane.push(favorites_pane::favoritesPage(true, true),
                  [&answer](const QVariant& result) { answer = result; });
        // Going back still calls the callback, but with an invalid value, so the caller can tell a
        // cancelled pick from a chosen item.
        clickItem(findItem(page, "backButton"));
        QVERIFY(answer.has_value());
        QVERIFY(!answer->isValid());
    }

    void aRunnableFileFavoriteAsksBeforeItOpens()
    {
        const QString chat = QStringLiteral("c2c_u1000002");
        const QString path = m_dir.filePath(QStringLiteral("run.sh"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho hi\n");
        file.close();
        // The file goes through the app's upload steps in order: access to the conversation, a
        // ticket, the bytes, then completion. The favourite below refers to the file id from the
        // ticket, so opening it has a stored file to fetch.
        FileUploadRepository& files = container().read(fileUploadRepositoryProvider);
        const QString checksum = computeFileSha256Hex(path);
        waitForTask(files.ensureConversationAccess(chat));
        const UploadTicket ticket = waitForTask(files.createUpload(
            checksum, guessContentType("run.sh"), chat, QStringLiteral("run.sh"), file.size()));
        waitForTask(files.uploadToStorage(path, ticket, {}));
        waitForTask(files.completeUpload(checksum, chat, ticket.file.id, file.size()));
        add({{"message_type", "file"},
             {"file", QJsonObject{{"file_id", ticket.file.id},
                                  {"file_name", "run.sh"},
                                  {"content_type", guessContentType("run.sh")},
                                  {"size_bytes", file.size()},
                                  {"checksum", checksum},
                                  {"conversation_id", chat}}}});

        QQuickItem* page = show();
        FavoritesPageState* state = stateOf(page);
        QVERIFY(loaded(state));
        QCOMPARE(state->rows().data(state->rows().index(0), FavoritesListModel::SummaryRole),
                 QVariant(QStringLiteral("run.sh (%1)").arg(formatFileSize(file.size()))));
        // The tap leads to a question first. The opener must have recorded nothing until the
        // confirm button is clicked, and exactly one URL after it.
        state->tapRow(0, page);
        QQuickItem* confirm = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((confirm = overWindow<QQuickItem>("openRunnableConfirmButton")),
                                 10000);
        QVERIFY(m_urlOpener.opened().isEmpty());
        clickItem(confirm);
        QTRY_COMPARE_WITH_TIMEOUT(m_urlOpener.opened().size(), 1, 5000);
        // The opened URL is a local file that keeps its extension.
        QVERIFY(m_urlOpener.opened().first().toLocalFile().endsWith(QStringLiteral(".sh")));
    }

    // The list outlives the page; a favourite stored meanwhile elsewhere shows when the page
    // opens again.
    void aPageThatOpensShowsWhatWasStoredMeanwhile()
    {
        addNote(QStringLiteral("first"));
        QQuickItem* earlier = show();
        QVERIFY(loaded(stateOf(earlier)));
        QTRY_COMPARE(findItems(earlier, "favoriteRow").size(), 1);

        // Stored through the dev client while the provider still holds the one-item list, so the
        // second row can come only from a new load when the page opens.
        addNote(QStringLiteral("from the phone"));
        QQuickItem* page = show();
        QTRY_COMPARE_WITH_TIMEOUT(findItems(page, "favoriteRow").size(), 2, 10000);
        QCOMPARE(findItem(findItems(page, "favoriteRow").first(), "summaryText")
                     ->property("text")
                     .toString(),
                 QStringLiteral("from the phone"));
    }

    void notesOpenInThePaneAndBringTheListBack()
    {
        const QString id = addNote(QStringLiteral("my note"));
        profile_detail_pane::open(container(), QStringLiteral("/favorites"), true);
        DesktopDetailPaneNotifier& pane = container().read(desktopDetailPaneProvider);
        QCOMPARE(pane.depth(), 1);
        QCOMPARE(pane.pages().first().key, QStringLiteral("/favorites"));
        QCOMPARE(pane.pages().first().properties.value("embedded"), QVariant(true));

        QQuickItem* page = show();
        FavoritesPageState* state = stateOf(page);
        QVERIFY(loaded(state));
        state->tapRow(0, page);
        // Still 1: the note page takes the place of the list in the pane and is not stacked on it.
        // That is why going back has to bring the list in again.
        QCOMPARE(pane.depth(), 1);
        // An existing note has its id in the key, while a new one has the bare "/favorites/note".
        QCOMPARE(pane.pages().first().key, QStringLiteral("/favorites/note/") + id);
        QCOMPARE(pane.pages().first().properties.value("existing").value<FavoriteItem>().content,
                 QStringLiteral("my note"));

        // The note page made from the pane's page shows the note.
        QQuickItem* notePage =
            m_app->host->load(pane.pages().first().source, pane.pages().first().properties);
        QVERIFY(notePage);
        QCOMPARE(findItem(notePage, "noteField")->property("text").toString(),
                 QStringLiteral("my note"));

        // Back on the note page: a note exists, so the list reloads and comes back.
        int reloads = 0;
        // Counts notifications that find the list loading, so that one return from the note page
        // is seen to cause one reload and not several.
        const ProviderSubscription counting = container().listen(favoritesProvider, [&] {
            reloads += holder().state().status() == FavoritesStatus::loading ? 1 : 0;
        });
        clickItem(findItem(notePage, "backButton"));
        QTRY_COMPARE_WITH_TIMEOUT(pane.pages().first().key, QStringLiteral("/favorites"), 10000);
        QCOMPARE(pane.depth(), 1);
        QCOMPARE(pane.pages().first().properties.value("selectMode"), QVariant(false));
        QCOMPARE(reloads, 1);

        // A note page replaced by another page answers nothing and brings nothing back.
        state->addNote();
        QCOMPARE(pane.pages().first().key, QStringLiteral("/favorites/note"));
        // Emptying the pane closes the new note without an answer. Were that taken for a return
        // from the note, the list would be pushed again and the depth would be 1.
        pane.clear();
        QCOMPARE(pane.depth(), 0);
    }

    // The field keeps what the user typed while the status line changes under it.
    void aNoteKeepsWhatIsTypedWhileItSaves()
    {
        QQuickItem* page = show({{"embedded", true}}, kNotePage);
        QVERIFY(page);
        QQuickItem* field = findItem(page, "noteField");
        // Sets the text in one go, without key events. The change alone has to start the automatic
        // save.
        field->setProperty("text", QStringLiteral("Saturday: practise tones"));
        QTRY_COMPARE_WITH_TIMEOUT(findItem(page, "saveStatus")->property("text").toString(),
                                  QStringLiteral("Saved"), 10000);
        QCOMPARE(field->property("text").toString(), QStringLiteral("Saturday: practise tones"));
        // Leaves time for a late second save. The total must still be 1: one note typed once is
        // one favourite on the server.
        QTest::qWait(1200);
        const auto listed = m_app->dev.get(QStringLiteral("/favorites"), {}, m_token);
        QCOMPARE(listed.data().value("total").toInt(), 1);
        QCOMPARE(listed.data().value("items").toArray().first().toObject().value("content"),
                 QJsonValue("Saturday: practise tones"));
    }

    // Opens a new note from the favourites page's add button, as the pane shows it.
    QQuickItem* openNewNote()
    {
        // The pane needs the list in it before the button is clicked, as in the app.
        profile_detail_pane::open(container(), QStringLiteral("/favorites"), true);
        QQuickItem* favorites = show();
        if (!favorites || !loaded(stateOf(favorites))) {
            return nullptr;
        }
        clickItem(findItem(favorites, "addNoteButton"));
        // Null is returned unless the click put a new note on top of the pane, so callers check
        // the result before they use it.
        const RoutePage note = container().read(desktopDetailPaneProvider).pages().first();
        return note.key == QStringLiteral("/favorites/note")
                   ? m_app->host->load(note.source, note.properties)
                   : nullptr;
    }

    // Needs a pane with at least one page, because first() may not be called on an empty list.
    // Callers open the pane before using it.
    QString paneTop() { return container().read(desktopDetailPaneProvider).pages().first().key; }

    // Asks the server and not the app's list, so it shows what was really saved. A reply without a
    // total also reads as 0.
    int storedTotal()
    {
        return m_app->dev.get(QStringLiteral("/favorites"), {}, m_token)
            .data()
            .value("total")
            .toInt();
    }

    // The dialog over the window once it is open, found by one of its items.
    QQuickItem* openDialogItem(const char* objectName)
    {
        QQuickItem* item = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                item = findItem(m_app->host->window().contentItem(), QLatin1String(objectName));
                return item && item->isVisible() && item->opacity() == 1.0;
            },
            10000);
        return shown ? item : nullptr;
    }

    // A note pasted past the backend's limit is not sent and says so; going back asks, and
    // keeping the page keeps every character. Shortened to the limit, it saves and leaves.
    void aNoteOverTheLimitIsKeptUntilTheUserDiscardsIt()
    {
        QQuickItem* note = openNewNote();
        QVERIFY(note);
        QQuickItem* field = findItem(note, "noteField");
        clickItem(field);
        QTRY_VERIFY(field->hasActiveFocus());
        // 50 characters over the limit of 10000, so the same number of backspaces later brings the
        // note exactly to the limit.
        const QString pasted = QString(10050, QLatin1Char('a'));
        // Pasting through the clipboard takes the path a user's paste takes. The field must keep
        // the whole text and not cut it at the limit.
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(&m_app->host->window(), Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(field->property("text").toString().size(), 10050);
        QQuickItem* counter = findItem(note, "lengthCounter");
        QTRY_VERIFY(counter->isVisible());
        QCOMPARE(counter->property("text").toString(), QStringLiteral("10050 / 10000"));
        QTRY_COMPARE_WITH_TIMEOUT(findItem(note, "saveStatus")->property("text").toString(),
                                  QStringLiteral("Over 10000 characters: not saved"), 10000);

        clickItem(findItem(note, "backButton"));
        QQuickItem* question = openDialogItem("deleteQuestion");
        QVERIFY(question);
        QCOMPARE(question->property("text").toString(),
                 QStringLiteral("This note is not saved. Leave and lose the text?"));
        clickItem(openDialogItem("cancelButton"));
        // The dialog covers the window, so the clicks that follow have to wait until it is gone.
        QTRY_VERIFY(!findItem(m_app->host->window().contentItem(), "deleteQuestion"));
        QCOMPARE(paneTop(), QStringLiteral("/favorites/note"));
        QCOMPARE(field->property("text").toString(), pasted);
        QCOMPARE(storedTotal(), 0);

        // The field is taller than the page now: a click on the page's middle lands in it.
        clickItem(note);
        QTRY_VERIFY(field->hasActiveFocus());
        // 10050 less 50 is 10000, and "Saved" then shows that the limit itself is still allowed.
        for (int i = 0; i < 50; ++i) {
            QTest::keyClick(&m_app->host->window(), Qt::Key_Backspace);
        }
        QTRY_COMPARE_WITH_TIMEOUT(findItem(note, "saveStatus")->property("text").toString(),
                                  QStringLiteral("Saved"), 10000);
        QCOMPARE(storedTotal(), 1);
        clickItem(findItem(note, "backButton"));
        QTRY_COMPARE_WITH_TIMEOUT(paneTop(), QStringLiteral("/favorites"), 10000);
    }

    // Back after "Save failed" (and a failed save on the way out) keeps the page until the user
    // discards the text.
    void backAfterAFailedSaveAsksBeforeTheTextIsLost()
    {
        // Set before the note is opened, since typing starts a save. Two POSTs fail: the automatic
        // save and the one tried on the way out. The fault names the POST method, so the list's
        // own GET requests still succeed.
        QVERIFY(m_app->dev
                    .dev("POST", "/__dev/faults",
                         {{"method", "POST"},
                          {"path", "/api/app/v1/favorites"},
                          {"status", 503},
                          {"code", "UNAVAILABLE"},
                          {"count", 2}})
                    .isOk());
        QQuickItem* note = openNewNote();
        QVERIFY(note);
        QQuickItem* field = findItem(note, "noteField");
        clickItem(field);
        QTRY_VERIFY(field->hasActiveFocus());
        for (const char key : {'c', 'a', 'l', 'l', ' ', 'A', 'n', 'n', 'a'}) {
            QTest::keyClick(&m_app->host->window(), key);
        }
        QTRY_COMPARE_WITH_TIMEOUT(findItem(note, "saveStatus")->property("text").toString(),
                                  QStringLiteral("Save failed"), 10000);
        clickItem(findItem(note, "backButton"));
        QVERIFY(openDialogItem("deleteQuestion"));
        QCOMPARE(paneTop(), QStringLiteral("/favorites/note"));
        // In this dialog the delete button means leaving without the text. The pane then returns
        // to the list and the server holds nothing.
        QQuickItem* discard = openDialogItem("deleteButton");
        QVERIFY(discard);
        clickItem(discard);
        QTRY_COMPARE_WITH_TIMEOUT(paneTop(), QStringLiteral("/favorites"), 10000);
        QCOMPARE(storedTotal(), 0);
    }

    void theNotePageShowsItsTexts_data()
    {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hint");
        QTest::newRow("en") << QLocale::English << "Note"
                            << "Write something. Saved automatically.";
        QTest::newRow("zh") << QLocale::Chinese << "笔记"
                            << "记录文字，内容将自动保存";
        QTest::newRow("ru") << QLocale::Russian << "Заметка"
                            << "Записывайте текст — сохраняется автоматически";
    }

    void theNotePageShowsItsTexts()
    {
        QFETCH(QLocale::Language, language);
        container().read(localeProvider).setLocale(QLocale(language));
        QQuickItem* page = show({{"embedded", true}}, kNotePage);
        QVERIFY(page);
        QTEST(findItem(page, "pageTitle")->property("text").toString(), "title");
        QTEST(findItem(page, "noteField")->property("placeholderText").toString(), "hint");
        // Opening the note page must not give the field focus by itself; the typing tests click
        // into it first.
        QVERIFY(!findItem(page, "noteField")->hasActiveFocus());
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so its generated moc code has to be
// included after the class.
QTEST_MAIN(FavoritesPageTest)
#include "tst_favorites_page.moc"
