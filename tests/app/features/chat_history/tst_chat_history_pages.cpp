// The history pages loaded offscreen as the router builds them, with the real session on the
// local server, the real history holders and the in-memory IM SDK, where the test decides what
// the chat's history holds.

#include "core/l10n/locale_notifier.h"
#include "core/router/app_router.h"
#include "features/chat/models/chat_contact_card_payload.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/models/chat_history_search_args.h"
#include "features/chat/models/chat_page_args.h"
#include "features/chat/providers/chat_history_search_notifier.h"
#include "features/chat_history/presentation/pages/chat_history_calendar_page_state.h"
#include "features/chat_history/presentation/pages/chat_history_files_page_state.h"
#include "features/chat_history/presentation/pages/chat_history_media_page_state.h"
#include "features/chat_history/presentation/pages/chat_history_search_page_state.h"
#include "im/fake_im_sdk.h"
#include "im/message_factory.h"
#include "shared/widgets/app_toast.h"
#include "support/fake_im_qml_app.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

constexpr int kWait = 20000;
const QString kAnnaPhone = QStringLiteral("+79161234567");
const QString kAnnaId = QStringLiteral("u1000002");
const QString kWangId = QStringLiteral("u1000001");
const ChatTarget kWangChat{ChatKind::c2c, kWangId, QStringLiteral("Wang")};

// Local time, not UTC, because the calendar sorts messages into the user's own days; read as UTC,
// an hour near midnight could fall on the day next to it.
qint64 localSeconds(QDate day, int hour)
{
    return QDateTime(day, QTime(hour, 0)).toSecsSinceEpoch();
}

// The own flag turns the sender and nickname to Anna, while userID stays Wang in both cases, since
// it names the other side of the chat.
im::MessageRecord base(const QString& id, qint64 time, bool own = false)
{
    im::MessageRecord message = im::MessageFactory::blank();
    message.msgID = id;
    message.timestamp = time;
    message.status = im::MessageStatus::Sent;
    message.isSelf = own;
    message.sender = own ? kAnnaId : kWangId;
    message.nickName = own ? QStringLiteral("Anna") : QStringLiteral("Wang");
    message.userID = kWangId;
    return message;
}

im::MessageRecord text(const QString& id, qint64 time, const QString& body)
{
    im::MessageRecord message = base(id, time);
    message.setElement(im::TextElem{body});
    return message;
}

// The default type makes a document; image/png instead puts the record among the pictures of the
// media page. The 2048 bytes show up as "2.0 KB" in a caption. The file ids made here are unknown
// to the server, so a ticket asked for one of them is refused.
im::MessageRecord file(const QString& id, qint64 time, const QString& name,
                       const QString& contentType = QStringLiteral("application/pdf"))
{
    ChatFileMessagePayload payload;
    payload.fileId = QStringLiteral("file-") + id;
    payload.fileName = name;
    payload.contentType = contentType;
    payload.sizeBytes = 2048;
    payload.conversationId = kWangChat.conversationId();
    payload.uploadedAt = QDateTime::currentDateTimeUtc();
    im::MessageRecord message = base(id, time);
    message.setElement(im::CustomElem{payload.toJsonString(), {}, {}});
    return message;
}

im::MessageRecord card(const QString& id, qint64 time, const QString& userId,
                       const QString& nickname, const QString& avatar = {})
{
    ChatContactCardPayload payload;
    payload.userId = userId;
    payload.nickname = nickname;
    // The avatar is left unset rather than set to an empty address, so a card without a picture is
    // sent as one.
    if (!avatar.isEmpty()) {
        payload.avatarUrl = avatar;
    }
    im::MessageRecord message = base(id, time);
    message.setElement(im::CustomElem{payload.toJsonString(), {}, {}});
    return message;
}

} // namespace

class ChatHistoryPagesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeImQmlApp> m_app;
    QVariant m_popped;
    // Needed beside m_popped: closing with nothing leaves an invalid QVariant, which is also what
    // open puts there beforehand.
    bool m_answered = false;

    ProviderContainer& container() { return m_app->container(); }
    AppRouter& router() { return container().read(appRouterProvider); }
    im::FakeImSdk& sdk() { return m_app->sdk; }

    // Pushes the route as an opener does, then loads the page the router built for it.
    QQuickItem* open(const QString& path, const QVariant& extra)
    {
        m_answered = false;
        m_popped = {};
        // The callback can run long after open has returned, so it writes to members. It stays
        // with the route pushed here, even when that route pushes others above it.
        router().push(path, extra, [this](const QVariant& result) {
            m_popped = result;
            m_answered = true;
        });
        if (router().location() != path) {
            return nullptr;
        }
        const RoutePage routed = router().rootNavigator()->pages().last();
        QQuickItem* page = m_app->host->load(routed.source, routed.properties);
        if (page && !m_app->host->show()) {
            return nullptr;
        }
        return page;
    }

    // Gives null when the page's pageState is of another class, so State must be the one that
    // belongs to the page. The page itself must not be null, which the tests check before they
    // call this.
    template <class State> State* stateOf(QQuickItem* page)
    {
        return qobject_cast<State*>(page->property("pageState").value<QObject*>());
    }

    QString toastText() const
    {
        QQuickItem* view = AppToast::instance().currentView();
        return view ? view->property("message").toString() : QString();
    }

    // Keys go to the window, which passes them to the focused item, so the field takes focus
    // first. Each character is its own key press and its own text change, as with a user, so a
    // delayed search meets a query that is still growing. toLatin1 limits the text to Latin-1
    // characters.
    void typeInto(QQuickItem* field, const QString& text)
    {
        field->forceActiveFocus();
        for (const QChar c : text) {
            QTest::keyClick(&m_app->host->window(), c.toLatin1());
        }
    }

private Q_SLOTS:
    // Seeds no messages: a test that needs history puts it in before it opens a page, so the
    // page's first read already finds it.
    void init()
    {
        // A script error in a page fails the test; an image of a made-up host only warns.
        QTest::failOnWarning(QRegularExpression(
            QStringLiteral("^qrc:/Varmesh/ChatHistory/.*(Error|Unable to assign)")));
        m_app = std::make_unique<FakeImQmlApp>(QSize(900, 900));
        QVERIFY2(m_app->isReady(), qPrintable(m_app->errorString()));
        container().read(localeProvider).setLocale(QLocale(QLocale::English));
        QVERIFY(m_app->signIn(kAnnaPhone));
    }

    void cleanup()
    {
        // The history walks the pages started end before the program does: the message
        // repository's walk does not outlive its repository.
        if (m_app) {
            // The same chat and category give the holder the pages used, so going through the
            // categories waits for whichever walk the test started. Both the first load and a
            // further page count as running.
            for (const auto category :
                 {ChatHistorySearchCategory::search, ChatHistorySearchCategory::media,
                  ChatHistorySearchCategory::files, ChatHistorySearchCategory::cards,
                  ChatHistorySearchCategory::date}) {
                const auto& holder =
                    container().read(chatHistorySearchProvider({kWangChat, category}));
                QTRY_VERIFY_WITH_TIMEOUT(holder.state().status !=
                                                 ChatHistorySearchStatus::loading &&
                                             !holder.state().isLoadingMore,
                                         kWait);
            }
        }
        m_app.reset();
    }

    void aTypedSearchRunsOnceOnEnterAndTheChosenHitIsThePopValue()
    {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Two of the three contain the word, in different case, so the search must ignore case and
        // leave m2 out.
        sdk().seedMessages({text("m1", now - 300, QStringLiteral("Apple pie tonight?")),
                            text("m2", now - 200, QStringLiteral("no fruit here")),
                            text("m3", now - 100, QStringLiteral("an APPLE a day"))});
        QQuickItem* page =
            open(QStringLiteral("/chat-search"), QVariant::fromValue(ChatHistorySearchArgs{
                                                     kWangChat, ChatHistorySearchCategory::files}));
        QVERIFY(page);
        auto* state = stateOf<ChatHistorySearchPageState>(page);
        // The category in the arguments does not skip the start: the page still opens on its quick
        // entries.
        QCOMPARE(state->body(), ChatHistoryPageBase::Body::Quick);
        QCOMPARE(findItem(page, "quickEntry_3")->property("text").toString(),
                 QStringLiteral("Files"));

        // Counted from here, so calls made while the page opened do not matter.
        const int before = sdk().callCount(QStringLiteral("searchOnService"));
        QQuickItem* field = findItem(page, "searchField");
        typeInto(field, QStringLiteral("apple"));
        // Enter while the typed search waits runs it now, and only now.
        QTest::keyClick(&m_app->host->window(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(state->rows().count(), 2, kWait);
        // Twice the delay is long enough for a second, delayed search to have fired if Enter had
        // not replaced it, so the count of one below means something.
        QTest::qWait(2 * ChatHistorySearchNotifier::kDebounceMs);
        QCOMPARE(sdk().callCount(QStringLiteral("searchOnService")) - before, 1);

        // Newest first, the query marked, today's time of day.
        const ChatHistoryRowsModel::Row* first = state->rows().rowAt(0);
        // The mark goes around the message's own spelling, not the typed "apple".
        QVERIFY(first->data.value("preview").toString().contains(QStringLiteral("<b>APPLE</b>")));
        // In a chat with one person the sender's name would add nothing, so it stays empty.
        QVERIFY(first->data.value("sender").toString().isEmpty());
        // Five characters make an hour and minute form such as 09:41.
        QCOMPARE(first->data.value("time").toString().size(), 5);

        // Row 1 is the older hit, m1, since m3 is newer.
        state->choose(1);
        QTRY_VERIFY(m_answered);
        QCOMPARE(m_popped, QVariant(QStringLiteral("m1")));
    }

    void theQuickEntriesShowTheirWholeNamesInEveryLanguage_data()
    {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<int>("width");
        // Three languages at two widths make six rows; the narrow width is where a long name is
        // more likely to be cut.
        for (const int width : {900, 420}) {
            QTest::addRow("en %d", width) << QLocale::English << width;
            QTest::addRow("ru %d", width) << QLocale::Russian << width;
            QTest::addRow("zh %d", width) << QLocale::Chinese << width;
        }
    }

    void theQuickEntriesShowTheirWholeNamesInEveryLanguage()
    {
        QFETCH(QLocale::Language, language);
        QFETCH(int, width);
        container().read(localeProvider).setLocale(QLocale(language));
        m_app->host->window().resize(width, 900);
        QQuickItem* page = open(QStringLiteral("/chat-search"),
                                QVariant::fromValue(ChatHistorySearchArgs{kWangChat, {}}));
        QVERIFY(page);
        // The page takes the window's width through the event loop; looked at before that, the
        // labels could be judged at the old width.
        QTRY_COMPARE(page->width(), qreal(width));
        for (const char* name : {"quickEntry_1", "quickEntry_2", "quickEntry_3", "quickEntry_5"}) {
            QQuickItem* label = findItem(page, name);
            QVERIFY(label);
            // Checked first, because a label with no text is not truncated and would pass the next
            // check.
            QVERIFY(!label->property("text").toString().isEmpty());
            QVERIFY2(!label->property("truncated").toBool(),
                     qPrintable(label->property("text").toString()));
        }
    }

    // One button has two meanings: with a query typed, Cancel clears it and returns to the quick
    // entries; with none, it closes the page with no result.
    void cancelReturnsToTheQuickEntriesAndThenCloses()
    {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        sdk().seedMessages({text("m1", now - 300, QStringLiteral("hello"))});
        QQuickItem* page = open(QStringLiteral("/chat-search"),
                                QVariant::fromValue(ChatHistorySearchArgs{kWangChat, {}}));
        QVERIFY(page);
        auto* state = stateOf<ChatHistorySearchPageState>(page);
        typeInto(findItem(page, "searchField"), QStringLiteral("zzz"));
        // Before the delayed search starts nothing is found yet.
        QCOMPARE(state->body(), ChatHistoryPageBase::Body::Empty);
        // Waits for the search itself to finish, so that the empty list below is a real answer and
        // not the state before the delay ran out.
        QTRY_COMPARE_WITH_TIMEOUT(
            container()
                .read(chatHistorySearchProvider({kWangChat, ChatHistorySearchCategory::search}))
                .state()
                .status,
            ChatHistorySearchStatus::ready, kWait);
        QCOMPARE(state->body(), ChatHistoryPageBase::Body::Empty);
        QVERIFY(findItem(page, "emptyView")->isVisible());
        clickItem(findItem(page, "cancelButton"));
        QCOMPARE(state->body(), ChatHistoryPageBase::Body::Quick);
        QCOMPARE(findItem(page, "searchField")->property("text").toString(), QString());
        QVERIFY(!m_answered);
        clickItem(findItem(page, "cancelButton"));
        QTRY_VERIFY(m_answered);
        QVERIFY(!m_popped.isValid());
    }

    // Two routes are stacked: the search page pushes the files page and waits for its answer. The
    // callback given to open belongs to the search route, so it receives f1 only if both pages pop
    // in turn.
    void anIdFromTheFilesPageIsHandedOnAsAHit()
    {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        sdk().seedMessages({file("f1", now - 50, QStringLiteral("report.pdf"))});
        QQuickItem* search = open(QStringLiteral("/chat-search"),
                                  QVariant::fromValue(ChatHistorySearchArgs{kWangChat, {}}));
        QVERIFY(search);
        clickItem(findItem(search, "quickEntry_3"));
        QCOMPARE(router().location(), QStringLiteral("/chat-search/files"));
        // The second page was pushed by the search page, not through open, so the test loads it
        // from the router by hand.
        const RoutePage routed = router().rootNavigator()->pages().last();
        QCOMPARE(routed.properties.value("target").value<ChatTarget>(), kWangChat);
        QQuickItem* files = m_app->host->load(routed.source, routed.properties);
        auto* state = stateOf<ChatHistoryFilesPageState>(files);
        QTRY_COMPARE_WITH_TIMEOUT(state->body(), ChatHistoryPageBase::Body::List, kWait);
        // Header, entry.
        QCOMPARE(state->rows().count(), 2);
        QCOMPARE(state->rows().rowAt(0)->data.value("label").toString(),
                 QStringLiteral("This week"));
        // The extension, then 2048 / 1024 = 2.0.
        QCOMPARE(state->rows().rowAt(1)->data.value("caption").toString(),
                 QStringLiteral("pdf 2.0 KB"));
        // Row 0 is the heading, so the entry is row 1.
        state->locate(1);
        // The files route pops with the id, and the search route hands it on.
        QTRY_VERIFY(m_answered);
        QCOMPARE(m_popped, QVariant(QStringLiteral("f1")));
    }

    void theFilesFilterMatchesTheNameInAnyCase()
    {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // A file sent as the SDK's own element, without the app's payload. It is the newest of the
        // three, so it comes right after the heading, at row 1.
        im::MessageRecord native = base("n1", now - 40);
        native.setElement(im::FileElem{QStringLiteral("u"), QStringLiteral("native.txt"), 5});
        sdk().seedMessages({file("f1", now - 50, QStringLiteral("report.pdf")),
                            file("f2", now - 60, QStringLiteral("Budget.xlsx")), native});
        QQuickItem* page =
            open(QStringLiteral("/chat-search/files"), QVariant::fromValue(kWangChat));
        QVERIFY(page);
        auto* state = stateOf<ChatHistoryFilesPageState>(page);
        QTRY_COMPARE_WITH_TIMEOUT(state->body(), ChatHistoryPageBase::Body::List, kWait);
        // The IM service's own file element keeps a row of no height.
        QCOMPARE(state->rows().count(), 4);
        QCOMPARE(state->rows().rowAt(1)->data.value("hasFile").toBool(), false);
        state->setFilterText(QStringLiteral("  BUDGET "));
        // The heading stays above the one match. Outer spaces and case in the filter are ignored,
        // and the native row goes because its name does not match.
        QCOMPARE(state->rows().count(), 2);
        QCOMPARE(state->rows().rowAt(1)->data.value("fileName").toString(),
                 QStringLiteral("Budget.xlsx"));
        state->setFilterText(QStringLiteral("nothing"));
        QCOMPARE(state->body(), ChatHistoryPageBase::Body::Empty);
        // Spaces alone count as no filter, so all rows return.
        state->setFilterText(QStringLiteral("   "));
        QCOMPARE(state->rows().count(), 4);
    }

    void aCardOpensThePersonsChatNamedByTheirIdUnlessItIsOwn()
    {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // c1 is newer and so comes to row 1, under the heading; c2, the user's own card, is row 2.
        sdk().seedMessages(
            {card("c1", now - 50, QStringLiteral("u1000003"), QStringLiteral("Fake Name"),
                  QStringLiteral("https://tracker.example/pixel.png")),
             card("c2", now - 60, kAnnaId, QStringLiteral("Me"))});
        QQuickItem* page =
            open(QStringLiteral("/chat-search/cards"), QVariant::fromValue(kWangChat));
        QVERIFY(page);
        auto* state = stateOf<ChatHistoryCardsPageState>(page);
        QTRY_COMPARE_WITH_TIMEOUT(state->body(), ChatHistoryPageBase::Body::List, kWait);
        QCOMPARE(state->rows().count(), 3);
        // A picture outside our storage is not fetched.
        QCOMPARE(state->rows().rowAt(1)->data.value("cardAvatarUrl").toString(), QString());
        QCOMPARE(state->rows().rowAt(1)->data.value("nickname").toString(),
                 QStringLiteral("Fake Name"));
        // The user's own card opens nothing.
        state->openCard(2);
        QCOMPARE(router().location(), QStringLiteral("/chat-search/cards"));
        state->openCard(1);
        QCOMPARE(router().location(), QStringLiteral("/chat"));
        const RoutePage chat = router().rootNavigator()->pages().last();
        const auto target = chat.properties.value("target").value<ChatTarget>();
        QCOMPARE(target.id, QStringLiteral("u1000003"));
        // The name on a card is whatever its sender put in, so the chat is titled with the id and
        // not with "Fake Name".
        QCOMPARE(target.title, QStringLiteral("u1000003"));
        QVERIFY(!m_answered);
    }

    void theCalendarMarksDaysWithMessagesAndOpensTheEarliestOfADay()
    {
        const QDate today = QDate::currentDate();
        // Yesterday, unless today is the first: then yesterday would be in the month before, which
        // the calendar does not show at the start. On the 14th the day is the 13th; on the 1st it
        // is the 1st itself.
        const QDate day = today.day() > 1 ? today.addDays(-1) : today;
        // The later message goes in first, so the early one cannot be picked merely for standing
        // first in the seeded list.
        sdk().seedMessages({text("late", localSeconds(day, 18), QStringLiteral("b")),
                            text("early", localSeconds(day, 9), QStringLiteral("a"))});
        QQuickItem* page =
            open(QStringLiteral("/chat-search/calendar"), QVariant::fromValue(kWangChat));
        QVERIFY(page);
        auto* state = stateOf<ChatHistoryCalendarPageState>(page);
        QCOMPARE(state->visibleMonth(), ChatCalendarMonth(today.year(), today.month()));
        QVERIFY(!state->canGoNextMonth());
        QCOMPARE(state->weekdayNames().first(), QStringLiteral("Sun"));
        QTRY_VERIFY_WITH_TIMEOUT(state->daysWithMessages().has_value(), kWait);
        QCOMPARE(*state->daysWithMessages(), QSet<QDate>{day});
        const int leading = state->visibleMonth().leadingCells();
        // The grid begins with blank cells before the 1st: with 3 of them, the 10th is at 3 + 10 -
        // 1 = 12.
        const auto cell = [&](QDate date) {
            return state->cells().rowAt(leading + date.day() - 1);
        };
        QVERIFY(cell(day)->data.value("enabled").toBool());
        QVERIFY(cell(today)->data.value("today").toBool());
        // From the 3rd on, the day before yesterday is still in this month, and it holds no
        // message.
        if (today.day() > 2) {
            QVERIFY(!cell(today.addDays(-2))->data.value("enabled").toBool());
        }
        // No month after the current one.
        state->shiftMonth(1);
        QCOMPARE(state->visibleMonth(), ChatCalendarMonth(today.year(), today.month()));

        state->dayTapped(leading + day.day() - 1, page);
        // Busy is set within the tap itself, before the search has an answer; ignoring the second
        // tap below depends on that.
        QVERIFY(state->busy());
        // A second tap while the day is searched is ignored.
        state->dayTapped(leading + day.day() - 1, page);
        QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/chat"), kWait);
        QVERIFY(!state->busy());
        const RoutePage chat = router().rootNavigator()->pages().last();
        QCOMPARE(chat.properties.value("locateMessageId").toString(), QStringLiteral("early"));
        const QList<RoutePage> pages = router().rootNavigator()->pages();
        // The page at the bottom, the calendar and one chat; had the second tap counted, there
        // would be more.
        QCOMPARE(pages.size(), 3);
    }

    // The service answers a day newest first, 20 at a time: a busy day still opens at its first
    // message, tapped on the calendar's own cell.
    void aBusyDayOpensAtItsFirstMessage()
    {
        const QDate today = QDate::currentDate();
        const QDate day = today.day() > 1 ? today.addDays(-1) : today;
        // A message from an hour before the day begins checks that the search stops at midnight
        // and does not go on to an older one.
        QList<im::MessageRecord> messages{
            text(QStringLiteral("before"), localSeconds(day.addDays(-1), 23), QStringLiteral("z"))};
        const qint64 morning = localSeconds(day, 8);
        // With 20 to an answer, the first holds m27 down to m8 and the second m7 down to m0, so
        // stopping after one would open the chat at m8.
        for (int i = 0; i < 28; ++i) {
            messages.append(text(QStringLiteral("m%1").arg(i), morning + i * 60,
                                 QStringLiteral("line %1").arg(i)));
        }
        sdk().seedMessages(messages);
        QQuickItem* page =
            open(QStringLiteral("/chat-search/calendar"), QVariant::fromValue(kWangChat));
        QVERIFY(page);
        auto* state = stateOf<ChatHistoryCalendarPageState>(page);
        QTRY_VERIFY_WITH_TIMEOUT(state->daysWithMessages().has_value(), kWait);
        const int position = state->visibleMonth().leadingCells() + day.day() - 1;
        QQuickItem* cell = nullptr;
        // The assignment inside the check is repeated with each try, because the cell may be made
        // some time after the days are known.
        QTRY_VERIFY((cell = findItem(page, QStringLiteral("dayCell_%1").arg(position))));
        clickItem(cell);
        QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/chat"), kWait);
        const RoutePage chat = router().rootNavigator()->pages().last();
        QCOMPARE(chat.properties.value("locateMessageId").toString(), QStringLiteral("m0"));
    }

    void anImVideoIsNotPlayedAndAPictureWithoutAddressFails()
    {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        im::MessageRecord video = base("v1", now - 10);
        // Lasts 75 seconds, which its cell shows as 01:15. The picture in the cell is the snapshot
        // address.
        video.setElement(im::VideoElem{QString(), 75, QStringLiteral("https://snap/1.jpg"), 1});
        im::MessageRecord image = base("i1", now - 20);
        // One variant with nothing filled in, so the picture has a place in the grid but no
        // address.
        image.setElement(im::ImageElem{{im::ImageVariant{}}});
        sdk().seedMessages(
            {video, image,
             file("p1", now - 30, QStringLiteral("photo.png"), QStringLiteral("image/png"))});
        QQuickItem* page =
            open(QStringLiteral("/chat-search/media"), QVariant::fromValue(kWangChat));
        QVERIFY(page);
        auto* state = stateOf<ChatHistoryMediaPageState>(page);
        QTRY_COMPARE_WITH_TIMEOUT(state->body(), ChatHistoryPageBase::Body::List, kWait);
        // A heading and one line of three cells.
        QCOMPARE(state->rows().count(), 2);
        // Cells go newest first: the video, the picture without an address, the stored picture.
        const QVariantList cells = state->rows().rowAt(1)->data.value("cells").toList();
        QCOMPARE(cells.size(), 3);
        QCOMPARE(cells.at(0).toMap().value("duration").toString(), QStringLiteral("01:15"));
        QCOMPARE(cells.at(0).toMap().value("url").toString(), QStringLiteral("https://snap/1.jpg"));
        QCOMPARE(cells.at(1).toMap().value("url").toString(), QString());
        // The stored picture's ticket is asked once its cell shows; the server knows no such file.
        QTRY_VERIFY_WITH_TIMEOUT(state->rows()
                                     .rowAt(1)
                                     ->data.value("cells")
                                     .toList()
                                     .at(2)
                                     .toMap()
                                     .value("failed")
                                     .toBool(),
                                 kWait);

        state->openCell(QStringLiteral("v1"), page);
        QCOMPARE(toastText(), QStringLiteral("Message not found. It may not be loaded yet."));
        state->openCell(QStringLiteral("i1"), page);
        QQuickItem* preview = nullptr;
        // Looked for afresh on each try and accepted only when visible, because the preview and
        // its failure text may appear some time after the tap.
        QTRY_VERIFY_WITH_TIMEOUT(
            (preview = m_app->host->window().contentItem()->findChild<QQuickItem*>(
                 QStringLiteral("previewFailedText"))) != nullptr &&
                preview->isVisible(),
            kWait);
        QCOMPARE(preview->property("text").toString(), QStringLiteral("Failed to load image"));
    }

    // Only the router is asked here and no page is loaded: what matters is that the source it
    // builds is not a chat history page. The first argument is a plain string. The second is a
    // ChatTarget, which the files route accepts but the search route does not, as it wants
    // ChatHistorySearchArgs.
    void aRouteGivenAnotherArgumentShowsNothing()
    {
        router().push(QStringLiteral("/chat-search/files"), QStringLiteral("nonsense"));
        const RoutePage routed = router().rootNavigator()->pages().last();
        QVERIFY(!routed.source.toString().contains(QStringLiteral("ChatHistory")));
        router().push(QStringLiteral("/chat-search"), QVariant::fromValue(kWangChat));
        QVERIFY(!router().rootNavigator()->pages().last().source.toString().contains(
            QStringLiteral("ChatHistory")));
    }
};

QTEST_MAIN(ChatHistoryPagesTest)
#include "tst_chat_history_pages.moc"
