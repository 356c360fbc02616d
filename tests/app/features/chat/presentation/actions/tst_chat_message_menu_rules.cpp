// The message menu's entries per message kind and state, its placement, and the preview lines
// and order of a forward.

#include "core/l10n/app_localizations.h"
#include "features/chat/models/chat_contact_card_payload.h"
#include "features/chat/models/chat_file_message_payload.h"
#include "features/chat/models/chat_state.h"
#include "features/chat/utils/chat_message_menu_rules.h"
#include "im/message_factory.h"

#include <QTest>

namespace {

using A = ChatMessageAction;
// Fixed clock in seconds: records are dated back from it and chatPageMenuFlags gets it as the
// present, so ages do not depend on when the test runs.
constexpr qint64 kNow = 1'800'000'000;

// Base of the records below. userID is "u2" in both directions because it names the chat partner,
// while sender changes with the own flag.
im::MessageRecord message(bool own, qint64 age = 60, const QString& msgId = QStringLiteral("m1"))
{
    im::MessageRecord record = im::MessageFactory::blank();
    record.msgID = msgId;
    record.isSelf = own;
    record.status = im::MessageStatus::Sent;
    record.timestamp = kNow - age;
    record.sender = own ? QStringLiteral("u1") : QStringLiteral("u2");
    record.userID = QStringLiteral("u2");
    return record;
}

im::MessageRecord text(bool own, const QString& body = QStringLiteral("Привет, как дела?"),
                       qint64 age = 60)
{
    im::MessageRecord record = message(own, age);
    record.setElement(im::TextElem{body});
    return record;
}

// Goes into the record as the payload's JSON in a custom element, like card() below, so the
// element type alone does not tell a file from a contact card.
im::MessageRecord file(bool own, const QString& name, const QString& type)
{
    im::MessageRecord record = message(own);
    ChatFileMessagePayload payload;
    payload.fileId = QStringLiteral("f1");
    payload.fileName = name;
    payload.contentType = type;
    payload.sizeBytes = 10;
    payload.conversationId = QStringLiteral("c2c_u2");
    payload.uploadedAt = QDateTime::currentDateTimeUtc();
    record.setElement(im::CustomElem{payload.toJsonString(), {}, {}});
    return record;
}

im::MessageRecord card(bool own)
{
    im::MessageRecord record = message(own);
    ChatContactCardPayload payload{QStringLiteral("u3"), QStringLiteral("Wang"), std::nullopt};
    record.setElement(im::CustomElem{payload.toJsonString(), {}, {}});
    return record;
}

} // namespace

// Lets QTest's columns and QFETCH carry records as meta-type values; the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(im::MessageRecord)

class TestChatMessageMenuRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The lists are compared with QCOMPARE, so a row fixes the order of the entries too, not just
    // which ones appear.
    void entriesPerKindAndState_data()
    {
        QTest::addColumn<im::MessageRecord>("record");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("sendStatus");
        QTest::addColumn<QList<A>>("entries");

        QTest::newRow("own text a minute old")
            << text(true) << "m1" << 0
            << QList<A>{A::reply, A::copy, A::forward,     A::favorite, A::translate,
                        A::pin,   A::todo, A::multiSelect, A::revoke};
        QTest::newRow("peer text") << text(false) << "m1" << 0
                                   << QList<A>{A::reply,     A::copy, A::forward, A::favorite,
                                               A::translate, A::pin,  A::todo,    A::multiSelect};
        // At 121 seconds revoke is gone, which the 60 seconds of the first row still allow; the
        // rest equals a peer's text.
        QTest::newRow("own text past the recall age")
            << text(true, QStringLiteral("hello"), 121) << "m1" << 0
            << QList<A>{A::reply,     A::copy, A::forward, A::favorite,
                        A::translate, A::pin,  A::todo,    A::multiSelect};
        QTest::newRow("own image")
            << file(true, "a.png", "image/png") << "m1" << 0
            << QList<A>{A::reply,    A::copyImage, A::saveAs,      A::forward,
                        A::favorite, A::pin,       A::multiSelect, A::revoke};
        QTest::newRow("peer file") << file(false, "a.pdf", "application/pdf") << "m1" << 0
                                   << QList<A>{A::reply,    A::copy, A::saveAs,     A::forward,
                                               A::favorite, A::pin,  A::multiSelect};
        QTest::newRow("contact card") << card(false) << "m1" << 0 << QList<A>{A::copy, A::pin};
        QTest::newRow("own contact card")
            << card(true) << "m1" << 0 << QList<A>{A::copy, A::pin, A::revoke};
        // An own text a minute old would offer revoke, but while sending or failed it keeps just
        // the entries that work on the text itself.
        QTest::newRow("still sending") << text(true) << "m1" << ChatState::kSending
                                       << QList<A>{A::copy, A::translate, A::todo};
        QTest::newRow("failed send") << text(true) << "m1" << ChatState::kSendFailed
                                     << QList<A>{A::copy, A::translate, A::todo};
        // Without a server id nothing can be quoted, forwarded or pinned: a pin names the
        // message by it for every member.
        im::MessageRecord local = text(true);
        local.msgID.clear();
        QTest::newRow("no server id")
            << local << "local-1" << 0 << QList<A>{A::copy, A::translate, A::todo};
        // The record has its id "m1", but the empty key takes away pin and translate.
        QTest::newRow("no key") << text(false) << "" << 0
                                << QList<A>{A::reply,    A::copy, A::forward,
                                            A::favorite, A::todo, A::multiSelect};
    }

    void entriesPerKindAndState()
    {
        QFETCH(im::MessageRecord, record);
        QFETCH(QString, key);
        QFETCH(int, sendStatus);
        QFETCH(QList<A>, entries);
        QCOMPARE(chatMessageMenuEntries(chatPageMenuFlags(record, key, sendStatus, kNow)), entries);
    }

    void mergedRecordsOfferCopySaveAndTranslate()
    {
        // The flag adds translate for a text; the file cases below pass true as well and get no
        // translate.
        QCOMPARE(chatMessageMenuEntries(mergedRecordMenuFlags(text(false), true)),
                 (QList<A>{A::copy, A::translate}));
        QCOMPARE(chatMessageMenuEntries(mergedRecordMenuFlags(text(false), false)),
                 (QList<A>{A::copy}));
        QCOMPARE(
            chatMessageMenuEntries(mergedRecordMenuFlags(file(false, "a.png", "image/png"), true)),
            (QList<A>{A::copyImage, A::saveAs}));
        QCOMPARE(chatMessageMenuEntries(
                     mergedRecordMenuFlags(file(false, "a.zip", "application/zip"), true)),
                 (QList<A>{A::copy, A::saveAs}));
    }

    void placement_data()
    {
        QTest::addColumn<bool>("isSelf");
        QTest::addColumn<QRectF>("bubble");
        // A QVariant, since an invalid one stands for "no pointer position" and makes the bubble
        // the anchor.
        QTest::addColumn<QVariant>("tap");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QPointF>("topLeft");

        const QRectF peer(100, 300, 200, 40);
        const QRectF own(700, 300, 200, 40);
        // 9 entries: 396 high.
        QTest::newRow("above the pointer")
            << false << peer << QVariant(QPointF(150, 500)) << 9 << QPointF(80, 500 - 396 - 8);
        // Above would start at 60 - 396 - 8 = -344, so the menu goes 8 below the pointer. In x it
        // is centred: 150 - 140 / 2 = 80.
        QTest::newRow("below the pointer near the top")
            << false << peer << QVariant(QPointF(150, 60)) << 9 << QPointF(80, 68);
        // Centred it would start at 20 - 70 = -50; the window margin of 12 holds it.
        QTest::newRow("pointer centre clamped to the left edge")
            << false << peer << QVariant(QPointF(20, 500)) << 9 << QPointF(12, 96);
        // Centred it would start at 995 - 70 = 925 and end outside the window of 1000; the last
        // allowed left edge is 848.
        QTest::newRow("pointer centre clamped to the right edge")
            << true << own << QVariant(QPointF(995, 500)) << 9 << QPointF(1000 - 140 - 12, 96);
        // Four entries are 4 * 44 = 176 high, and without a pointer the gap of 8 is measured from
        // the bubble's top edge.
        QTest::newRow("above a file bubble, left edges aligned")
            << false << peer << QVariant() << 4 << QPointF(100, 300 - 176 - 8);
        QTest::newRow("above an own bubble, right edges aligned")
            << true << own << QVariant() << 4 << QPointF(900 - 140, 300 - 176 - 8);
        // 20 - 176 - 8 is negative, so the menu starts below the bubble's bottom edge: 20 + 40 + 8
        // = 68.
        QTest::newRow("below a bubble at the top")
            << false << QRectF(100, 20, 200, 40) << QVariant() << 4 << QPointF(100, 68);
        // A tall bubble with no room above or below the pointer or itself: beside it, centred.
        QTest::newRow("beside a peer's tall bubble")
            << false << QRectF(100, 100, 200, 500) << QVariant(QPointF(150, 350)) << 9
            << QPointF(308, 350 - 198);
        // An own bubble gets the menu on its left. The top is 350 - 396 / 2 = 152, where 350 is
        // both the bubble's centre and the pointer's height.
        QTest::newRow("beside an own tall bubble")
            << true << QRectF(600, 100, 300, 500) << QVariant(QPointF(700, 350)) << 9
            << QPointF(600 - 140 - 8, 350 - 198);
        // A menu beside the bubble needs 140 + 8; there are 20 free on the left and 1000 - 980 =
        // 20 on the right, so x falls back to the bubble's left edge.
        QTest::newRow("no room beside: aligned instead")
            << false << QRectF(20, 100, 960, 500) << QVariant(QPointF(500, 350)) << 9
            << QPointF(20, 350 - 198);
    }

    void placement()
    {
        QFETCH(bool, isSelf);
        QFETCH(QRectF, bubble);
        QFETCH(QVariant, tap);
        QFETCH(int, entries);
        QFETCH(QPointF, topLeft);
        ChatMenuPlacementInput input;
        input.isSelf = isSelf;
        input.bubbleRect = bubble;
        if (tap.isValid()) {
            input.tapPosition = tap.toPointF();
        }
        input.windowSize = QSizeF(1000, 700);
        input.entryCount = entries;
        const ChatMenuPlacement placement = resolveChatMenuPlacement(input);
        QCOMPARE(placement.topLeft, topLeft);
        QCOMPARE(placement.width, 140.0);
    }

    // Eleven entries need 11 * 44 = 484, more than 500 * 0.6 = 300, so the height is capped and
    // the menu scrolls. The nine entries in placement() need 396, under 700 * 0.6 = 420.
    void aLongMenuScrollsWithinSixtyPercentOfTheWindow()
    {
        ChatMenuPlacementInput input;
        input.bubbleRect = QRectF(100, 100, 100, 40);
        input.windowSize = QSizeF(800, 500);
        input.entryCount = 11;
        const ChatMenuPlacement placement = resolveChatMenuPlacement(input);
        QCOMPARE(placement.height, 300.0);
        QVERIFY(placement.scrolls);
    }

    void mergedAbstractsAreTheFirstFiveLinesCutAtAHundred()
    {
        const AppLocalizations& texts = lookupAppLocalizations(QLocale(QStringLiteral("en")));
        QList<im::MessageRecord> messages;
        for (int i = 0; i < 7; ++i) {
            messages.append(text(false, QStringLiteral("line %1").arg(i)));
        }
        // Two border cases: 3 + 150 units must be cut to 100, while 3 + 97 makes exactly 100 and
        // stays whole.
        messages[0] = text(false, QString(150, u'я'));
        messages[1] = text(false, QString(100 - 3, u'x'));
        const QStringList lines = buildMergedAbstracts(
            messages, [](const im::MessageRecord&) { return QStringLiteral("W"); }, texts);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), QString(QStringLiteral("W: ") + QString(150, u'я')).left(100));
        QCOMPARE(lines.at(1), QStringLiteral("W: ") + QString(97, u'x'));
        QCOMPARE(lines.at(4), QStringLiteral("W: line 4"));
    }

    // "W: " takes three units, so the text's 97th unit is the line's 100th.
    void mergedAbstractsCutBetweenWholeCharacters_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("line");
        const QString w = QStringLiteral("W");
        const QString x95(95, u'x');
        const QString x96(96, u'x');
        const QString grin = QStringLiteral("\U0001F600");
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        const QString flag = QStringLiteral("\U0001F1E8\U0001F1F3");
        const QString thumbsUp = QStringLiteral("\U0001F44D");
        // The line holds 99 units before the emoji, which takes two; cutting at 100 would leave
        // half a surrogate pair.
        QTest::newRow("emoji across the limit goes") << w << x96 + grin + "tail"
                                                     << "W: " + x96;
        // 3 + 95 + 2 = 100, the greatest length that fits.
        QTest::newRow("emoji just inside stays") << w << x95 + grin + "tail"
                                                 << "W: " + x95 + grin;
        // Five code points in eight units, joined by U+200D; a cut between them would show a
        // different emoji.
        QTest::newRow("family emoji goes whole") << w << x96 + family << "W: " + x96;
        // A flag is two code points of two units each. 98 + 2 would fit, but one half alone is no
        // flag.
        QTest::newRow("flag goes whole") << w << x95 + flag << "W: " + x95;
        // The "e" would be the 100th unit and its accent the 101st; the letter goes with the
        // accent.
        QTest::newRow("accent stays with its letter")
            << w << x96 + QStringLiteral("e\u0301") + "tail"
            << "W: " + x96;
        // An emoji followed by 120 accents counts as one character, so dropping it whole would
        // empty the line. Here the cut falls at 2 + 98 = 100 units instead.
        QTest::newRow("a line that is one character is cut between code points")
            << thumbsUp + QString(120, QChar(0x0301)) << QStringLiteral("hi")
            << thumbsUp + QString(98, QChar(0x0301));
    }

    void mergedAbstractsCutBetweenWholeCharacters()
    {
        QFETCH(QString, sender);
        QFETCH(QString, body);
        QFETCH(QString, line);
        const AppLocalizations& texts = lookupAppLocalizations(QLocale(QStringLiteral("en")));
        const QStringList lines = buildMergedAbstracts(
            {text(false, body)}, [&sender](const im::MessageRecord&) { return sender; }, texts);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first(), line);
        // size() counts UTF-16 units, and a high surrogate at the end would be the first half of a
        // split pair.
        QVERIFY(lines.first().size() <= 100);
        QVERIFY(!lines.first().back().isHighSurrogate());
    }

    void aForwardGoesOldestFirst()
    {
        // The records share the id "m1", so the checks tell them apart by their text. The list
        // goes in newest first, and the one with timestamp 0 counts as the oldest.
        im::MessageRecord newest = text(false, "c", 10);
        im::MessageRecord middle = text(false, "b", 20);
        im::MessageRecord oldest = text(false, "a", 30);
        im::MessageRecord noTime = text(false, "none");
        noTime.timestamp = 0;
        const QList<im::MessageRecord> sorted = sortedForForward({newest, middle, noTime, oldest});
        QCOMPARE(sorted.at(0).elem<im::TextElem>()->text, QStringLiteral("none"));
        QCOMPARE(sorted.at(1).elem<im::TextElem>()->text, QStringLiteral("a"));
        QCOMPARE(sorted.at(3).elem<im::TextElem>()->text, QStringLiteral("c"));
    }

    void recalledMessagesAreNotForwardable()
    {
        im::MessageRecord recalled = text(false);
        QVERIFY(isForwardableChatMessage(recalled, 0));
        recalled.status = im::MessageStatus::Recalled;
        QVERIFY(!isForwardableChatMessage(recalled, 0));
    }
};

QTEST_GUILESS_MAIN(TestChatMessageMenuRules)
#include "tst_chat_message_menu_rules.moc"
