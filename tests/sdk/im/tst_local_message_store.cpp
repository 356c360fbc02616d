/*
 * Checks the on-disk message store: what it keeps across openings, which record an id names, and
 * whether its search gives the right answers. The tests open a store in a directory shared by the
 * class, write records built by textFrom or one of the two corpora, and read them back. Most
 * search tests compare the store's answer with searchByTestingEach, which scans the window and
 * applies the MessageSearch rules record by record. Two tests first give the file an older layout
 * with plain SQL, then let open bring it up to date.
 */
#include "im/local_message_store.h"
#include "im/message_json.h"
#include "support/mixed_script_texts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace im;

namespace {

const QString kPeer = QStringLiteral("bob");

// Builds a message of the conversation with bob, whichever side wrote it: userID is bob either
// way, and own decides sender and isSelf. element and elemType are set by hand and must agree, so
// code that swaps the element for another kind has to change both. The timestamp is the same for
// all, and the corpora overwrite it.
MessageRecord textFrom(bool own, const QString& clientId, const QString& msgID,
                       MessageStatus status, const QString& text)
{
    MessageRecord record;
    record.id = clientId;
    record.msgID = msgID;
    record.isSelf = own;
    record.status = status;
    record.userID = kPeer;
    record.sender = own ? QStringLiteral("alice") : kPeer;
    record.timestamp = 1000;
    record.element = TextElem{text};
    record.elemType = ElemType::Text;
    return record;
}

QString textOf(const MessageRecord& record)
{
    const auto* text = record.elem<TextElem>();
    return text != nullptr ? text->text : QString();
}

// A varied history: texts in three scripts and mixed case, texts with LIKE wildcards, custom
// elements, a recalled text, two conversations (one a group), two senders, spread over time.
QList<MessageRecord> searchCorpus()
{
    const QStringList texts{
        QStringLiteral("Hello World"),    QStringLiteral("ПРИВЕТ мир"),
        QStringLiteral("你好世界 hello"), QStringLiteral("100% sure_thing"),
        QStringLiteral("hELLo again"),    QStringLiteral("привет, Hello"),
        QStringLiteral("nothing here"),   QStringLiteral("100x surely"),
    };
    QList<MessageRecord> records;
    // The cycles of 3, 5, 7 and 8 overlap, so owner, element kind, conversation and text combine
    // in many ways. The expected totals in the data table follow from exactly these rules, so a
    // changed period, text or record count means counting them again.
    for (int i = 0; i < 40; ++i) {
        MessageRecord record = textFrom(i % 3 == 0, QStringLiteral("c%1").arg(i),
                                        QStringLiteral("m%1").arg(i, 3, 10, QLatin1Char('0')),
                                        MessageStatus::Sent, texts.at(i % texts.size()));
        record.timestamp = 1000 + i * 10;
        record.seq = QString::number(i + 1);
        if (i % 5 == 4) {
            record.element = CustomElem{QStringLiteral("hello data"), QStringLiteral("Hello"), {}};
            record.elemType = ElemType::Custom;
        }
        if (i % 7 == 6) {
            record.userID.clear();
            record.groupID = QStringLiteral("team");
        }
        // Record 12 reads "hELLo again" and lies in the chat with bob, so it would match several
        // rows if recalled messages weren't left out.
        if (i == 12) {
            record.status = MessageStatus::Recalled;
        }
        records.append(record);
    }
    return records;
}

// What the store answered before it kept search columns: every record of the window decoded and
// tested.
SearchResult searchByTestingEach(const LocalMessageStore& store, const SearchParams& params,
                                 int offset, int pageSize)
{
    // The fixed time 5000 stands for now and has to be the one the callers give to store.search,
    // or windows that count back from now would differ.
    const MessageSearch rules(params, 5000);
    QList<MessageRecord> matches;
    for (const auto& record :
         store.scan(params.conversationID, rules.windowStart(), rules.windowEnd())) {
        if (rules.matches(record)) {
            matches.append(record);
        }
    }
    return MessageSearch::page(matches.mid(offset, pageSize), static_cast<int>(matches.size()),
                               offset, pageSize);
}

// The mixed-script texts, every tenth record edited after it was stored, every ninth removed.
QList<MessageRecord> mixedScriptCorpus()
{
    const QStringList texts = mixedScriptTexts();
    QList<MessageRecord> records;
    for (int i = 0; i < 72; ++i) {
        MessageRecord record = textFrom(i % 4 == 0, QStringLiteral("x%1").arg(i),
                                        QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0')),
                                        MessageStatus::Sent, texts.at(i % texts.size()));
        record.timestamp = 2000 + i * 10;
        record.seq = QString::number(i + 1);
        if (i % 5 == 3) {
            record.userID.clear();
            record.groupID = QStringLiteral("team");
        }
        if (i % 11 == 10) {
            record.element = CustomElem{QStringLiteral("привет hello 你好"), {}, {}};
            record.elemType = ElemType::Custom;
        }
        if (i == 25) {
            record.status = MessageStatus::Recalled;
        }
        records.append(record);
    }
    return records;
}

// Each entry names conversation and message, as in "group_team/m006", in the order of the result.
// Comparing two such lists therefore checks grouping and order along with the matches.
QStringList idsOf(const SearchResult& result)
{
    QStringList ids;
    for (const auto& item : result.items) {
        for (const auto& message : item.messageList) {
            ids.append(item.conversationID + u'/' + message.msgID);
        }
    }
    return ids;
}

// Repeats the store's own naming of its file: the app id and the first 32 hex digits of the
// SHA-256 of the user id. The tests that write an older layout depend on hitting that very file;
// under another name the store would open a new, empty one beside it.
QString storeFileOf(const QString& directory, qint64 appId, const QString& userId)
{
    const QByteArray digest =
        QCryptographicHash::hash(userId.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QDir(directory).filePath(
        QStringLiteral("im_store_%1_%2.sqlite").arg(appId).arg(QString::fromLatin1(digest)));
}

} // namespace

class TestLocalMessageStore : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;

    // Alice's store holding her own sends and what bob sent her, two of bob's messages with
    // client ids chosen to collide: one with the server id of another message, one with the
    // client id of Alice's failed send. Their server ids sort above what they imitate.
    void fillWithForgeries(LocalMessageStore& store)
    {
        QVERIFY(store.open(dir.path(), 1, QStringLiteral("alice")).ok());
        QVERIFY(store
                    .putAll({
                        textFrom(false, QStringLiteral("bob-1"), QStringLiteral("m5"),
                                 MessageStatus::Sent, QStringLiteral("original")),
                        textFrom(false, QStringLiteral("m5"), QStringLiteral("mz"),
                                 MessageStatus::Sent, QStringLiteral("forged server id")),
                        textFrom(true, QStringLiteral("c1"), {}, MessageStatus::SendFailed,
                                 QStringLiteral("own failed")),
                        textFrom(false, QStringLiteral("c1"), QStringLiteral("m7"),
                                 MessageStatus::Sent, QStringLiteral("forged client id")),
                        textFrom(true, QStringLiteral("c3"), {}, MessageStatus::Sending,
                                 QStringLiteral("own sent")),
                    })
                    .ok());
        // The stored copy of an own send takes the place of its local copy.
        QVERIFY(store
                    .put(textFrom(true, QStringLiteral("c3"), QStringLiteral("m3"),
                                  MessageStatus::Sent, QStringLiteral("own sent")))
                    .ok());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir.isValid()); }

    // Runs after each data row as well as after each plain test. The rows open the same app and
    // user, hence the same file, and would otherwise find the records of the row before. The
    // stores are locals of the tests and are gone by now, which matters on Windows, where an open
    // file usually can't be deleted.
    void cleanup()
    {
        for (const auto& name : QDir(dir.path()).entryList(QDir::Files)) {
            QFile::remove(dir.filePath(name));
        }
    }

    // The inner scope destroys the first store, and opening the same file again stands in for a
    // restart. c3 was still Sending, and since nothing is left to finish that send, it has to come
    // back as SendFailed; Sent and SendFailed stay as they were.
    void survivesARestartAndFailsWhatWasInFlight()
    {
        {
            LocalMessageStore store;
            QVERIFY(store.open(dir.path(), 1, QStringLiteral("alice")).ok());
            QVERIFY(store
                        .putAll({
                            textFrom(true, QStringLiteral("c1"), QStringLiteral("m1"),
                                     MessageStatus::Sent, QStringLiteral("sent")),
                            textFrom(true, QStringLiteral("c2"), {}, MessageStatus::SendFailed,
                                     QStringLiteral("failed")),
                            textFrom(true, QStringLiteral("c3"), {}, MessageStatus::Sending,
                                     QStringLiteral("in flight")),
                        })
                        .ok());
            store.setMark(QStringLiteral("inbox_seq"), 7);
        }
        LocalMessageStore store;
        QVERIFY(store.open(dir.path(), 1, QStringLiteral("alice")).ok());
        const auto found =
            store.find({QStringLiteral("m1"), QStringLiteral("c2"), QStringLiteral("c3")});
        QCOMPARE(found.size(), 3);
        QCOMPARE(found[0].status, MessageStatus::Sent);
        QCOMPARE(textOf(found[0]), QStringLiteral("sent"));
        QCOMPARE(found[1].status, MessageStatus::SendFailed);
        QCOMPARE(found[2].status, MessageStatus::SendFailed);
        QCOMPARE(store.mark(QStringLiteral("inbox_seq")), 7);
        const auto failed = store.failedSends(c2cConversationId(kPeer), std::nullopt, std::nullopt);
        QCOMPARE(failed.size(), 2);

        // Another user on the same machine has a store of their own.
        LocalMessageStore other;
        QVERIFY(other.open(dir.path(), 1, QStringLiteral("carol")).ok());
        QVERIFY(other.find({QStringLiteral("m1"), QStringLiteral("c2")}).isEmpty());
        QCOMPARE(other.mark(QStringLiteral("inbox_seq")), 0);
    }

    // An empty expected text means that the id must name nothing. m5 is the server id of
    // "original" and also bob's client id for "forged server id", and the first has to win. c1
    // names Alice's failed send and not bob's m7. bob-1 finds nothing, because client ids count
    // for own messages alone; otherwise an id chosen by a peer could shadow another message.
    void serverIdsWinAndClientIdsNameOwnSendsOnly_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expectedText");
        QTest::newRow("a server id, also a peer's client id")
            << QStringLiteral("m5") << QStringLiteral("original");
        QTest::newRow("an own failed send, also a peer's client id")
            << QStringLiteral("c1") << QStringLiteral("own failed");
        QTest::newRow("an own send that was stored")
            << QStringLiteral("c3") << QStringLiteral("own sent");
        QTest::newRow("the forged message by its server id")
            << QStringLiteral("mz") << QStringLiteral("forged server id");
        QTest::newRow("a peer's client id") << QStringLiteral("bob-1") << QString();
        QTest::newRow("unknown") << QStringLiteral("nope") << QString();
    }

    void serverIdsWinAndClientIdsNameOwnSendsOnly()
    {
        QFETCH(QString, id);
        QFETCH(QString, expectedText);
        LocalMessageStore store;
        fillWithForgeries(store);
        const auto found = store.find({id});
        if (expectedText.isEmpty()) {
            QVERIFY(found.isEmpty());
            return;
        }
        QCOMPARE(found.size(), 1);
        QCOMPARE(textOf(found.first()), expectedText);
    }

    // QString() is a null string, which Qt binds as SQL NULL, and the old layout further down
    // declares the id column NOT NULL. One such record must not make the database refuse the
    // batch, so the record after it is looked up too.
    void keepsABatchWithARecordWithoutClientId()
    {
        LocalMessageStore store;
        QVERIFY(store.open(dir.path(), 1, QStringLiteral("alice")).ok());
        QVERIFY(store
                    .putAll({
                        textFrom(false, QString(), QStringLiteral("m1"), MessageStatus::Sent,
                                 QStringLiteral("no client id")),
                        textFrom(false, QStringLiteral("bob-2"), QStringLiteral("m2"),
                                 MessageStatus::Sent, QStringLiteral("with client id")),
                    })
                    .ok());
        const auto found = store.find({QStringLiteral("m1"), QStringLiteral("m2")});
        QCOMPARE(found.size(), 2);
        QCOMPARE(textOf(found[0]), QStringLiteral("no client id"));
        QVERIFY(found[0].id.isEmpty());
        QCOMPARE(textOf(found[1]), QStringLiteral("with client id"));
    }

    // The marks go by server id alone: m5 changes "original" and leaves mz as it was, though its
    // client id is m5 too.
    void recallsAndReadMarksFollowServerIds()
    {
        LocalMessageStore store;
        fillWithForgeries(store);
        store.markRecalled(QStringLiteral("m5"), std::nullopt);
        store.markPeerRead(QStringLiteral("m5"));
        // A mark for a server id the store has never seen touches nothing, not even a row whose
        // client id is that text.
        store.markRecalled(QStringLiteral("c1"), std::nullopt);
        const auto found = store.find({QStringLiteral("m5"), QStringLiteral("mz"),
                                       QStringLiteral("m7"), QStringLiteral("c1")});
        QCOMPARE(found.size(), 4);
        QCOMPARE(found[0].status, MessageStatus::Recalled);
        QVERIFY(found[0].isPeerRead);
        QCOMPARE(found[1].status, MessageStatus::Sent);
        QVERIFY(!found[1].isPeerRead);
        QCOMPARE(found[2].status, MessageStatus::Sent);
        QCOMPARE(found[3].status, MessageStatus::SendFailed);
    }
    // A position or period of -1 means that the parameter stays unset. The total is written out
    // for each row because the store and the scan share the MessageSearch rules: a mistake in
    // those could show on both sides alike and pass the comparison.
    void searchAnswersWhatTestingEachRecordAnswers_data()
    {
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QStringList>("keywords");
        QTest::addColumn<int>("keywordMatch");
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QStringList>("senders");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("period");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("total");
        const QString chat = c2cConversationId(kPeer);
        const QString team = QStringLiteral("group_team");
        const QList<int> text{static_cast<int>(ElemType::Text)};
        const QList<int> custom{static_cast<int>(ElemType::Custom)};
        // Twenty of the forty indices fall on one of the four hello texts. Four of them are custom
        // elements, two more belong to the group and record 12 is recalled, which leaves 13.
        QTest::newRow("latin, any case") << chat << QStringList{"HELLO"} << 0 << text
                                         << QStringList{} << -1LL << -1LL << 0 << 20 << 13;
        QTest::newRow("cyrillic, any case") << chat << QStringList{"привет"} << 0 << text
                                            << QStringList{} << -1LL << -1LL << 0 << 20 << 7;
        QTest::newRow("chinese") << QString() << QStringList{"你好"} << 0 << QList<int>{}
                                 << QStringList{} << -1LL << -1LL << 0 << 20 << 4;
        // Read as LIKE wildcards, the keyword would also fit "100x surely", with % standing for x
        // and _ for l, and the total would be 7 and not 3.
        QTest::newRow("percent and underscore are plain characters")
            << chat << QStringList{"0% sure_"} << 0 << text << QStringList{} << -1LL << -1LL << 0
            << 20 << 3;
        QTest::newRow("any of two") << chat << QStringList{"world", "again"} << 0 << QList<int>{}
                                    << QStringList{} << -1LL << -1LL << 0 << 20 << 6;
        QTest::newRow("all of two") << chat << QStringList{"hello", "привет"} << 1 << QList<int>{}
                                    << QStringList{} << -1LL << -1LL << 0 << 20 << 3;
        QTest::newRow("blank keywords ignored")
            << chat << QStringList{" ", "world"} << 0 << QList<int>{} << QStringList{} << -1LL
            << -1LL << 0 << 20 << 4;
        QTest::newRow("keyword never matches a custom element")
            << chat << QStringList{"hello"} << 0 << custom << QStringList{} << -1LL << -1LL << 0
            << 20 << 0;
        QTest::newRow("custom elements without keywords")
            << chat << QStringList{} << 0 << custom << QStringList{} << -1LL << -1LL << 0 << 20
            << 7;
        QTest::newRow("everything of the group") << team << QStringList{} << 0 << QList<int>{}
                                                 << QStringList{} << -1LL << -1LL << 0 << 20 << 5;
        QTest::newRow("every conversation, second page")
            << QString() << QStringList{"hello"} << 0 << QList<int>{} << QStringList{} << -1LL
            << -1LL << 5 << 5 << 15;
        QTest::newRow("offset past the end") << chat << QStringList{"hello"} << 0 << QList<int>{}
                                             << QStringList{} << -1LL << -1LL << 40 << 20 << 13;
        QTest::newRow("one sender") << chat << QStringList{} << 0 << text << QStringList{"alice"}
                                    << -1LL << -1LL << 0 << 20 << 8;
        // The window is 1100 up to 1200, so records 10 to 19. Of the hello texts in it, 12 is
        // recalled and 13 is in the group, leaving 10, 16 and 18.
        QTest::newRow("window before a position")
            << chat << QStringList{"hello"} << 0 << QList<int>{} << QStringList{} << 1200LL << 100LL
            << 0 << 20 << 3;
        QTest::newRow("window up to a position") << chat << QStringList{} << 0 << QList<int>{}
                                                 << QStringList{} << 1100LL << -1LL << 0 << 20 << 9;
        // A period without a position counts back from now: 5000 less 3700 is 1300, so records 30
        // to 39 without 34, which is in the group.
        QTest::newRow("window of the last period before now")
            << chat << QStringList{} << 0 << QList<int>{} << QStringList{} << -1LL << 3700LL << 0
            << 20 << 9;
        // SQLite limits the parameters of a statement, in older builds to 999 by default. bob is
        // the last of 1001 senders, so a list cut off at such a limit would find nothing instead
        // of his 23 messages.
        QStringList many;
        for (int i = 0; i < 1000; ++i) {
            many.append(QStringLiteral("nobody%1").arg(i));
        }
        QTest::newRow("more senders than a statement binds")
            << chat << QStringList{} << 0 << QList<int>{} << (many + QStringList{"bob"}) << -1LL
            << -1LL << 0 << 20 << 23;
    }

    void searchAnswersWhatTestingEachRecordAnswers()
    {
        QFETCH(QString, conversation);
        QFETCH(QStringList, keywords);
        QFETCH(int, keywordMatch);
        QFETCH(QList<int>, types);
        QFETCH(QStringList, senders);
        QFETCH(qint64, position);
        QFETCH(qint64, period);
        QFETCH(int, offset);
        QFETCH(int, pageSize);
        QFETCH(int, total);
        LocalMessageStore store;
        QVERIFY(store.open(dir.path(), 1, QStringLiteral("alice")).ok());
        QVERIFY(store.putAll(searchCorpus()).ok());
        SearchParams params;
        params.conversationID = conversation;
        params.keywords = keywords;
        params.keywordMatch = keywordMatch;
        params.elemTypes = types;
        params.senderUserIds = senders;
        if (position >= 0) {
            params.searchTimePosition = position;
        }
        if (period >= 0) {
            params.searchTimePeriod = period;
        }
        const auto found = store.search(params, MessageSearch(params, 5000), offset, pageSize);
        QVERIFY(found.ok());
        const auto expected = searchByTestingEach(store, params, offset, pageSize);
        QCOMPARE(found.data->totalCount, expected.totalCount);
        QCOMPARE(idsOf(*found.data), idsOf(expected));
        QCOMPARE(found.data->searchCursor, expected.searchCursor);
        QCOMPARE(found.data->totalCount, total);
    }

    // The keywords run from one character to several, in one script or across them, alone and in
    // pairs. Emoji make length tricky: 😀 is one code point but two units of a QString, and the
    // thumb with its skin tone is two code points and four units, so a rule based on keyword
    // length has to count the right thing.
    void indexedSearchAnswersWhatTheScanAnswers_data()
    {
        QTest::addColumn<QStringList>("keywords");
        QTest::addColumn<int>("keywordMatch");
        QTest::addColumn<QString>("conversation");
        const QString chat = c2cConversationId(kPeer);
        const auto add = [&](const char* name, const QStringList& keywords, int match,
                             const QString& conversation) {
            QTest::newRow(name) << keywords << match << conversation;
        };
        add("one chinese character", {"好"}, 0, chat);
        add("one cyrillic letter", {"я"}, 0, QString());
        add("one latin letter", {"o"}, 0, QString());
        add("one emoji", {"😀"}, 0, QString());
        add("two chinese characters", {"世界"}, 0, QString());
        add("two cyrillic letters", {"ми"}, 0, chat);
        add("two latin letters", {"he"}, 0, QString());
        add("an emoji with its skin tone", {"👍🏽"}, 0, QString());
        add("two emoji", {"😀😀"}, 0, QString());
        add("three chinese characters", {"你好世"}, 0, QString());
        add("a cyrillic word in capitals", {"ПРИВЕТ"}, 0, QString());
        add("yo in capitals", {"ЁЖИК"}, 0, QString());
        add("a latin word", {"hello"}, 0, chat);
        add("across scripts and a space", {"好的 ok"}, 0, QString());
        add("a skin tone alone", {"🏽"}, 0, QString());
        add("a letter, a space and an emoji", {"k 👍"}, 0, chat);
        add("three emoji", {"😀😀😀"}, 0, QString());
        add("a repeated letter", {"aaa"}, 0, QString());
        // This row and the next three hold quotes, operators, a column filter, a prefix star and a
        // minus, which mean something in SQLite's full-text queries. The search has to treat them
        // as plain characters, just as the scan does.
        add("quotes", {"\"quoted\""}, 0, QString());
        add("query operators as text", {"and near(a"}, 0, QString());
        add("a column filter and a prefix as text", {"col:val pre*"}, 0, QString());
        add("a leading minus as text", {"-not"}, 0, QString());
        add("nothing matches", {"нет такого"}, 0, QString());
        add("all of a long and a short", {"world", "大"}, 1, QString());
        add("all of two long", {"привет", "дела"}, 1, QString());
        add("any of two long", {"кино", "明天见"}, 0, QString());
        add("any of a long and a short", {"кино", "я"}, 0, QString());
        add("any of two short", {"я", "ok"}, 0, chat);
    }

    void indexedSearchAnswersWhatTheScanAnswers()
    {
        QFETCH(QStringList, keywords);
        QFETCH(int, keywordMatch);
        QFETCH(QString, conversation);
        LocalMessageStore store;
        QVERIFY(store.open(dir.path(), 1, QStringLiteral("alice")).ok());
        const QList<MessageRecord> corpus = mixedScriptCorpus();
        QVERIFY(store.putAll(corpus).ok());
        // Changes the store after it was filled, so that an index built at insertion and not kept
        // up would give itself away through removed or outdated texts.
        for (int i = 0; i < corpus.size(); ++i) {
            MessageRecord record = corpus.at(i);
            if (i % 9 == 8) {
                QVERIFY(store.remove(record).ok());
            } else if (i % 10 == 9 && record.elemType == ElemType::Text) {
                // The new text comes from the untouched corpus, five places on and wrapping round
                // at the end: 69 takes the text of 2. 49 looks at 54, a custom element, so textOf
                // gives nothing and the text becomes a lone exclamation mark.
                record.element = TextElem{textOf(corpus.at((i + 5) % corpus.size())) + u'!'};
                QVERIFY(store.put(record).ok());
            }
        }
        SearchParams params;
        params.conversationID = conversation;
        params.keywords = keywords;
        params.keywordMatch = keywordMatch;
        const auto expected = searchByTestingEach(store, params, 0, 100);
        for (const int pageSize : {100, 4}) {
            // The offset may reach the total: with 8 matches and size 4 the loop asks at 0, 4 and
            // 8, and the last page must be empty. With no matches it still runs once.
            for (int offset = 0; offset <= expected.totalCount; offset += pageSize) {
                const auto found =
                    store.search(params, MessageSearch(params, 5000), offset, pageSize);
                QVERIFY(found.ok());
                const auto page = searchByTestingEach(store, params, offset, pageSize);
                QCOMPARE(found.data->totalCount, page.totalCount);
                QCOMPARE(idsOf(*found.data), idsOf(page));
                QCOMPARE(found.data->searchCursor, page.searchCursor);
            }
        }
    }

    // Writes a store, takes the text index out of the file by hand and expects open to build it
    // again from the rows that are still there. Each part has its own scope, so one connection is
    // gone before the next one opens the file.
    void aStoreWithoutTheTextIndexIsIndexedWhenOpened()
    {
        {
            LocalMessageStore store;
            QVERIFY(store.open(dir.path(), 1, QStringLiteral("alice")).ok());
            QVERIFY(store.putAll(mixedScriptCorpus()).ok());
        }
        {
            // The store as the program wrote it before it kept a text index.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("unindexed"));
            db.setDatabaseName(storeFileOf(dir.path(), 1, QStringLiteral("alice")));
            QVERIFY(db.open());
            QSqlQuery query(db);
            // The table and its triggers go together, since a trigger left behind would write to a
            // missing table. user_version is a number that SQLite keeps for the application;
            // setting it to 1 marks the file as the older layout, so that open doesn't take it for
            // up to date.
            for (const auto* sql :
                 {"DROP TRIGGER messages_text_insert", "DROP TRIGGER messages_text_delete",
                  "DROP TRIGGER messages_text_update", "DROP TABLE messages_text",
                  "PRAGMA user_version = 1"}) {
                QVERIFY2(query.exec(QString::fromLatin1(sql)), sql);
            }
            query.finish();
            db.close();
        }
        // Has to come after the block, once db and query are destroyed, because Qt warns about a
        // connection that is removed while still in use.
        QSqlDatabase::removeDatabase(QStringLiteral("unindexed"));
        LocalMessageStore store;
        QVERIFY(store.open(dir.path(), 1, QStringLiteral("alice")).ok());
        for (const auto& keyword : {QStringLiteral("привет"), QStringLiteral("你好世界"),
                                    QStringLiteral("😀😀😀"), QStringLiteral("hello")}) {
            SearchParams params;
            params.keywords = {keyword};
            const auto found = store.search(params, MessageSearch(params, 5000), 0, 100);
            QVERIFY(found.ok());
            // Without this, a keyword that occurs nowhere would make the comparison below pass
            // with two empty lists.
            QVERIFY(found.data->totalCount > 0);
            QCOMPARE(idsOf(*found.data), idsOf(searchByTestingEach(store, params, 0, 100)));
        }
    }

    void searchFollowsUpdatesAndDeletions()
    {
        LocalMessageStore store;
        QVERIFY(store.open(dir.path(), 1, QStringLiteral("alice")).ok());
        auto record = textFrom(false, QStringLiteral("b1"), QStringLiteral("m1"),
                               MessageStatus::Sent, QStringLiteral("first words"));
        QVERIFY(store.put(record).ok());
        SearchParams params;
        params.keywords = {QStringLiteral("words")};
        const auto countOf = [&](const QString& keyword) {
            params.keywords = {keyword};
            return store.search(params, MessageSearch(params, 5000), 0, 20).data->totalCount;
        };
        QCOMPARE(countOf(QStringLiteral("first")), 1);
        record.element = TextElem{QStringLiteral("edited words")};
        QVERIFY(store.put(record).ok());
        QCOMPARE(countOf(QStringLiteral("first")), 0);
        QCOMPARE(countOf(QStringLiteral("EDITED")), 1);
        store.markRecalled(QStringLiteral("m1"), std::nullopt);
        QCOMPARE(countOf(QStringLiteral("edited")), 0);
        // Recalled messages are left out of a search, so a zero after removing a recalled one
        // would say nothing about remove. The record is written as Sent again first.
        record.status = MessageStatus::Sent;
        QVERIFY(store.put(record).ok());
        QVERIFY(store.remove(record).ok());
        QCOMPARE(countOf(QStringLiteral("edited")), 0);
    }

    // Fills a table of the older layout by hand and opens it twice. The first opening has to
    // upgrade it with its records intact, and the second has to find the upgraded store without
    // losing or doubling anything.
    void aStoreWithoutSearchColumnsIsUpgradedAndSearched()
    {
        const QString file = storeFileOf(dir.path(), 1, QStringLiteral("alice"));
        {
            // The store as written before it kept search columns.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old-store"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral(
                "CREATE TABLE messages (key TEXT PRIMARY KEY, id TEXT NOT NULL, msg_id TEXT, "
                "conv_id TEXT NOT NULL, seq INTEGER NOT NULL, timestamp INTEGER NOT NULL, "
                "status INTEGER NOT NULL, json BLOB NOT NULL)")));
            QVERIFY(query.exec(
                QStringLiteral("CREATE INDEX messages_conv_time ON messages(conv_id, timestamp)")));
            QVERIFY(query.prepare(QStringLiteral(
                "INSERT INTO messages (key, id, msg_id, conv_id, seq, timestamp, status, json) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")));
            for (const auto& record : searchCorpus()) {
                query.addBindValue(QString(QStringLiteral("S:") + record.msgID));
                query.addBindValue(record.id);
                query.addBindValue(record.msgID);
                query.addBindValue(record.conversationId());
                query.addBindValue(record.seqNumber());
                query.addBindValue(record.timestamp);
                query.addBindValue(static_cast<int>(record.status));
                // The json column holds the whole message, and the table has no column for the
                // text or the element type. An upgrade that fills search columns has to get both
                // from here.
                query.addBindValue(
                    QJsonDocument(messageToJson(record)).toJson(QJsonDocument::Compact));
                QVERIFY(query.exec());
            }
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("old-store"));

        SearchParams params;
        params.conversationID = c2cConversationId(kPeer);
        params.keywords = {QStringLiteral("привет")};
        params.elemTypes = {static_cast<int>(ElemType::Text)};
        for (int opening = 0; opening < 2; ++opening) {
            LocalMessageStore store;
            QVERIFY(store.open(dir.path(), 1, QStringLiteral("alice")).ok());
            const auto found = store.search(params, MessageSearch(params, 5000), 0, 20);
            QVERIFY(found.ok());
            // Seven is the total of the Cyrillic row in the search table, which has the same
            // corpus and parameters; the second opening adds the message written in the first.
            QCOMPARE(found.data->totalCount, 7 + opening);
            QCOMPARE(idsOf(*found.data), idsOf(searchByTestingEach(store, params, 0, 20)));
            // Records written after the upgrade are searched alike.
            QVERIFY(
                store
                    .put(textFrom(false, QStringLiteral("b9"), QStringLiteral("n%1").arg(opening),
                                  MessageStatus::Sent, QStringLiteral("Привет опять")))
                    .ok());
            // Both added messages have the client id b9 and differ in their server ids n0 and n1.
            // They come from bob, so they count as two, and the totals go 7 to 8, then 8 to 9.
            QCOMPARE(store.search(params, MessageSearch(params, 5000), 0, 20).data->totalCount,
                     8 + opening);
            params.keywords = {QStringLiteral("привет"), QStringLiteral("опять")};
            params.keywordMatch = 1;
            // No message of the corpus has опять, so mode 1 finds just the added ones: one, then
            // two.
            QCOMPARE(store.search(params, MessageSearch(params, 5000), 0, 20).data->totalCount,
                     1 + opening);
            params.keywords = {QStringLiteral("привет")};
            params.keywordMatch = 0;
        }
    }
};

QTEST_GUILESS_MAIN(TestLocalMessageStore)
#include "tst_local_message_store.moc"
