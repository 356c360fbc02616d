/*
 * Checks the order between commit, log sync, acknowledgement and announcement on a server that
 * runs inside the test process. SyncCounter gives a running number of log syncs, and the tests
 * compare readings taken before and after their requests. SDK users drive ordinary sends, while
 * raw sessions write many frames back to back so that batching shows. One test injects a message
 * inside a transaction of its own, and another leaves the server out and works on a database file
 * directly. The bench is rebuilt for every test function and data row, so sequences and unread
 * counts start afresh.
 */
#include "im/conversation_json.h"
#include "im/im_codes.h"
#include "im/message_json.h"
#include "im_test_bench.h"
#include "localserver/core/database.h"
#include "localserver/core/migration_runner.h"
#include "localserver/im/im_schema.h"
#include "localserver/im/im_sql.h"
#include "localserver/im/user_store.h"
#include "raw_im_client.h"
#include "sdk/im/future_wait.h"
#include "sync_counter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace im;
using im::testing::await;

namespace {

SendOptions toUser(const QString& userId)
{
    SendOptions options;
    options.receiverUserId = userId;
    return options;
}

// Reads through the server's own database object, so rows of a transaction still open there are
// counted too. A query that gives no row answers -1, which can't be mistaken for an empty table.
qint64 storedMessages(ImTestBench& bench)
{
    QSqlQuery query = bench.server().context().database().exec(
        QStringLiteral("SELECT COUNT(*) FROM im_messages"));
    return query.next() ? query.value(0).toLongLong() : -1;
}

} // namespace

// What the service acknowledges is on disk when the acknowledgement leaves, and what it
// announces has committed.
class TestImCommit : public QObject {
    Q_OBJECT

private:
    // Made in init() and dropped in cleanup(). The clients are locals of the test functions, so
    // they are gone before the server is.
    std::unique_ptr<ImTestBench> bench;

    // Connects and logs in by hand, so that a test can write frames without waiting for the answer
    // to each. Null means that either step failed; an answer without a code reads as -1 and counts
    // as a failure too.
    std::unique_ptr<RawImClient> rawSession(const QString& userId)
    {
        auto raw = std::make_unique<RawImClient>();
        const QJsonObject login{{"appId", 1},
                                {"userId", userId},
                                {"userSig", bench->signatureFor(userId)},
                                {"platform", "phone"}};
        if (!raw->open(bench->imUrl()) ||
            raw->request(QStringLiteral("login"), login).value("code").toInt(-1) != 0) {
            return nullptr;
        }
        return raw;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Before the server opens its database, so its connection counts too.
        SyncCounter::install();
    }

    void init()
    {
        bench = std::make_unique<ImTestBench>();
        QVERIFY2(bench->isRunning(), qPrintable(bench->errorString()));
    }

    void cleanup() { bench.reset(); }

    // Each request is awaited before the next one goes out, so no two can share a commit and each
    // must raise the sync count by itself.
    void everyAcknowledgementFollowsASyncOfTheLog()
    {
        auto a = bench->user(QStringLiteral("alice"));
        auto b = bench->user(QStringLiteral("bob"));
        QVERIFY(a && b);
        for (int i = 0; i < 5; ++i) {
            // Read again once the acknowledgement is in: a sync that came only after that would
            // leave both readings equal.
            const int before = SyncCounter::walSyncs();
            const auto sent = await(
                a->messages().postMessage(*a->messages().makeTextMessage(QString::number(i)).data,
                                          toUser(QStringLiteral("bob"))));
            QVERIFY(sent.ok());
            QVERIFY2(SyncCounter::walSyncs() > before,
                     "acknowledged before the log reached the disk");
        }
        // A recall and a read mark are acknowledgements too.
        const auto last = await(a->messages().loadHistory(
            {ConversationType::C2c, QStringLiteral("bob"), 1, std::nullopt}));
        // Taken after the history load, so that nothing the load may have caused is counted for
        // the recall.
        int before = SyncCounter::walSyncs();
        QVERIFY(await(a->messages().recallMessage(last.data->first())).ok());
        QVERIFY(SyncCounter::walSyncs() > before);
        before = SyncCounter::walSyncs();
        // A conversation id names the other party, so bob's side of this one is c2c_alice.
        QVERIFY(await(b->conversations().clearUnreadCount(QStringLiteral("c2c_alice"), 0, 0)).ok());
        QVERIFY(SyncCounter::walSyncs() > before);
    }

    // Twenty good sends and one broken frame go out without a wait between them. The 21 answers
    // must come in the order of the requests, and all the sends together may cost fewer than 10
    // syncs.
    void requestsReadTogetherShareOneCommit()
    {
        auto a = rawSession(QStringLiteral("alice"));
        auto b = bench->user(QStringLiteral("bob"));
        QVERIFY(a && b);
        constexpr int kSends = 20;
        // Both logins are done by now, so their syncs stay out of the difference.
        const int before = SyncCounter::walSyncs();
        // Written in one go, so the service reads them in one turn of its event loop; a bad
        // frame in the middle keeps its place among the answers.
        for (int i = 0; i < kSends; ++i) {
            // With 20 sends the broken frame goes out just before number 10, so ten answers, ids
            // 100 to 109, come ahead of its own.
            if (i == kSends / 2) {
                a->sendText(QStringLiteral("{not json"));
            }
            // Bob's client only builds the record; it is alice's raw session that writes it.
            MessageRecord text =
                *b->messages().makeTextMessage(QStringLiteral("batch %1").arg(i)).data;
            // The raw frame has no SendOptions, so the receiver is named in the record itself.
            text.userID = QStringLiteral("bob");
            a->sendText(QString::fromUtf8(
                QJsonDocument(
                    QJsonObject{{"type", "req"},
                                {"id", 100 + i},
                                {"op", "postMessage"},
                                {"params", QJsonObject{{"message", messageToJson(text)}}}})
                    .toJson(QJsonDocument::Compact)));
        }
        QList<QJsonValue> ids;
        // Runs to kSends inclusive, because the broken frame gets an answer as well.
        for (int i = 0; i <= kSends; ++i) {
            const QJsonObject answer = a->nextResponse();
            ids.append(answer.value("id"));
            QCOMPARE(answer.value("code").toInt(-1),
                     i == kSends / 2 ? code::kInvalidParameter : code::kOk);
        }
        // A frame that can't be parsed has no id to repeat, so its answer carries null.
        QCOMPARE(ids.at(kSends / 2), QJsonValue(QJsonValue::Null));
        // With the null gone the later ids move down one place: 110 goes from index 11 to 10, and
        // entry i is 100 + i throughout.
        ids.removeAt(kSends / 2);
        for (int i = 0; i < kSends; ++i) {
            // Ids start at 100 so that a missing one, which reads as 0, can't pass for the first.
            QCOMPARE(ids.at(i).toInt(), 100 + i);
        }
        // The bound is loose, not exactly one sync, because the frames may still reach the service
        // in more than one turn.
        QVERIFY2(SyncCounter::walSyncs() - before < kSends / 2,
                 qPrintable(QStringLiteral("%1 syncs for %2 sends")
                                .arg(SyncCounter::walSyncs() - before)
                                .arg(kSends)));
        QTRY_COMPARE(b->received.size(), kSends);
    }

    // Alice sends 12 messages in one burst. Bob must hear of each message, but of the conversation
    // fewer than 12 times.
    void aBatchAnnouncesEachConversationOnceAsItEnds()
    {
        auto a = rawSession(QStringLiteral("alice"));
        auto b = rawSession(QStringLiteral("bob"));
        // Carol only builds the records. Alice and bob are raw sessions, since the test needs
        // bob's events as they come over the wire.
        auto maker = bench->user(QStringLiteral("carol"));
        QVERIFY(a && b && maker);
        constexpr int kSends = 12;
        for (int i = 0; i < kSends; ++i) {
            MessageRecord text =
                *maker->messages().makeTextMessage(QStringLiteral("burst %1").arg(i)).data;
            text.userID = QStringLiteral("bob");
            a->sendText(QString::fromUtf8(
                QJsonDocument(
                    QJsonObject{{"type", "req"},
                                {"id", i},
                                {"op", "postMessage"},
                                {"params", QJsonObject{{"message", messageToJson(text)}}}})
                    .toJson(QJsonDocument::Compact)));
        }
        // Checking the answers first makes a refused send fail here and not as a timeout in the
        // wait for bob's events.
        for (int i = 0; i < kSends; ++i) {
            QCOMPARE(a->nextResponse().value("code").toInt(-1), code::kOk);
        }
        // Counts from scratch on each call, because the waiting macro evaluates it repeatedly
        // while the event loop runs.
        const auto delivered = [&b] {
            const QList<QJsonObject> events = b->events();
            return std::count_if(events.cbegin(), events.cend(), [](const QJsonObject& event) {
                return event.value("event").toString() == "newMessage";
            });
        };
        QTRY_COMPARE_WITH_TIMEOUT(delivered(), qsizetype(kSends), 10000);
        // However the sends fell into batches, each batch told bob of the conversation once,
        // and the last word is the whole burst unread with its last message.
        QList<QJsonObject> announced;
        for (const QJsonObject& event : b->events()) {
            const QString name = event.value("event").toString();
            // Both names count, as the conversation can be announced as new in one batch and as
            // changed in a later one.
            if (name == "conversationsNew" || name == "conversationsChanged") {
                announced.append(event);
            }
        }
        QVERIFY(!announced.isEmpty());
        QVERIFY2(announced.size() < kSends,
                 qPrintable(QStringLiteral("%1 announcements").arg(announced.size())));
        // Earlier announcements may show a smaller unread count, so only the last one is held to
        // 12 unread and the text "burst 11".
        const auto last = conversationFromJson(announced.last()
                                                   .value("data")
                                                   .toObject()
                                                   .value("conversations")
                                                   .toArray()
                                                   .at(0)
                                                   .toObject());
        QVERIFY(last.ok());
        QCOMPARE(last.data->unreadCount, kSends);
        QVERIFY(last.data->lastMessage.has_value());
        QCOMPARE(last.data->lastMessage->elem<TextElem>()->text,
                 QStringLiteral("burst %1").arg(kSends - 1));
    }

    void eventsWaitForTheOutermostCommit_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::newRow("committed") << true;
        QTest::newRow("rolled back") << false;
    }

    // Injects a message while a transaction of the test's own is open around the call. Nothing may
    // reach bob before that one ends; after a commit he gets one message, after a rollback neither
    // he nor the table shows a trace of it.
    void eventsWaitForTheOutermostCommit()
    {
        QFETCH(bool, commit);
        auto b = bench->user(QStringLiteral("bob"));
        QVERIFY(b);
        // Done before the outer transaction opens, so that a rollback doesn't take alice's profile
        // with it.
        bench->admin().setProfile(QStringLiteral("alice"), QStringLiteral("Alice"), {});
        const qint64 storedBefore = storedMessages(*bench);
        {
            localserver::Transaction outer(bench->server().context().database());
            localserver::im::ImAdmin::Injection message;
            message.from = QStringLiteral("alice");
            message.toUser = QStringLiteral("bob");
            message.message = *b->messages().makeTextMessage(QStringLiteral("maybe")).data;
            QVERIFY(bench->admin().injectMessage(message).ok());
            // Runs the event loop long enough for an early announcement to arrive. Without the
            // wait the empty lists below would prove nothing.
            QTest::qWait(100);
            QVERIFY2(b->received.isEmpty(), "announced before its transaction committed");
            QVERIFY(b->rows.isEmpty());
            // If commit is false, outer rolls everything back when it leaves this block.
            if (commit) {
                outer.commit();
            }
        }
        if (commit) {
            QTRY_COMPARE(b->received.size(), 1);
            QCOMPARE(storedMessages(*bench), storedBefore + 1);
            return;
        }
        // Absence can't be polled for, so this branch waits a fixed time where the other one could
        // use QTRY_COMPARE.
        QTest::qWait(100);
        QVERIFY(b->received.isEmpty());
        QVERIFY(b->rows.isEmpty());
        QCOMPARE(storedMessages(*bench), storedBefore);
        // What was rolled back left no counter behind: the next message is the pair's first.
        auto a = bench->user(QStringLiteral("alice"));
        const auto sent = await(
            a->messages().postMessage(*a->messages().makeTextMessage(QStringLiteral("now")).data,
                                      toUser(QStringLiteral("bob"))));
        QVERIFY(sent.ok());
        // Had the rolled back injection kept its number, this send would have got 2.
        QCOMPARE(sent.data->seq, QStringLiteral("1"));
        QTRY_COMPARE(b->received.size(), 1);
        QCOMPARE(b->lastRow(QStringLiteral("c2c_alice"))->unreadCount, 1);
    }

    // The users' counters are written once, as the outermost transaction commits; a part rolled
    // back inside it takes its own raises back and leaves the earlier ones.
    void countersOfARolledBackPartAreTakenBack()
    {
        // The store is called directly here, with no server around it, so the test decides where
        // each transaction begins and ends. The directory is declared first and so is removed
        // last, after the database object is gone.
        QTemporaryDir dir;
        localserver::Database database(dir.filePath(QStringLiteral("server.sqlite")));
        database.open();
        // The migrations create im_users, so they have to run before ensure() adds alice's row.
        localserver::MigrationRunner(database).apply(localserver::im::imMigrations(),
                                                     QStringLiteral("2026-01-01T00:00:00.000Z"));
        localserver::im::ImSql sql(database);
        localserver::im::UserStore users(sql);
        users.ensure(QStringLiteral("alice"), 1);
        // Reads the row itself as inbox_seq/conv_version, for example "2/1", so it shows what has
        // been written and not what the store still holds in memory. An empty string means there
        // is no row.
        const auto stored = [&] {
            auto row = database.exec(QStringLiteral("SELECT inbox_seq, conv_version FROM im_users "
                                                    "WHERE user_id = 'alice'"));
            return row.next() ? row.value(0).toString() + QLatin1Char('/') + row.value(1).toString()
                              : QString();
        };
        {
            localserver::Transaction outer(database);
            QCOMPARE(users.nextInboxSeq(QStringLiteral("alice")), 1);
            // Has to be taken before part opens: restoring goes back to this point, inbox 1 and
            // version 0.
            const qsizetype mark = users.counterMark();
            {
                // Never committed, so it rolls back at the closing brace, before the counters are
                // restored.
                localserver::Transaction part(database);
                QCOMPARE(users.nextInboxSeq(QStringLiteral("alice")), 2);
                QCOMPARE(users.nextConversationVersion(QStringLiteral("alice")), 1);
            }
            users.restoreCounters(mark);
            // Again 2 and not 3: the raise inside part is gone, while the one before the mark
            // still counts.
            QCOMPARE(users.nextInboxSeq(QStringLiteral("alice")), 2);
            QCOMPARE(users.conversationVersion(QStringLiteral("alice")), 0);
            // Two raises stand by now, yet the row is untouched until outer commits.
            QCOMPARE(stored(), QStringLiteral("0/0"));
            outer.commit();
        }
        // The inbox was raised to 1 and then 2; the version was raised only in the part that was
        // taken back.
        QCOMPARE(stored(), QStringLiteral("2/0"));
        users.forgetCounters();
        // With no transaction open the raise is in the row at once. It goes on from the stored 0
        // and leaves the inbox at 2.
        QCOMPARE(users.nextConversationVersion(QStringLiteral("alice")), 1);
        QCOMPARE(stored(), QStringLiteral("2/1"));
        sql.clear();
    }
};

QTEST_GUILESS_MAIN(TestImCommit)
#include "tst_im_commit.moc"
