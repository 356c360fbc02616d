/*
 * Checks how message and conversation records are turned into cache JSON and back, which messages
 * may be created, quoted, forwarded or merged, and which ones a search accepts. sentRecord fills a
 * message for a given element type, and most of the message tests build on it: the round trips
 * compare it whole after encoding and decoding, while the rejection test encodes a good record,
 * spoils one key and expects an error. The tests share no state; each builds its own records.
 */
#include "im/conversation_json.h"
#include "im/im_codes.h"
#include "im/message_factory.h"
#include "im/message_json.h"
#include "im/message_search.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace im;

namespace {

// Builds a group message sent by u1 and fills field after field with a value that can be told from
// an empty one, so that a field lost by the encoder or decoder breaks the comparison in the round
// trips. A new field of MessageRecord needs such a value here too, or losing it goes unnoticed.
MessageRecord sentRecord(const QString& msgID, ElemType type)
{
    MessageRecord record = MessageFactory::blank();
    record.msgID = msgID;
    // The sequence is text in the record but a number in the JSON, so it has to be digits.
    record.seq = QStringLiteral("42");
    record.status = MessageStatus::Sent;
    record.groupID = QStringLiteral("grp1");
    record.sender = QStringLiteral("u1");
    record.nickName = QStringLiteral("Аня");
    record.faceUrl = QStringLiteral("https://x/face.png");
    record.nameCard = QStringLiteral("名片");
    record.senderRole = member_role::kOwner;
    record.friendRemark = QStringLiteral("remark");
    record.cloudCustomData = QStringLiteral("{\"tolvane_reply\":1}");
    record.groupAtUserList = {QStringLiteral("u2"), QString::fromLatin1(kMentionAll)};
    record.needReadReceipt = true;
    record.isPeerRead = true;
    record.isRead = true;
    record.riskTypeIdentified = 3;
    record.sentByService = true;
    record.offlinePushInfo =
        OfflinePushInfo{QStringLiteral("t"), QStringLiteral("d"), QStringLiteral("{}"), false};
    record.quote = QuoteRef{QStringLiteral("m0"), QStringLiteral("u2"), QStringLiteral("7"), 99,
                            QStringLiteral("hi")};
    record.revoker = UserProfile{QStringLiteral("u1"), QStringLiteral("n"), QStringLiteral("f")};
    record.excludedFromLastMessage = true;
    switch (type) {
    case ElemType::Text:
        record.setElement(TextElem{QStringLiteral("Привет 你好")});
        break;
    case ElemType::Custom:
        record.setElement(CustomElem{QStringLiteral("{\"biz\":1}"), QStringLiteral("[File] a"),
                                     QStringLiteral("ext")});
        break;
    case ElemType::Image:
        record.setElement(ImageElem{{{ImageVariantType::Thumbnail, QStringLiteral("t"), 1, 2, 3},
                                     {ImageVariantType::Original, QStringLiteral("o"), 4, 5, 6}}});
        break;
    case ElemType::Sound:
        record.setElement(SoundElem{QStringLiteral("s"), 7, 8});
        break;
    case ElemType::Video:
        record.setElement(VideoElem{QStringLiteral("v"), 9, QStringLiteral("snap"), 10});
        break;
    case ElemType::File:
        record.setElement(FileElem{QStringLiteral("f"), QStringLiteral("a.pdf"), 11});
        break;
    case ElemType::Location:
        // The two coordinates differ, so swapping them in the JSON on one side breaks the round
        // trip.
        record.setElement(LocationElem{QStringLiteral("here"), 37.6, 55.75});
        break;
    case ElemType::Face:
        record.setElement(FaceElem{5, QStringLiteral("smile")});
        break;
    case ElemType::GroupTips: {
        GroupTipsElem tips;
        tips.type = GroupTipsType::InfoChanged;
        tips.groupID = QStringLiteral("grp1");
        tips.opMember.userID = QStringLiteral("u1");
        tips.memberList = {
            GroupMember{QStringLiteral("u2"), QStringLiteral("B"), {}, {}, {}, 1, 5}};
        tips.groupChangeInfoList = {{1, QStringLiteral("New name")}};
        record.setElement(tips);
        break;
    }
    // The recursion asks for text elements alone, so it ends after one step. The outer merger
    // holds a plain message and a second merger, which makes the round trip pass through two
    // levels of nesting.
    case ElemType::Merger: {
        MessageRecord inner = sentRecord(QStringLiteral("inner"), ElemType::Text);
        MessageRecord nested = sentRecord(QStringLiteral("nested"), ElemType::Text);
        nested.setElement(MergerElem{QStringLiteral("nested"),
                                     {},
                                     QStringLiteral("[History]"),
                                     {inner},
                                     QStringLiteral("ref/1")});
        record.setElement(MergerElem{QStringLiteral("Chat history"),
                                     {QStringLiteral("a: hi"), QStringLiteral("b: yo")},
                                     QStringLiteral("[Chat history]"),
                                     {inner, nested},
                                     QStringLiteral("ref")});
        break;
    }
    case ElemType::GroupReport:
    case ElemType::Stream:
    case ElemType::None:
        // No content is supplied for these types, just the type itself.
        record.setLabelOnlyElement(type);
        break;
    }
    return record;
}

} // namespace

class TestImRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void messageJsonRoundTrips_data()
    {
        QTest::addColumn<int>("type");
        // The values 0 to 12 are thirteen types, as many as the switch in sentRecord has cases.
        // The bound is a plain number, so a type added to ElemType needs it raised.
        for (int type = 0; type <= 12; ++type) {
            QTest::addRow("elem %d", type) << type;
        }
    }

    void messageJsonRoundTrips()
    {
        QFETCH(int, type);
        const MessageRecord record = sentRecord(QStringLiteral("m1"), static_cast<ElemType>(type));
        // Through text, as the caches keep it.
        const QByteArray text = QJsonDocument(messageToJson(record)).toJson();
        const auto decoded = messageFromJson(QJsonDocument::fromJson(text).object());
        QVERIFY2(decoded.ok(), qPrintable(decoded.desc));
        QCOMPARE(*decoded.data, record);
    }

    // Pins the key names and number codes themselves. A round trip would still pass if encoder and
    // decoder changed a key together, but JSON already in a cache would no longer be read.
    void messageJsonUsesTheCacheKeys()
    {
        const QJsonObject json = messageToJson(sentRecord(QStringLiteral("m1"), ElemType::Text));
        QCOMPARE(json.value("message_msg_id").toString(), QStringLiteral("m1"));
        // A group message has its bare group id here, without the "group_" prefix that
        // conversation ids carry.
        QCOMPARE(json.value("message_conv_id").toString(), QStringLiteral("grp1"));
        QCOMPARE(json.value("message_conv_type").toInt(), 2);
        QCOMPARE(json.value("message_seq").toInteger(), 42);
        QCOMPARE(json.value("message_status").toInt(), 2);
        QCOMPARE(json.value("message_elem_array")
                     .toArray()
                     .first()
                     .toObject()
                     .value("text_elem_text")
                     .toString(),
                 QStringLiteral("Привет 你好"));
        QCOMPARE(json.value("message_sender_profile").toObject().value("nick_name").toString(),
                 QStringLiteral("Аня"));
    }

    void messageDecoderRejectsWrongTypes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("msg id number") << "message_msg_id" << QJsonValue(5);
        QTest::newRow("seq text") << "message_seq" << QJsonValue("12");
        // JSON numbers may be fractional or far too large: 1.5 isn't whole and 1e300 is beyond 64
        // bits, so neither may be cut down to some sequence number.
        QTest::newRow("seq fraction") << "message_seq" << QJsonValue(1.5);
        QTest::newRow("seq huge") << "message_seq" << QJsonValue(1e300);
        QTest::newRow("status unknown") << "message_status" << QJsonValue(4);
        QTest::newRow("self flag text") << "message_is_from_self" << QJsonValue("true");
        QTest::newRow("elems object") << "message_elem_array" << QJsonValue(QJsonObject{});
        QTest::newRow("elem not object") << "message_elem_array" << QJsonValue(QJsonArray{1});
        // An element type outside the known ones is an error and doesn't turn into an empty
        // element.
        QTest::newRow("unknown elem")
            << "message_elem_array" << QJsonValue(QJsonArray{QJsonObject{{"elem_type", 99}}});
        QTest::newRow("text elem number")
            << "message_elem_array"
            << QJsonValue(QJsonArray{QJsonObject{{"elem_type", 1}, {"text_elem_text", 3}}});
        QTest::newRow("at list of numbers")
            << "message_group_at_user_array" << QJsonValue(QJsonArray{1, 2});
        QTest::newRow("profile array") << "message_sender_profile" << QJsonValue(QJsonArray{});
        QTest::newRow("rand negative") << "message_rand" << QJsonValue(-1);
        QTest::newRow("risk text") << "message_risk_type_identified" << QJsonValue("0");
        QTest::newRow("service mark text") << "message_sent_by_service" << QJsonValue("true");
    }

    void messageDecoderRejectsWrongTypes()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject json = messageToJson(sentRecord(QStringLiteral("m1"), ElemType::Text));
        // insert replaces the value already stored under the key, so everything else in the
        // message stays valid and the error can come from this key alone.
        json.insert(key, value);
        const auto decoded = messageFromJson(json);
        QCOMPARE(decoded.code, code::kInvalidParameter);
        QVERIFY(!decoded.data);
    }

    // An absent key and a null mean the same: the field takes its default. That is the line
    // between this test and the wrong types above, where a value is present but of another kind.
    void messageDecoderTakesDefaultsForAbsentAndNull()
    {
        const auto empty = messageFromJson(QJsonObject{});
        QVERIFY(empty.ok());
        QCOMPARE(empty.data->seq, QStringLiteral("0"));
        QCOMPARE(empty.data->elemType, ElemType::None);
        const auto nullRisk = messageFromJson(QJsonObject{
            {"message_risk_type_identified", QJsonValue::Null}, {"message_msg_id", "m"}});
        QVERIFY(nullRisk.ok());
        QCOMPARE(nullRisk.data->riskTypeIdentified, 0);
        QCOMPARE(nullRisk.data->msgID, QStringLiteral("m"));
    }

    // Wraps the leaf forty times from the inside out, so m39 is the outermost message and m0 holds
    // the leaf. The decoder has to refuse the whole message at some depth below that, since a
    // decoder that follows each level with a call would otherwise let the data decide how deep the
    // stack grows. The two levels that sentRecord builds must still pass.
    void deeplyNestedMergesAreRefused()
    {
        QJsonObject json{{"message_msg_id", "leaf"}};
        for (int depth = 0; depth < 40; ++depth) {
            json = QJsonObject{
                {"message_msg_id", QStringLiteral("m%1").arg(depth)},
                {"message_elem_array",
                 QJsonArray{QJsonObject{{"elem_type", 10},
                                        {"merger_elem_message_array", QJsonArray{json}}}}}};
        }
        QCOMPARE(messageFromJson(json).code, code::kInvalidParameter);
    }

    // Covers a group conversation with its fields filled and a one-to-one conversation left mostly
    // at its defaults, because the JSON leaves out or nulls what such a conversation doesn't have.
    void conversationJsonRoundTrips()
    {
        ConversationRecord conversation;
        conversation.conversationID = QStringLiteral("group_grp1");
        conversation.type = ConversationType::Group;
        conversation.groupID = QStringLiteral("grp1");
        conversation.showName = QStringLiteral("Team");
        conversation.groupType = QStringLiteral("Work");
        conversation.unreadCount = 7;
        conversation.lastMessage = sentRecord(QStringLiteral("m1"), ElemType::Text);
        conversation.draftText = QStringLiteral("draft");
        conversation.draftEditTime = 100;
        conversation.isPinned = true;
        conversation.recvOpt = 2;
        conversation.groupAtInfoList = {{5, GroupAtType::AtMe}, {6, GroupAtType::AtAllAndMe}};
        conversation.activeTime = 1700000000;
        conversation.markList = {1, 2};
        conversation.customData = QStringLiteral("c");
        conversation.conversationGroupList = {QStringLiteral("g")};
        conversation.groupReadSequence = 4;
        const auto decoded = conversationFromJson(
            QJsonDocument::fromJson(QJsonDocument(conversationToJson(conversation)).toJson())
                .object());
        QVERIFY2(decoded.ok(), qPrintable(decoded.desc));
        QCOMPARE(*decoded.data, conversation);

        ConversationRecord c2c;
        c2c.conversationID = QStringLiteral("c2c_u2");
        c2c.type = ConversationType::C2c;
        c2c.userID = QStringLiteral("u2");
        c2c.c2cReadTimestamp = 9;
        const QJsonObject json = conversationToJson(c2c);
        // conv_id is the bare user id. The decoder puts the prefix back from the conversation
        // type, so "u2" becomes "c2c_u2" again.
        QCOMPARE(json.value("conv_id").toString(), QStringLiteral("u2"));
        // A missing group type is written as null, while a missing draft leaves its key out.
        QVERIFY(json.value("conv_group_type").isNull());
        QVERIFY(!json.contains("conv_is_has_draft"));
        QCOMPARE(*conversationFromJson(json).data, c2c);
    }

    // A cache may hold the group type as a name or as a number: 1 reads as Work, 2 as Meeting and
    // 5 as Community, and an unknown name or number falls back to Public. A receive option that
    // isn't accepted, such as 5 or -1, becomes 0, and so does null.
    void conversationDecoderReadsTheCacheVariants_data()
    {
        QTest::addColumn<QJsonValue>("groupType");
        QTest::addColumn<QJsonValue>("recvOpt");
        QTest::addColumn<QString>("expectedType");
        QTest::addColumn<int>("expectedOpt");
        QTest::newRow("name") << QJsonValue("Work") << QJsonValue(2) << "Work" << 2;
        QTest::newRow("number") << QJsonValue(1) << QJsonValue(1) << "Work" << 1;
        QTest::newRow("meeting number") << QJsonValue(2) << QJsonValue(4) << "Meeting" << 4;
        QTest::newRow("unknown name") << QJsonValue("Club") << QJsonValue(0) << "Public" << 0;
        QTest::newRow("unknown number") << QJsonValue(3) << QJsonValue(5) << "Public" << 0;
        QTest::newRow("null opt") << QJsonValue("AVChatRoom") << QJsonValue(QJsonValue::Null)
                                  << "AVChatRoom" << 0;
        QTest::newRow("negative opt")
            << QJsonValue("Community") << QJsonValue(-1) << "Community" << 0;
        // 1e12 doesn't fit an int, so the range has to be checked before the number is narrowed.
        QTest::newRow("huge opt") << QJsonValue(5) << QJsonValue(1e12) << "Community" << 0;
    }

    void conversationDecoderReadsTheCacheVariants()
    {
        QFETCH(QJsonValue, groupType);
        QFETCH(QJsonValue, recvOpt);
        QFETCH(QString, expectedType);
        QFETCH(int, expectedOpt);
        const auto decoded = conversationFromJson(QJsonObject{{"conv_type", 2},
                                                              {"conv_id", "g"},
                                                              {"conv_group_type", groupType},
                                                              {"conv_recv_opt", recvOpt}});
        QVERIFY2(decoded.ok(), qPrintable(decoded.desc));
        QCOMPARE(decoded.data->conversationID, QStringLiteral("group_g"));
        QCOMPARE(decoded.data->groupType, expectedType);
        QCOMPARE(decoded.data->recvOpt, expectedOpt);
    }

    void conversationDecoderRejectsWrongTypes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("type text") << "conv_type" << QJsonValue("1");
        QTest::newRow("unread text") << "conv_unread_num" << QJsonValue("3");
        QTest::newRow("pinned number") << "conv_is_pinned" << QJsonValue(1);
        // An unknown name or number for the group type is tolerated, but a bool is refused: the
        // fallback covers unknown values, not wrong kinds.
        QTest::newRow("group type bool") << "conv_group_type" << QJsonValue(true);
        QTest::newRow("last msg text") << "conv_last_msg" << QJsonValue("m");
        // An error inside the last message fails the whole conversation; the message isn't quietly
        // dropped.
        QTest::newRow("last msg bad")
            << "conv_last_msg" << QJsonValue(QJsonObject{{"message_seq", "x"}});
        QTest::newRow("at info type")
            << "conv_group_at_info_array"
            << QJsonValue(QJsonArray{
                   QJsonObject{{"conv_group_at_info_seq", 1}, {"conv_group_at_info_at_type", 9}}});
        QTest::newRow("marks texts") << "conv_mark_array" << QJsonValue(QJsonArray{"a"});
    }

    void conversationDecoderRejectsWrongTypes()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject json{{"conv_type", 1}, {"conv_id", "u"}};
        json.insert(key, value);
        QCOMPARE(conversationFromJson(json).code, code::kInvalidParameter);
    }

    // Follows one message from creation to quoting, forwarding and merging. The sent record is
    // changed to Recalled midway, so checks that need it as Sent have to stay above that line.
    void creationRules()
    {
        const auto text = MessageFactory::text(QStringLiteral("hi"));
        QVERIFY(text.ok());
        QCOMPARE(text.data->status, MessageStatus::Sending);
        QVERIFY(text.data->isSelf);
        QVERIFY(text.data->msgID.isEmpty());
        QCOMPARE(text.data->seq, QStringLiteral("0"));
        QCOMPARE(text.data->id.size(), 36);
        // Until a server id arrives, the client-made id is what names the message, so two messages
        // with the same text must differ in it.
        QVERIFY(text.data->id != MessageFactory::text(QStringLiteral("hi")).data->id);

        // The quoted message comes second. This one is still Sending and has no server id for a
        // quote to refer to.
        QCOMPARE(MessageFactory::quoting(*text.data, *text.data).code, code::kInvalidParameter);
        MessageRecord sent = sentRecord(QStringLiteral("m9"), ElemType::Text);
        const auto quoting = MessageFactory::quoting(*text.data, sent);
        QCOMPARE(quoting.data->quote->msgID, QStringLiteral("m9"));
        QCOMPARE(quoting.data->id, text.data->id);

        const auto copy = MessageFactory::forwardCopy(sent);
        QVERIFY(copy.ok());
        // A forwarded copy keeps the content and drops what tied the message to its old place:
        // custom data, mentions, the quote and the receipt request.
        QVERIFY(copy.data->cloudCustomData.isEmpty());
        QVERIFY(copy.data->groupAtUserList.isEmpty());
        QVERIFY(!copy.data->quote);
        QVERIFY(!copy.data->needReadReceipt);
        QCOMPARE(copy.data->element, sent.element);
        // Recalled messages can't be forwarded, nor can one that is still Sending.
        sent.status = MessageStatus::Recalled;
        QCOMPARE(MessageFactory::forwardCopy(sent).code, code::kInvalidParameter);
        QCOMPARE(MessageFactory::forwardCopy(*text.data).code, code::kInvalidParameter);

        // A merge takes 300 messages and refuses 301. The copies share one server id, which merged
        // accepts.
        QList<MessageRecord> many(300, sentRecord(QStringLiteral("m"), ElemType::Text));
        QVERIFY(MessageFactory::merged(many, {}, {}, {}).ok());
        many.append(many.first());
        QCOMPARE(MessageFactory::merged(many, {}, {}, {}).code, code::kInvalidParameter);
        QCOMPARE(MessageFactory::merged({*text.data}, {}, {}, {}).code, code::kInvalidParameter);
    }

    // The match column is the keyword mode: 0 needs one keyword to occur, 1 needs all of them.
    // With x and hello on the text Hello, mode 0 would match and mode 1 doesn't.
    void searchRules_data()
    {
        QTest::addColumn<QStringList>("keywords");
        QTest::addColumn<int>("match");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("case of Cyrillic") << QStringList{"ПРИВЕТ"} << 0 << "ну привет" << true;
        QTest::newRow("any") << QStringList{"x", "hello"} << 0 << "Hello there" << true;
        QTest::newRow("all missing one") << QStringList{"x", "hello"} << 1 << "Hello" << false;
        QTest::newRow("all") << QStringList{"there", "hello"} << 1 << "Hello there" << true;
        QTest::newRow("blank ignored") << QStringList{"", " "} << 0 << "anything" << true;
        QTest::newRow("no match") << QStringList{"bye"} << 0 << "hello" << false;
    }

    void searchRules()
    {
        QFETCH(QStringList, keywords);
        QFETCH(int, match);
        QFETCH(QString, text);
        QFETCH(bool, expected);
        SearchParams params;
        params.keywords = keywords;
        params.keywordMatch = match;
        MessageRecord record = sentRecord(QStringLiteral("m"), ElemType::Text);
        record.setElement(TextElem{text});
        QCOMPARE(MessageSearch(params, 0).matches(record), expected);
    }

    // The window runs from position minus period up to, but not including, position: 1000 and 100
    // accept 900 to 999. The second argument of MessageSearch is the current time, which plays no
    // part when a position is given.
    void searchWindowAndKinds()
    {
        SearchParams params;
        params.searchTimePosition = 1000;
        params.searchTimePeriod = 100;
        MessageRecord record = sentRecord(QStringLiteral("m"), ElemType::Text);
        const MessageSearch window(params, 0);
        for (const auto& [time, inside] : std::initializer_list<std::pair<qint64, bool>>{
                 {899, false}, {900, true}, {999, true}, {1000, false}}) {
            record.timestamp = time;
            QCOMPARE(window.matches(record), inside);
        }
        params = {};
        params.keywords = {QStringLiteral("a")};
        // The custom element holds "[File] a", yet the keyword a must not match it: keywords
        // aren't looked for in a custom element's strings.
        MessageRecord custom = sentRecord(QStringLiteral("m"), ElemType::Custom);
        QVERIFY(!MessageSearch(params, 0).matches(custom));
        record.status = MessageStatus::Recalled;
        // With no keywords left, the recalled status alone keeps the record out.
        params.keywords = {};
        QVERIFY(!MessageSearch(params, 0).matches(record));
    }
};

QTEST_GUILESS_MAIN(TestImRecords)
#include "tst_im_records.moc"
