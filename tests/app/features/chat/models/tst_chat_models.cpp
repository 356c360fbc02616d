/*
 * Checks how a chat's identity and the two route argument types that carry it are read from JSON
 * and written back. Slots ending in _data fill a table, and Qt Test then runs the slot of the same
 * name once for each row. The expectations split bad input in two: missing, null or unknown values
 * fall back to defaults, while a target member of the wrong JSON type throws. Round trips feed
 * toJson back into fromJson, and they compare the title on its own because target equality leaves
 * it out.
 */
#include "core/network/json_decode_error.h"
#include "features/chat/models/chat_history_search_args.h"
#include "features/chat/models/chat_page_args.h"
#include "features/conversation/models/chat_target.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// Text that does not parse yields a null document, and its object() is empty. A typo in a row
// would therefore act like an empty object instead of failing here.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

ChatTarget target(ChatKind kind, const QString& id, const QString& title)
{
    return ChatTarget{kind, id, title};
}

} // namespace

// The chat's identity and the route arguments that carry it, with their JSON forms.
class ChatModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void targetFromJson_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<ChatKind>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");

        // With no title in the input, the id "g1" fills both columns.
        QTest::newRow("work group without a title takes the id")
            << json(R"({"kind":"workGroup","id":"g1"})") << ChatKind::workGroup << "g1"
            << "g1";
        // The capital W makes the kind unknown, so it falls back to c2c, while the id and title
        // beside it are still read.
        QTest::newRow("kind is compared exactly")
            << json(R"({"kind":"WorkGroup","id":"g1","title":"T"})") << ChatKind::c2c << "g1"
            << "T";
        // The title falls back to the id here too, but the id is itself empty.
        QTest::newRow("empty object") << QJsonObject() << ChatKind::c2c << ""
                                      << "";
        QTest::newRow("nulls are missing")
            << json(R"({"kind":null,"id":null,"title":null})") << ChatKind::c2c << ""
            << "";
        QTest::newRow("unknown kind is one-to-one")
            << json(R"({"kind":"group","id":"u2","title":"Anna"})") << ChatKind::c2c << "u2"
            << "Anna";
    }

    void targetFromJson()
    {
        QFETCH(QJsonObject, input);
        const ChatTarget decoded = ChatTarget::fromJson(input);
        QTEST(decoded.kind, "kind");
        QTEST(decoded.id, "id");
        QTEST(decoded.title, "title");
    }

    // A member that is present with the wrong type is an error, unlike a null or missing one. The
    // number 1 as kind must throw, although an unknown text such as "group" becomes c2c.
    void targetMembersOfAnotherTypeFail_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::newRow("kind") << json(R"({"kind":1,"id":"u1"})");
        QTest::newRow("id") << json(R"({"kind":"c2c","id":5})");
        QTest::newRow("title") << json(R"({"id":"u1","title":["x"]})");
    }

    void targetMembersOfAnotherTypeFail()
    {
        QFETCH(QJsonObject, input);
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, ChatTarget::fromJson(input));
    }

    void targetEqualityIgnoresTheTitle()
    {
        QCOMPARE(target(ChatKind::c2c, "u1", "A"), target(ChatKind::c2c, "u1", "B"));
        // Equal values must hash alike for hashed containers to work, so the title has to stay out
        // of the hash as well.
        QCOMPARE(qHash(target(ChatKind::c2c, "u1", "A")), qHash(target(ChatKind::c2c, "u1", "B")));
        // The same id under another kind is another chat.
        QVERIFY(target(ChatKind::c2c, "g1", "") != target(ChatKind::workGroup, "g1", ""));
    }

    void targetJsonAndConversationId()
    {
        const ChatTarget group = target(ChatKind::workGroup, "g1", "Team");
        QCOMPARE(group.conversationId(), QStringLiteral("group_g1"));
        // The id goes in untrimmed: " u1" keeps its space after the prefix.
        QCOMPARE(target(ChatKind::c2c, " u1", "").conversationId(), QStringLiteral("c2c_ u1"));
        // QJsonObject keeps its keys sorted, so this text does not depend on the order in which
        // toJson inserts them.
        QCOMPARE(QJsonDocument(group.toJson()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"id":"g1","kind":"workGroup","title":"Team"})"));
        QCOMPARE(ChatTarget::fromJson(group.toJson()).title, QStringLiteral("Team"));
    }

    void pageArgsJson()
    {
        ChatPageArgs args{target(ChatKind::c2c, "u2", "Anna"), std::nullopt};
        QCOMPARE(args.toJson().keys(), (QStringList{"target", "type"}));
        // An empty id is left out of the JSON just like an absent one.
        args.locateMessageId = QString();
        QCOMPARE(args.toJson().keys(), (QStringList{"target", "type"}));
        args.locateMessageId = QStringLiteral(" m1 ");
        // Writing keeps the spaces and reading trims them, so " m1 " comes back from the round
        // trip as "m1".
        QCOMPARE(args.toJson().value("locateMessageId").toString(), QStringLiteral(" m1 "));
        QCOMPARE(ChatPageArgs::fromJson(args.toJson()).locateMessageId, QStringLiteral("m1"));
    }

    void pageArgsFromJson()
    {
        // The id is blank once trimmed and so counts as absent, and the missing target becomes a
        // default one.
        const ChatPageArgs blank =
            ChatPageArgs::fromJson(json(R"({"type":"chatPageArgs","locateMessageId":"  "})"));
        QCOMPARE(blank.target, ChatTarget());
        QCOMPARE(blank.target.title, QString());
        QVERIFY(!blank.locateMessageId);

        // A target that is not an object is read as an empty target and does not throw.
        const ChatPageArgs notAnObject =
            ChatPageArgs::fromJson(json(R"({"type":"chatPageArgs","target":"u1"})"));
        QCOMPARE(notAnObject.target.id, QString());
    }

    void historySearchArgs_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<ChatHistorySearchCategory>("category");
        QTest::addColumn<QString>("id");

        QTest::newRow("media") << json(R"({"target":{"kind":"c2c","id":"u1"},"category":"media"})")
                               << ChatHistorySearchCategory::media << "u1";
        QTest::newRow("unknown category") << json(R"({"target":{"id":"u1"},"category":"photos"})")
                                          << ChatHistorySearchCategory::search << "u1";
        // Only the bare enumerator name matches, so the qualified form falls back to search just
        // as "photos" does.
        QTest::newRow("qualified name is unknown")
            << json(R"({"target":{"id":"u1"},"category":"ChatHistorySearchCategory::files"})")
            << ChatHistorySearchCategory::search << "u1";
        QTest::newRow("missing category and target")
            << QJsonObject() << ChatHistorySearchCategory::search << "";
    }

    void historySearchArgs()
    {
        QFETCH(QJsonObject, input);
        const ChatHistorySearchArgs args = ChatHistorySearchArgs::fromJson(input);
        QTEST(args.category, "category");
        QTEST(args.target.id, "id");
        // Also covers the fallback rows: "photos" has become search by now, and search must
        // survive being written and read again.
        QCOMPARE(ChatHistorySearchArgs::fromJson(args.toJson()), args);
    }
};

QTEST_GUILESS_MAIN(ChatModelsTest)
#include "tst_chat_models.moc"
