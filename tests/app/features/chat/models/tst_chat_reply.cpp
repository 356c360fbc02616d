/*
 * Checks that a reply reference survives encoding into a message's cloud data, and that decoding
 * yields a reply only for complete, well-formed data. The table pairs raw cloud data with the
 * message id expected from it, where an empty id means that no reply may be found. Malformed input
 * has to give an empty optional, so an exception would fail the row.
 */
#include "features/chat/models/chat_reply.h"

#include <QTest>

// Lets the optional serve as a test column, since Qt Test stores column values through the
// meta-type system.
Q_DECLARE_METATYPE(std::optional<QString>)

class ChatReplyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encodedRepliesDecodeUnchanged()
    {
        // Mixes a space, colons, non-Latin letters and an empty last field, all of which must come
        // back unchanged.
        const ChatReply reply{QStringLiteral("m 1"), QStringLiteral("c2c:a:b"),
                              QStringLiteral("Ли 李"), QString()};
        QCOMPARE(ChatReply::decode(reply.encode()), reply);
    }

    void decodeFindsOnlyWellFormedReplies_data()
    {
        QTest::addColumn<std::optional<QString>>("cloudData");
        QTest::addColumn<QString>("messageId");
        // Always passes a present optional, so the "empty" row differs from the "absent" row above
        // it, which passes no value at all.
        const auto row = [](const char* name, const char* json, const char* id) {
            QTest::newRow(name) << std::optional<QString>(QString::fromUtf8(json))
                                << QString::fromUtf8(id);
        };
        QTest::newRow("absent") << std::optional<QString>() << QString();
        row("empty", "", "");
        row("not JSON", "{tolvane_reply", "");
        row("array", "[]", "");
        row("no reply key", R"({"tolvane_mentions":[]})", "");
        row("reply not an object", R"({"tolvane_reply":"m1"})", "");
        // JSON has a single number type, so 1.0 equals version 1. The row also shows that the
        // other three texts may be empty.
        row("version 1.0",
            R"({"tolvane_reply":{"version":1.0,"message_id":"m1",)"
            R"("conversation_id":"","sender_name":"","preview":""}})",
            "m1");
        row("version 2",
            R"({"tolvane_reply":{"version":2,"message_id":"m1",)"
            R"("conversation_id":"","sender_name":"","preview":""}})",
            "");
        row("version as text",
            R"({"tolvane_reply":{"version":"1","message_id":"m1",)"
            R"("conversation_id":"","sender_name":"","preview":""}})",
            "");
        // The id is tested for emptiness without trimming, so a single space is a valid id.
        row("blank id kept untrimmed",
            R"({"tolvane_reply":{"version":1,"message_id":" ",)"
            R"("conversation_id":"","sender_name":"","preview":""}})",
            " ");
        row("empty id",
            R"({"tolvane_reply":{"version":1,"message_id":"",)"
            R"("conversation_id":"","sender_name":"","preview":""}})",
            "");
        // A text may be empty but not missing: the same reply with "preview":"" is accepted above.
        row("missing preview",
            R"({"tolvane_reply":{"version":1,"message_id":"m1",)"
            R"("conversation_id":"","sender_name":""}})",
            "");
        row("sender name not a text",
            R"({"tolvane_reply":{"version":1,"message_id":"m1",)"
            R"("conversation_id":"","sender_name":5,"preview":""}})",
            "");
        row("with mentions beside it",
            R"({"tolvane_reply":{"version":1,"message_id":"m2","conversation_id":"g",)"
            R"("sender_name":"s","preview":"p"},"tolvane_mentions":[]})",
            "m2");
    }

    void decodeFindsOnlyWellFormedReplies()
    {
        QFETCH(std::optional<QString>, cloudData);
        QFETCH(QString, messageId);
        const auto reply = ChatReply::decode(cloudData);
        // An empty column can stand for "no reply" because a reply with an empty id is itself
        // rejected.
        QCOMPARE(reply.has_value(), !messageId.isEmpty());
        if (reply) {
            QCOMPARE(reply->messageId, messageId);
        }
    }
};

QTEST_GUILESS_MAIN(ChatReplyTest)
#include "tst_chat_reply.moc"
