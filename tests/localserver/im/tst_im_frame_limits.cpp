/*
 * Fills a server with records of some 60,000 characters each, so that longer lists of them can't
 * fit one frame, and checks how answers are cut and continued. The setup runs once, and its bench,
 * users and id lists are shared by all test functions. Raw clients look at single answers as they
 * come over the wire; SDK clients check that paging, search and lookups end with each record once.
 * The last test drops alice's desktop session and adds a message to each group, then follows her
 * client through the sync.
 */
#include "im/frame_limits.h"
#include "im/im_codes.h"
#include "im/message_factory.h"
#include "im_test_bench.h"
#include "localserver/core/database.h"
#include "localserver/im/im_area.h"
#include "localserver/im/im_service.h"
#include "localserver/im/im_session.h"
#include "raw_im_client.h"
#include "sdk/im/future_wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

using namespace im;
using im::testing::await;

namespace {

// Answers here are a megabyte of JSON each, written and read by a sanitizer build on a machine
// that may be busy: bounds only, generous ones.
constexpr int kWaitMs = 120000;
// At 64,000 characters a message, the 70 groups bring about 4.5 million characters into one
// conversation list, and the 40 history messages below make about 2.6 million.
constexpr int kGroups = 70;
constexpr int kHistory = 40;
// Every message below is this long: together, any list of them is several frames' worth.
constexpr int kBigTextLength = 64000;

// Pads the text to exactly kBigTextLength, head included: "needle 7 " has 9 characters and is
// followed by 63,991 x's. The word needle gives the search something to find in every text, and
// the label tells the texts apart.
QString bigText(const QString& label)
{
    const QString head = QStringLiteral("needle %1 ").arg(label);
    return head + QString(kBigTextLength - head.size(), QLatin1Char('x'));
}

// Writes the parsed answer out again as compact JSON and counts its UTF-8 bytes, not characters,
// for the comparison with kMaxFrameBytes.
qint64 frameSize(const QJsonObject& frame)
{
    return QJsonDocument(frame).toJson(QJsonDocument::Compact).size();
}

QJsonObject dataOf(const QJsonObject& frame)
{
    return frame.value(QLatin1StringView("data")).toObject();
}

} // namespace

// Lists of large records never leave the service in frames above the protocol's limit: each
// answer is cut short, and the client goes on where it was cut, ending with every record once.
class TestImFrameLimits : public QObject {
    Q_OBJECT

private:
    // Shared by all the test functions: made in initTestCase() and dropped in cleanupTestCase(),
    // after the clients connected to it.
    std::unique_ptr<ImTestBench> bench;
    std::unique_ptr<SignedInImUser> alice;
    std::unique_ptr<SignedInImUser> bob;
    QStringList groups;
    // Ids of bob's 40 long messages to alice, oldest first. The paging test compares order as well
    // as content, so ids must be appended in the order of sending.
    QStringList historyIds;
    QString crowdedGroup;
    // The 70 members invited into crowdedGroup, in the order of the invitation. Alice, who creates
    // the group, is not among them.
    QStringList crowd;

    // A client of Alice's other device with nothing of its own yet: every answer comes from the
    // service. It ends the other device's client before it.
    std::unique_ptr<SignedInImUser> freshAlice()
    {
        return bench->user(QStringLiteral("alice"), QStringLiteral("Alice"),
                           QStringLiteral("phone"));
    }

    // Signs in as a phone, which leaves alice's desktop client, needed by the last test, in place.
    // Null means that the connection or the login failed.
    std::unique_ptr<RawImClient> rawAlice()
    {
        auto raw = std::make_unique<RawImClient>();
        const QJsonObject login{{"appId", 1},
                                {"userId", "alice"},
                                {"userSig", bench->signatureFor(QStringLiteral("alice"))},
                                {"platform", "phone"}};
        if (!raw->open(bench->imUrl()) ||
            raw->request(QStringLiteral("login"), login, kWaitMs).value("code").toInt(-1) != 0) {
            return nullptr;
        }
        return raw;
    }

    // A long message from Bob, through the administrator interface; answers its id.
    QString inject(const QString& toUser, const QString& toGroup, const QString& label)
    {
        // Callers name either a user or a group and pass an empty string for the other. An
        // injection that yields no id answers an empty string.
        localserver::im::ImAdmin::Injection injection;
        injection.from = QStringLiteral("bob");
        injection.toUser = toUser;
        injection.toGroup = toGroup;
        injection.message = *MessageFactory::text(bigText(label)).data;
        return bench->admin().injectMessage(injection).data.value_or(QString());
    }

    // Sends as bob through his own client and waits for the answer. A failed check returns from
    // this helper alone, before the id is appended.
    void sendBig(const SendOptions& options, const QString& label, QStringList* ids = nullptr)
    {
        const auto sent = await(bob->messages().postMessage(
                                    *bob->messages().makeTextMessage(bigText(label)).data, options),
                                kWaitMs);
        QVERIFY2(sent.ok(), qPrintable(sent.desc));
        if (ids != nullptr) {
            ids->append(sent.data->msgID);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        bench = std::make_unique<ImTestBench>();
        QVERIFY2(bench->isRunning(), qPrintable(bench->errorString()));
        alice = bench->user(QStringLiteral("alice"), QStringLiteral("Alice"));
        bob = bench->user(QStringLiteral("bob"), QStringLiteral("Bob"));
        QVERIFY(alice && bob);
        // One long message each way a user can send it.
        SendOptions toAlice;
        toAlice.receiverUserId = QStringLiteral("alice");
        // Sent before the bulk transaction opens, so it is the oldest message and entry 0 of
        // historyIds.
        sendBig(toAlice, QStringLiteral("first"), &historyIds);
        // The rest in one transaction: the service's own writes, without a sync for each.
        localserver::Transaction bulk(bench->server().context().database());
        // Alice is a member of each group and each gets one long message, so every one of these
        // rows in her conversation list carries a large last message.
        for (int i = 0; i < kGroups; ++i) {
            CreateGroupParams params;
            params.groupName = QStringLiteral("group %1").arg(i);
            params.initialMembers = {{QStringLiteral("alice")}};
            const auto created = bench->admin().createGroup(QStringLiteral("bob"), params);
            QVERIFY(created.ok());
            groups.append(*created.data);
            inject(QString(), *created.data, QStringLiteral("group %1").arg(i));
        }
        // Starts at 1 because bob's own send is already entry 0; 39 injections bring the list to
        // 40.
        for (int i = 1; i < kHistory; ++i) {
            historyIds.append(inject(QStringLiteral("alice"), QString(), QString::number(i)));
        }
        // Members whose profiles are as large as the administrator may make them.
        const QString face =
            QStringLiteral("https://faces.example/") + QString(60000, QLatin1Char('f'));
        for (int i = 0; i < kGroups; ++i) {
            // Padded to two digits, member00 to member69, so that sorting by id and the order of
            // adding agree.
            const QString id = QStringLiteral("member%1").arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY(bench->admin().setProfile(id, id, face).ok());
            crowd.append(id);
        }
        CreateGroupParams crowded;
        crowded.groupName = QStringLiteral("crowd");
        for (const auto& id : std::as_const(crowd)) {
            crowded.initialMembers.append({id});
        }
        // Alice creates this group, which makes her its 71st member and adds one more row to her
        // conversation list.
        const auto created = bench->admin().createGroup(QStringLiteral("alice"), crowded);
        QVERIFY(created.ok());
        crowdedGroup = *created.data;
        // Without this the groups, messages and profiles above would be rolled back at the end of
        // the function.
        bulk.commit();
    }

    void cleanupTestCase()
    {
        alice.reset();
        bob.reset();
        bench.reset();
    }

    void everyListAnswerFitsOneFrame_data()
    {
        // Each row names a request, the field of the answer that holds its list, and a number the
        // entries given must stay below. The message ids and the group id are filled in by the
        // test function.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QJsonObject>("params");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("asked");
        QTest::newRow("conversations")
            << "fetchConversationPage" << QJsonObject{{"nextSeq", "0"}, {"count", 100}}
            << "conversations" << 100;
        QTest::newRow("history") << "loadHistory"
                                 << QJsonObject{{"type", 1},
                                                {"peerOrGroupId", "bob"},
                                                {"count", 100}}
                                 << "messages" << kHistory;
        QTest::newRow("find") << "findMessagesByIds" << QJsonObject{} << "messages" << kHistory;
        QTest::newRow("search") << "searchMessages"
                                << QJsonObject{{"params",
                                                QJsonObject{{"keywords", QJsonArray{"needle"}},
                                                            {"page_size", 100}}}}
                                << "items" << 100;
        // The request names no count; 50 profiles with addresses of 60,000 characters would come
        // to 3 million.
        QTest::newRow("members") << "fetchGroupMembers" << QJsonObject{{"nextSeq", "0"}}
                                 << "members" << 50;
        // Since version 0 all 72 conversations are new: the 70 groups, the crowded one and the one
        // with bob.
        QTest::newRow("sync") << "syncConversations" << QJsonObject{{"sinceVersion", 0}} << "new"
                              << kGroups + 2;
    }

    void everyListAnswerFitsOneFrame()
    {
        QFETCH(QString, op);
        QFETCH(QJsonObject, params);
        QFETCH(QString, list);
        QFETCH(int, asked);
        if (op == QLatin1String("findMessagesByIds")) {
            params.insert(QStringLiteral("ids"), QJsonArray::fromStringList(historyIds));
        }
        if (op == QLatin1String("fetchGroupMembers")) {
            params.insert(QStringLiteral("groupId"), crowdedGroup);
        }
        // A raw client shows the single answer. The SDK goes on after a cut by itself for history
        // and lookups, and so would hide it.
        auto raw = rawAlice();
        QVERIFY(raw);
        const QJsonObject answer = raw->request(op, params, kWaitMs);
        QCOMPARE(answer.value("code").toInt(-1), 0);
        QVERIFY2(frameSize(answer) <= im::kMaxFrameBytes,
                 qPrintable(QStringLiteral("%1 bytes").arg(frameSize(answer))));
        const QJsonObject data = dataOf(answer);
        int given = 0;
        for (const auto& item : data.value(list).toArray()) {
            const QJsonArray inner = item.toObject().value("message_list").toArray();
            // Search hits are grouped by conversation, so the messages inside each item are
            // counted; in the other lists an item is one record.
            given += op == QLatin1String("searchMessages") ? static_cast<int>(inner.size()) : 1;
        }
        // Cut short, and the answer says where the rest is.
        QVERIFY(given > 0);
        QVERIFY(given < asked);
        // Requests differ in how they say that more follows: a continuation, an unfinished page, a
        // search cursor, or a nextSeq other than "0". One of them is enough. A missing isFinished
        // is undefined, which doesn't equal false, so it can't pass as unfinished.
        QVERIFY(data.contains("continuation") || data.value("isFinished") == false ||
                !data.value("search_cursor").toString().isEmpty() ||
                (data.contains("nextSeq") && data.value("nextSeq") != "0"));
        QVERIFY(raw->isConnected());
    }

    // A history of some element types only goes on with the same types after a cut.
    void aCutHistoryOfSomeTypesGoesOnWithThem()
    {
        auto raw = rawAlice();
        QVERIFY(raw);
        const QJsonObject history{{"type", 1}, {"peerOrGroupId", "bob"}, {"count", 100}};
        QJsonObject texts = history;
        // The repeated 1 lets the check below show that duplicates are dropped: 1, 1, 2 goes on as
        // 1, 2.
        texts.insert("elemTypes", QJsonArray{1, 1, 2});
        const QJsonObject cut = raw->request(QStringLiteral("loadHistory"), texts, kWaitMs);
        QCOMPARE(cut.value("code").toInt(-1), 0);
        QVERIFY(!dataOf(cut).value("messages").toArray().isEmpty());
        // The continuation carries the parameters of the next request. If the types were missing
        // there, the rest of the history would come unfiltered.
        const QJsonObject next =
            dataOf(cut).value("continuation").toObject().value("params").toObject();
        QCOMPARE(next.value("elemTypes").toArray(), (QJsonArray{1, 2}));

        QJsonObject pictures = history;
        // Bob sent nothing but texts, so this type matches no message: the answer is a success
        // with an empty list.
        pictures.insert("elemTypes", QJsonArray{3});
        const QJsonObject none = raw->request(QStringLiteral("loadHistory"), pictures, kWaitMs);
        QCOMPARE(none.value("code").toInt(-1), 0);
        QVERIFY(dataOf(none).value("messages").toArray().isEmpty());

        QJsonObject unknown = history;
        // A type the service doesn't know is refused with an error and not treated as one without
        // matches.
        unknown.insert("elemTypes", QJsonArray{13});
        QCOMPARE(
            raw->request(QStringLiteral("loadHistory"), unknown, kWaitMs).value("code").toInt(-1),
            im::code::kInvalidParameter);
    }

    // Follows each kind of list to its end through the SDK. The limits of 50 pages keep a cursor
    // that never finishes from hanging the test; the counts after the loop fail instead.
    void theClientPagesThroughEveryRecordOnce()
    {
        auto reader = freshAlice();
        QVERIFY(reader);

        // The conversation list of the report: 70 groups, each with one long message.
        QStringList rows;
        QString next = QStringLiteral("0");
        int pages = 0;
        for (bool finished = false; !finished && pages < 50; ++pages) {
            const auto page =
                await(reader->conversations().fetchConversationPage(next, 100), kWaitMs);
            QVERIFY2(page.ok(), qPrintable(page.desc));
            for (const auto& row : page.data->conversations) {
                rows.append(row.conversationID);
            }
            next = page.data->nextSeq;
            finished = page.data->isFinished;
        }
        // All 72 rows would fit a page of 100, so a second page means that size ended the first
        // one.
        QVERIFY(pages > 1);
        // A row given twice would make the set smaller than the list.
        QCOMPARE(QSet<QString>(rows.cbegin(), rows.cend()).size(), rows.size());
        // The 70 groups, the crowded group and the conversation with bob make 72.
        QCOMPARE(rows.size(), kGroups + 2);
        for (const auto& group : std::as_const(groups)) {
            QVERIFY(rows.contains(QStringLiteral("group_") + group));
        }

        // History and lookups come whole, in their order, as one answer of several frames.
        const auto history =
            await(reader->messages().loadHistory(
                      {ConversationType::C2c, QStringLiteral("bob"), kHistory, std::nullopt}),
                  kWaitMs);
        QVERIFY2(history.ok(), qPrintable(history.desc));
        QStringList historyOrder;
        for (const auto& message : *history.data) {
            historyOrder.append(message.msgID);
        }
        QCOMPARE(historyOrder, historyIds);
        // Search pages end early and their cursor goes on from there.
        SearchParams search;
        // The group messages contain the word needle too, so the search is held to the
        // conversation with bob.
        search.conversationID = QStringLiteral("c2c_bob");
        search.keywords = {QStringLiteral("needle")};
        search.pageSize = 100;
        QStringList hits;
        for (int page = 0; page < 50; ++page) {
            const auto result = await(reader->messages().searchOnService(search), kWaitMs);
            QVERIFY2(result.ok(), qPrintable(result.desc));
            for (const auto& item : result.data->items) {
                for (const auto& message : item.messageList) {
                    hits.append(message.msgID);
                }
            }
            if (result.data->searchCursor.isEmpty()) {
                break;
            }
            search.searchCursor = result.data->searchCursor;
        }
        QCOMPARE(QSet<QString>(hits.cbegin(), hits.cend()).size(), hits.size());
        // Compared as sets, because the order of the hits is not part of what is checked here.
        QCOMPARE(QSet<QString>(hits.cbegin(), hits.cend()),
                 QSet<QString>(historyIds.cbegin(), historyIds.cend()));

        QStringList members;
        next = QStringLiteral("0");
        pages = 0;
        do {
            const auto page = await(
                reader->groups().fetchGroupMembers(crowdedGroup, MemberFilter::All, next), kWaitMs);
            QVERIFY2(page.ok(), qPrintable(page.desc));
            for (const auto& member : page.data->members) {
                members.append(member.userID);
            }
            // "0" both starts the list and marks its end, so the loop can test it only after a
            // fetch.
            next = page.data->nextSeq;
        } while (next != QStringLiteral("0") && ++pages < 50);
        // The creator comes first, then the others in the order they were invited.
        QCOMPARE(members, QStringList{QStringLiteral("alice")} + crowd);

        // Each fresh client takes the other device's place, so the one before is done by now.
        auto older = freshAlice();
        const auto tail =
            await(older->messages().loadHistory(
                      {ConversationType::C2c, QStringLiteral("bob"), 25, history.data->at(30)}),
                  kWaitMs);
        // The message at index 30 is where the load starts and is not itself given, so the 25
        // before it are indexes 5 to 29, oldest first.
        QCOMPARE(tail.data->size(), 25);
        QCOMPARE(tail.data->first().msgID, historyIds.at(5));
        QCOMPARE(tail.data->last().msgID, historyIds.at(29));

        auto finder = freshAlice();
        QStringList wanted = historyIds;
        // Asks for the newest first, so that an answer sorted by time would fail: the result must
        // follow the order of the ids asked for.
        std::reverse(wanted.begin(), wanted.end());
        const auto found = await(finder->messages().findMessagesByIds(wanted), kWaitMs);
        QVERIFY2(found.ok(), qPrintable(found.desc));
        QStringList foundOrder;
        for (const auto& message : *found.data) {
            foundOrder.append(message.msgID);
        }
        QCOMPARE(foundOrder, wanted);
    }

    // Closes alice's desktop session on the server and changes all 70 group rows before her client
    // can return. With the inbox emptied, the sync of changed rows is all that can tell it about
    // them.
    void aResumedClientSyncsALongListOfChangedRows()
    {
        auto* area = bench->server().server().findArea<localserver::im::ImArea>();
        localserver::im::ImSession* session = nullptr;
        // Looks the session up anew on each call, since a client that logs in again gets another
        // one. Alice may have a phone session as well, hence the check of the platform.
        const auto findSession = [&] {
            session = nullptr;
            const auto sessions = area->service().core().hub().sessionsOf(QStringLiteral("alice"));
            for (auto* candidate : sessions) {
                if (candidate->platform() == QLatin1String("desktop")) {
                    session = candidate;
                }
            }
            return session != nullptr;
        };
        // The long answers above may have kept a loaded machine busy past a heartbeat: the
        // client may be logging in again.
        QTRY_VERIFY_WITH_TIMEOUT(
            findSession() && alice->sdk().loginStatus() == LoginStatus::LoggedIn, kWaitMs);
        // Emptied before the close, so that a finished sync found below belongs to this reconnect
        // and not to the first login.
        alice->log.clear();
        session->close(QStringLiteral("dropped by the test"));
        // Written before the event loop runs again, so all of it waits for the resumed client.
        localserver::Transaction bulk(bench->server().context().database());
        for (int i = 0; i < kGroups; ++i) {
            QVERIFY(!inject(QString(), groups.at(i), QStringLiteral("again %1").arg(i)).isEmpty());
        }
        // Past the inbox's retention: nothing is replayed, and the sync alone brings the rows.
        bench->server().context().database().exec(
            QStringLiteral("DELETE FROM im_inbox WHERE user_id = 'alice'"));
        // The new messages and the emptied inbox commit together, so at no point could a returning
        // client find these messages in its inbox.
        bulk.commit();
        // Waits for either outcome, so that a failed sync shows at once in the next check and not
        // after the full two minutes.
        QTRY_VERIFY_WITH_TIMEOUT(alice->log.contains(QStringLiteral("sync-finished")) ||
                                     alice->log.contains(QStringLiteral("sync-failed")),
                                 kWaitMs);
        QVERIFY(!alice->log.contains(QStringLiteral("sync-failed")));
        QCOMPARE(alice->sdk().loginStatus(), LoginStatus::LoggedIn);
        for (const auto& group : std::as_const(groups)) {
            const auto row = alice->lastRow(QStringLiteral("group_") + group);
            QVERIFY(row && row->lastMessage);
            // The setup's group texts begin with "needle group", so this beginning shows that the
            // row has the new message.
            QVERIFY(std::get<TextElem>(row->lastMessage->element)
                        .text.startsWith(QStringLiteral("needle again")));
        }
    }
};

QTEST_GUILESS_MAIN(TestImFrameLimits)
#include "tst_im_frame_limits.moc"
