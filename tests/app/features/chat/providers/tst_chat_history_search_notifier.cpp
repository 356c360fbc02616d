/*
 * Drives the history search and month-days holders end to end. A test first injects messages into
 * a fresh local server, then connects the reader, and only then reads a holder, because the
 * repository behind the holders is built from the reader's connection. The server's clock is
 * shifted while messages are injected, which gives them chosen dates. Tests that depend on a
 * session also log in through the auth holder, and signing out is what ends the holders and the
 * kept months.
 */
#include "app/core/logger/captured_log.h"
#include "app/core/network/api_base_url.h"
#include "app/core/network/fake_package_info.h"
#include "app/features/auth/recording_im_link.h"
#include "core/config/package_info_provider.h"
#include "core/state/provider_container.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/models/chat_contact_card_payload.h"
#include "features/chat/providers/chat_history_month_days_notifier.h"
#include "features/chat/providers/chat_history_search_notifier.h"
#include "im/message_factory.h"
#include "localserver/core/database.h"
#include "localserver/im/im_test_bench.h"
#include "support/qml_host.h"
#include "support/wait_for_task.h"

#include <QPointer>
#include <QTest>

#include <memory>
#include <time.h>

namespace {

const QString kReader = QStringLiteral("u1000002");
const QString kReaderPhone = QStringLiteral("+79161234567");
// The id has to match the sender used in inject(), otherwise the searches would look at a
// conversation without messages.
const ChatTarget kWriterChat{ChatKind::c2c, QStringLiteral("writer"), QStringLiteral("Writer")};

QStringList textsOf(const QList<im::MessageRecord>& messages)
{
    QStringList texts;
    for (const auto& message : messages) {
        const auto* text = message.elem<im::TextElem>();
        // A message without text still takes a place in the list, so positions and counts match
        // the messages.
        texts.append(text != nullptr ? text->text : QStringLiteral("<custom>"));
    }
    return texts;
}

QDateTime local(int year, int month, int day, int hour, int minute)
{
    // Without an explicit zone the value is in local time, so it follows the TZ set in
    // initTestCase().
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

} // namespace

// The history search and calendar holders against the local IM service, through a real SDK
// client of the reading user and the real session holder, in a time zone with clock changes.
class ChatHistorySearchNotifierTest : public QObject {
    Q_OBJECT

private:
    FakePackageInfo m_packageInfo{QStringLiteral("1.0.0"), QStringLiteral("1")};
    // The container holds plain pointers to these two fakes. They belong to the test object and so
    // outlive each test's host.
    RecordingImLink m_imLink;
    std::unique_ptr<ImTestBench> m_bench;
    std::unique_ptr<SignedInImUser> m_reader;
    std::unique_ptr<ChatMessageRepository> m_repository;
    std::unique_ptr<QmlHost> m_host;
    // Read when the repository is created, not when the override is registered. A test can
    // therefore change it any time before its first use of a holder.
    ChatMessageRepository::WalkLimits m_walkLimits;

    ProviderContainer& container() { return m_host->container(); }

    // The container owns the holder. Signing out destroys it, so a reference kept from before is
    // no longer usable and this has to be called again.
    ChatHistorySearchNotifier& holder(ChatHistorySearchCategory category)
    {
        return container().read(chatHistorySearchProvider({kWriterChat, category}));
    }

    // Messages from "writer" to the reader, sent at `time` (now when invalid).
    void inject(const QList<im::MessageRecord>& messages, const QDateTime& time = {})
    {
        // The offset is the distance in seconds from now to the wanted time: a message meant for
        // one hour ago gives -3600. An invalid time gives 0, the real clock.
        m_bench->admin().setClockOffset(
            time.isValid() ? time.toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch() : 0);
        // One transaction spans the whole list, so thousands of messages are committed once
        // instead of one by one.
        localserver::Transaction transaction(m_bench->server().context().database());
        localserver::im::ImAdmin::Injection injection;
        injection.from = QStringLiteral("writer");
        injection.toUser = kReader;
        for (const auto& message : messages) {
            injection.message = message;
            QVERIFY(m_bench->admin().injectMessage(injection).ok());
        }
        transaction.commit();
        // Whatever the server does next, such as the reader's login, runs at the real time again.
        m_bench->admin().setClockOffset(0);
    }

    void injectTexts(const QStringList& texts, const QDateTime& time = {})
    {
        QList<im::MessageRecord> messages;
        for (const auto& text : texts) {
            messages.append(*im::MessageFactory::text(text).data);
        }
        inject(messages, time);
    }

    // Counts from 0, so "hay" with 2000 gives "hay 0" to "hay 1999", and the highest number is the
    // newest message once injected.
    static QStringList numbered(const QString& prefix, int count)
    {
        QStringList texts;
        for (int i = 0; i < count; ++i) {
            texts.append(prefix + u' ' + QString::number(i));
        }
        return texts;
    }

    void signIn()
    {
        AuthNotifier& auth = container().read(authProvider);
        // The auth holder starts by loading, and the login waits until that has settled.
        QTRY_VERIFY_WITH_TIMEOUT(auth.state().status() != AuthStatus::loading, 10000);
        waitForTask(auth.loginWithPassword(kReaderPhone, QStringLiteral("Varmesh123")));
        QCOMPARE(auth.state().status(), AuthStatus::authenticated);
    }

    QSet<QDate> monthDays(int year, int month)
    {
        const auto provider = chatHistoryMonthDaysProvider({kWriterChat, year, month});
        // Keeps the provider alive while the month loads. The subscription ends on return, which
        // is what lets waitUntilDisposed() succeed after this call.
        const ProviderSubscription watching = container().listen(provider, [] {});
        auto& days = container().read(provider);
        // The QTRY macros leave the enclosing function with a plain return, which does not compile
        // in one that returns a value, hence the lambda. After a timeout the code goes on and
        // gives an empty set if there is no value, with the failure already recorded.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!days.state().isLoading(), 60000); }();
        const QSet<QDate> value = days.state().value().value_or(QSet<QDate>());
        return value;
    }

    // The reader logs in once the history is in place.
    void connectReader()
    {
        // Must run before the first holder is read, since the repository factory in init()
        // dereferences m_reader.
        m_reader = m_bench->user(kReader, QStringLiteral("Reader"));
        QVERIFY(m_reader);
    }

    void waitUntilDisposed(const ProviderBase& provider)
    {
        // The provider goes away some time after its last subscription ends, so this polls. A
        // caller must not hold a subscription to it, or the wait runs out.
        QTRY_VERIFY_WITH_TIMEOUT(!container().exists(provider), 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Berlin changes its clocks on 2026-03-29 (a 23-hour day) and 2026-10-25 (25 hours).
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library read the changed variable, so that local times are computed in the
        // new zone.
        tzset();
        CapturedLog::install();
    }

    void init()
    {
        // Each test gets its own server, so no history or session carries over from the one
        // before.
        m_bench = std::make_unique<ImTestBench>();
        QVERIFY2(m_bench->isRunning(), qPrintable(m_bench->errorString()));
        m_bench->admin().setProfile(QStringLiteral("writer"), QStringLiteral("Writer"), {});
        m_bench->admin().setProfile(kReader, QStringLiteral("Reader"), {});
        useApiBaseUrl(m_bench->server().baseUrl().toString());
        m_host = std::make_unique<QmlHost>();
        // The casts make the overriding value's type the interface pointer instead of a pointer to
        // the fake.
        container().overrideWithValue(packageInfoProvider,
                                      static_cast<PackageInfo*>(&m_packageInfo));
        container().overrideWithValue(imSessionLinkProvider,
                                      static_cast<ImSessionLink*>(&m_imLink));
        m_walkLimits = ChatMessageRepository::WalkLimits{};
        // Runs at the first read of the repository, not here. At this point m_reader is still null
        // and the walk limits may yet be changed by the test.
        container().overrideWith(chatMessageRepositoryProvider, [this](Ref&) {
            return std::make_unique<ChatMessageRepository>(m_reader->messages(),
                                                           m_reader->conversations(), m_walkLimits);
        });
    }

    void cleanup()
    {
        // Users go before what they use: the host's repository works on the reader's connection,
        // and the reader is a client of the bench's server.
        m_host.reset();
        m_reader.reset();
        m_bench.reset();
    }

    void textSearchPagesThroughTheService()
    {
        QStringList texts;
        for (int i = 0; i < 50; ++i) {
            // Even numbers become needles, which makes 25 matches, from "Needle 0" to "Needle 48",
            // spread among 25 other messages.
            texts.append(
                (i % 2 == 0 ? QStringLiteral("Needle %1") : QStringLiteral("hay %1")).arg(i));
        }
        injectTexts(texts);
        connectReader();
        auto& search = holder(ChatHistorySearchCategory::search);
        // The padding and the capitals check that the query is trimmed and that matching ignores
        // case. The stored query keeps the typed capitals.
        waitForTask(search.searchText(QStringLiteral("  NEEDLE ")));
        QCOMPARE(search.state().status, ChatHistorySearchStatus::ready);
        QCOMPARE(search.state().query, QStringLiteral("NEEDLE"));
        // The first page holds 20 of the 25 matches, newest first, from "Needle 48" down to
        // "Needle 10". The continuation adds the remaining five, 8 to 0.
        QCOMPARE(search.state().messages.size(), 20);
        QVERIFY(search.state().hasMore);
        QCOMPARE(textsOf(search.state().messages).first(), QStringLiteral("Needle 48"));
        waitForTask(search.loadMore());
        QCOMPARE(search.state().messages.size(), 25);
        QVERIFY(!search.state().hasMore);
        QVERIFY(!search.state().isLoadingMore);
        QCOMPARE(textsOf(search.state().messages).last(), QStringLiteral("Needle 0"));
    }

    void aNewerTextSearchWinsOverAnOlderOne()
    {
        // The older search finds nothing in the service and scans 40 batches of local history;
        // the newer one is answered at once.
        injectTexts(numbered(QStringLiteral("hay"), 2000));
        connectReader();
        auto& search = holder(ChatHistorySearchCategory::search);
        // Started but not awaited, so that it is still running when the newer search begins.
        QCoro::Task<void> older = search.searchText(QStringLiteral("absent"));
        waitForTask(search.searchText(QStringLiteral("hay 199")));
        QCOMPARE(search.state().query, QStringLiteral("hay 199"));
        // Letting the older search run to its end shows that its late, empty answer does not
        // replace the newer one.
        waitForTask(std::move(older));
        QCOMPARE(search.state().query, QStringLiteral("hay 199"));
        QCOMPARE(search.state().status, ChatHistorySearchStatus::ready);
        QCOMPARE(textsOf(search.state().messages).first(), QStringLiteral("hay 1999"));
        // The matches are "hay 199" itself and "hay 1990" to "hay 1999", eleven in all, so they
        // fit on one page.
        QCOMPARE(search.state().messages.size(), 11);
    }

    void typingIsDebouncedAndEmptyingResets()
    {
        injectTexts({QStringLiteral("abc")});
        connectReader();
        auto& search = holder(ChatHistorySearchCategory::search);
        // The three calls follow each other without a turn of the event loop, so no timer can fire
        // between them. The state is still idle afterwards, and only the last text is searched,
        // trimmed to "abc".
        search.searchTextDebounced(QStringLiteral("a"));
        search.searchTextDebounced(QStringLiteral("ab"));
        search.searchTextDebounced(QStringLiteral("abc "));
        QCOMPARE(search.state().status, ChatHistorySearchStatus::idle);
        QTRY_COMPARE_WITH_TIMEOUT(search.state().status, ChatHistorySearchStatus::ready, 20000);
        QCOMPARE(search.state().query, QStringLiteral("abc"));
        search.searchTextDebounced(QStringLiteral("x"));
        // Text that is only spaces counts as empty. It resets the state at once, dropping the
        // earlier result, and also has to cancel the pending search for "x".
        search.searchTextDebounced(QStringLiteral("   "));
        QCOMPARE(search.state(), ChatHistorySearchState());
        // Waits well past the delay, so that a search for "x" left pending would have started and
        // changed the state.
        QTest::qWait(3 * ChatHistorySearchNotifier::kDebounceMs);
        QCOMPARE(search.state(), ChatHistorySearchState());
    }

    void categoriesWithoutAScan()
    {
        connectReader();
        auto& transactions = holder(ChatHistorySearchCategory::transactions);
        waitForTask(transactions.searchByCategory());
        // Transactions answer with a finished, empty result. The text and date categories need a
        // query or a day first, so the same call leaves them idle.
        QCOMPARE(transactions.state().status, ChatHistorySearchStatus::ready);
        QVERIFY(transactions.state().messages.isEmpty());
        QVERIFY(!transactions.state().hasMore);
        for (const auto category :
             {ChatHistorySearchCategory::search, ChatHistorySearchCategory::date}) {
            auto& other = holder(category);
            waitForTask(other.searchByCategory());
            QCOMPARE(other.state().status, ChatHistorySearchStatus::idle);
        }
    }

    void contactCardsPageLikeMediaAndFiles()
    {
        QList<im::MessageRecord> messages;
        // Each card is followed by a text, 50 messages in all. A page of 20 must therefore count
        // the cards found, not the messages passed on the way.
        for (int i = 0; i < 25; ++i) {
            const ChatContactCardPayload card{QStringLiteral("u%1").arg(i), QStringLiteral("Card"),
                                              std::nullopt};
            messages.append(*im::MessageFactory::custom(card.toJsonString(), {}, {}).data);
            messages.append(*im::MessageFactory::text(QStringLiteral("between")).data);
        }
        inject(messages);
        connectReader();
        auto& cards = holder(ChatHistorySearchCategory::cards);
        waitForTask(cards.searchByCategory());
        QCOMPARE(cards.state().status, ChatHistorySearchStatus::ready);
        QCOMPARE(cards.state().messages.size(), 20);
        QVERIFY(cards.state().hasMore);
        waitForTask(cards.loadMore());
        QCOMPARE(cards.state().messages.size(), 25);
        QVERIFY(!cards.state().hasMore);
        QVERIFY(isChatContactCardMessage(cards.state().messages.last()));
    }

    // The walk reads its most batches without a card and ends with a continuation: the page
    // offers more and the next load finds the card further back. The walk reads custom messages
    // only, so the stretch before the card is custom messages of another kind.
    void aCategoryWalkAtItsLimitOffersMore()
    {
        // Set before the first holder is read, because the repository takes its limits when it is
        // made. With limits this small, 25 other messages are enough to stop the walk before the
        // card.
        m_walkLimits = ChatMessageRepository::WalkLimits{2, 2, 10};
        const ChatContactCardPayload card{QStringLiteral("u7"), QStringLiteral("Card"),
                                          std::nullopt};
        // The card comes first in the list and so is the oldest message, behind all the others on
        // the walk back.
        QList<im::MessageRecord> stretch{
            *im::MessageFactory::custom(card.toJsonString(), {}, {}).data};
        for (int i = 0; i < 25; ++i) {
            stretch.append(
                *im::MessageFactory::custom(QStringLiteral(R"({"biz":"other"})"), {}, {}).data);
        }
        inject(stretch);
        injectTexts(numbered(QStringLiteral("text"), 25));
        connectReader();
        auto& cards = holder(ChatHistorySearchCategory::cards);
        waitForTask(cards.searchByCategory());
        QCOMPARE(cards.state().status, ChatHistorySearchStatus::ready);
        // An empty page with more to come is a valid result. A reader of this state must not take
        // an empty list for the end of the history.
        QVERIFY(cards.state().messages.isEmpty());
        QVERIFY(cards.state().hasMore);
        waitForTask(cards.loadMore());
        QCOMPARE(cards.state().messages.size(), 1);
        QVERIFY(isChatContactCardMessage(cards.state().messages.first()));
        QVERIFY(!cards.state().hasMore);
        QVERIFY(!cards.state().errorKey);
    }

    void aDayIsItsCalendarDay_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("expected");
        // Newest first.
        QTest::newRow("23-hour day")
            << QDate(2026, 3, 29) << QStringList{"29.03 23:30", "29.03 00:00"};
        // A day counted as 24 hours from midnight would end at 23:00 here, because the clocks go
        // back, and would lose both of these messages.
        QTest::newRow("25-hour day")
            << QDate(2026, 10, 25) << QStringList{"25.10 23:59", "25.10 23:30"};
        QTest::newRow("a day without messages") << QDate(2026, 6, 1) << QStringList();
    }

    void aDayIsItsCalendarDay()
    {
        QFETCH(QDate, day);
        QFETCH(QStringList, expected);
        // The times sit on both sides of each midnight. A span of 24 hours from 00:00 on 29 March
        // would reach 01:00 on the 30th and wrongly take in the message of 00:30.
        for (const QDateTime& time :
             {local(2026, 3, 28, 23, 59), local(2026, 3, 29, 0, 0), local(2026, 3, 29, 23, 30),
              local(2026, 3, 30, 0, 30), local(2026, 10, 25, 23, 30), local(2026, 10, 25, 23, 59),
              local(2026, 10, 26, 0, 0)}) {
            // Each message carries its own local time as its text, so the expected lists name the
            // messages directly. They are injected one by one because the clock shift applies to a
            // whole call.
            injectTexts({time.toString(QStringLiteral("dd.MM HH:mm"))}, time);
        }
        connectReader();
        auto& dates = holder(ChatHistorySearchCategory::date);
        waitForTask(dates.searchByDate(day));
        QCOMPARE(dates.state().status, ChatHistorySearchStatus::ready);
        QCOMPARE(dates.state().selectedDate, std::optional<QDate>(day));
        QCOMPARE(textsOf(dates.state().messages), expected);
        QVERIFY(!dates.state().hasMore);
    }

    void aContinuationNeverReachesANewerDay()
    {
        const QDate older(2026, 11, 2);
        const QDate newer(2026, 11, 20);
        // A minute apart, so that the newest-first order of results is fixed.
        const QStringList olderTexts = numbered(QStringLiteral("older"), 30);
        // The older day gets more than one page of messages, 30 against 20, so that there is a
        // continuation to interrupt.
        for (int i = 0; i < olderTexts.size(); ++i) {
            injectTexts({olderTexts.at(i)}, local(2026, 11, 2, 10, 0).addSecs(60 * i));
        }
        const QStringList newerTexts = numbered(QStringLiteral("newer"), 150);
        for (int i = 0; i < newerTexts.size(); ++i) {
            injectTexts({newerTexts.at(i)}, local(2026, 11, 20, 10, 0).addSecs(60 * i));
        }
        connectReader();
        auto& dates = holder(ChatHistorySearchCategory::date);
        waitForTask(dates.searchByDate(older));
        QCOMPARE(dates.state().messages.size(), 20);
        QVERIFY(dates.state().hasMore);
        // The continuation walks back through the newer day's 150 messages.
        QCoro::Task<void> more = dates.loadMore();
        // The day changes while the older day's continuation is still running. The new search must
        // win, whichever of the two finishes first.
        waitForTask(dates.searchByDate(newer));
        waitForTask(std::move(more));
        QCOMPARE(dates.state().selectedDate, std::optional<QDate>(newer));
        // Exactly one page: had the late continuation been appended, the ten remaining older
        // messages would show up in the count and in the texts.
        QCOMPARE(dates.state().messages.size(), 20);
        for (const QString& text : textsOf(dates.state().messages)) {
            QVERIFY2(text.startsWith(QLatin1String("newer")), qPrintable(text));
        }
        // The rest of the day comes in one continuation, down to its first message.
        waitForTask(dates.loadMore());
        QCOMPARE(dates.state().messages.size(), 150);
        QVERIFY(!dates.state().hasMore);
    }

    void signingOutResetsTheSearches()
    {
        injectTexts({QStringLiteral("private words")});
        connectReader();
        // The searches run on the reader's own connection. This login provides the session whose
        // end resets the holders.
        signIn();
        auto& search = holder(ChatHistorySearchCategory::search);
        waitForTask(search.searchText(QStringLiteral("private")));
        QCOMPARE(search.state().messages.size(), 1);
        // A search still running at sign-out never shows its answer afterwards: its holder is
        // gone, and the one the next use makes starts empty.
        QPointer<ChatHistorySearchNotifier> ended = &search;
        // Left running on purpose, so that the sign-out happens in the middle of it.
        QCoro::Task<void> late = search.searchText(QStringLiteral("words"));
        waitForTask(container().read(authProvider).signOut());
        // QPointer turns null when its object is destroyed, so this proves the old holder is gone
        // and was not merely reset.
        QVERIFY(!ended);
        // The task is finished after its holder has been destroyed, so it has to complete without
        // touching that holder.
        waitForTask(std::move(late));
        QCOMPARE(holder(ChatHistorySearchCategory::search).state(), ChatHistorySearchState());
    }

    void monthDaysOfPastMonthsAreKeptAndTheCurrentMonthIsReadAgain()
    {
        const QDate today = QDate::currentDate();
        // addMonths() moves to the month's last day where needed, so 31 March gives the end of
        // February. Only the year and month are used, and the days injected below, 10 and 12,
        // exist in every month.
        const QDate past = today.addMonths(-1);
        injectTexts({QStringLiteral("past")},
                    QDateTime(QDate(past.year(), past.month(), 10), QTime(12, 0)));
        injectTexts({QStringLiteral("today")}, QDateTime(today, QTime(0, 30)));
        connectReader();
        signIn();
        const QSet<QDate> first = monthDays(past.year(), past.month());
        QCOMPARE(first, QSet<QDate>{QDate(past.year(), past.month(), 10)});
        QCOMPARE(monthDays(today.year(), today.month()), QSet<QDate>{today});
        // Both holders must be gone before the months are asked for again. Otherwise the second
        // read would just see the old holders' state and prove nothing about what is kept.
        waitUntilDisposed(chatHistoryMonthDaysProvider({kWriterChat, today.year(), today.month()}));
        waitUntilDisposed(chatHistoryMonthDaysProvider({kWriterChat, past.year(), past.month()}));

        injectTexts({QStringLiteral("past again")},
                    QDateTime(QDate(past.year(), past.month(), 12), QTime(12, 0)));
        // Picks a day that exists in every month and differs from today: the 28th, or the 27th
        // when today is the 28th.
        const QDate other(today.year(), today.month(), today.day() == 28 ? 27 : 28);
        injectTexts({QStringLiteral("other day")}, QDateTime(other, QTime(12, 0)));
        // The server now also has a message on the 12th, yet the answer stays the same, so it
        // comes from what was kept and not from a new read.
        QCOMPARE(monthDays(past.year(), past.month()), first);
        // The current month can still gain messages, so it is read again and shows the added day.
        QCOMPARE(monthDays(today.year(), today.month()), (QSet<QDate>{today, other}));
        // Disposed again before the sign-out, so that the last read below starts with a new holder
        // in the new session.
        waitUntilDisposed(chatHistoryMonthDaysProvider({kWriterChat, past.year(), past.month()}));

        // Another session reads the past month again.
        waitForTask(container().read(authProvider).signOut());
        signIn();
        QCOMPARE(monthDays(past.year(), past.month()),
                 (QSet<QDate>{QDate(past.year(), past.month(), 10),
                              QDate(past.year(), past.month(), 12)}));
    }

    void aFailedMonthIsTriedAgain()
    {
        connectReader();
        // The reader belongs to no such group, so loading its month ends in an error.
        const ChatTarget foreign{ChatKind::workGroup, QStringLiteral("nobodys_group"), {}};
        const auto provider = chatHistoryMonthDaysProvider({foreign, 2026, 1});
        {
            // The block limits the subscription's life: at its end nothing listens any more, and
            // the failed holder can be disposed.
            const ProviderSubscription watching = container().listen(provider, [] {});
            auto& days = container().read(provider);
            QTRY_VERIFY_WITH_TIMEOUT(!days.state().isLoading(), 30000);
            QVERIFY(!days.state().errorMessage().isEmpty());
        }
        waitUntilDisposed(provider);
        const ProviderSubscription again = container().listen(provider, [] {});
        // A kept failure would show at once as an error. Loading means that the new holder asks
        // the service again.
        QVERIFY(container().read(provider).state().isLoading());
    }
};

QTEST_MAIN(ChatHistorySearchNotifierTest)
#include "tst_chat_history_search_notifier.moc"
