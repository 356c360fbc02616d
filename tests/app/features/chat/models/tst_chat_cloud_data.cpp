/*
 * Checks, as data-driven Qt tests, the JSON text a chat message carries beside its body: quoted
 * replies, mention ranges and the sources of forwarded messages. The helpers build records and
 * drafts, and each slot runs one through an encoder or decoder and compares exact strings where
 * key order matters, or parsed members where it does not. A slot ending in _data fills the table
 * for the slot of the same name, which Qt Test runs once per row. Broken or foreign input must
 * yield "no reply" or the record's own id, while adding mentions to cloud data that is no object
 * must throw.
 */
#include "core/network/json_decode_error.h"
#include "features/chat/models/chat_mention_draft.h"
#include "features/chat/models/chat_reply.h"
#include "features/chat/models/forwarded_message_source.h"
#include "im/message_record.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

using Mention = ChatMentionDraft::MentionRange;
using OptionalText = std::optional<QString>;

// Sets just the id and a text element; the remaining fields keep their defaults, so a test depends
// on nothing else in the record.
im::MessageRecord textMessage(const QString& msgID, const QString& text)
{
    im::MessageRecord message;
    message.msgID = msgID;
    message.setElement(im::TextElem{text});
    return message;
}

// Text that does not parse gives a null document and so an empty object. A wrong encoding
// therefore shows up as a failed comparison on a missing member, not as a crash.
QJsonObject parsed(const QString& json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// Lower-case hex of the digest over the UTF-8 bytes. The encoder's text_sha256 is compared with
// this string, so both the letter case and the text encoding matter.
QString sha256(const QString& text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A draft holding `text` with one mention of user a over [start, end).
ChatMentionDraft draftWith(const QString& text, qsizetype start, qsizetype end)
{
    ChatMentionDraft draft;
    // The text has to be in place before add, because add checks its range against the current
    // text. The two -1 values stand for an unknown selection.
    draft.update(text, -1, -1);
    draft.add(start, end, QStringLiteral("a"));
    return draft;
}

} // namespace

// What a message's cloud data says about replies, mentions and forwarded sources, and how the
// composer keeps its mentions in step with the text.
class ChatCloudDataTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replyRoundTrip()
    {
        // The preview is empty on purpose: it must still be written as "" and be accepted when
        // read back, unlike a preview that is missing altogether.
        const ChatReply reply{QStringLiteral("m1"), QStringLiteral("c2c:u1:u2"),
                              QStringLiteral("Ann"), QString()};
        // Compared as a string, not as parsed JSON, so a change in key order or spacing fails here
        // as well.
        QCOMPARE(reply.encode(),
                 QStringLiteral(R"({"tolvane_reply":{"version":1,)"
                                R"("message_id":"m1","conversation_id":)"
                                R"("c2c:u1:u2","sender_name":"Ann","preview":""}})"));
        QCOMPARE(ChatReply::decode(reply.encode()), reply);
    }

    // Each row changes one thing about an otherwise readable reply. Refusal is an empty optional;
    // no row expects an exception.
    void replyDecoding_data()
    {
        QTest::addColumn<OptionalText>("cloudData");
        QTest::addColumn<bool>("decodes");

        QTest::newRow("absent") << OptionalText() << false;
        QTest::newRow("empty") << OptionalText(QString()) << false;
        QTest::newRow("group-created marker")
            << OptionalText(QStringLiteral("varmesh.system_message=group_created")) << false;
        QTest::newRow("version 2")
            << OptionalText(QStringLiteral(
                   R"({"tolvane_reply":{"version":2,"message_id":"m","conversation_id":"c",)"
                   R"("sender_name":"s","preview":"p"}})"))
            << false;
        // JSON has one number type, so 1.0 equals 1 and is accepted, while the text "1" in the
        // next row is of another type and is refused.
        QTest::newRow("version 1.0")
            << OptionalText(QStringLiteral(
                   R"({"tolvane_reply":{"version":1.0,"message_id":"m","conversation_id":"c",)"
                   R"("sender_name":"s","preview":"p"}})"))
            << true;
        QTest::newRow("version as text")
            << OptionalText(QStringLiteral(
                   R"({"tolvane_reply":{"version":"1","message_id":"m","conversation_id":"c",)"
                   R"("sender_name":"s","preview":"p"}})"))
            << false;
        QTest::newRow("empty message id")
            << OptionalText(QStringLiteral(
                   R"({"tolvane_reply":{"version":1,"message_id":"","conversation_id":"c",)"
                   R"("sender_name":"s","preview":"p"}})"))
            << false;
        // A missing preview refuses the whole reply, although replyRoundTrip shows that an empty
        // one is fine.
        QTest::newRow("missing preview")
            << OptionalText(QStringLiteral(
                   R"({"tolvane_reply":{"version":1,"message_id":"m","conversation_id":"c",)"
                   R"("sender_name":"s"}})"))
            << false;
        QTest::newRow("reply as list")
            << OptionalText(QStringLiteral(R"({"tolvane_reply":[1]})")) << false;
        // Fifty thousand nested arrays must be turned down without exhausting the stack. The
        // brackets balance, so depth is the one thing that is unusual about this text.
        QTest::newRow("deep nesting")
            << OptionalText(QStringLiteral(R"({"tolvane_reply":)") + QString(50000, u'[') +
                            QString(50000, u']') + u'}')
            << false;
    }

    void replyDecoding()
    {
        QFETCH(OptionalText, cloudData);
        QTEST(ChatReply::decode(cloudData).has_value(), "decodes");
    }

    void replyQuotingCutsAtCodePoints()
    {
        // 79 letters and then an emoji (one code point, two code units) fit 80 code points.
        const QString name = QString(79, u'a') + QStringLiteral("😀") + QStringLiteral("tail");
        // The same edge for the preview, whose limit is 240 code points: 239 letters and the first
        // emoji make 240 in 241 code units, and the second emoji is dropped.
        const QString preview = QString(239, u'b') + QStringLiteral("😀😀");
        const ChatReply reply =
            ChatReply::quoting(QStringLiteral("m1"), QStringLiteral("group_g1"), name, preview);
        QCOMPARE(reply.senderName, QString(79, u'a') + QStringLiteral("😀"));
        QCOMPARE(reply.preview, QString(239, u'b') + QStringLiteral("😀"));
        // A cut made by code units could end between the two halves of an emoji and leave a high
        // surrogate as the last unit, which is not valid text.
        QVERIFY(!reply.preview.back().isHighSurrogate());
    }

    // The selection columns describe the cursor or selection in the old text, just before the
    // edit. For "hi @Ann ", which has 8 units, typing at the end is therefore 8, 8 and not 9, 9.
    void mentionsFollowEdits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<qsizetype>("end");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<qsizetype>("selectionStart");
        QTest::addColumn<qsizetype>("selectionEnd");
        QTest::addColumn<QList<Mention>>("expected");

        const QString hiAnn = QStringLiteral("hi @Ann ");
        const Mention kept{3, 7, QStringLiteral("a")};
        QTest::newRow("typing at the end") << hiAnn << qsizetype(3) << qsizetype(7) << hiAnn + u'x'
                                           << qsizetype(8) << qsizetype(8) << QList<Mention>{kept};
        // An edit strictly inside the range drops the mention, since the text no longer reads as
        // the name that was picked.
        QTest::newRow("typing inside")
            << hiAnn << qsizetype(3) << qsizetype(7) << QStringLiteral("hi @xAnn ") << qsizetype(4)
            << qsizetype(4) << QList<Mention>{};
        // An insertion exactly at the start counts as being before the mention, so 3 to 7 moves to
        // 4 to 8 instead of being dropped.
        QTest::newRow("typing right before the at sign")
            << hiAnn << qsizetype(3) << qsizetype(7) << QStringLiteral("hi x@Ann ") << qsizetype(3)
            << qsizetype(3) << QList<Mention>{{4, 8, QStringLiteral("a")}};
        // The cursor at 3 stands behind the blank at index 2. Removing that one unit moves the
        // range back from 3 to 7 to 2 to 6.
        QTest::newRow("deleting the blank before")
            << hiAnn << qsizetype(3) << qsizetype(7) << QStringLiteral("hi@Ann ") << qsizetype(3)
            << qsizetype(3) << QList<Mention>{{2, 6, QStringLiteral("a")}};
        QTest::newRow("replacing everything")
            << hiAnn << qsizetype(3) << qsizetype(7) << QStringLiteral("x") << qsizetype(0)
            << qsizetype(8) << QList<Mention>{};
        // The cursor at 1 says that the first at sign went, so the mention at 1 to 5 survives as 0
        // to 4. The texts alone cannot tell which of the two at signs was removed.
        QTest::newRow("backspace of a stray at sign")
            << QStringLiteral("@@Ann") << qsizetype(1) << qsizetype(5) << QStringLiteral("@Ann")
            << qsizetype(1) << qsizetype(1) << QList<Mention>{{0, 4, QStringLiteral("a")}};
        // The same edit without a cursor position. The removed at sign may have been the mention's
        // own, so the mention is given up instead of being kept on a guess.
        QTest::newRow("no selection known")
            << QStringLiteral("@@Ann") << qsizetype(1) << qsizetype(5) << QStringLiteral("@Ann")
            << qsizetype(-1) << qsizetype(-1) << QList<Mention>{};
        // A selection end of 99 cannot belong to a text of 8 units. The edit must still be worked
        // out, and the letter added at the end leaves the mention at 3 to 7.
        QTest::newRow("selection past the old text")
            << hiAnn << qsizetype(3) << qsizetype(7) << hiAnn + u'x' << qsizetype(0)
            << qsizetype(99) << QList<Mention>{kept};
        QTest::newRow("cleared after a send") << hiAnn << qsizetype(3) << qsizetype(7) << QString()
                                              << qsizetype(8) << qsizetype(8) << QList<Mention>{};
    }

    void mentionsFollowEdits()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, start);
        QFETCH(qsizetype, end);
        QFETCH(QString, newText);
        QFETCH(qsizetype, selectionStart);
        QFETCH(qsizetype, selectionEnd);
        ChatMentionDraft draft = draftWith(text, start, end);
        // The second update is the edit under test; the first one, inside draftWith, only set the
        // old text.
        draft.update(newText, selectionStart, selectionEnd);
        QTEST(draft.mentions(), "expected");
        // The new text is taken over even when the edit dropped the mention.
        QCOMPARE(draft.text(), newText);
    }

    // The text in the test has 8 units, so a range counts if 0 <= start < end <= 8. The last row
    // sits exactly on both outer limits.
    void addChecksItsRange_data()
    {
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<qsizetype>("end");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("empty range") << qsizetype(5) << qsizetype(5) << false;
        QTest::newRow("past the text") << qsizetype(3) << qsizetype(9) << false;
        QTest::newRow("negative start") << qsizetype(-1) << qsizetype(2) << false;
        QTest::newRow("the whole text") << qsizetype(0) << qsizetype(8) << true;
    }

    void addChecksItsRange()
    {
        QFETCH(qsizetype, start);
        QFETCH(qsizetype, end);
        ChatMentionDraft draft;
        draft.update(QStringLiteral("hi @Ann "), -1, -1);
        draft.add(start, end, QStringLiteral("a"));
        QTEST(!draft.mentions().isEmpty(), "recorded");
    }

    void encodeCountsFromTheFirstNonBlank()
    {
        // Two blanks lead the text, so the mention at 2 is written with start 2 - 2 = 0. The
        // offset is relative to the first non-blank character, not to the draft's raw text.
        ChatMentionDraft draft = draftWith(QStringLiteral("  @Ann hello"), 2, 6);
        QCOMPARE(draft.encode(std::nullopt),
                 OptionalText(QStringLiteral(
                     R"({"tolvane_mentions":[{"user_id":"a","start":0,"text":"@Ann"}]})")));
    }

    void encodeKeepsTheReplyFirst()
    {
        const QString reply = ChatReply{QStringLiteral("m1"), QStringLiteral("group_g1"),
                                        QStringLiteral("Ann"), QStringLiteral("hi")}
                                  .encode();
        ChatMentionDraft empty;
        // Without mentions nothing is added: no cloud data stays none, and a reply comes back
        // unchanged.
        QCOMPARE(empty.encode(std::nullopt), std::nullopt);
        QCOMPARE(empty.encode(reply), OptionalText(reply));

        ChatMentionDraft draft = draftWith(QStringLiteral("@Bo"), 0, 3);
        const QString encoded = draft.encode(reply).value_or(QString());
        // Chopping the closing brace and expecting a comma proves that the mentions are appended
        // inside the reply's own object, with the reply's text untouched before them.
        QVERIFY2(encoded.startsWith(reply.chopped(1) + u','), qPrintable(encoded));
        QCOMPARE(ChatReply::decode(encoded), ChatReply::decode(reply));
        QCOMPARE(parsed(encoded).value(QStringLiteral("tolvane_mentions")).toArray().size(), 1);
    }

    void encodeRefusesCloudDataThatIsNoObject()
    {
        // The draft has no mentions, yet encode must still throw. The check on the existing cloud
        // data therefore cannot be skipped when there is nothing to add.
        ChatMentionDraft draft;
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, draft.encode(QStringLiteral("[1]")));
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, draft.encode(QStringLiteral("marker")));
    }

    void userIdsOnceInOrder()
    {
        ChatMentionDraft draft;
        // User a is mentioned twice, at 0 to 2 and 6 to 8, with b between them. The result lists a
        // once, at its first place.
        draft.update(QStringLiteral("@a @b @a"), -1, -1);
        draft.add(0, 2, QStringLiteral("a"));
        draft.add(3, 5, QStringLiteral("b"));
        draft.add(6, 8, QStringLiteral("a"));
        QCOMPARE(draft.userIds(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    // A one-to-one chat is stored locally under the partner's id, as in c2c_u2. The reference
    // names both users in sorted order instead, so it reads the same from either side; a group id
    // is passed on as it is.
    void forwardedSourceReference_data()
    {
        QTest::addColumn<OptionalText>("ownUserId");
        QTest::addColumn<OptionalText>("sourceConversationId");
        QTest::addColumn<QJsonValue>("conversationId");

        QTest::newRow("one-to-one, sorted ids")
            << OptionalText(QStringLiteral("u1")) << OptionalText(QStringLiteral("c2c_u2"))
            << QJsonValue(QStringLiteral("c2c:u1:u2"));
        QTest::newRow("own id sorts last")
            << OptionalText(QStringLiteral("u3")) << OptionalText(QStringLiteral("c2c_u2"))
            << QJsonValue(QStringLiteral("c2c:u2:u3"));
        // With the same id on both sides there is no pair to name, so the reference is null. A
        // missing own id gives null for the same reason.
        QTest::newRow("chat with oneself")
            << OptionalText(QStringLiteral("u2")) << OptionalText(QStringLiteral("c2c_u2"))
            << QJsonValue(QJsonValue::Null);
        QTest::newRow("group") << OptionalText(QStringLiteral("u1"))
                               << OptionalText(QStringLiteral("group_g1"))
                               << QJsonValue(QStringLiteral("group_g1"));
        QTest::newRow("no own id") << OptionalText() << OptionalText(QStringLiteral("c2c_u2"))
                                   << QJsonValue(QJsonValue::Null);
    }

    void forwardedSourceReference()
    {
        QFETCH(OptionalText, ownUserId);
        QFETCH(OptionalText, sourceConversationId);
        // Id and text are padded with blanks to show that both are trimmed: the id becomes m1, and
        // the digest below is that of "hi", not of " hi ".
        const QString encoded = ForwardedMessageSource::encode(
            {textMessage(QStringLiteral(" m1 "), QStringLiteral(" hi "))}, ownUserId,
            sourceConversationId);
        const QJsonObject source = parsed(encoded)
                                       .value(QStringLiteral("tolvane_forwarded_v1"))
                                       .toArray()
                                       .at(0)
                                       .toObject();
        // A key that is absent would read as undefined, which differs from null. The rows
        // expecting null thus also require conversation_id to be written out.
        QTEST(source.value(QStringLiteral("conversation_id")), "conversationId");
        QCOMPARE(source.value(QStringLiteral("message_id")), QJsonValue(QStringLiteral("m1")));
        QCOMPARE(source.value(QStringLiteral("text_sha256")), QJsonValue(sha256("hi")));
        QVERIFY(encoded.startsWith(QStringLiteral(R"({"tolvane_forwarded_v1":[{"message_id":)")));
    }

    void forwardedSourcesFitTheCap()
    {
        QList<im::MessageRecord> messages;
        for (int i = 0; i < 100; ++i) {
            // Each id has at least 66 characters and each digest 64, so a hundred sources need
            // more than 13,000 bytes before any keys are counted.
            messages.append(textMessage(QStringLiteral("msg-%1-").arg(i) + QString(60, u'x'),
                                        QStringLiteral("text %1").arg(i)));
        }
        const QString encoded = ForwardedMessageSource::encode(messages, QStringLiteral("u1"),
                                                               QStringLiteral("c2c_u2"));
        QVERIFY(encoded.toUtf8().size() <= ForwardedMessageSource::maxCloudDataBytes);
        const QJsonArray sources =
            parsed(encoded).value(QStringLiteral("tolvane_forwarded_v1")).toArray();
        // The two bounds make sure that the cap really cut the list, and that it did not cut it
        // down to almost nothing.
        QVERIFY(sources.size() > 10);
        QVERIFY(sources.size() < 100);
        for (int i = 0; i < sources.size(); ++i) {
            // Source i has to answer for message i, because resolve finds it by index. Sources may
            // therefore be dropped only from the end; a gap in the middle would shift the later
            // ones onto the wrong messages.
            QCOMPARE(ForwardedMessageSource::resolve(
                         [&] {
                             im::MessageRecord merged;
                             merged.cloudCustomData = encoded;
                             return merged;
                         }(),
                         messages.at(i), i)
                         .conversationId,
                     OptionalText(QStringLiteral("c2c:u1:u2")));
        }
        // One more source would not have fitted.
        const QString oneMore = ForwardedMessageSource::encode(
            messages.mid(0, sources.size() + 1), QStringLiteral("u1"), QStringLiteral("c2c_u2"));
        // With n sources kept, encoding the first n + 1 messages again gives n. The number kept
        // thus follows from the size and not from how many messages come after.
        QCOMPARE(parsed(oneMore).value(QStringLiteral("tolvane_forwarded_v1")).toArray().size(),
                 sources.size());
    }

    // Whenever the source cannot be used, the expected result is the record's own id and no
    // conversation, so callers get a usable message id in each row.
    void forwardedSourceResolving_data()
    {
        QTest::addColumn<QString>("cloudData");
        QTest::addColumn<QString>("recordText");
        QTest::addColumn<qsizetype>("index");
        QTest::addColumn<OptionalText>("messageId");
        QTest::addColumn<OptionalText>("conversationId");

        const QString digest = sha256(QStringLiteral("hi"));
        const QString source =
            QStringLiteral(R"({"tolvane_forwarded_v1":[{"message_id":" m1 ",)"
                           R"("conversation_id":"group_g1","text_sha256":"%1"}]})")
                .arg(digest);
        const OptionalText own(QStringLiteral("own"));
        QTest::newRow("matching source")
            << source << "hi" << qsizetype(0) << OptionalText(QStringLiteral("m1"))
            << OptionalText(QStringLiteral("group_g1"));
        // The digest was made from "hi", so a record reading "hi!" no longer matches and the
        // claimed source is ignored.
        QTest::newRow("edited text") << source << "hi!" << qsizetype(0) << own << OptionalText();
        // The array has one element, which makes index 1 the first position past its end.
        QTest::newRow("index past the array")
            << source << "hi" << qsizetype(1) << own << OptionalText();
        QTest::newRow("negative index") << source << "hi" << qsizetype(-1) << own << OptionalText();
        // The digest matches here, so it is the blank id alone that makes the reference unusable.
        QTest::newRow("blank source ids")
            << QStringLiteral(R"({"tolvane_forwarded_v1":[{"message_id":" ",)"
                              R"("conversation_id":null,"text_sha256":"%1"}]})")
                   .arg(digest)
            << "hi" << qsizetype(0) << own << OptionalText();
        QTest::newRow("element not an object")
            << QStringLiteral(R"({"tolvane_forwarded_v1":["x"]})") << "hi" << qsizetype(0) << own
            << OptionalText();
        // Foreign cloud data is passed over quietly here, whereas ChatMentionDraft::encode throws
        // on it.
        QTest::newRow("not JSON") << "varmesh.system_message=group_created"
                                  << "hi" << qsizetype(0) << own << OptionalText();
    }

    void forwardedSourceResolving()
    {
        QFETCH(QString, cloudData);
        QFETCH(QString, recordText);
        QFETCH(qsizetype, index);
        im::MessageRecord merged;
        merged.cloudCustomData = cloudData;
        // The record's id is padded, and the rows expect "own", so the fallback id is trimmed just
        // like the id taken from a source.
        const ForwardedMessageSource source = ForwardedMessageSource::resolve(
            merged, textMessage(QStringLiteral(" own "), recordText), index);
        QTEST(source.messageId, "messageId");
        QTEST(source.conversationId, "conversationId");
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(ChatCloudDataTest)
#include "tst_chat_cloud_data.moc"
