/*
 * Drives the message repository as the user "reader" against a local IM service that holds a chat
 * written by "writer". Most tests call `seed`, which replaces the service, the signed-in client
 * and the repository, and then compare the pages they get with the list of texts they put in. Long
 * walks are repeated with the cursor of the previous page until `hasMore` is false. Expected hits
 * are computed from the same texts, so gaps, repeats and wrong order all show up as a difference.
 * A fake SDK replaces the service where a failure is needed.
 */
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/models/chat_contact_card_payload.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/models/chat_message_exception.h"
#include "features/chat/utils/chat_search_predicates.h"
#include "im/fake_im_sdk.h"
#include "im/message_factory.h"
#include "localserver/core/database.h"
#include "localserver/im/im_test_bench.h"
#include "support/wait_for_task.h"

#include <QTest>

#include <memory>

namespace {

// The chat as the reader sees it: the target of a one-to-one chat is the partner's id.
const ChatTarget kWriterChat{ChatKind::c2c, QStringLiteral("writer"), QStringLiteral("Writer")};

// The texts of the chat's messages, oldest first: "needle <i>" where `isHit(i)`, else "hay <i>".
QStringList textsOf(int count, const std::function<bool(int)>& isHit)
{
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        // The index makes each text unique, so comparing lists also proves order and absence of
        // repeats. The capital N matters: `isNeedle` and `newestHits` match it exactly, while the
        // searches use other spellings to show that case is ignored.
        texts.append((isHit(i) ? QStringLiteral("Needle %1") : QStringLiteral("hay %1")).arg(i));
    }
    return texts;
}

QStringList textsOfMessages(const QList<im::MessageRecord>& messages)
{
    QStringList texts;
    for (const auto& message : messages) {
        const auto* text = message.elem<im::TextElem>();
        // A message that is not a text still takes its place as an empty string, so the list keeps
        // one item per message.
        texts.append(text != nullptr ? text->text : QString());
    }
    return texts;
}

// The hits of `texts` newest first.
QStringList newestHits(const QStringList& texts)
{
    QStringList hits;
    for (auto it = texts.crbegin(); it != texts.crend(); ++it) {
        if (it->startsWith(QLatin1String("Needle"))) {
            hits.append(*it);
        }
    }
    return hits;
}

bool isNeedle(const im::MessageRecord& message)
{
    const auto* text = message.elem<im::TextElem>();
    return text != nullptr && text->text.startsWith(QLatin1String("Needle"));
}

} // namespace

// The message repository's history, lookups, searches and scans against the local IM service,
// through a real SDK client of the reading user.
class ChatMessageRepositoryTest : public QObject {
    Q_OBJECT

private:
    // The order of these members matters: they are destroyed from the last to the first, so the
    // repository goes before the client whose managers it was given, and the client before the
    // service.
    std::unique_ptr<ImTestBench> m_bench;
    std::unique_ptr<SignedInImUser> m_reader;
    std::unique_ptr<ChatMessageRepository> m_repository;

    // A fresh service holding `texts` from "writer" to "reader", oldest first.
    void seed(const QStringList& texts, qint64 clockOffset = 0)
    {
        // Taken down in dependency order before the service is replaced, as a test may call `seed`
        // more than once.
        m_repository.reset();
        m_reader.reset();
        m_bench = std::make_unique<ImTestBench>();
        QVERIFY(m_bench->isRunning());
        auto& admin = m_bench->admin();
        // Messages can only be injected between existing accounts.
        admin.setProfile(QStringLiteral("writer"), QStringLiteral("Writer"), {});
        admin.setProfile(QStringLiteral("reader"), QStringLiteral("Reader"), {});
        // Set before the injection, so that the messages are stamped with the shifted clock.
        admin.setClockOffset(clockOffset);
        inject(texts);
        // The client is created after the messages are in place, so the repository has to fetch
        // them.
        m_reader = m_bench->user(QStringLiteral("reader"));
        QVERIFY(m_reader);
        m_repository = std::make_unique<ChatMessageRepository>(m_reader->messages(),
                                                               m_reader->conversations());
    }

    // A chat of every kind of message the history pages sort: texts, pictures, videos, the IM
    // service's own files, chat files of pictures, videos and documents, contact cards and custom
    // messages of other kinds, mixed so that each category spans several walk batches.
    void seedMixedChat(int count)
    {
        seed({});
        localserver::Transaction transaction(m_bench->server().context().database());
        localserver::im::ImAdmin::Injection injection;
        injection.from = QStringLiteral("writer");
        injection.toUser = QStringLiteral("reader");
        for (int i = 0; i < count; ++i) {
            // Starts as a text; the switch below replaces the element for most residues, and 8, 9
            // and 10 keep the text.
            injection.message = *im::MessageFactory::text(QStringLiteral("hay %1").arg(i)).data;
            ChatFileMessagePayload file;
            file.fileId = QStringLiteral("f%1").arg(i);
            file.conversationId = QStringLiteral("c2c_writer");
            file.sizeBytes = 100 + i;
            file.uploadedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000);
            // 7 and 11 have no common factor, so any 11 neighbouring messages take each residue
            // once, in the scattered order 0, 7, 3, 10, 6, 2, 9, 5, 1, 8, 4. Each kind is thus
            // spread over the whole chat instead of lying in one run.
            switch ((i * 7) % 11) {
            case 0:
                injection.message.setElement(im::ImageElem{{im::ImageVariant{}}});
                break;
            case 1:
                injection.message.setElement(im::VideoElem{});
                break;
            case 2:
                injection.message.setElement(im::FileElem{{}, QStringLiteral("plain.txt"), 5});
                break;
            case 3:
            case 4:
            case 5: {
                const QString names[] = {QStringLiteral("photo.png"), QStringLiteral("clip.mp4"),
                                         QStringLiteral("notes.pdf")};
                // Residues 3, 4 and 5 pick the picture, the video and the document. All three
                // travel as a CustomElem, so the element type alone cannot tell them apart.
                file.fileName = names[(i * 7) % 11 - 3];
                injection.message.setElement(im::CustomElem{file.toJsonString(), {}, {}});
                break;
            }
            case 6:
                injection.message.setElement(
                    im::CustomElem{ChatContactCardPayload{QStringLiteral("u%1").arg(i),
                                                          QStringLiteral("Card"), std::nullopt}
                                       .toJsonString(),
                                   {},
                                   {}});
                break;
            case 7:
                // Has the element type of the cards and chat files but another content, so a walk
                // narrowed by type still meets it and the predicate must refuse it.
                injection.message.setElement(
                    im::CustomElem{QStringLiteral(R"({"biz":"something_else"})"), {}, {}});
                break;
            default:
                break;
            }
            QVERIFY(m_bench->admin().injectMessage(injection).ok());
        }
        transaction.commit();
    }

    // Every page of a category walk, newest first, as the server ids of its messages.
    QStringList walkAll(const ChatMessageRepository::MessagePredicate& predicate,
                        const QList<im::ElemType>& elemTypes)
    {
        QStringList ids;
        std::optional<im::MessageRecord> cursor;
        // The limit keeps a cursor that does not advance from looping forever; the comparison in
        // the caller fails instead.
        for (int calls = 0; calls < 100; ++calls) {
            const auto page = waitForTask(
                m_repository->loadFilteredHistory(predicate, kWriterChat, cursor, elemTypes));
            for (const auto& message : page.messages) {
                ids.append(message.msgID);
            }
            if (!page.hasMore) {
                break;
            }
            // Continues from where the scan stopped, not from the last hit: a page may hold few
            // hits or none although many messages were read.
            cursor = page.scanCursor;
        }
        return ids;
    }

    void inject(const QStringList& texts)
    {
        // One transaction spans the whole run of injections and takes effect with the commit after
        // the loop. The order of `texts` becomes the order of the chat.
        localserver::Transaction transaction(m_bench->server().context().database());
        localserver::im::ImAdmin::Injection injection;
        injection.from = QStringLiteral("writer");
        injection.toUser = QStringLiteral("reader");
        for (const QString& text : texts) {
            injection.message = *im::MessageFactory::text(text).data;
            QVERIFY(m_bench->admin().injectMessage(injection).ok());
        }
        transaction.commit();
    }

private Q_SLOTS:
    void historyPagesBackWithoutGapsOrRepeats()
    {
        // With full pages, 95 messages come as 20, 20, 20, 20 and 15, and then an empty page ends
        // the loop.
        const QStringList texts = textsOf(95, [](int) { return false; });
        seed(texts);
        QStringList seen;
        std::optional<im::MessageRecord> cursor;
        for (;;) {
            const auto page = waitForTask(m_repository->loadHistory(20, kWriterChat, cursor));
            if (page.isEmpty()) {
                break;
            }
            QVERIFY(page.size() <= 20);
            // A page is oldest first while the pages go back in time, so each new one is put in
            // front, and its first message is the cursor for the next call.
            seen = textsOfMessages(page) + seen;
            cursor = page.first();
        }
        QCOMPARE(seen, texts);
    }

    void historyOfAForeignGroupFailsWithTheServiceCode()
    {
        seed({});
        const ChatTarget foreign{ChatKind::workGroup, QStringLiteral("nobodys_group"), {}};
        try {
            waitForTask(m_repository->loadHistory(20, foreign));
            // Reached only if the call returns normally; a refusal must arrive as an exception
            // that carries a non-zero code.
            QFAIL("a group the reader is not in answered");
        } catch (const ChatMessageException& error) {
            QVERIFY(error.code() != 0);
            QVERIFY(QString::fromUtf8(error.what()).startsWith("ChatMessageException("));
        }
    }

    void findMessagesAnswersWhatExists()
    {
        seed({QStringLiteral("one"), QStringLiteral("two")});
        QVERIFY(waitForTask(m_repository->findMessages({})).isEmpty());
        const auto page = waitForTask(m_repository->loadHistory(20, kWriterChat));
        QCOMPARE(page.size(), 2);
        // The id that does not exist is left out without an error. Pages are oldest first, so
        // index 1 is "two".
        const auto found = waitForTask(
            m_repository->findMessages({page.at(1).msgID, QStringLiteral("no-such-id")}));
        QCOMPARE(textsOfMessages(found), QStringList{QStringLiteral("two")});
        QVERIFY(waitForTask(m_repository->markAsRead(kWriterChat)));
    }

    void filteredHistoryMissesNothingAcrossCalls_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("every");
        // Of 60 messages the newest 50 are numbers 10 to 59, with 25 even ones. A page takes 20,
        // so the walk must stop inside that batch and the next call must still find the other 5.
        QTest::newRow("dense: 25 hits in the newest batch") << 60 << 2;
        // Hits are 9 apart, so a batch of 50 holds at most 6 and a page of 20 needs several
        // batches.
        QTest::newRow("sparse: several batches per page") << 400 << 9;
        QTest::newRow("short chat") << 30 << 3;
    }

    void filteredHistoryMissesNothingAcrossCalls()
    {
        QFETCH(int, count);
        QFETCH(int, every);
        const QStringList texts = textsOf(count, [every](int i) { return i % every == 0; });
        seed(texts);
        QStringList found;
        std::optional<im::MessageRecord> cursor;
        for (int calls = 0; calls < 100; ++calls) {
            const auto page =
                waitForTask(m_repository->loadFilteredHistory(isNeedle, kWriterChat, cursor));
            QVERIFY(page.messages.size() <= 20);
            // The cursor is present exactly when there is more, so a caller may dereference it
            // after checking `hasMore`.
            QCOMPARE(page.scanCursor.has_value(), page.hasMore);
            found += textsOfMessages(page.messages);
            if (!page.hasMore) {
                break;
            }
            cursor = page.scanCursor;
        }
        QCOMPARE(found, newestHits(texts));
    }

    // Reading only the candidates' element types must find exactly what reading every message
    // finds, page after page.
    void categoryWalksOfTheirElementTypesFindWhatAFullWalkFinds_data()
    {
        QTest::addColumn<int>("category");
        QTest::newRow("photos and videos") << 0;
        QTest::newRow("files") << 1;
        QTest::newRow("contact cards") << 2;
    }

    void categoryWalksOfTheirElementTypesFindWhatAFullWalkFinds()
    {
        QFETCH(int, category);
        // This array, the next one and the numbers in the `_data` rows share one index; a new
        // category has to be added to all three at the same position.
        const ChatMessageRepository::MessagePredicate predicates[] = {
            isChatMediaSearchMessage, isChatFileSearchMessage, isChatContactCardMessage};
        const QList<im::ElemType> elemTypes[] = {
            chatMediaSearchElemTypes(), chatFileSearchElemTypes(), chatContactCardElemTypes()};
        seedMixedChat(600);
        // An empty type list means no narrowing: this walk reads all messages and leaves the
        // choice to the predicate, which makes it the reference.
        const QStringList everyType = walkAll(predicates[category], {});
        // Guards against an empty success, as two empty lists would also be equal. Contact cards
        // take one residue of 11, which gives 55 of 600 messages, more than two pages of 20.
        QVERIFY2(everyType.size() > 40, qPrintable(QString::number(everyType.size())));
        QCOMPARE(walkAll(predicates[category], elemTypes[category]), everyType);
    }

    void localScanPagesThroughEveryHit_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("every");
        QTest::newRow("dense: 25 hits in the newest batch") << 60 << 2;
        QTest::newRow("sparse") << 400 << 9;
        QTest::newRow("none") << 120 << 1000;
    }

    void localScanPagesThroughEveryHit()
    {
        QFETCH(int, count);
        QFETCH(int, every);
        const QStringList texts = textsOf(count, [every](int i) { return i % every == 1; });
        seed(texts);
        QStringList found;
        std::optional<im::MessageRecord> cursor;
        for (int calls = 0; calls < 100; ++calls) {
            const auto page = waitForTask(m_repository->searchTextInLocalHistory(
                QStringLiteral("  nEEdle "), kWriterChat, cursor));
            // A local scan continues through `scanCursor`; the text cursor belongs to searches on
            // the service and stays empty here.
            QVERIFY(page.cursor.isEmpty());
            QCOMPARE(page.scanCursor.has_value(), page.hasMore);
            found += textsOfMessages(page.messages);
            if (!page.hasMore) {
                break;
            }
            cursor = page.scanCursor;
        }
        QCOMPARE(found, newestHits(texts));
    }

    void localScanEndsAsTheBatchesSay_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("hasMore");
        // The position in `texts` of the message that `scanCursor` must name, or -1 for no cursor.
        // With 80 messages the batches are 30 to 79 and 0 to 29, so the oldest one read is 0.
        // `hasMore` is true there although nothing older exists, so a caller must expect a last
        // page without hits.
        QTest::addColumn<int>("cursorIndex");
        // A full batch, then a short one: has-more, continued before the short batch's oldest.
        QTest::newRow("50 then 30") << 80 << true << 0;
        QTest::newRow("one short batch") << 30 << false << -1;
    }

    void localScanEndsAsTheBatchesSay()
    {
        QFETCH(int, count);
        QFETCH(bool, hasMore);
        QFETCH(int, cursorIndex);
        // Ten apart gives 8 hits in 80 messages, below the page size of 20, so it is the batches
        // and not a full page that end the scan.
        const QStringList texts = textsOf(count, [](int i) { return i % 10 == 0; });
        seed(texts);
        const auto page =
            waitForTask(m_repository->searchTextInLocalHistory("needle", kWriterChat));
        QCOMPARE(textsOfMessages(page.messages), newestHits(texts));
        QCOMPARE(page.hasMore, hasMore);
        if (cursorIndex < 0) {
            QVERIFY(!page.scanCursor);
        } else {
            QVERIFY(page.scanCursor);
            QCOMPARE(textsOfMessages({*page.scanCursor}).first(), texts.at(cursorIndex));
        }
    }

    void blankKeywordScansNothing()
    {
        // Each message would be a hit for the right keyword, so the empty page comes from the
        // blank keyword and not from an empty chat.
        seed(textsOf(5, [](int) { return true; }));
        QCOMPARE(waitForTask(m_repository->searchTextInLocalHistory(" \t", kWriterChat)),
                 ChatMessageSearchPage{});
    }

    void searchFindsTextsByKeywordAndType_data()
    {
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("hasMore");
        // The chat holds 25 hits, so page 0 has 20 with more to come and page 1 has the last 5.
        // The third row searches the same chat under another type and finds nothing.
        QTest::newRow("first page of 25") << 0 << QList<int>{1} << 20 << true;
        QTest::newRow("last page of 25") << 1 << QList<int>{1} << 5 << false;
        QTest::newRow("only custom messages") << 0 << QList<int>{2} << 0 << false;
    }

    void searchFindsTextsByKeywordAndType()
    {
        QFETCH(int, pageIndex);
        QFETCH(QList<int>, types);
        QFETCH(int, expected);
        QFETCH(bool, hasMore);
        const QStringList texts = textsOf(50, [](int i) { return i % 2 == 0; });
        seed(texts);
        const auto page = waitForTask(m_repository->searchMessages({QStringLiteral("NEEDLE")},
                                                                   types, pageIndex, kWriterChat));
        QCOMPARE(page.messages.size(), expected);
        QCOMPARE(page.hasMore, hasMore);
        // Page 1 must be `mid(20, 5)` of the expected hits, so a page that repeats or skips a
        // message fails even when its size is right.
        QCOMPARE(textsOfMessages(page.messages), newestHits(texts).mid(pageIndex * 20, expected));
    }

    // The device's store holds only what this device has seen: a chat of 100 messages with 10
    // hits, of which the device read the newest page, is searched on the service, and the pages
    // of one search all come from there.
    void searchAsksTheServiceWhateverTheDeviceHasSeen()
    {
        const QStringList texts = textsOf(100, [](int i) { return i % 10 == 9; });
        seed(texts);
        // Puts the newest 20 messages, numbers 80 to 99, on the device. Just two of the ten hits,
        // 89 and 99, lie among them, so an answer from the device alone would be too short.
        QCOMPARE(waitForTask(m_repository->loadHistory(20, kWriterChat)).size(), 20);
        const auto all = waitForTask(m_repository->searchMessages({"needle"}, {1}, 0, kWriterChat));
        QCOMPARE(textsOfMessages(all.messages), newestHits(texts));
        QVERIFY(!all.hasMore);

        const QStringList many = textsOf(60, [](int i) { return i % 2 == 0; });
        seed(many);
        QCOMPARE(waitForTask(m_repository->loadHistory(20, kWriterChat)).size(), 20);
        const auto first =
            waitForTask(m_repository->searchMessages({"needle"}, {1}, 0, kWriterChat));
        QCOMPARE(first.messages.size(), 20);
        QVERIFY(first.hasMore);
        // The second page needs the index and also the cursor of the first. The 30 hits split into
        // 20 and 10, and the joined pages must equal the full list.
        const auto second = waitForTask(
            m_repository->searchMessages({"needle"}, {1}, 1, kWriterChat, first.cursor));
        QCOMPARE(textsOfMessages(first.messages) + textsOfMessages(second.messages),
                 newestHits(many));
        QVERIFY(!second.hasMore);
    }

    void aServiceThatFailsGivesTheEmptyPage()
    {
        im::FakeImSdk fake;
        fake.signIn(QStringLiteral("reader"));
        im::MessageRecord hit = *im::MessageFactory::text(QStringLiteral("needle")).data;
        hit.msgID = QStringLiteral("m1");
        hit.userID = QStringLiteral("writer");
        hit.timestamp = 100;
        fake.seedMessages({hit});
        ChatMessageRepository repository(fake.messageManager(), fake.conversationManager());
        // The failure is used up by the first search. The second, identical one finds the message,
        // which shows that the empty page came from the failure and that the repository does not
        // hold on to it.
        fake.state().failures.insert(QStringLiteral("searchOnService"), {6018, "cloud", 1});
        QCOMPARE(waitForTask(repository.searchMessages({"needle"}, {1}, 0, kWriterChat)),
                 ChatMessageSearchPage{});
        QCOMPARE(
            waitForTask(repository.searchMessages({"needle"}, {1}, 0, kWriterChat)).messages.size(),
            1);
    }

    void daysWithMessagesAreLocalDaysInTheWindow()
    {
        // Four messages a minute apart, from 23:58 of one local day into the next.
        const QDate day(2026, 3, 14);
        const QDateTime first(day, QTime(23, 58));
        // The offset is the wanted time minus the present one, so the service's clock reads 23:58
        // of the chosen day while the reader is set up.
        seed({}, first.toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch());
        for (int minute = 0; minute < 4; ++minute) {
            // Computed anew in each pass, so that the real time spent on the passes before does
            // not shift the stamps: 23:58, 23:59, 00:00 and 00:01.
            m_bench->admin().setClockOffset(first.toSecsSinceEpoch() + minute * 60 -
                                            QDateTime::currentSecsSinceEpoch());
            inject({QStringLiteral("at %1").arg(minute)});
        }
        const auto both = waitForTask(m_repository->loadDaysWithMessages(
            QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(2), QTime(0, 0)), kWriterChat));
        QCOMPARE(both, (QSet<QDate>{day, day.addDays(1)}));
        // The window ends at midnight, and the messages stamped 00:00 and 00:01 must not count, so
        // the end is not part of the window.
        const auto firstOnly = waitForTask(m_repository->loadDaysWithMessages(
            QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0)), kWriterChat));
        QCOMPARE(firstOnly, QSet<QDate>{day});
        const auto none = waitForTask(m_repository->loadDaysWithMessages(
            QDateTime(day.addDays(5), QTime(0, 0)), QDateTime(day.addDays(6), QTime(0, 0)),
            kWriterChat));
        QVERIFY(none.isEmpty());
    }

    // Through the service with small batches, so that a hundred batches stay quick to seed and
    // to read.
    void walksAreBoundedInBatches()
    {
        const ChatMessageRepository::WalkLimits limits{2, 2, 100};
        // 201 messages with the only hit as the oldest: 100 batches of 2 read 200 of them and
        // leave exactly the hit unread.
        seed(textsOf(100 * 2 + 1, [](int i) { return i == 0; }));
        ChatMessageRepository repository(m_reader->messages(), m_reader->conversations(), limits);
        try {
            // The window reaches a day to each side of now and holds all the messages, so the walk
            // hits the cap before it is done. A set of days has no way to say that it is
            // incomplete, hence an exception and not a partial result.
            waitForTask(repository.loadDaysWithMessages(QDateTime::currentDateTime().addDays(-1),
                                                        QDateTime::currentDateTime().addDays(1),
                                                        kWriterChat));
            QFAIL("a walk of more than 100 batches answered");
        } catch (const ChatMessageException& error) {
            QCOMPARE(error.code(), -1);
            QCOMPARE(
                error.message(),
                QStringLiteral("loadDaysWithMessages exceeded 100 batches, result incomplete"));
        }
        // The same cap ends a scan normally, because a page can report the unread rest through
        // `hasMore` and its cursor. A caller must therefore not take an empty page for the end.
        const auto page = waitForTask(repository.searchTextInLocalHistory("needle", kWriterChat));
        QVERIFY(page.messages.isEmpty());
        QVERIFY(page.hasMore);
        QVERIFY(page.scanCursor);
        // 100 batches of 2 end at the 200th newest of the 201 messages.
        QCOMPARE(textsOfMessages({*page.scanCursor}), QStringList{QStringLiteral("hay 1")});
        // A filtered walk ends its call there too, found nothing yet, and offers the rest: the
        // next call goes on and finds the oldest message.
        const auto capped = waitForTask(repository.loadFilteredHistory(isNeedle, kWriterChat));
        QVERIFY(capped.messages.isEmpty());
        QVERIFY(capped.hasMore);
        QVERIFY(capped.scanCursor);
        QCOMPARE(textsOfMessages({*capped.scanCursor}), QStringList{QStringLiteral("hay 1")});
        const auto rest =
            waitForTask(repository.loadFilteredHistory(isNeedle, kWriterChat, capped.scanCursor));
        // The cursor itself is not read again: the walk goes on with the message before "hay 1",
        // which is the last one left.
        QCOMPARE(textsOfMessages(rest.messages), QStringList{QStringLiteral("Needle 0")});
        QVERIFY(!rest.hasMore);
    }

    void messageBelongsToChatComparesTheRightId_data()
    {
        QTest::addColumn<QString>("userID");
        QTest::addColumn<QString>("groupID");
        // Stored as an int and cast back in the test, so the enum needs no meta-type declaration.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("belongs");
        QTest::newRow("partner") << "writer"
                                 << "" << int(ChatKind::c2c) << true;
        QTest::newRow("other partner") << "other"
                                       << "" << int(ChatKind::c2c) << false;
        // Ids are compared as they are, without trimming.
        QTest::newRow("padded id") << " writer"
                                   << "" << int(ChatKind::c2c) << false;
        // In a group the group id decides; the sender "someone" plays no part.
        QTest::newRow("group") << "someone"
                               << "writer" << int(ChatKind::workGroup) << true;
        // The sender's id equals the target's id, but the target is a group, so this must not
        // count as a match.
        QTest::newRow("partner in another group") << "writer"
                                                  << "g2" << int(ChatKind::workGroup) << false;
    }

    void messageBelongsToChatComparesTheRightId()
    {
        QFETCH(QString, userID);
        QFETCH(QString, groupID);
        QFETCH(int, kind);
        QFETCH(bool, belongs);
        im::MessageRecord message;
        message.userID = userID;
        message.groupID = groupID;
        const ChatTarget target{static_cast<ChatKind>(kind), QStringLiteral("writer"), {}};
        QCOMPARE(ChatMessageRepository::messageBelongsToChat(message, target), belongs);
    }
};

QTEST_GUILESS_MAIN(ChatMessageRepositoryTest)
#include "tst_chat_message_repository.moc"
