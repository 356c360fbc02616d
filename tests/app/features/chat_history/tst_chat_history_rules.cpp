/*
 * Checks small rules of the chat history as plain calls, and an item model through its signals,
 * with no window and no server. Most tests are tables: Qt Test runs a slot once for each row that
 * the slot with the same name and the ending _data has filled, and the row's columns come back
 * through QFETCH and QTEST. The helpers in the unnamed namespace build the messages, local times
 * and model rows. The time texts depend on the time zone set in initTestCase, which Qt Test calls
 * before any table is filled.
 */
#include "core/l10n/app_localizations.h"
#include "features/chat_history/presentation/models/chat_history_rows_model.h"
#include "features/chat_history/presentation/pages/chat_file_picker_page_state.h"
#include "features/chat_history/utils/chat_calendar_month.h"
#include "features/chat_history/utils/chat_history_entries.h"
#include "im/message_factory.h"

#include <QSignalSpy>
#include <QTest>

#include <time.h>

namespace {

// Starts from a blank record, so a test sets only the fields its rule reads. The time is taken as
// given: 0 and negative values pass through, which the tests need for messages without a usable
// time.
im::MessageRecord at(qint64 seconds, const QString& id = {})
{
    im::MessageRecord message = im::MessageFactory::blank();
    message.timestamp = seconds;
    message.msgID = id;
    return message;
}

// Reads the arguments as wall clock time in the zone set by initTestCase. From 2026-03-29 00:30 to
// 2026-03-30 10:00 the clock face moves on 33.5 hours, but the two results lie only 32.5 hours
// apart, as an hour is skipped that night.
qint64 localSeconds(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toSecsSinceEpoch();
}

// Two rows with the same id and different text stand for one row whose data changed;
// rowsAreChangedInPlace relies on that.
ChatHistoryRowsModel::Row row(const QString& id, const QString& text = {})
{
    return {id, QStringLiteral("entry"), {{QStringLiteral("text"), text}}};
}

} // namespace

// The pure rules of the history pages: the calendar's grid, the hit times (by calendar day,
// also across a clock change), ids, durations, captions, the picker's file check, and the rows
// model telling the view only what changed.
class ChatHistoryRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Berlin changes its clocks on 2026-03-29 (a 23-hour day) and 2026-10-25 (25 hours).
        qputenv("TZ", "Europe/Berlin");
        // Setting the variable alone changes only the environment; tzset makes the C library read
        // it again.
        tzset();
        // Winter and summer must differ, here +1 and +2 hours. If the zone was not taken up, the
        // run stops here instead of passing the clock change rows without any clock change.
        QVERIFY(QDateTime(QDate(2026, 1, 10), QTime(12, 0)).offsetFromUtc() !=
                QDateTime(QDate(2026, 7, 10), QTime(12, 0)).offsetFromUtc());
    }

    void calendarGrid_data()
    {
        // The values of a row follow the order of these columns. "leading" counts the empty cells
        // before the 1st in a week that starts on Sunday, and "rows" is leading plus length,
        // divided by 7 and rounded up: 5 + 31 = 36 cells need 6 rows.
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("leading");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("rows");
        // 2026-02-01 is a Sunday: the first cell, and a common February fills exactly 4 rows.
        QTest::newRow("February starting on Sunday") << 2026 << 2 << 0 << 28 << 4;
        // 2025-08-01 is a Friday: 31 days need 6 rows.
        QTest::newRow("31 days from a Friday") << 2025 << 8 << 5 << 31 << 6;
        // 2026-05-01 is a Friday.
        QTest::newRow("31 days from a Friday, 2026") << 2026 << 5 << 5 << 31 << 6;
        // 2025-11-01 is a Saturday: 30 days need 6 rows.
        QTest::newRow("30 days from a Saturday") << 2025 << 11 << 6 << 30 << 6;
        // 2024-02-01 is a Thursday, so 4 cells lead, and 4 + 29 = 33 cells need 5 rows.
        QTest::newRow("leap February") << 2024 << 2 << 4 << 29 << 5;
        // 2026-12-01 is a Tuesday: 2 + 31 = 33 cells, 5 rows.
        QTest::newRow("December") << 2026 << 12 << 2 << 31 << 5;
    }

    void calendarGrid()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        const ChatCalendarMonth grid(year, month);
        QTEST(grid.leadingCells(), "leading");
        QTEST(grid.length(), "length");
        QTEST(grid.rows(), "rows");
        QFETCH(int, leading);
        QFETCH(int, length);
        // A month that starts on Sunday has no cell before its first day, so there is nothing to
        // ask for.
        if (leading > 0) {
            QCOMPARE(grid.dayAt(leading - 1), std::nullopt);
        }
        // Day d sits in cell leading + d - 1. In August 2025 the 1st is cell 5, the 31st is cell
        // 35, and cell 36 is empty although the 6 rows go on to cell 41. In February 2026 cell 28
        // lies past the last row and gives no day either.
        QCOMPARE(grid.dayAt(leading), QDate(year, month, 1));
        QCOMPARE(grid.dayAt(leading + length - 1), QDate(year, month, length));
        QCOMPARE(grid.dayAt(leading + length), std::nullopt);
        // The second row starts on a Sunday.
        QCOMPARE(grid.dayAt(7)->dayOfWeek(), 7);
    }

    void monthsShiftAcrossYears()
    {
        QCOMPARE(ChatCalendarMonth(2026, 1).shifted(-1), ChatCalendarMonth(2025, 12));
        QCOMPARE(ChatCalendarMonth(2025, 12).shifted(1), ChatCalendarMonth(2026, 1));
        // More than a year back: three months lead to December 2025, the other twelve to December
        // 2024.
        QCOMPARE(ChatCalendarMonth(2026, 3).shifted(-15), ChatCalendarMonth(2024, 12));
    }

    void resultTime_data()
    {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<qint64>("timestamp");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        // The present is a column of the table and is handed to the formatter, so the expected
        // texts do not depend on the day the test runs.
        const qint64 noon = localSeconds(2026, 6, 10, 12);
        QTest::newRow("today at midnight") << noon << localSeconds(2026, 6, 10, 0) << "en"
                                           << "00:00";
        QTest::newRow("today") << noon << localSeconds(2026, 6, 10, 9, 5) << "ru"
                               << "09:05";
        QTest::newRow("yesterday, zh") << noon << localSeconds(2026, 6, 9, 23, 59) << "zh"
                                       << "昨天";
        QTest::newRow("two days ago") << noon << localSeconds(2026, 6, 8, 12) << "en"
                                      << "6/8";
        QTest::newRow("two days ago, ru") << noon << localSeconds(2026, 6, 8, 12) << "ru"
                                          << "08.06";
        // Day and month match today's, yet the date is shown and not the hour: the year counts in
        // the comparison even though the text leaves it out.
        QTest::newRow("same day a year before") << noon << localSeconds(2025, 6, 10, 12) << "en"
                                                << "6/10";
        // The day before the 30th of March was 23 hours long: its messages are still yesterday.
        QTest::newRow("yesterday of 23 hours")
            << localSeconds(2026, 3, 30, 10) << localSeconds(2026, 3, 29, 0, 30) << "en"
            << "Yesterday";
        // From one midnight to the next this day has 82,800 seconds, less than the 86,400 of a
        // full day. Dividing the seconds between the two midnights would give 0 days, so the days
        // have to be compared as dates.
        QTest::newRow("yesterday of 23 hours, late")
            << localSeconds(2026, 3, 30, 10) << localSeconds(2026, 3, 29, 23, 30) << "ru"
            << "Вчера";
        // The 25th of October was 25 hours long.
        QTest::newRow("yesterday of 25 hours")
            << localSeconds(2026, 10, 26, 8) << localSeconds(2026, 10, 25, 0, 10) << "en"
            << "Yesterday";
        // A time of 0 means that there is none: the text stays empty instead of naming a day in
        // 1970.
        QTest::newRow("no time") << noon << qint64(0) << "en"
                                 << "";
        QTest::newRow("negative time") << noon << qint64(-5) << "en"
                                       << "";
    }

    void resultTime()
    {
        QFETCH(qint64, now);
        QFETCH(qint64, timestamp);
        QFETCH(QString, language);
        const AppLocalizations& texts = AppLocalizations::of(QLocale(language));
        QTEST(formatChatHistoryResultTime(timestamp, texts, language,
                                          QDateTime::fromSecsSinceEpoch(now)),
              "expected");
    }

    void messageIds()
    {
        // One record loses its ids step by step: the trimmed msgID comes first, a blank msgID
        // gives way to id, and with neither there is no value.
        im::MessageRecord message = at(1, QStringLiteral("  server  "));
        message.id = QStringLiteral("local");
        QCOMPARE(resolveMessageId(message), QStringLiteral("server"));
        message.msgID = QStringLiteral("  ");
        QCOMPARE(resolveMessageId(message), QStringLiteral("local"));
        message.id = QString();
        QCOMPARE(resolveMessageId(message), std::nullopt);
        // With both message ids gone the picker still gets a key, from the payload's file id.
        ChatFileMessagePayload payload;
        payload.fileId = QStringLiteral("f1");
        QCOMPARE(resolveChatFilePickerMessageKey(message, payload), QStringLiteral("f1"));
    }

    void earliestOfADay()
    {
        // An empty list and a list without a usable time give the same answer, no message.
        QCOMPARE(earliestChatHistoryMessage({}), std::nullopt);
        QCOMPARE(earliestChatHistoryMessage({at(0, "a"), at(-1, "b")}), std::nullopt);
        // The first of two with the smallest time wins; times below 1 are skipped.
        const auto earliest = earliestChatHistoryMessage(
            {at(30, "late"), at(0, "none"), at(10, "first"), at(10, "second"), at(20, "middle")});
        QCOMPARE(earliest->msgID, QStringLiteral("first"));
    }

    void videoDurations_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("label");
        // Minutes and seconds have at least two digits, and minutes do not roll over into hours:
        // 6000 / 60 gives "100:00".
        QTest::newRow("59 s") << 59 << "00:59";
        QTest::newRow("75 s") << 75 << "01:15";
        QTest::newRow("6000 s") << 6000 << "100:00";
        QTest::newRow("none") << 0 << "";
    }

    void videoDurations()
    {
        QFETCH(int, seconds);
        im::MessageRecord message = at(1);
        message.setElement(im::VideoElem{QString(), seconds, QString(), 0});
        // No value and an empty text both become "", so the row "none" accepts either.
        QTEST(chatHistoryVideoDurationLabel(message).value_or(QString()), "label");
        // A video counts for the grid whatever its duration, even at 0 seconds, where it has no
        // label.
        QVERIFY(isChatHistoryGridVideo(message));
    }

    void imageAddresses()
    {
        // The address comes back without the spaces around it, a blank second variant does not
        // disturb it, and an image whose only variant has no address gives no value.
        im::MessageRecord message = at(1);
        im::ImageVariant first;
        first.url = QStringLiteral(" https://a/1 ");
        im::ImageVariant blank;
        blank.url = QStringLiteral(" ");
        message.setElement(im::ImageElem{{first, blank}});
        QCOMPARE(resolveNativeImageMessageUrl(message), QStringLiteral("https://a/1"));
        message.setElement(im::ImageElem{{im::ImageVariant{}}});
        QCOMPARE(resolveNativeImageMessageUrl(message), std::nullopt);
    }

    void fileCaptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRgb>("colour");
        // The caption is the extension in lower case, then the size: 1536 / 1024 gives "1.5 KB".
        QTest::newRow("pdf") << "A.PDF" << qint64(1536) << "pdf 1.5 KB" << QRgb(0xFFD03050);
        // A size of 0 is left out together with the space before it. If the name has no extension
        // either, the caption is empty.
        QTest::newRow("empty file") << "notes.docx" << qint64(0) << "docx" << QRgb(0xFF2563EB);
        QTest::newRow("no extension, no size") << "README" << qint64(0) << "" << QRgb(0xFF5C6370);
        QTest::newRow("no extension") << "README" << qint64(532) << "532 B" << QRgb(0xFF5C6370);
        // Only the part after the last dot counts, and an extension without a colour of its own
        // gets the same one as a name without an extension.
        QTest::newRow("tar.gz") << "x.tar.gz" << qint64(1) << "gz 1 B" << QRgb(0xFF5C6370);
        QTest::newRow("zip") << "x.7z" << qint64(1) << "7z 1 B" << QRgb(0xFF7C3AED);
    }

    void fileCaptions()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QTEST(chatHistoryFileCaption(name, size), "caption");
        QFETCH(QRgb, colour);
        // The value holds alpha as well as red, green and blue, so a colour that is not opaque
        // would fail too.
        QCOMPARE(chatHistoryFileTypeColor(name).rgba(), colour);
    }

    void pickerFileCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("refusal");
        // The limit is 20 * 1024 * 1024 = 20,971,520 bytes, and a file of exactly that size
        // passes.
        QTest::newRow("20 MiB") << "a.pdf" << qint64(20'971'520) << "";
        QTest::newRow("a byte more") << "a.pdf" << qint64(20'971'521) << "pickerTooLarge";
        // An empty file is refused with the same key as one that is too large.
        QTest::newRow("empty") << "a.pdf" << qint64(0) << "pickerTooLarge";
        // The extension is compared without regard to case.
        QTest::newRow("EXE") << "setup.EXE" << qint64(10) << "pickerTypeBlocked";
        QTest::newRow("script") << "run.sh" << qint64(10) << "pickerTypeBlocked";
        // A name with nothing before its dot is not taken as having the blocked type; the size
        // rule still holds for it, as the next row shows.
        QTest::newRow("only a dot and exe") << ".exe" << qint64(10) << "";
        QTest::newRow("only a dot and exe, empty") << ".exe" << qint64(0) << "pickerTooLarge";
        QTest::newRow("large picture") << "big.jpg" << qint64(30'000'000) << "pickerTooLarge";
    }

    void pickerFileCheck()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        // The refusal is a text key, not a translated sentence; no refusal becomes "".
        QTEST(ChatFilePickerPageState::refusalOf(name, size).value_or(QString()), "refusal");
    }

    void rowsAreChangedInPlace()
    {
        // The spies are connected before the first rows arrive and are not cleared, so each count
        // below is a total since the start.
        ChatHistoryRowsModel model;
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setRows({row("a"), row("b")});
        // Both rows arrive in one announcement, not in one for each row.
        QCOMPARE(inserted.size(), 1);
        // A further page appends after what is shown.
        model.setRows({row("a"), row("b"), row("c"), row("d")});
        QCOMPARE(inserted.size(), 2);
        // The signal carries parent, first and last: rows 2 and 3 are new, "a" and "b" were left
        // alone.
        QCOMPARE(inserted.last().at(1).toInt(), 2);
        QCOMPARE(inserted.last().at(2).toInt(), 3);
        QCOMPARE(removed.size(), 0);
        // One row's data changes: only it is announced.
        model.setRows({row("a"), row("b", "x"), row("c"), row("d")});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 1);
        QCOMPARE(inserted.size(), 2);
        // A row in the middle goes.
        model.setRows({row("a"), row("b", "x"), row("d")});
        QCOMPARE(removed.size(), 1);
        // "c" was row 2 and goes alone; "d" moves up into its place.
        QCOMPARE(removed.last().at(1).toInt(), 2);
        QCOMPARE(model.rowAt(2)->id, QStringLiteral("d"));
        // A reset would make a view throw away its delegates and rebuild them, which the changes
        // in place are there to avoid.
        QCOMPARE(resets.size(), 0);
    }
};

// No window is needed, so the tests run on a core application without a display.
QTEST_GUILESS_MAIN(ChatHistoryRulesTest)
#include "tst_chat_history_rules.moc"
