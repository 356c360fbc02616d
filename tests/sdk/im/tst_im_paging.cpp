/*
 * Checks two ways in which a long answer of the SDK is continued: paging through conversations
 * with a cursor, and joining an answer that arrived in parts. The cursor tests turn a row's
 * position into text and back, and the paging test feeds the text from one page into the next
 * request while the list changes underneath. The join tests take the continuation out of one part
 * and merge the next part before or after it.
 */
#include "im/conversation_cursor.h"
#include "im/fake_im_sdk.h"
#include "im/im_codes.h"
#include "im/split_answer.h"
#include "sdk/im/future_wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace im;

namespace {

// Drops the four characters of "c2c_" to get the user id, so "c2c_p5" gives "p5". An id with
// another prefix would give a wrong userID here.
ConversationRecord row(const QString& id, qint64 activeTime, bool pinned = false)
{
    ConversationRecord record;
    record.conversationID = id;
    record.type = ConversationType::C2c;
    record.userID = id.mid(4);
    record.activeTime = activeTime;
    record.isPinned = pinned;
    return record;
}

QJsonObject json(const char* text)
{
    // Text that doesn't parse gives an empty object and no error, so a typing mistake in a row's
    // JSON shows up later, as a failed check.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

// How the SDK goes on where a page or a split answer ended.
class TestImPaging : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cursorsTravelAsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        const ConversationCursor cursor{true, 1700000000, QStringLiteral("c2c_用户 \"x\"")};
        QTest::newRow("own") << cursor.toText() << true;
        QTest::newRow("offset of old") << "40" << false;
        QTest::newRow("not base64") << "!!!" << false;
        QTest::newRow("not json") << QString::fromLatin1(QByteArray("[1,2").toBase64()) << false;
        // This row and the next decode and parse without error, so what refuses them is the check
        // of the entries: neither a text nor a 7 will do for the pinned flag.
        QTest::newRow("wrong types")
            << QString::fromLatin1(
                   QByteArray(R"(["1",2,"c"])")
                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
            << false;
        QTest::newRow("pinned not a flag")
            << QString::fromLatin1(
                   QByteArray(R"([7,2,"c"])")
                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
            << false;
        QTest::newRow("huge") << QString(100000, QLatin1Char('A')) << false;
    }

    void cursorsTravelAsText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto cursor = ConversationCursor::fromText(text);
        QCOMPARE(cursor.has_value(), valid);
        if (valid) {
            QVERIFY(cursor->pinned);
            QCOMPARE(cursor->activeTime, 1700000000);
            QCOMPARE(cursor->conversationID, QStringLiteral("c2c_用户 \"x\""));
            QCOMPARE(cursor->toText(), text);
        }
    }

    void theFakePagesAfterTheLastRowItGave()
    {
        FakeImSdk sdk;
        sdk.signIn(QStringLiteral("me"));
        for (int i = 0; i < 6; ++i) {
            sdk.state().conversations.append(row(QStringLiteral("c2c_p%1").arg(i), 100 + i));
        }
        auto& conversations = sdk.conversationManager();
        const auto first = testing::await(conversations.fetchConversationPage({}, 2));
        QCOMPARE(first.data->conversations.at(0).userID, QStringLiteral("p5"));
        QCOMPARE(first.data->conversations.at(1).userID, QStringLiteral("p4"));
        QVERIFY(!first.data->isFinished);
        // A later row moves to the top between two pages: nothing repeats, nothing is skipped.
        sdk.state().conversation(QStringLiteral("c2c_p1"))->activeTime = 200;
        QStringList rest;
        QString next = first.data->nextSeq;
        // Two more pages are enough for the rows left; the bound ends the test even if isFinished
        // never comes.
        for (int pages = 0; pages < 5; ++pages) {
            const auto page = testing::await(conversations.fetchConversationPage(next, 2));
            QVERIFY(page.ok());
            for (const auto& record : page.data->conversations) {
                rest.append(record.userID);
            }
            if (page.data->isFinished) {
                QCOMPARE(page.data->nextSeq, QStringLiteral("0"));
                break;
            }
            next = page.data->nextSeq;
        }
        QCOMPARE(rest, (QStringList{"p3", "p2", "p0"}));
        QCOMPARE(testing::await(conversations.fetchConversationPage(QStringLiteral("2"), 2)).code,
                 code::kInvalidParameter);
    }

    void splitAnswersJoin_data()
    {
        QTest::addColumn<QJsonObject>("first");
        QTest::addColumn<QJsonObject>("second");
        QTest::addColumn<QJsonObject>("joined");
        QTest::newRow("lists after")
            << json(R"({"messages":[1,2],"continuation":{"params":{"ids":["c"]}}})")
            << json(R"({"messages":[3]})") << json(R"({"messages":[1,2,3]})");
        // prepend puts the second part's list in front: [1,2] goes before [3,4]. Without the key,
        // as in the row above, it goes behind.
        QTest::newRow("lists before")
            << json(R"({"messages":[3,4],"continuation":{"params":{"count":2},"prepend":true}})")
            << json(R"({"messages":[1,2]})") << json(R"({"messages":[1,2,3,4]})");
        // Lists grow, but a single value is taken from the later part, so version ends as 9 and
        // not 5.
        QTest::newRow("values of the last part")
            << json(R"({"new":[1],"changed":[],"version":5,"continuation":{"params":{}}})")
            << json(R"({"new":[],"changed":[2],"version":9})")
            << json(R"({"new":[1],"changed":[2],"version":9})");
    }

    void splitAnswersJoin()
    {
        QFETCH(QJsonObject, first);
        QFETCH(QJsonObject, second);
        QFETCH(QJsonObject, joined);
        const auto continuation = SplitAnswer::continuationOf(first);
        QVERIFY(continuation);
        QVERIFY(!SplitAnswer::continuationOf(second));
        // Joining the first part to an empty object strips its continuation, so the key can't
        // reach the final answer.
        const QJsonObject sofar = SplitAnswer::join({}, first, false);
        QVERIFY(!sofar.contains(QStringLiteral("continuation")));
        QCOMPARE(SplitAnswer::join(sofar, second, continuation->prepend), joined);
    }
};

QTEST_GUILESS_MAIN(TestImPaging)
#include "tst_im_paging.moc"
