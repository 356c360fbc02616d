/*
 * Checks how favourites are read from JSON answers and how new ones are written as request bodies,
 * with no server involved. Each table-driven test is a pair: the slot ending in _data fills the
 * rows and the slot of the same name runs once per row. The reading tests pass parsed text to the
 * fromApiJson methods and cover both what is tolerated and what throws. The writing tests compare
 * toJson with a whole expected object, and the last test turns chat messages, built by the helpers
 * at the top, into drafts.
 */
#include "core/network/json_decode_error.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/favorites/models/favorite_draft.h"
#include "features/favorites/models/favorite_list_result.h"
#include "im/message_record.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

// Lets a draft be a column type for addColumn and QFETCH, which carry values through Qt's meta
// type system. It has to stand outside any namespace and before the first such use.
Q_DECLARE_METATYPE(FavoriteDraft)

namespace {

// Text that does not parse gives an empty object here, not an error, so a typing slip in an
// expected object shows up only as a failed comparison.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

im::MessageRecord textMessage(const QString& text, qint64 timestamp)
{
    im::MessageRecord message;
    // The blanks around both ids are deliberate: draftsFromMessages expects "m-1" and "u1000002",
    // so the draft must trim them.
    message.msgID = QStringLiteral(" m-1 ");
    message.sender = QStringLiteral(" u1000002 ");
    message.timestamp = timestamp;
    message.setElement(im::TextElem{text});
    return message;
}

im::MessageRecord fileMessage(const QString& fileName, const QString& contentType)
{
    // The values go by position and must follow the order of the payload's fields. The time is in
    // milliseconds, while the timestamp of a message is in seconds.
    ChatFileMessagePayload file{QStringLiteral("f1"),
                                fileName,
                                contentType,
                                2048,
                                QString(64, u'a'),
                                QStringLiteral("c2c_u1000002"),
                                QDateTime::fromMSecsSinceEpoch(1714552200000, Qt::UTC),
                                QStringLiteral("https://cdn/x")};
    im::MessageRecord message;
    message.msgID = QStringLiteral("m-2");
    message.sender = QStringLiteral("u1000002");
    // The file travels as JSON text inside a custom element, so fromMessage has to parse it back
    // before it can tell an image from another file.
    message.setElement(im::CustomElem{file.toJsonString(), QStringLiteral("[File]"), QString()});
    return message;
}

} // namespace

// A stored favourite as the backend answers it, the list page, and the body of a new favourite.
class FavoriteModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storedFavoritesRead_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<bool>("hasMessageTime");

        // The size 1234.9 is expected as 1234, so a fraction is cut off and not rounded. The null
        // avatar_url also shows that null is accepted where a text may stand.
        QTest::newRow("image with everything")
            << R"({"id":"fav_1","message_type":"image","content":"","message_id":"m-1",
                  "file":{"file_id":"f","size_bytes":1234.9},
                  "sender":{"id":"u2","nickname":"Анна","avatar_url":null},
                  "source":{"conversation_id":"c2c_u2","title":"安娜"},
                  "message_at":"2026-05-01T08:30:00.000Z","created_at":"2026-05-02T08:30:00Z"})"
            << "image" << true << qint64(1234) << "Анна" << true;
        // Kinds are matched with regard to case, and a word that does not match falls back to text
        // instead of failing.
        QTest::newRow("kind in capitals is text") << R"({"id":"a","message_type":"IMAGE"})"
                                                  << "text" << false << qint64(0) << "" << false;
        QTest::newRow("other word is text") << R"({"id":"a","message_type":"video"})"
                                            << "text" << false << qint64(0) << "" << false;
        QTest::newRow("null kind, missing members") << R"({"message_type":null,"message_id":null})"
                                                    << "text" << false << qint64(0) << "" << false;
        // A file or sender of the wrong shape counts as missing: the list gives no file and the
        // text gives an empty nickname. Only a wrong type inside a proper object throws, as the
        // rows of the next test show.
        QTest::newRow("file that is a list, sender that is text")
            << R"({"message_type":"file","file":[1],"sender":"Анна"})"
            << "file" << false << qint64(0) << "" << false;
        // A text that cannot be read as a time leaves the time empty, whereas a number in a time's
        // place throws.
        QTest::newRow("time that is no time")
            << R"({"message_type":"note","message_at":"yesterday"})"
            << "note" << false << qint64(0) << "" << false;
    }

    void storedFavoritesRead()
    {
        QFETCH(QString, json);
        const FavoriteItem item =
            FavoriteItem::fromApiJson(QJsonDocument::fromJson(json.toUtf8()).object());
        QTEST(item.messageTypeName(), "kind");
        QTEST(item.file.has_value(), "hasFile");
        // Zero stands for a missing file, so the hasFile column is what tells that case from a
        // file of size zero.
        QTEST(item.file ? item.file->sizeBytes : 0, "size");
        QTEST(item.sender.nickname, "nickname");
        QTEST(item.messageAt.has_value(), "hasMessageTime");
    }

    void aMemberOfTheWrongTypeMakesTheAnswerUnreadable_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("number id") << R"({"id":7})";
        QTest::newRow("number kind") << R"({"message_type":1})";
        QTest::newRow("number time") << R"({"created_at":1714552200})";
        QTest::newRow("text size") << R"({"file":{"size_bytes":"12"}})";
        QTest::newRow("number nickname") << R"({"sender":{"nickname":5}})";
        QTest::newRow("number message id") << R"({"message_id":5})";
        // One bad entry spoils the whole page: the first item is fine, but the false content of
        // the second makes the list reader throw. Entries that are not objects at all are skipped
        // instead, see listPages_data.
        QTest::newRow("inside a list") << R"({"items":[{"id":"a"},{"content":false}]})";
    }

    void aMemberOfTheWrongTypeMakesTheAnswerUnreadable()
    {
        QFETCH(QString, json);
        const QJsonObject data = QJsonDocument::fromJson(json.toUtf8()).object();
        // Rows with "items" go through the list reader and the others through the single one. Both
        // results are cast to void because the two branches of the conditional need a common type.
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, data.contains("items")
                                                      ? void(FavoriteListResult::fromApiJson(data))
                                                      : void(FavoriteItem::fromApiJson(data)));
    }

    void listPages_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<qint64>("total");
        // The total counts favourites beyond this page, so 41 is kept although only two items
        // came.
        QTest::newRow("with total") << R"({"items":[{"id":"a"},{"id":"b"}],"total":41})"
                                    << QStringList({"a", "b"}) << qint64(41);
        QTest::newRow("without total the page is all")
            << R"({"items":[{"id":"a"},{"id":"b"}]})" << QStringList({"a", "b"}) << qint64(2);
        // The entries 1, "b" and null are dropped and only "a" remains. The total is still the
        // server's, with 3.7 cut to 3, and not the number of items kept.
        QTest::newRow("entries that are no objects are skipped")
            << R"({"items":[1,{"id":"a"},"b",null],"total":3.7})" << QStringList({"a"})
            << qint64(3);
        // An object where the list should be gives an empty page with total 0 and does not throw.
        QTest::newRow("items that are no list")
            << R"({"items":{"id":"a"}})" << QStringList() << qint64(0);
    }

    void listPages()
    {
        QFETCH(QString, json);
        const FavoriteListResult page =
            FavoriteListResult::fromApiJson(QJsonDocument::fromJson(json.toUtf8()).object());
        QStringList ids;
        for (const FavoriteItem& item : page.items) {
            ids.append(item.id);
        }
        QTEST(ids, "ids");
        QTEST(page.total, "total");
    }

    void draftsWriteOnlyWhatTheyHave_data()
    {
        QTest::addColumn<FavoriteDraft>("draft");
        QTest::addColumn<QJsonObject>("expected");

        QTest::newRow("note, trimmed") << FavoriteDraft::note(QStringLiteral("  Buy milk \n"))
                                       << object(R"({"message_type":"note","content":"Buy milk"})");
        QTest::newRow("note with its key")
            << FavoriteDraft::note(QStringLiteral("x"), QStringLiteral("note_1"))
            << object(R"({"message_id":"note_1","message_type":"note","content":"x"})");
        // An untouched draft has the kind text, and its empty id, content, sender and source leave
        // no member behind.
        FavoriteDraft bare;
        QTest::newRow("nothing but the kind") << bare << object(R"({"message_type":"text"})");
        FavoriteDraft timed;
        timed.messageId = QStringLiteral("m-1");
        // The offset is 7200 seconds, two hours, so 10:30:05.042 local time must be written as
        // 08:30:05.042Z.
        timed.messageAt = QDateTime(QDate(2026, 5, 1), QTime(10, 30, 5, 42), QTimeZone(7200));
        QTest::newRow("message time in UTC with milliseconds")
            << timed << object(R"({"message_id":"m-1","message_type":"text",
                          "message_at":"2026-05-01T08:30:05.042Z"})");
        FavoriteDraft file;
        file.messageType = FavoriteMessageType::file;
        // The last value, the public address, is empty and therefore has no member in the expected
        // file object.
        file.file = FavoriteFilePayload{"f1", "a.pdf", "application/pdf", 9, "c", "c2c_u2", ""};
        // Once a sender or source is written, its empty id or title is written as "" too, but an
        // empty avatar is left out.
        file.sender = FavoriteSender{QString(), QStringLiteral("Ann"), QString()};
        file.source = FavoriteSource{QStringLiteral("c2c_u2"), QString()};
        QTest::newRow("file, sender and source") << file << object(R"({"message_type":"file",
                          "file":{"file_id":"f1","file_name":"a.pdf","content_type":"application/pdf",
                                  "size_bytes":9,"checksum":"c","conversation_id":"c2c_u2"},
                          "sender":{"id":"","nickname":"Ann"},
                          "source":{"conversation_id":"c2c_u2","title":""}})");
    }

    void draftsWriteOnlyWhatTheyHave()
    {
        QFETCH(FavoriteDraft, draft);
        // The whole objects are compared, so a member too many fails the row just as a missing one
        // does. The order of members does not matter.
        QTEST(draft.toJson(), "expected");
    }

    void draftsFromMessages()
    {
        // The timestamp is in seconds and the draft's time in milliseconds: 1714552200 becomes
        // 1714552200000 below.
        const FavoriteDraft text = FavoriteDraft::fromMessage(
            textMessage(QStringLiteral("  hi there "), 1714552200), QStringLiteral("https://a"),
            QStringLiteral("Анна"), QStringLiteral("c2c_u1000002"), QStringLiteral("安娜"));
        QCOMPARE(text.messageType, FavoriteMessageType::text);
        QCOMPARE(text.content, QStringLiteral("hi there"));
        QCOMPARE(text.messageId, QStringLiteral("m-1"));
        QCOMPARE(text.sender.id, QStringLiteral("u1000002"));
        QCOMPARE(text.sender.nickname, QStringLiteral("Анна"));
        QCOMPARE(text.sender.avatarUrl, QStringLiteral("https://a"));
        QCOMPARE(text.source.title, QStringLiteral("安娜"));
        QCOMPARE(text.messageAt->toMSecsSinceEpoch(), qint64(1714552200000));

        // A timestamp of 0 means that the time is unknown. Without this rule the draft would claim
        // a message from 1970.
        const FavoriteDraft untimed = FavoriteDraft::fromMessage(
            textMessage(QStringLiteral("x"), 0), std::nullopt, QString(), QString(), QString());
        QVERIFY(!untimed.toJson().contains("message_at"));

        // The name "cat" has no ending, so the kind image can only come from the content type
        // image/png.
        const FavoriteDraft image = FavoriteDraft::fromMessage(
            fileMessage(QStringLiteral("cat"), QStringLiteral("image/png")), std::nullopt,
            QStringLiteral("Анна"), QStringLiteral("c2c_u1000002"), QString());
        QCOMPARE(image.messageType, FavoriteMessageType::image);
        // The element's description "[File]" must not end up as the favourite's content.
        QVERIFY(image.content.isEmpty());
        QCOMPARE(image.file->fileId, QStringLiteral("f1"));
        QCOMPARE(image.file->publicUrl, QStringLiteral("https://cdn/x"));

        const FavoriteDraft document = FavoriteDraft::fromMessage(
            fileMessage(QStringLiteral("report.pdf"), QStringLiteral("application/pdf")),
            std::nullopt, QString(), QString(), QString());
        QCOMPARE(document.messageType, FavoriteMessageType::file);

        // A custom element whose JSON is not a file still gives a draft: kind text, no content and
        // no file, without throwing.
        im::MessageRecord card;
        card.setElement(im::CustomElem{R"({"biz":"varmesh.contact_card"})", "", ""});
        const FavoriteDraft other =
            FavoriteDraft::fromMessage(card, std::nullopt, QString(), QString(), QString());
        QCOMPARE(other.messageType, FavoriteMessageType::text);
        QVERIFY(other.content.isEmpty());
        QVERIFY(!other.file);
    }
};

QTEST_GUILESS_MAIN(FavoriteModelsTest)
#include "tst_favorite_models.moc"
