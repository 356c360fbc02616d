// The chat page's pure rules: the near-bottom rule, loading older messages, counting the new
// tail, the image thumbnail size and the file tile colours.

#include "core/theme/app_colors.h"
#include "features/chat/presentation/widgets/chat_image_sizes.h"
#include "features/chat/utils/chat_file_icon.h"
#include "features/chat/utils/chat_message_preview.h"
#include "features/chat/utils/chat_near_bottom.h"
#include "features/conversation/models/chat_target.h"
#include "im/message_record.h"

#include <QTest>

using namespace chat_near_bottom;

namespace {

// Builds a text record whose body repeats the server id. The local id stays empty unless it is
// given, so a blank id makes a record with no usable key, which the "keyless skipped" row of
// newTail_data relies on.
im::MessageRecord message(const QString& id, const QString& localId = {})
{
    im::MessageRecord record;
    record.msgID = id;
    record.id = localId;
    record.setElement(im::TextElem{id});
    return record;
}

// Keeps the order of the ids, oldest first, as the rows of newTail_data expect.
QList<im::MessageRecord> messages(const QStringList& ids)
{
    QList<im::MessageRecord> result;
    for (const QString& id : ids) {
        result.append(message(id));
    }
    return result;
}

} // namespace

Q_DECLARE_METATYPE(std::optional<int>)

class ChatPageRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The first two rows are the two sides of one chat and expect the same id: the user ids stand
    // in sorted order, so "a" writing to "b" and "b" writing to "a" both give c2c:a:b.
    void replyConversationIds_data()
    {
        QTest::addColumn<ChatTarget>("target");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("expected");
        const ChatTarget withB{ChatKind::c2c, QStringLiteral("b"), QStringLiteral("B")};
        const ChatTarget withA{ChatKind::c2c, QStringLiteral("a"), QStringLiteral("A")};
        QTest::newRow("a writes to b") << withB << QStringLiteral("a") << QStringLiteral("c2c:a:b");
        QTest::newRow("b writes to a") << withA << QStringLiteral("b") << QStringLiteral("c2c:a:b");
        // An empty user id keeps its place and sorts first, which leaves two colons in a row.
        QTest::newRow("nobody signed in") << withB << QString() << QStringLiteral("c2c::b");
        // A group id depends on the group alone, so the signed-in user "a" doesn't appear in it.
        QTest::newRow("work group")
            << ChatTarget{ChatKind::workGroup, QStringLiteral("g1"), QStringLiteral("G")}
            << QStringLiteral("a") << QStringLiteral("group_g1");
    }

    void replyConversationIds()
    {
        QFETCH(ChatTarget, target);
        QFETCH(QString, userId);
        QFETCH(QString, expected);
        QCOMPARE(replyConversationId(target, userId), expected);
    }

    // First non-empty of: own display name, (work group) remark then member name, the message's
    // nickname or sender id, the chat title.
    void previewSenderNames()
    {
        ChatPreviewNames names;
        // The blanks around the title, and around the own name below, show that the chosen name is
        // trimmed.
        names.chatTitle = QStringLiteral(" Title ");
        // An empty answer means that this lookup knows no name, and the search goes on to the next
        // source.
        names.remark = [](const QString& id) {
            return id == QLatin1String("u2") ? QStringLiteral("Remark") : QString();
        };
        names.memberDisplayName = [](const QString& id) {
            return id == QLatin1String("u3") ? QStringLiteral("Member") : QString();
        };
        im::MessageRecord record = message(QStringLiteral("m"));
        record.isSelf = true;
        record.sender = QStringLiteral("u1");
        record.nickName = QStringLiteral("Nick");
        names.ownDisplayName = QStringLiteral(" Me ");
        QCOMPARE(chatPreviewSenderName(record, names), QStringLiteral("Me"));
        // Without an own display name, a message of one's own falls back to its nickname like a
        // message from others.
        names.ownDisplayName.clear();
        QCOMPARE(chatPreviewSenderName(record, names), QStringLiteral("Nick"));

        record.isSelf = false;
        // u2 has a remark, but the chat isn't a work group yet, so the remark must be ignored and
        // the nickname wins.
        record.sender = QStringLiteral("u2");
        QCOMPARE(chatPreviewSenderName(record, names), QStringLiteral("Nick"));
        names.workGroup = true;
        QCOMPARE(chatPreviewSenderName(record, names), QStringLiteral("Remark"));
        // u3 has no remark, so the search reaches the member name, which still comes before the
        // nickname "Nick".
        record.sender = QStringLiteral("u3");
        QCOMPARE(chatPreviewSenderName(record, names), QStringLiteral("Member"));

        // Both must be empty to reach the chat title, since either the nickname or the sender id
        // would be taken before it.
        record.sender.clear();
        record.nickName.clear();
        QCOMPARE(chatPreviewSenderName(record, names), QStringLiteral("Title"));
    }

    // Rows count from 0 at the bottom, uploads first and then messages from the newest on. A
    // position is near the bottom up to an offset of 120, or when one of the four newest messages
    // is visible, which are the rows uploadCount to uploadCount + 3.
    void nearBottom_data()
    {
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<bool>("laidOut");
        QTest::addColumn<qreal>("maxExtent");
        QTest::addColumn<int>("messageCount");
        QTest::addColumn<int>("uploadCount");
        QTest::addColumn<int>("firstVisible");
        QTest::addColumn<int>("lastVisible");
        QTest::addColumn<bool>("measured");
        QTest::addColumn<bool>("nearBottom");

        // Offset 5000 and rows 40 to 45 would both say no, so the answer comes from the missing
        // extents alone.
        QTest::newRow("before the first layout")
            << 5000.0 << false << 0.0 << 50 << 0 << 40 << 45 << true << true;
        QTest::newRow("everything fits")
            << 300.0 << true << 0.0 << 3 << 0 << 0 << 2 << true << true;
        // The visible rows 30 to 40 are far from the newest messages, so only the offset can make
        // this true, and 120 itself still counts.
        QTest::newRow("offset 120")
            << 120.0 << true << 4000.0 << 50 << 0 << 30 << 40 << true << true;
        // One step past the offset limit the rows decide: row 3 is the fourth newest message and
        // lies in the range 3 to 6.
        QTest::newRow("offset 121, fourth newest visible")
            << 121.0 << true << 4000.0 << 50 << 0 << 3 << 6 << true << true;
        QTest::newRow("offset 121, only the fifth newest and older")
            << 121.0 << true << 4000.0 << 50 << 0 << 4 << 9 << true << false;
        // Rows 0 to 3 would count as near, but they are dropped when measured is false, and the
        // offset alone isn't enough.
        QTest::newRow("offset 121, no viewport")
            << 121.0 << true << 4000.0 << 50 << 0 << 0 << 3 << false << false;
        // A range of -1 to -1 stands for no visible row and must not be taken for rows below the
        // fourth message.
        QTest::newRow("offset 121, nothing visible")
            << 121.0 << true << 4000.0 << 50 << 0 << -1 << -1 << true << false;
        QTest::newRow("uploads below: newest message is row 2")
            << 400.0 << true << 4000.0 << 50 << 2 << 0 << 5 << true << true;
        // With two uploads the four newest messages are the rows 2 to 5, so a range that starts at
        // 6 just misses them.
        QTest::newRow("uploads below: sixth row is the fourth message")
            << 400.0 << true << 4000.0 << 50 << 2 << 6 << 9 << true << false;
        // Three uploads fill the rows 0 to 2 and the newest message is row 3, so no message is on
        // screen.
        QTest::newRow("only uploads visible")
            << 400.0 << true << 4000.0 << 50 << 3 << 0 << 2 << true << false;
        QTest::newRow("no messages counts as the bottom")
            << 400.0 << true << 4000.0 << 0 << 2 << -1 << -1 << true << true;
    }

    void nearBottom()
    {
        QFETCH(qreal, offset);
        QFETCH(bool, laidOut);
        QFETCH(qreal, maxExtent);
        QFETCH(int, messageCount);
        QFETCH(int, uploadCount);
        QFETCH(int, firstVisible);
        QFETCH(int, lastVisible);
        QFETCH(bool, measured);
        // Both extents are set or both are missing, as before the first layout. The lower one is 0
        // here, the bottom of the list.
        const ScrollPosition position{offset, laidOut ? std::optional<qreal>(0) : std::nullopt,
                                      laidOut ? std::optional(maxExtent) : std::nullopt};
        const std::optional<VisibleRows> visible =
            measured ? std::optional(VisibleRows{firstVisible, lastVisible}) : std::nullopt;
        // QTEST compares with the named column of the current row, so the expected value needs no
        // QFETCH.
        QTEST(isNearBottom(position, messageCount, uploadCount, visible), "nearBottom");
    }

    // The offset grows towards older messages, so the distance to the top is maxExtent minus
    // offset. Loading starts at 120: 2000 - 1880 = 120 loads, 2000 - 1879 = 121 doesn't.
    void loadOlder_data()
    {
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<bool>("laidOut");
        QTest::addColumn<qreal>("maxExtent");
        QTest::addColumn<bool>("load");
        QTest::newRow("far from the top") << 100.0 << true << 2000.0 << false;
        QTest::newRow("121 short of the top") << 1879.0 << true << 2000.0 << false;
        QTest::newRow("120 short of the top") << 1880.0 << true << 2000.0 << true;
        QTest::newRow("at the top") << 2000.0 << true << 2000.0 << true;
        // The distance is 0 here too, but a list that can't scroll must not ask for older messages
        // by itself.
        QTest::newRow("everything fits") << 0.0 << true << 0.0 << false;
        // The same numbers as at the top, but without extents there is no distance to judge, so
        // nothing is loaded.
        QTest::newRow("before the first layout") << 2000.0 << false << 2000.0 << false;
    }

    void loadOlder()
    {
        QFETCH(qreal, offset);
        QFETCH(bool, laidOut);
        QFETCH(qreal, maxExtent);
        const ScrollPosition position{offset, laidOut ? std::optional<qreal>(0) : std::nullopt,
                                      laidOut ? std::optional(maxExtent) : std::nullopt};
        QTEST(shouldLoadOlder(position), "load");
    }

    // The count runs from the end of the new list back to the first key that the previous list
    // holds, and a list that hasn't grown counts as 0.
    void newTail_data()
    {
        QTest::addColumn<QStringList>("previous");
        QTest::addColumn<QStringList>("next");
        QTest::addColumn<int>("count");
        QTest::newRow("two appended")
            << QStringList{"a", "b"} << QStringList{"a", "b", "c", "d"} << 2;
        // "c" is new, but both lists have two entries, so the length check ends the count before
        // any key is compared.
        QTest::newRow("not longer") << QStringList{"a", "b"} << QStringList{"a", "c"} << 0;
        // The list grew by two, yet its last key "d" is already known, so the older page isn't
        // taken for new messages.
        QTest::newRow("older page added at the start")
            << QStringList{"c", "d"} << QStringList{"a", "b", "c", "d"} << 0;
        // From the end, "c" is new and "b" is known, which stops the count before it reaches the
        // new "x".
        QTest::newRow("stops at the first known key")
            << QStringList{"a", "b"} << QStringList{"a", "x", "b", "c"} << 1;
        QTest::newRow("from an empty list") << QStringList{} << QStringList{"a", "b"} << 2;
        // "c" counts, the blank key is passed over without ending the count, and "a" stops it.
        QTest::newRow("keyless skipped") << QStringList{"a"} << QStringList{"a", " ", "c"} << 1;
    }

    void newTail()
    {
        QFETCH(QStringList, previous);
        QFETCH(QStringList, next);
        QTEST(countNewTailMessages(messages(next), messages(previous)), "count");
    }

    // The scale is the smaller of box width / image width and box height / image height, and at
    // most 1, so the proportions stay and nothing is cut off.
    void thumbnailSize_data()
    {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<QSizeF>("shown");
        QTest::newRow("small image is never enlarged")
            << QSize(100, 50) << QSizeF(400, 180) << QSizeF(100, 50);
        // 400 / 2000 = 0.2 and 180 / 1000 = 0.18; the smaller one gives 360 x 180.
        QTest::newRow("wide image fits the height")
            << QSize(2000, 1000) << QSizeF(400, 180) << QSizeF(360, 180);
        // 400 / 4000 = 0.1 and 180 / 500 = 0.36; the smaller one gives 400 x 50.
        QTest::newRow("very wide image fits the width")
            << QSize(4000, 500) << QSizeF(400, 180) << QSizeF(400, 50);
        QTest::newRow("unknown size takes the box")
            << QSize() << QSizeF(400, 180) << QSizeF(400, 180);
        // A side of 0 gives no usable ratio, so the size is treated like an unknown one.
        QTest::newRow("zero height takes the box")
            << QSize(100, 0) << QSizeF(400, 180) << QSizeF(400, 180);
    }

    void thumbnailSize()
    {
        QFETCH(QSize, natural);
        QFETCH(QSizeF, box);
        QTEST(ChatImageSizes::thumbnailSize(natural, box), "shown");
    }

    // The sizes are kept in static state that outlives a single call, so the first check holds
    // only as long as no earlier test in this program remembers "f-1".
    void imageSizesAreKeptForTheRun()
    {
        QVERIFY(!ChatImageSizes::sizeOf(QStringLiteral("f-1")).isValid());
        ChatImageSizes::remember(QStringLiteral("f-1"), QSize(640, 480));
        // QSize counts a width of 0 as valid, so the invalid answer for "f-2" below shows that an
        // empty size is not handed back.
        ChatImageSizes::remember(QStringLiteral("f-2"), QSize(0, 480));
        QCOMPARE(ChatImageSizes::sizeOf(QStringLiteral("f-1")), QSize(640, 480));
        QVERIFY(!ChatImageSizes::sizeOf(QStringLiteral("f-2")).isValid());
        QVERIFY(!ChatImageSizes::sizeOf(QString()).isValid());
    }

    // The kind comes from the part after the last dot, in any letter case. A dot at the very start
    // or end gives no extension, and such names get the colour of other files.
    void fileColour_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<uint>("colour");
        QTest::newRow("pdf in capitals") << "REPORT.PDF" << false << uint(AppColors::filePdf);
        // Muted wins over the kind of file, so a PDF loses its own colour.
        QTest::newRow("muted pdf") << "report.pdf" << true << uint(AppColors::tertiaryText);
        QTest::newRow("document") << "a.docx" << false << uint(AppColors::fileDocument);
        QTest::newRow("csv") << "a.csv" << false << uint(AppColors::fileSpreadsheet);
        QTest::newRow("slides") << "a.ppt" << false << uint(AppColors::filePresentation);
        QTest::newRow("7z") << "a.7z" << false << uint(AppColors::fileArchive);
        QTest::newRow("jpeg") << "a.jpeg" << false << uint(AppColors::fileImage);
        // Only "gz" is looked at, and it isn't among the archive endings.
        QTest::newRow("tar.gz is other")
            << "archive.tar.gz" << false << uint(AppColors::secondaryText);
        QTest::newRow("no dot") << "Makefile" << false << uint(AppColors::secondaryText);
        QTest::newRow("only dot first") << ".pdf" << false << uint(AppColors::secondaryText);
        QTest::newRow("only dot last") << "pdf." << false << uint(AppColors::secondaryText);
    }

    void fileColour()
    {
        QFETCH(QString, name);
        QFETCH(bool, muted);
        QFETCH(uint, colour);
        // rgba() includes the alpha, so the colour constants must match in opacity as well.
        QCOMPARE(chatFileIconColor(name, muted).rgba(), QRgb(colour));
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(ChatPageRulesTest)
#include "tst_chat_page_rules.moc"
