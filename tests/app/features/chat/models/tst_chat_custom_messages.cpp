/*
 * Checks the JSON formats sent as custom chat messages: files, contact cards, pins, translation
 * languages, group to-dos and accepted friend requests. Test data is wrapped by customMessage into
 * a record and handed to the readers, which answer with an optional that is empty for anything
 * they refuse. Some slots compare a writer's exact output and read it back; others feed
 * hand-written JSON to one reader or, through anyReaderAccepts, to all of them. Acceptance can
 * depend on the record as well as on the JSON: its element type, its group and whether the service
 * sent it. The last table checks how a sync message's conversation id is matched to an open chat.
 */
#include "features/chat/models/chat_contact_card_payload.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/models/group_message_pin_sync_message.h"
#include "features/chat/models/group_todo_sync_message.h"
#include "features/chat/models/peer_translation_preference_sync_message.h"
#include "features/chat/utils/conversation_sync_match.h"
#include "features/chat/utils/friend_accepted_message.h"
#include "im/message_record.h"

#include <QTest>

#include <limits>

namespace {

// A fixed time handed to the file reader as "now". Rows that fall back to the current time can
// then expect an exact value.
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);

// The defaults describe an ordinary user's message in group g1. Readers of service-only formats
// need sentByService set, and to-do events must name group_g1 to fit this record.
im::MessageRecord customMessage(const QString& data, bool sentByService = false)
{
    im::MessageRecord message;
    message.setElement(im::CustomElem{data, QStringLiteral("desc"), QString()});
    message.sentByService = sentByService;
    message.groupID = QStringLiteral("g1");
    return message;
}

// Leaves the object open so that a row can add members. The argument must be empty or begin with a
// comma, since it is pasted right behind the last member. No version is written, so the accepted
// rows also show that the reader does without one.
QString fileData(const QString& members)
{
    return QStringLiteral(R"({"biz":"varmesh.file","file_id":"f1","file_name":"a.pdf",)"
                          R"("conversation_id":"c2c_u2")") +
           members + u'}';
}

// Every reader of this system's custom messages, so hostile input can be tried on all of them.
bool anyReaderAccepts(const im::MessageRecord& message)
{
    // A false result means that each reader refused the message. A true one does not say which
    // accepted it; the biz value in the row's data does.
    return parseChatFileMessage(message, kNow) || parseChatContactCardMessage(message) ||
           parseGroupMessagePinSyncMessage(message) ||
           parsePeerTranslationPreferenceSyncMessage(message) ||
           parseGroupTodoSyncMessage(message) || parseChatFriendAcceptedMessage(message);
}

} // namespace

// The custom message formats that clients and the backend exchange: each writer's text is read
// back by its reader, and readers answer "not of this kind" for everything they do not accept.
class ChatCustomMessagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Reading back happens while the rows are built, because each row has a different payload
    // type. The table then needs to carry only a bool for the outcome.
    void writersFixKeyOrderAndReadBack_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("readsBack");

        // The upload time in milliseconds is the 2024-05-01T08:30:00.000Z of the expected text, so
        // the writer has to give UTC with three decimals.
        ChatFileMessagePayload file{QStringLiteral("f1"),
                                    QStringLiteral("report.pdf"),
                                    QStringLiteral("application/pdf"),
                                    2048,
                                    QStringLiteral("ab12"),
                                    QStringLiteral("c2c_u2"),
                                    QDateTime::fromMSecsSinceEpoch(1714552200000, Qt::UTC),
                                    QStringLiteral("https://cdn/x")};
        QTest::newRow("file")
            << file.toJsonString()
            << R"({"biz":"varmesh.file","version":1,"file_id":"f1",)"
               R"("file_name":"report.pdf","content_type":"application/pdf",)"
               R"("size_bytes":2048,"checksum":"ab12","conversation_id":"c2c_u2",)"
               R"("uploaded_at":"2024-05-01T08:30:00.000Z",)"
               R"("public_url":"https://cdn/x"})"
            << (parseChatFileMessage(customMessage(file.toJsonString())) == file);
        // An empty url is left out of the text and read back as no url at all. The payload read is
        // thus not equal to the one written, which is why only that field is compared.
        ChatFileMessagePayload withoutUrl = file;
        withoutUrl.publicUrl = QString();
        // The fallback for a failed parse is file, which does have a url. A reader that refuses
        // the text therefore makes the comparison false instead of passing by accident.
        QTest::newRow("file without public url")
            << withoutUrl.toJsonString()
            << R"({"biz":"varmesh.file","version":1,"file_id":"f1",)"
               R"("file_name":"report.pdf","content_type":"application/pdf",)"
               R"("size_bytes":2048,"checksum":"ab12","conversation_id":"c2c_u2",)"
               R"("uploaded_at":"2024-05-01T08:30:00.000Z"})"
            << (parseChatFileMessage(customMessage(withoutUrl.toJsonString()))
                    .value_or(file)
                    .publicUrl == std::nullopt);

        const ChatContactCardPayload card{QStringLiteral("u3"), QStringLiteral("Аня 🌸"),
                                          QStringLiteral("https://a/u3.png")};
        QTest::newRow("contact card")
            << card.toJsonString()
            << R"({"biz":"varmesh.contact_card","version":1,"user_id":"u3",)"
               R"("nickname":"Аня 🌸","avatar_url":"https://a/u3.png"})"
            << (parseChatContactCardMessage(customMessage(card.toJsonString())) == card);
        // As with the file's url, an empty avatar is not written and reads back as absent. The
        // fallback card has an avatar, so a refused message cannot pass for a correct one.
        const ChatContactCardPayload bareCard{QStringLiteral("u3"), QStringLiteral("Ann"),
                                              QString()};
        QTest::newRow("contact card without avatar")
            << bareCard.toJsonString()
            << R"({"biz":"varmesh.contact_card","version":1,"user_id":"u3","nickname":"Ann"})"
            << (parseChatContactCardMessage(customMessage(bareCard.toJsonString()))
                    .value_or(card)
                    .avatarUrl == std::nullopt);

        // The last field is empty and is not written, yet here the message read back must equal
        // the original as a whole.
        const GroupMessagePinSyncMessage pin{
            GroupMessagePinAction::unpinned, QStringLiteral("group_g1"), QStringLiteral("m9"),
            QStringLiteral("Ann"),           QStringLiteral("hi"),       QString()};
        QTest::newRow("pin sync")
            << pin.toJsonString()
            << R"({"biz":"varmesh.message_pin","version":1,"action":"unpinned",)"
               R"("conversation_id":"group_g1","message_id":"m9","sender_name":"Ann",)"
               R"("content":"hi"})"
            << (parseGroupMessagePinSyncMessage(customMessage(pin.toJsonString())) == pin);

        const PeerTranslationPreferenceSyncMessage language{QStringLiteral("c2c_u1"),
                                                            QStringLiteral("ru")};
        QTest::newRow("translation language")
            << language.toJsonString()
            << R"({"biz":"varmesh.peer_translation_preference","version":1,)"
               R"("conversation_id":"c2c_u1","target_language":"ru"})"
            << (parsePeerTranslationPreferenceSyncMessage(customMessage(language.toJsonString())) ==
                language);
        // The region is dropped when writing: zh-Hans goes out as zh. The fallback value still
        // holds zh-Hans, so a failed parse would not satisfy the comparison.
        const PeerTranslationPreferenceSyncMessage regional{QStringLiteral("c2c_u1"),
                                                            QStringLiteral("zh-Hans")};
        QTest::newRow("translation language normalised")
            << regional.toJsonString()
            << R"({"biz":"varmesh.peer_translation_preference","version":1,)"
               R"("conversation_id":"c2c_u1","target_language":"zh"})"
            << (parsePeerTranslationPreferenceSyncMessage(customMessage(regional.toJsonString()))
                    .value_or(regional)
                    .targetLanguage == u"zh");
    }

    void writersFixKeyOrderAndReadBack()
    {
        QFETCH(QString, written);
        QFETCH(QString, expected);
        QFETCH(bool, readsBack);
        // The text comes first because its failure output shows both strings, while the bool below
        // can only say that reading back went wrong.
        QCOMPARE(written, expected);
        QVERIFY(readsBack);
    }

    // Refused rows still fill the size and time columns, but the test does not look at them. For
    // accepted rows 0 and kNow are the values expected when the member is missing or null.
    void fileMessageReading_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("sizeBytes");
        QTest::addColumn<QDateTime>("uploadedAt");

        const QDateTime may1 = QDateTime::fromMSecsSinceEpoch(1714552200000, Qt::UTC);
        QTest::newRow("fraction of a byte cut")
            << fileData(R"(,"size_bytes":1024.9)") << true << qint64(1024) << kNow;
        // Cutting goes toward zero, so -3.7 becomes -3 and not -4. A negative size is passed on
        // and does not refuse the message.
        QTest::newRow("negative fraction cut toward zero")
            << fileData(R"(,"size_bytes":-3.7)") << true << qint64(-3) << kNow;
        QTest::newRow("size as text")
            << fileData(R"(,"size_bytes":"1024")") << false << qint64(0) << kNow;
        // 1e308 is far beyond a 64-bit integer, and converting such a double directly is undefined
        // in C++. The reader has to limit it to the largest qint64.
        QTest::newRow("huge size clamped") << fileData(R"(,"size_bytes":1e308)") << true
                                           << std::numeric_limits<qint64>::max() << kNow;
        QTest::newRow("upload time read")
            << fileData(R"(,"uploaded_at":"2024-05-01T08:30:00.000Z")") << true << qint64(0)
            << may1;
        // Text that is no date is replaced by the current time, while the number in the next row
        // is of the wrong type and refuses the whole message.
        QTest::newRow("unreadable upload time is now")
            << fileData(R"(,"uploaded_at":"yesterday")") << true << qint64(0) << kNow;
        QTest::newRow("upload time as number")
            << fileData(R"(,"uploaded_at":1714552200)") << false << qint64(0) << kNow;
        // A null member counts as a missing one: the size becomes 0 and the message is still
        // accepted.
        QTest::newRow("null members take defaults")
            << fileData(R"(,"checksum":null,"size_bytes":null)") << true << qint64(0) << kNow;
        // White space around the object is allowed, unlike the stray letter of the "trailing
        // garbage" row.
        QTest::newRow("blanks around the object")
            << u"  \n" + fileData(QString()) + u"\t " << true << qint64(0) << kNow;
        QTest::newRow("no file name")
            << QStringLiteral(R"({"biz":"varmesh.file","file_id":"f1","conversation_id":"c"})")
            << false << qint64(0) << kNow;
        // An empty id is treated like a missing one, so the file cannot be read without a usable
        // id.
        QTest::newRow("empty file id")
            << QStringLiteral(
                   R"({"biz":"varmesh.file","file_id":"","file_name":"a","conversation_id":"c"})")
            << false << qint64(0) << kNow;
        // The biz value is compared exactly; a difference in letter case makes the message one of
        // another kind.
        QTest::newRow("biz in other case")
            << QStringLiteral(R"({"biz":"Varmesh.File","file_id":"f1","file_name":"a",)"
                              R"("conversation_id":"c"})")
            << false << qint64(0) << kNow;
        QTest::newRow("array") << u'[' + fileData(QString()) + u']' << false << qint64(0) << kNow;
        QTest::newRow("public url as number")
            << fileData(R"(,"public_url":5)") << false << qint64(0) << kNow;
        QTest::newRow("trailing garbage")
            << fileData(QString()) + u'x' << false << qint64(0) << kNow;
        QTest::newRow("blank") << QStringLiteral("   ") << false << qint64(0) << kNow;
    }

    void fileMessageReading()
    {
        QFETCH(QString, data);
        QFETCH(bool, accepted);
        // Passing kNow fixes the time that is used when uploaded_at is missing or unreadable.
        const auto payload = parseChatFileMessage(customMessage(data), kNow);
        QCOMPARE(payload.has_value(), accepted);
        // The fields are looked at only after acceptance, because dereferencing an empty optional
        // is undefined. The name can be a constant since each accepted row is built by fileData.
        if (accepted) {
            QTEST(payload->sizeBytes, "sizeBytes");
            QTEST(payload->uploadedAt, "uploadedAt");
            QCOMPARE(payload->fileName, QStringLiteral("a.pdf"));
        }
    }

    void onlyCustomElementsAreRead()
    {
        im::MessageRecord text;
        // The JSON is a valid file message, but it sits in a text element, as when a user types it
        // into the chat. It must stay plain text.
        text.setElement(im::TextElem{fileData(QString())});
        QVERIFY(!isChatFileMessage(text));
        im::MessageRecord mislabelled = customMessage(fileData(QString()));
        // Set after setElement, so the record still holds the custom element while its type says
        // text. The type decides.
        mislabelled.elemType = im::ElemType::Text;
        QVERIFY(!isChatFileMessage(mislabelled));
        // The same data in a proper custom element is accepted, which shows that the refusals
        // above are not caused by the JSON.
        QVERIFY(isChatFileMessage(customMessage(fileData(QString()))));
    }

    void otherFormatsReading_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("sentByService");
        QTest::addColumn<bool>("accepted");

        // The argument order differs from the column order, so that the rare sentByService can
        // come last and default to false. The lambda puts the values back into the order of the
        // columns.
        const auto row = [](const char* name, const char* data, bool accepted,
                            bool sentByService = false) {
            QTest::newRow(name) << QString::fromUtf8(data) << sentByService << accepted;
        };
        // A nickname of one blank is enough, whereas the empty user id in the next row is not.
        row("card with blank nickname",
            R"({"biz":"varmesh.contact_card","user_id":"u3","nickname":" "})", true);
        row("card with empty user id",
            R"({"biz":"varmesh.contact_card","user_id":"","nickname":"Ann"})", false);
        row("card with object avatar",
            R"({"biz":"varmesh.contact_card","user_id":"u3","nickname":"A","avatar_url":{}})",
            false);
        // The message id is optional for a pin, but the conversation is not, as "pin without
        // conversation" shows.
        row("pin without message id",
            R"({"biz":"varmesh.message_pin","action":"pinned","conversation_id":"group_g1"})",
            true);
        row("pin with capital action",
            R"({"biz":"varmesh.message_pin","action":"Pinned","conversation_id":"group_g1"})",
            false);
        row("pin without conversation",
            R"({"biz":"varmesh.message_pin","action":"pinned","message_id":"m1"})", false);
        row("pin with numeric content",
            R"({"biz":"varmesh.message_pin","action":"pinned","conversation_id":"c","content":1})",
            false);
        // The language is trimmed and lower-cased before it is checked, so " RU " counts as ru.
        // The row also shows that no conversation id is needed.
        row("language padded upper case",
            R"({"biz":"varmesh.peer_translation_preference","target_language":" RU "})", true);
        // A well-formed language code is not enough; it has to be one that the reader supports.
        row("language de",
            R"({"biz":"varmesh.peer_translation_preference","target_language":"de"})", false);
        row("language as list",
            R"({"biz":"varmesh.peer_translation_preference","target_language":["ru"]})", false);
        row("to-do with text item",
            R"({"biz":"varmesh.group_todo","action":"deleted","conversation_id":"group_g1",)"
            R"("todo":"t1"})",
            true, true);
        row("to-do item without id",
            R"({"biz":"varmesh.group_todo","action":"created","conversation_id":"group_g1",)"
            R"("todo":{"title":"x","created_at":"2024-05-01T08:30:00Z"}})",
            false, true);
        row("to-do item with unreadable time",
            R"({"biz":"varmesh.group_todo","action":"created","conversation_id":"group_g1",)"
            R"("todo":{"id":"t1","created_at":"soon"}})",
            false, true);
        row("to-do with numeric operator id",
            R"({"biz":"varmesh.group_todo","action":"created","conversation_id":"group_g1",)"
            R"("operator_user_id":7})",
            false, true);
        // The sender flag is off here. To-do events are taken from the service only, so that an
        // ordinary user cannot announce changes to a group's list.
        row("to-do from an ordinary sender",
            R"({"biz":"varmesh.group_todo","action":"deleted","conversation_id":"group_g1"})",
            false);
        row("to-do with unknown action",
            R"({"biz":"varmesh.group_todo","action":"edited","conversation_id":"group_g1"})", false,
            true);
        row("friend accepted with numeric request id",
            R"({"biz":"varmesh.friend_accepted","request_id":7})", false, true);
        // The request id may be missing, but if it is there it has to be text; the number 7 in the
        // row before is refused.
        row("friend accepted without request id", R"({"biz":"varmesh.friend_accepted"})", true,
            true);
        row("friend accepted from an ordinary sender",
            R"({"biz":"varmesh.friend_accepted","request_id":"r1"})", false);
    }

    void otherFormatsReading()
    {
        QFETCH(QString, data);
        QFETCH(bool, sentByService);
        // The record is always in group g1, which fits the group_g1 named by the to-do rows. Their
        // outcome thus depends on the data and the sender flag.
        QTEST(anyReaderAccepts(customMessage(data, sentByService)), "accepted");
    }

    // The conversation named in the event must be "group_" followed by exactly the id of the group
    // the record arrived in.
    void toDoEventsCountOnlyInTheirOwnGroup_data()
    {
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("conversationId");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("its own group") << "g1"
                                       << ""
                                       << "group_g1" << true;
        QTest::newRow("sent into another group") << "g2"
                                                 << ""
                                                 << "group_g1" << false;
        // The id xg1 ends in g1, so a comparison by suffix would wrongly let this event through.
        QTest::newRow("a group whose id ends like it") << "xg1"
                                                       << ""
                                                       << "group_g1" << false;
        QTest::newRow("sent in a one-to-one chat") << ""
                                                   << "g1"
                                                   << "group_g1" << false;
        // The named chat agrees with the record here, but it is a one-to-one chat, and to-do
        // events belong to groups.
        QTest::newRow("naming a one-to-one chat") << ""
                                                  << "u1"
                                                  << "c2c_u1" << false;
    }

    void toDoEventsCountOnlyInTheirOwnGroup()
    {
        QFETCH(QString, groupId);
        QFETCH(QString, userId);
        QFETCH(QString, conversationId);
        // The item is complete and the message comes from the service, so the rows differ only in
        // where the event was sent and which conversation it names.
        auto message =
            customMessage(QStringLiteral(R"({"biz":"varmesh.group_todo","action":"created",)"
                                         R"("conversation_id":"%1","todo":{"id":"t1",)"
                                         R"("created_at":"2024-05-01T08:30:00Z"}})")
                              .arg(conversationId),
                          true);
        // Replaces the g1 that customMessage filled in; an empty groupID together with a userID
        // makes it a one-to-one message.
        message.groupID = groupId;
        message.userID = userId;
        QTEST(parseGroupTodoSyncMessage(message).has_value(), "accepted");
    }

    void fieldsOfTheOtherFormats()
    {
        const auto language = parsePeerTranslationPreferenceSyncMessage(
            customMessage(QStringLiteral(R"({"biz":"varmesh.peer_translation_preference",)"
                                         R"("target_language":" RU "})")));
        // The missing conversation id is read as an empty string, and the padded language arrives
        // as ru.
        QCOMPARE(language, (PeerTranslationPreferenceSyncMessage{QString(), QStringLiteral("ru")}));

        // The completion time "later" cannot be read and is simply dropped, while an unreadable
        // created_at would refuse the event. The operator id is missing, which is allowed too.
        const auto todo = parseGroupTodoSyncMessage(customMessage(
            QStringLiteral(
                R"({"biz":"varmesh.group_todo","action":"completed","conversation_id":"group_g1",)"
                R"("operator_name":"Ann","todo":{"id":"t1","title":"Ship","is_completed":true,)"
                R"("created_at":"2024-05-01T08:30:00Z","completed_at":"later",)"
                R"("source_message_seq":12}})"),
            true));
        // QVERIFY leaves the function when it fails, so the dereferences below run only on a value
        // that exists.
        QVERIFY(todo);
        QCOMPARE(todo->action, GroupTodoSyncAction::completed);
        QCOMPARE(todo->operatorName, QStringLiteral("Ann"));
        QCOMPARE(todo->todoId(), std::optional<QString>(QStringLiteral("t1")));
        QCOMPARE(todo->todo->title, QStringLiteral("Ship"));
        QVERIFY(todo->todo->isCompleted);
        QCOMPARE(todo->todo->completedAt, std::nullopt);

        // This reader gets just the JSON text, with no record and so no sender or group to check;
        // "g" is accepted as a conversation. A list in place of the item leaves the event without
        // a to-do id.
        const auto withoutItem = parseGroupTodoSyncData(QStringLiteral(
            R"({"biz":"varmesh.group_todo","action":"deleted","conversation_id":"g","todo":[]})"));
        QVERIFY(withoutItem);
        QCOMPARE(withoutItem->todoId(), std::nullopt);
    }

    void hostileDataIsNoneOfTheKinds_data()
    {
        QTest::addColumn<QString>("data");

        // The brackets balance, so this is well-formed JSON that is merely far too deep. It is
        // tried on its own and as the value of a member.
        const QString deep = QString(100000, u'[') + QString(100000, u']');
        QTest::newRow("deep nesting") << deep;
        QTest::newRow("deep nesting inside a member")
            << QStringLiteral(R"({"biz":"varmesh.file","file_id":)") + deep + u'}';
        // Four million digits as text: the size must be refused for its type, without an attempt
        // to turn it into a number.
        QTest::newRow("giant string member")
            << fileData(QStringLiteral(R"(,"size_bytes":"%1")").arg(QString(4000000, u'9')));
        QTest::newRow("giant biz") << QStringLiteral(R"({"biz":"%1"})").arg(QString(4000000, u'x'));
        QTest::newRow("unterminated")
            << QStringLiteral("{\"biz\":\"varmesh.file\",\"file_id\":\"f");
        // Half of a surrogate pair stands outside any string. It is neither JSON syntax nor a
        // character that UTF-8 can represent.
        QTest::newRow("lone surrogates")
            << QStringLiteral(R"({"biz":"varmesh.file")") + QChar(0xD800) + u'}';
        QTest::newRow("numeric biz") << QStringLiteral(R"({"biz":1})");
        QTest::newRow("null") << QStringLiteral("null");
    }

    void hostileDataIsNoneOfTheKinds()
    {
        QFETCH(QString, data);
        // The message is marked as sent by the service; otherwise the service-only readers could
        // refuse it for its sender and the data would go untested.
        QVERIFY(!anyReaderAccepts(customMessage(data, true)));
    }

    void giantValidMembersAreKept()
    {
        // Each letter takes two bytes in UTF-8, about four megabytes in all. Length alone is no
        // reason to refuse or shorten a name.
        const QString name = QString(2000000, u'ж');
        const auto payload = parseChatFileMessage(
            customMessage(QStringLiteral(R"({"biz":"varmesh.file","file_id":"f1","file_name":"%1",)"
                                         R"("conversation_id":"c"})")
                              .arg(name)));
        QVERIFY(payload);
        QCOMPARE(payload->fileName.size(), name.size());
    }

    // Each side names a one-to-one chat after the other user. What u1 has open as c2c_u2 therefore
    // arrives from the partner as c2c_u1, that is, under the reader's own id.
    void syncMatch_data()
    {
        QTest::addColumn<std::optional<QString>>("ownUserId");
        QTest::addColumn<QString>("chat");
        QTest::addColumn<QString>("sync");
        QTest::addColumn<bool>("matches");

        const std::optional<QString> u1 = QStringLiteral("u1");
        QTest::newRow("partner's view of the chat") << u1 << "c2c_u2"
                                                    << "c2c_u1" << true;
        // The own id is trimmed before it is compared, so " u1 " still fits c2c_u1.
        QTest::newRow("padded own id") << std::optional<QString>(QStringLiteral(" u1 ")) << "c2c_u2"
                                       << "c2c_u1" << true;
        QTest::newRow("another user's chat") << u1 << "c2c_u2"
                                             << "c2c_u3" << false;
        QTest::newRow("same group") << u1 << "group_g1"
                                    << "group_g1" << true;
        QTest::newRow("other group") << u1 << "group_g1"
                                     << "group_g2" << false;
        // A sync naming the user directly must not touch a group, even though c2c_u1 does hold the
        // user's own id.
        QTest::newRow("group sync naming the user") << u1 << "group_g1"
                                                    << "c2c_u1" << false;
        // With an empty own id, "c2c_" plus the id would equal the sync's "c2c_". An unknown user
        // must match no chat, so this case needs a check of its own.
        QTest::newRow("no own id, empty partner") << std::optional<QString>(QString()) << "c2c_u2"
                                                  << "c2c_" << false;
        QTest::newRow("no own id at all") << std::optional<QString>() << "c2c_u2"
                                          << "c2c_" << false;
    }

    void syncMatch()
    {
        QFETCH(std::optional<QString>, ownUserId);
        QFETCH(QString, chat);
        QFETCH(QString, sync);
        QTEST(conversationSyncMatches(ownUserId, chat, sync), "matches");
    }
};

// No window system is needed. The generated moc file is included below because the class with
// Q_OBJECT lives in this source file and not in a header.
QTEST_GUILESS_MAIN(ChatCustomMessagesTest)
#include "tst_chat_custom_messages.moc"
