// The chat file picker loaded offscreen as the router builds it, with the real session and
// favourites on the local server, the real history holder and the in-memory IM SDK; the
// system's open panel, which cannot open here, answers what the test chose.

#include "core/l10n/locale_notifier.h"
#include "core/platform/platform_bridge_providers.h"
#include "core/router/app_router.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/providers/chat_history_search_notifier.h"
#include "features/chat_history/presentation/pages/chat_file_picker_page_state.h"
#include "features/favorites/providers/favorites_notifier.h"
#include "features/shell/providers/desktop_detail_pane_notifier.h"
#include "im/fake_im_sdk.h"
#include "im/message_factory.h"
#include "localserver/accounts/account_fixture.h"
#include "localserver/testing/test_client.h"
#include "shared/widgets/app_toast.h"
#include "support/fake_im_qml_app.h"

#include <QFile>
#include <QJsonArray>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

// Milliseconds. The QTRY macros poll and go on as soon as their condition holds, so this long
// limit costs time only when a test is about to fail.
constexpr int kWait = 20000;
const QString kWangId = QStringLiteral("u1000001");
const ChatTarget kWangChat{ChatKind::c2c, kWangId, QStringLiteral("Wang")};

// The number runs through the whole record: fileMessage(3, t) gives message m3 with file-3,
// doc-3.pdf and 1003 bytes. entryRow finds rows by that message id and the tests compare the file
// names, so the patterns must change together.
im::MessageRecord fileMessage(int number, qint64 time)
{
    ChatFileMessagePayload payload;
    payload.fileId = QStringLiteral("file-%1").arg(number);
    payload.fileName = QStringLiteral("doc-%1.pdf").arg(number);
    payload.contentType = QStringLiteral("application/pdf");
    payload.sizeBytes = 1000 + number;
    payload.conversationId = kWangChat.conversationId();
    payload.uploadedAt = QDateTime::currentDateTimeUtc();
    im::MessageRecord message = im::MessageFactory::blank();
    message.msgID = QStringLiteral("m%1").arg(number);
    message.timestamp = time;
    message.status = im::MessageStatus::Sent;
    message.sender = kWangId;
    message.nickName = QStringLiteral("Wang");
    message.userID = kWangId;
    message.setElement(im::CustomElem{payload.toJsonString(), {}, {}});
    return message;
}

// Answers each open with the files the test set, or throws when told to.
class ScriptedOpenPanel final : public OpenPanel {
public:
    QList<OpenPanelFile> answer;
    bool fail = false;
    QList<QString> imageTypesNames;

    QCoro::Task<QList<OpenPanelFile>> chooseFiles(QString, QString imageTypesName, bool) override
    {
        // Noted before the failure check, so an open that is refused is counted too.
        imageTypesNames.append(imageTypesName);
        if (fail) {
            // Thrown inside a coroutine, so the exception is kept in the task and comes out where
            // the task is awaited, not where the call is made.
            throw std::runtime_error("panel refused");
        }
        co_return answer;
    }
};

} // namespace

class ChatFilePickerPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeImQmlApp> m_app;
    // The container gets a plain pointer to this member, so it has to outlive the app; cleanup
    // resets m_app while the panel still exists.
    ScriptedOpenPanel m_panel;
    QTemporaryDir m_dir;
    QVariant m_popped;
    // Tells a page that closed with nothing from one that has not closed yet, since m_popped is an
    // invalid QVariant in both cases.
    bool m_answered = false;

    ProviderContainer& container() { return m_app->container(); }
    AppRouter& router() { return container().read(appRouterProvider); }

    // Opens the picker as a route, or as an entry of the desktop detail pane when embedded, and
    // has the host load what was built. Both ways report through one callback into m_popped and
    // m_answered. Returns null when the route was not taken, the page did not load or show, or its
    // pageState has another type, so callers check the result first.
    ChatFilePickerPageState* open(bool embedded = false)
    {
        m_answered = false;
        m_popped = {};
        RoutePage routed;
        const auto onResult = [this](const QVariant& result) {
            m_popped = result;
            m_answered = true;
        };
        if (embedded) {
            // An empty entry goes in first as the bottom of the pane, so the picker is pushed
            // above it and closing the picker brings the depth back to 1.
            container().read(desktopDetailPaneProvider).show(RoutePage{});
            routed =
                RoutePage{QUrl(QStringLiteral("qrc:/Varmesh/ChatHistory/ChatFilePickerPage.qml")),
                          {{"target", QVariant::fromValue(kWangChat)}, {"embedded", true}},
                          QStringLiteral("picker")};
            container().read(desktopDetailPaneProvider).push(routed, onResult);
        } else {
            router().push(QStringLiteral("/chat-file-picker"), QVariant::fromValue(kWangChat),
                          onResult);
            if (router().location() != QStringLiteral("/chat-file-picker")) {
                return nullptr;
            }
            routed = router().rootNavigator()->pages().last();
        }
        QQuickItem* page = m_app->host->load(routed.source, routed.properties);
        if (!page || !m_app->host->show()) {
            return nullptr;
        }
        return qobject_cast<ChatFilePickerPageState*>(
            page->property("pageState").value<QObject*>());
    }

    QQuickItem* pageItem() { return m_app->host->window().contentItem()->childItems().last(); }

    // Empty when no toast is showing, which lets a test check that the page stayed quiet.
    QString toastText() const
    {
        QQuickItem* view = AppToast::instance().currentView();
        return view ? view->property("message").toString() : QString();
    }

    // Writes a real file of the given size. With known false the panel's entry says 0 although the
    // bytes are on disk: diskFile("f1.txt", 11, false) writes 11 and reports 0. An empty file
    // reports 0 as well, so the two can be told apart only by looking at the disk.
    OpenPanelFile diskFile(const QString& name, qint64 size, bool known = true)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray(size, 'x'));
        }
        return OpenPanelFile{path, name, known ? size : 0};
    }

    int chatEntries(ChatFilePickerPageState* state)
    {
        int count = 0;
        for (const auto& row : state->chatRows().rows()) {
            count += row.kind == QLatin1String("entry") ? 1 : 0;
        }
        return count;
    }

    // Looked up by message id on each call, because a row's index depends on the order, the
    // headings and the filter. Gives -1 for a row that is not in the list, so the tests wait for
    // all eleven entries before asking.
    int entryRow(ChatFilePickerPageState* state, int number)
    {
        const QString id = QStringLiteral("entry:m%1").arg(number);
        for (int i = 0; i < state->chatRows().count(); ++i) {
            if (state->chatRows().rowAt(i)->id == id) {
                return i;
            }
        }
        return -1;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void init()
    {
        // A script error in a page fails the test; an image of a made-up host only warns.
        QTest::failOnWarning(QRegularExpression(
            QStringLiteral("^qrc:/Varmesh/ChatHistory/.*(Error|Unable to assign)")));
        m_app = std::make_unique<FakeImQmlApp>(QSize(900, 900));
        QVERIFY2(m_app->isReady(), qPrintable(m_app->errorString()));
        m_panel = ScriptedOpenPanel();
        // Done before a page is opened, so that the picker finds the scripted panel instead of the
        // system's one. The cast gives the provider the interface pointer it holds.
        container().overrideWithValue(openPanelProvider, static_cast<OpenPanel*>(&m_panel));
        container().read(localeProvider).setLocale(QLocale(QLocale::English));
        QVERIFY(m_app->signIn(account_fixture::kAnnaPhone));
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QList<im::MessageRecord> messages;
        // Eleven files are two more than the limit of nine: one to be refused and one to take a
        // freed place. Times run from now - 999 to now - 989, a second apart, so m11 is the newest
        // and the order has no ties.
        for (int i = 1; i <= 11; ++i) {
            messages.append(fileMessage(i, now - 1000 + i));
        }
        m_app->sdk.seedMessages(messages);
    }

    void cleanup()
    {
        // The history walk the chat tab started ends before the program does: the message
        // repository's walk does not outlive its repository.
        if (m_app) {
            const auto& files = container().read(
                chatHistorySearchProvider({kWangChat, ChatHistorySearchCategory::files}));
            // Both are checked, since a walk that has left its first load may still be fetching a
            // further page.
            QTRY_VERIFY_WITH_TIMEOUT(files.state().status != ChatHistorySearchStatus::loading &&
                                         !files.state().isLoadingMore,
                                     kWait);
        }
        m_app.reset();
    }

    void atMostNineAreChosenAndSendPopsThemInOrder()
    {
        ChatFilePickerPageState* state = open();
        QVERIFY(state);
        QCOMPARE(state->sendLabel(), QStringLiteral("Send (0)"));
        QTRY_COMPARE_WITH_TIMEOUT(chatEntries(state), 11, kWait);
        QQuickItem* page = pageItem();
        // The tenth toggle is the one refused: the count stays 9 and the toast names the limit.
        for (int number = 1; number <= 10; ++number) {
            state->toggleChatRow(entryRow(state, number), page);
        }
        QCOMPARE(state->selectedCount(), 9);
        QCOMPARE(toastText(), QStringLiteral("You can select up to 9 files"));
        QCOMPARE(state->sendLabel(), QStringLiteral("Send (9)"));
        // Deselecting makes room again; the row shows its selection.
        state->toggleChatRow(entryRow(state, 3), page);
        QVERIFY(!state->chatRows().rowAt(entryRow(state, 3))->data.value("selected").toBool());
        state->toggleChatRow(entryRow(state, 11), page);
        QVERIFY(state->chatRows().rowAt(entryRow(state, 11))->data.value("selected").toBool());
        QCOMPARE(state->selectedCount(), 9);
        // A filter narrows the list without touching the selection.
        state->setFilterText(QStringLiteral("DOC-1"));
        // Matches doc-1, doc-10 and doc-11; the capitals in the filter show that case does not
        // count.
        QCOMPARE(chatEntries(state), 3);
        QCOMPARE(state->selectedCount(), 9);

        // Sent while the filter still hides most of the chosen files, so the result must come from
        // the selection and not from the visible rows.
        state->send();
        QTRY_VERIFY(m_answered);
        const auto items = m_popped.value<QList<ChatFilePickSelection>>();
        QCOMPARE(items.size(), 9);
        QStringList names;
        for (const ChatFilePickSelection& item : items) {
            names.append(std::get<ChatFilePickPayload>(item).payload.fileName);
        }
        QCOMPARE(names,
                 QStringList({"doc-1.pdf", "doc-2.pdf", "doc-4.pdf", "doc-5.pdf", "doc-6.pdf",
                              "doc-7.pdf", "doc-8.pdf", "doc-9.pdf", "doc-11.pdf"}));
    }

    // The limit of nine holds for the panel's files by themselves: two chat files and nine of the
    // twelve offered make eleven. No call to send is needed, because the page closes with the
    // result once the panel has answered.
    void myFilesAcceptsNineAfterTheChosenOnes()
    {
        ChatFilePickerPageState* state = open();
        QVERIFY(state);
        QTRY_COMPARE_WITH_TIMEOUT(chatEntries(state), 11, kWait);
        QQuickItem* page = pageItem();
        // Chosen 5 before 2, against their numbers, so the result can show that the order of
        // choice is kept.
        state->toggleChatRow(entryRow(state, 5), page);
        state->toggleChatRow(entryRow(state, 2), page);
        for (int i = 0; i < 12; ++i) {
            // A size the panel does not know is read from disk.
            m_panel.answer.append(diskFile(QStringLiteral("f%1.txt").arg(i), 10 + i, i % 2 == 0));
        }
        state->tabTapped(ChatFilePickerPageState::FilesTab, page);
        QTRY_VERIFY_WITH_TIMEOUT(m_answered, kWait);
        QCOMPARE(m_panel.imageTypesNames, QList<QString>{QString()});
        QCOMPARE(toastText(), QStringLiteral("You can select up to 9 files"));
        const auto items = m_popped.value<QList<ChatFilePickSelection>>();
        QCOMPARE(items.size(), 11);
        QCOMPARE(std::get<ChatFilePickPayload>(items.at(0)).payload.fileName,
                 QStringLiteral("doc-5.pdf"));
        QCOMPARE(std::get<ChatFilePickPayload>(items.at(1)).payload.fileName,
                 QStringLiteral("doc-2.pdf"));
        // Items 0 and 1 are the chat files, so 2 is f0 and 3 is f1. The panel reported f1 as 0
        // bytes, so its 11 bytes (10 + 1) can only have come from the disk.
        const auto local = std::get<ChatFilePickLocal>(items.at(3));
        QCOMPARE(local.name, QStringLiteral("f1.txt"));
        QCOMPARE(local.sizeBytes, qint64(11));
        QVERIFY(!local.isImage);
        // Item 10 is the ninth local file; f9, f10 and f11 were over the limit.
        QCOMPARE(std::get<ChatFilePickLocal>(items.last()).name, QStringLiteral("f8.txt"));
    }

    void refusedFilesAreToldAndThePageStays_data()
    {
        QTest::addColumn<bool>("gallery");
        QTest::newRow("my files") << false;
        // Pictures pass the same rule as any file.
        QTest::newRow("gallery") << true;
    }

    void refusedFilesAreToldAndThePageStays()
    {
        QFETCH(bool, gallery);
        ChatFilePickerPageState* state = open();
        QVERIFY(state);
        // Each file fails for its own reason: the first has a picture's name but no bytes, the
        // second has bytes but a script extension, written in capitals.
        m_panel.answer = {diskFile(QStringLiteral("empty.png"), 0),
                          diskFile(QStringLiteral("install.SH"), 20)};
        state->tabTapped(gallery ? ChatFilePickerPageState::GalleryTab
                                 : ChatFilePickerPageState::FilesTab,
                         pageItem());
        QTRY_VERIFY_WITH_TIMEOUT(!state->picking(), kWait);
        QCOMPARE(toastText(), QStringLiteral("This file type is not supported"));
        QCOMPARE(state->currentTab(), int(ChatFilePickerPageState::ChatTab));
        QVERIFY(!m_answered);
        QCOMPARE(m_panel.imageTypesNames,
                 QList<QString>{gallery ? QStringLiteral("Images") : QString()});
    }

    void aMissingPictureIsSkippedQuietly()
    {
        ChatFilePickerPageState* state = open();
        QVERIFY(state);
        // The panel reports 100 bytes for a file that was never written, so its absence shows only
        // when the page looks at the disk.
        m_panel.answer = {OpenPanelFile{m_dir.filePath(QStringLiteral("gone.jpg")),
                                        QStringLiteral("gone.jpg"), 100}};
        state->tabTapped(ChatFilePickerPageState::GalleryTab, pageItem());
        QTRY_VERIFY_WITH_TIMEOUT(!state->picking(), kWait);
        QCOMPARE(toastText(), QString());
        QCOMPARE(state->currentTab(), int(ChatFilePickerPageState::ChatTab));
    }

    void aPanelThatFailsIsToldAndKeepsTheSelection()
    {
        ChatFilePickerPageState* state = open();
        QVERIFY(state);
        QTRY_COMPARE_WITH_TIMEOUT(chatEntries(state), 11, kWait);
        state->toggleChatRow(entryRow(state, 1), pageItem());
        // Set after the page is open and a file is chosen, so the failure meets a selection that
        // could be lost.
        m_panel.fail = true;
        state->tabTapped(ChatFilePickerPageState::GalleryTab, pageItem());
        QTRY_VERIFY_WITH_TIMEOUT(!state->picking(), kWait);
        QCOMPARE(toastText(),
                 QStringLiteral("Could not open photo library. Check permissions and try again."));
        QCOMPARE(state->selectedCount(), 1);
        QVERIFY(!m_answered);
    }

    void cancelHandsBackNothing_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::newRow("route") << false;
        QTest::newRow("pane") << true;
    }

    void cancelHandsBackNothing()
    {
        QFETCH(bool, embedded);
        ChatFilePickerPageState* state = open(embedded);
        QVERIFY(state);
        clickItem(findItem(pageItem(), "cancelButton"));
        // Waited for first, because m_popped is invalid from the start and would prove nothing by
        // itself.
        QTRY_VERIFY(m_answered);
        QVERIFY(!m_popped.isValid());
        if (embedded) {
            // The empty entry that open put in the pane is left, and the picker above it is gone.
            QCOMPARE(container().read(desktopDetailPaneProvider).depth(), 1);
        }
    }

    // The picker uses the same favourites notifier that the rest of the app reads, so its tab has
    // to clear the filter and search while it shows files and put them back when it goes. The test
    // sets both, opens the tab, then closes the page to see them return.
    void theFavouritesTabShowsFilesAndPutsTheFiltersBack()
    {
        localserver::TestClient dev{m_app->server->baseUrl(), m_app->server->devKey()};
        const QString token = account_fixture::signIn(dev, account_fixture::kAnnaPhone).accessToken;
        QVERIFY(!token.isEmpty());
        const auto add = [&](const QJsonObject& body) {
            QVERIFY(dev.post(QStringLiteral("/favorites"), body, token).data().contains("item"));
        };
        add({{"message_type", "note"}, {"content", "a note"}});
        add({{"message_type", "file"},
             {"file", QJsonObject{{"file_id", "fav-file"},
                                  {"file_name", "Plan.docx"},
                                  {"content_type", "application/msword"},
                                  {"size_bytes", 4096},
                                  {"conversation_id", kWangChat.conversationId()}}}});
        FavoritesNotifier& favorites = container().read(favoritesProvider);
        waitForTask(favorites.setTypeFilter(QStringLiteral("note")));
        waitForTask(favorites.setQuery(QStringLiteral("note")));

        // In a loader, so that the test can close the page as its opener does.
        QQuickItem* loader = m_app->host->loadQml(R"(
            import QtQuick
            import Varmesh.ChatHistory
            Loader {
                property var chatTarget
                active: false
                sourceComponent: Component {
                    ChatFilePickerPage { target: chatTarget; embedded: true }
                }
            })");
        QVERIFY(loader);
        // The target is set while the loader is inactive, so the page already has it when it is
        // created.
        loader->setProperty("chatTarget", QVariant::fromValue(kWangChat));
        loader->setProperty("active", true);
        QVERIFY(m_app->host->show());
        // A Loader is synchronous unless told otherwise, so the item is there as soon as active is
        // set.
        QQuickItem* picker = loader->property("item").value<QQuickItem*>();
        auto* state =
            qobject_cast<ChatFilePickerPageState*>(picker->property("pageState").value<QObject*>());
        QVERIFY(state);
        state->tabTapped(ChatFilePickerPageState::FavoritesTab, picker);
        QTRY_COMPARE_WITH_TIMEOUT(state->favoritesBody(), ChatFilePickerPageState::Body::List,
                                  kWait);
        QCOMPARE(state->favoriteRows().count(), 1);
        QCOMPARE(state->favoriteRows().rowAt(0)->data.value("fileName").toString(),
                 QStringLiteral("Plan.docx"));
        QVERIFY(!favorites.state().typeFilter());
        QCOMPARE(favorites.state().query(), QString());
        state->toggleFavoriteRow(0, picker);
        QCOMPARE(state->selectedKeys().first().left(4), QStringLiteral("fav_"));
        QCOMPARE(state->selection().size(), 1);
        // The favourites page finds its filter and search again.
        loader->setProperty("active", false);
        QTRY_COMPARE_WITH_TIMEOUT(favorites.state().typeFilterOrEmpty(), QStringLiteral("note"),
                                  kWait);
        QTRY_COMPARE_WITH_TIMEOUT(favorites.state().query(), QStringLiteral("note"), kWait);
    }

    // Favourites pages of notes alone are walked past; a page that fails ends the walk with the
    // error and Retry, instead of asking again without end.
    void aFailingFavouritesPageStopsTheWalkUntilRetry()
    {
        localserver::TestClient dev{m_app->server->baseUrl(), m_app->server->devKey()};
        const QString token = account_fixture::signIn(dev, account_fixture::kAnnaPhone).accessToken;
        QVERIFY(!token.isEmpty());
        // Newest first: a page of twenty notes, then the file.
        QVERIFY(dev.post(QStringLiteral("/favorites"),
                         {{"message_type", "file"},
                          {"file", QJsonObject{{"file_id", "fav-file"},
                                               {"file_name", "Plan.docx"},
                                               {"content_type", "application/msword"},
                                               {"size_bytes", 4096},
                                               {"conversation_id", kWangChat.conversationId()}}}},
                         token)
                    .data()
                    .contains("item"));
        // Twenty notes fill one whole page, so the file, added before them, lands on the second.
        for (int i = 0; i < 20; ++i) {
            QVERIFY(
                dev.post(QStringLiteral("/favorites"),
                         {{"message_type", "note"}, {"content", QStringLiteral("note %1").arg(i)}},
                         token)
                    .data()
                    .contains("item"));
        }
        FavoritesNotifier& favorites = container().read(favoritesProvider);
        // The notifier's own first load has to finish before the faults are set, or it would use
        // one of them up.
        QTRY_VERIFY_WITH_TIMEOUT(favorites.state().items().size() == 20, kWait);
        // The tab's own first page passes; every page after it fails.
        const QString path = QStringLiteral("/api/app/v1/favorites");
        // This fault only delays, so the request that takes it succeeds. It sits first in the list
        // and is used up by the tab's first page, which leaves the failing one in front.
        QVERIFY(
            dev.dev("POST", "/__dev/faults", {{"method", "GET"}, {"path", path}, {"delay_ms", 1}})
                .isOk());
        // Far more than one walk needs, so repeated asking would show in the count that is left
        // and could not end by running out.
        constexpr int kFailures = 1000;
        QVERIFY(dev.dev("POST", "/__dev/faults",
                        {{"method", "GET"},
                         {"path", path},
                         {"status", 500},
                         {"code", "INTERNAL_ERROR"},
                         {"count", kFailures}})
                    .isOk());
        const auto failuresLeft = [&] {
            const QJsonArray faults =
                dev.dev("GET", "/__dev/faults").data().value("items").toArray();
            return faults.isEmpty() ? -1 : faults.first().toObject().value("count").toInt();
        };

        ChatFilePickerPageState* state = open(true);
        QVERIFY(state);
        clickItem(findItem(pageItem(), QStringLiteral("tab_1")));
        QTRY_COMPARE_WITH_TIMEOUT(state->favoritesBody(), ChatFilePickerPageState::Body::Error,
                                  kWait);
        QCOMPARE(state->favoritesErrorText(),
                 QStringLiteral("Request failed. Please try again later"));
        QTest::qWait(500);
        // Exactly one request failed, 1000 - 1 = 999, and the wait above gave a walk that was
        // still going time to make more.
        QCOMPARE(failuresLeft(), kFailures - 1);

        QVERIFY(dev.dev("DELETE", "/__dev/faults").isOk());
        QQuickItem* states = findItem(pageItem(), QStringLiteral("favoriteListStates"));
        QVERIFY(states);
        // Looked for inside the favourites states, so that a button of the same name elsewhere on
        // the page is not clicked.
        clickItem(findItem(states, QStringLiteral("retryButton")));
        QTRY_COMPARE_WITH_TIMEOUT(state->favoritesBody(), ChatFilePickerPageState::Body::List,
                                  kWait);
        // Row 0 is the file: the twenty notes were walked past and take no rows.
        QCOMPARE(state->favoriteRows().rowAt(0)->data.value("fileName").toString(),
                 QStringLiteral("Plan.docx"));
    }
};

QTEST_MAIN(ChatFilePickerPageTest)
#include "tst_chat_file_picker_page.moc"
