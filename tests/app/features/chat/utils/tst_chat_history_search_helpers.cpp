/*
 * Exercises the helpers behind chat history search by building small message records and comparing
 * results with tables or short literal lists. The functions in the unnamed namespace make those
 * records, or flatten results into strings and id lists that are easy to compare. Everything dated
 * depends on the process time zone, which initTestCase() sets before any table is filled, and the
 * current time is passed in wherever it matters to a label. Weeks run from Sunday to Saturday
 * throughout.
 */
#include "core/l10n/app_localizations.h"
#include "features/chat/utils/chat_history_date_labels.h"
#include "features/chat/utils/chat_history_day_window.h"
#include "features/chat/utils/chat_search_predicates.h"
#include "features/chat/utils/chat_search_result_merge.h"
#include "features/chat/utils/highlighted_text_spans.h"
#include "features/chat/utils/search_sender_label.h"
#include "im/message_record.h"

#include <QTest>

#include <time.h>

// Lets a message record travel through a table column, as the category table needs. The macro has
// to stay at global scope, outside the namespace below.
Q_DECLARE_METATYPE(im::MessageRecord)

namespace {

using Language = AppLocalizations::Language;

// Takes the payload as raw text and does not check it, so rows can also supply incomplete JSON.
im::MessageRecord customMessage(const QString& data)
{
    im::MessageRecord message;
    message.setElement(im::CustomElem{data, QString(), QString()});
    return message;
}

// Builds a complete file payload, so a row varies only name and type. The values are pasted in
// without JSON escaping: a quote or backslash in either would break the payload.
im::MessageRecord fileMessage(const QString& name, const QString& contentType)
{
    return customMessage(QStringLiteral(R"({"biz":"varmesh.file","file_id":"f1",)"
                                        R"("file_name":"%1","content_type":"%2",)"
                                        R"("conversation_id":"c2c_u2"})")
                             .arg(name, contentType));
}

// For rows where the element type alone should decide the category.
im::MessageRecord kindOnly(im::ElemType type)
{
    im::MessageRecord message;
    message.setLabelOnlyElement(type);
    return message;
}

// Sets the two identifiers separately because merging can use either one. The text tells apart two
// versions of the same message.
im::MessageRecord keyed(const QString& msgID, const QString& id, qint64 timestamp,
                        const QString& text = {})
{
    im::MessageRecord message;
    message.setElement(im::TextElem{text});
    message.msgID = msgID;
    message.id = id;
    message.timestamp = timestamp;
    return message;
}

// Timestamps are whole seconds since the epoch, so any milliseconds in the given time are dropped.
im::MessageRecord at(const QDateTime& time)
{
    im::MessageRecord message;
    message.timestamp = time.toSecsSinceEpoch();
    return message;
}

// Writes highlighted runs in brackets with a bar between runs, so "xABcab" searched for "ab" reads
// "x|[AB]|c|[ab]". The bars show where runs are split, which the joined text alone would hide.
QString describe(const QList<HighlightedTextSpan>& spans)
{
    QStringList parts;
    for (const auto& span : spans) {
        parts.append(span.highlighted ? u'[' + span.text + u']' : span.text);
    }
    return parts.join(u'|');
}

// Names each message by msgID, or by id when msgID is empty, so an expected order can be written
// as a plain list.
QStringList idsOf(const QList<im::MessageRecord>& messages)
{
    QStringList ids;
    for (const auto& message : messages) {
        ids.append(message.msgID.isEmpty() ? message.id : message.msgID);
    }
    return ids;
}

// No zone is given, so the value is in the process's local time. It must therefore be called after
// initTestCase() has set the zone, never from a static initializer.
QDateTime local(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

} // namespace

// The pure helpers of history search: which messages each category shows, the highlighted runs
// and sender labels of results, merging pages, the local calendar day of a date search and the
// labels that group results, in a time zone with clock changes.
class ChatHistorySearchHelpersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Berlin changes its clocks on 2026-03-29 (a 23-hour day) and 2026-10-25 (25 hours).
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library reread TZ; changing the environment variable alone need not affect a
        // zone that has already been loaded.
        tzset();
        // 23 * 3600 = 82800. This proves the zone is really in force: if it were not, the failure
        // here would stop the whole run before the clock-change rows could pass or fail for the
        // wrong reason.
        QCOMPARE(QDate(2026, 3, 29).startOfDay().secsTo(QDate(2026, 3, 30).startOfDay()), 82800);
    }

    void categoriesSortMessages_data()
    {
        QTest::addColumn<im::MessageRecord>("message");
        QTest::addColumn<bool>("media");
        QTest::addColumn<bool>("file");
        QTest::newRow("image element") << kindOnly(im::ElemType::Image) << true << false;
        QTest::newRow("video element") << kindOnly(im::ElemType::Video) << true << false;
        QTest::newRow("file element") << kindOnly(im::ElemType::File) << false << true;
        QTest::newRow("sound element") << kindOnly(im::ElemType::Sound) << false << false;
        // A file name typed as ordinary text is not an attachment, so it belongs to neither
        // category.
        QTest::newRow("text") << keyed("m", {}, 1, "photo.jpg") << false << false;
        QTest::newRow("chat image by type") << fileMessage("x", "image/png") << true << false;
        QTest::newRow("chat image by name") << fileMessage("x.JPG", "") << true << false;
        // The type is compared without regard to case and suffices even when the extension says
        // nothing about video.
        QTest::newRow("chat video by type") << fileMessage("x.bin", "VIDEO/mp4") << true << false;
        // The reverse also holds: a video extension is enough when the type is generic.
        QTest::newRow("chat video by name, other type")
            << fileMessage("clip.webm", "application/octet-stream") << true << false;
        QTest::newRow("chat document") << fileMessage("a.pdf", "application/pdf") << false << true;
        // Without a dot "mp4" is a whole name and not an extension, so the message is a file
        // rather than a video.
        QTest::newRow("chat file without name extension")
            << fileMessage("mp4", "") << false << true;
        QTest::newRow("contact card") << customMessage(R"({"biz":"varmesh.contact_card",)"
                                                       R"("user_id":"u1","nickname":"A"})")
                                      << false << false;
        // The .mp4 name would make this media, but a payload without file_id isn't accepted as a
        // file message, so it lands in neither category.
        QTest::newRow("file payload missing its id")
            << customMessage(R"({"biz":"varmesh.file","file_name":"a.mp4",)"
                             R"("conversation_id":"c2c_u2"})")
            << false << false;
    }

    void categoriesSortMessages()
    {
        QFETCH(im::MessageRecord, message);
        QFETCH(bool, media);
        QFETCH(bool, file);
        QCOMPARE(isChatMediaSearchMessage(message), media);
        // Both media predicates are held to the same column, so a change to one that makes it
        // disagree with the other on any row fails here.
        QCOMPARE(isChatMediaSearchPreview(message), media);
        QCOMPARE(isChatFileSearchMessage(message), file);
    }

    void highlightedSpans_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spans");
        // Matching ignores case, yet each run keeps the letters of the original text: "AB" at
        // position 1 and "ab" at position 4.
        QTest::newRow("capitals after one letter, lower case at the end") << "ab"
                                                                          << "xABcab"
                                                                          << "x|[AB]|c|[ab]";
        // The keyword is trimmed first; a blank one leaves the text as a single plain run rather
        // than matching its spaces.
        QTest::newRow("no keyword") << "  "
                                    << "Hello"
                                    << "Hello";
        QTest::newRow("empty text") << "a"
                                    << ""
                                    << "";
        QTest::newRow("no occurrence") << "zz"
                                       << "abc"
                                       << "abc";
        // The search resumes after the end of a match, at position 2, so the second possible "aa"
        // at position 1 is never reported.
        QTest::newRow("occurrences do not overlap") << "aa"
                                                    << "aaa"
                                                    << "[aa]|a";
        QTest::newRow("trimmed keyword, whole text") << " Привет "
                                                     << "привет"
                                                     << "[привет]";
        // Lower-casing U+0130 yields two code units, "i" and a combining dot, so later positions
        // shift: the "i" of "is" is at 9 in the original but at 10 in a lower-cased copy. Cutting
        // the original at positions from the copy would highlight the wrong letter.
        QTest::newRow("lower-casing changes the length: the runs still cover the text")
            << "i"
            << "\u0130stanbul is"
            << "\u0130stanbul |[i]|s";
    }

    void highlightedSpans()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, text);
        QFETCH(QString, spans);
        const auto built = buildHighlightedTextSpans(keyword, text);
        QCOMPARE(describe(built), spans);
        QString joined;
        for (const auto& span : built) {
            joined += span.text;
        }
        // Joining the runs must give back the input exactly, so no character is lost, repeated or
        // changed in case.
        QCOMPARE(joined, text);
    }

    void senderLabels_data()
    {
        QTest::addColumn<bool>("isGroup");
        QTest::addColumn<bool>("isSelf");
        QTest::addColumn<QString>("nickName");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("label");
        // Own messages get a fixed label, and neither the nickname nor the group flag matters.
        QTest::newRow("own message") << true << true << "Me"
                                     << "u1"
                                     << "我";
        // In a one-to-one chat the partner's name passed by the caller wins over the nickname
        // stored in the message.
        QTest::newRow("one-to-one") << false << false << "Nick"
                                    << "u2"
                                    << "Partner";
        QTest::newRow("group nickname") << true << false << " Nick "
                                        << "u2"
                                        << "Nick";
        // In groups the order is nickname, sender id, then the caller's fallback. Each is trimmed
        // before the test for blank, so spaces alone move on to the next.
        QTest::newRow("group sender id") << true << false << "  "
                                         << " u2 "
                                         << "u2";
        QTest::newRow("group fallback") << true << false << ""
                                        << " "
                                        << "Partner";
    }

    void senderLabels()
    {
        QFETCH(bool, isGroup);
        QFETCH(bool, isSelf);
        QFETCH(QString, nickName);
        QFETCH(QString, sender);
        QFETCH(QString, label);
        im::MessageRecord message;
        message.isSelf = isSelf;
        message.nickName = nickName;
        message.sender = sender;
        QCOMPARE(resolveSearchSenderLabel(isGroup, message, QStringLiteral("Partner")), label);
    }

    void mergeKeepsOneEntryPerKeyNewestFirst()
    {
        // The third record has only spaces in both identifiers, so it has no usable key and must
        // disappear from the result.
        const QList<im::MessageRecord> existing{keyed("a", {}, 30, "old a"),
                                                keyed("", "local-b", 20), keyed(" ", " ", 25)};
        // "a" arrives again with new text, and the record at 50 has no key. If it were kept it
        // would head the list as the newest.
        const QList<im::MessageRecord> incoming{keyed("a", {}, 30, "new a"), keyed("c", {}, 40),
                                                keyed("", "", 50), keyed("d", {}, 0)};
        const auto merged = mergeChatSearchResults(existing, incoming);
        // By time this is 40, 30, 20, 0: both keyless records are gone, and "d" with time 0 is
        // kept and sorts last.
        QCOMPARE(idsOf(merged), (QStringList{"c", "a", "local-b", "d"}));
        // Index 1 is "a"; the incoming copy has replaced the one already held.
        QCOMPARE(merged.at(1).elem<im::TextElem>()->text, QStringLiteral("new a"));
    }

    void dayWindowIsTheCalendarDay_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<bool>("inside");
        const QDate plain(2026, 5, 14);
        QTest::newRow("midnight") << plain << local(2026, 5, 14, 0, 0) << true;
        QTest::newRow("23:59:59") << plain << local(2026, 5, 14, 23, 59, 59) << true;
        // The window includes its start and excludes its end, so a message at midnight belongs to
        // the new day only and neighbouring windows never share one.
        QTest::newRow("next midnight") << plain << local(2026, 5, 15, 0, 0) << false;
        QTest::newRow("the second before") << plain << local(2026, 5, 13, 23, 59, 59) << false;
        const QDate spring(2026, 3, 29);
        QTest::newRow("23-hour day, its last minute")
            << spring << local(2026, 3, 29, 23, 59) << true;
        // 24 hours after the start of a 23-hour day is already 01:00 of the next day.
        QTest::newRow("23-hour day, next day 00:30")
            << spring << local(2026, 3, 30, 0, 30) << false;
        const QDate autumn(2026, 10, 25);
        // 24 hours after the start of a 25-hour day is still 23:00 of the same day.
        QTest::newRow("25-hour day, 23:30") << autumn << local(2026, 10, 25, 23, 30) << true;
        // This day lasts 25 * 3600 = 90000 seconds, so the end has to come from the calendar and
        // not from adding a fixed 86400.
        QTest::newRow("25-hour day, next midnight") << autumn << local(2026, 10, 26, 0, 0) << false;
    }

    void dayWindowIsTheCalendarDay()
    {
        QFETCH(QDate, day);
        QFETCH(QDateTime, time);
        QFETCH(bool, inside);
        const auto window = ChatHistoryDayWindow::of(day);
        QCOMPARE(window.contains(at(time)), inside);
        QCOMPARE(window.start, day.startOfDay());
        // Checked as date and clock time rather than as a distance from the start, since that
        // distance differs on the two clock-change days.
        QCOMPARE(window.end.date(), day.addDays(1));
        QCOMPARE(window.end.time(), QTime(0, 0));
    }

    void messageDay_data()
    {
        QTest::addColumn<qint64>("timestamp");
        QTest::addColumn<QDate>("day");
        // Zero and negative timestamps mean that no day is known, not a day in or before 1970.
        QTest::newRow("no time") << qint64(0) << QDate();
        QTest::newRow("negative") << qint64(-5) << QDate();
        // The largest qint64 lies far outside the supported dates and must give no day instead of
        // an arbitrary one.
        QTest::newRow("beyond the year 9999") << std::numeric_limits<qint64>::max() << QDate();
        QTest::newRow("late evening")
            << local(2026, 3, 29, 23, 59, 59).toSecsSinceEpoch() << QDate(2026, 3, 29);
    }

    void messageDay()
    {
        QFETCH(qint64, timestamp);
        QFETCH(QDate, day);
        im::MessageRecord message;
        message.timestamp = timestamp;
        // A missing day becomes a null QDate, which is how the table writes "no day"; two null
        // dates compare equal.
        QCOMPARE(chatHistoryMessageDay(message).value_or(QDate()), day);
    }

    void groupLabels_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("label");
        // 2026-03-01 is a Sunday, 2026-03-07 a Saturday.
        const QDateTime sunday = local(2026, 3, 1, 12, 0);
        const QDateTime saturday = local(2026, 3, 7, 12, 0);
        QTest::newRow("Sunday: that Sunday") << sunday << QDate(2026, 3, 1) << "This week";
        // The week of Sunday 1 March runs to Saturday 7 March, so a day still to come within it is
        // also "This week".
        QTest::newRow("Sunday: a later day") << sunday << QDate(2026, 3, 4) << "This week";
        // One day back is already the previous week and the previous month, so the label goes
        // straight to month and year.
        QTest::newRow("Sunday the first: the day before")
            << sunday << QDate(2026, 2, 28) << "February 2026";
        // Six days apart but in the same week, which together with the next row fixes the week's
        // start on Sunday.
        QTest::newRow("Saturday: the Sunday before")
            << saturday << QDate(2026, 3, 1) << "This week";
        QTest::newRow("Saturday: the Saturday before, last month")
            << saturday << QDate(2026, 2, 28) << "February 2026";
        // 12 March is a Thursday whose week began on the 8th, so the 1st misses the week but is
        // still in the current month.
        QTest::newRow("the first, before the week")
            << local(2026, 3, 12, 9, 0) << QDate(2026, 3, 1) << "This month";
        // The year is compared along with the month; otherwise March 2025 would be labelled "This
        // month".
        QTest::newRow("another year, same month")
            << local(2026, 3, 12, 9, 0) << QDate(2025, 3, 2) << "March 2025";
    }

    void groupLabels()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDate, day);
        QFETCH(QString, label);
        QCOMPARE(resolveChatHistoryGroupLabel(day, AppLocalizations::of(Language::en), "en", now),
                 label);
    }

    void labelsFollowTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("localeTag");
        QTest::addColumn<QString>("week");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("yearMonth");
        QTest::addColumn<QString>("weekday");
        QTest::addColumn<QString>("monthDay");
        QTest::addColumn<QString>("yearMonthDay");
        QTest::newRow("en") << "en"
                            << "This week"
                            << "This month"
                            << "February 2025"
                            << "Thursday"
                            << "3/2"
                            << "Feb 20, 2025";
        QTest::newRow("zh") << "zh-CN"
                            << "本周"
                            << "这个月"
                            << "2025年2月"
                            << "星期四"
                            << "3/2"
                            << "2025年2月20日";
        // Russian shows that the forms differ by use: the month is written in full when it stands
        // with the year alone, but abbreviated inside a complete date, and the short form puts day
        // before month.
        QTest::newRow("ru") << "ru"
                            << "На этой неделе"
                            << "В этом месяце"
                            << "февраль 2025 г."
                            << "четверг"
                            << "02.03"
                            << "20 февр. 2025 г.";
    }

    void labelsFollowTheInterfaceLanguage()
    {
        QFETCH(QString, localeTag);
        QFETCH(QString, week);
        QFETCH(QString, month);
        QFETCH(QString, yearMonth);
        QFETCH(QString, weekday);
        QFETCH(QString, monthDay);
        QFETCH(QString, yearMonthDay);
        const auto& texts = AppLocalizations::of(QLocale(localeTag));
        // Thursday 2026-03-12: the week began on Sunday 2026-03-08.
        const QDateTime now = local(2026, 3, 12, 9, 0);
        QCOMPARE(resolveChatHistoryGroupLabel(QDate(2026, 3, 8), texts, localeTag, now), week);
        // The 7th is the Saturday just before the week's first day, so together with the line
        // above it pins the boundary between the two labels.
        QCOMPARE(resolveChatHistoryGroupLabel(QDate(2026, 3, 7), texts, localeTag, now), month);
        QCOMPARE(resolveChatHistoryGroupLabel(QDate(2025, 2, 20), texts, localeTag, now),
                 yearMonth);
        // A date after today still gets its weekday.
        QCOMPARE(resolveChatHistoryEntryDateLabel(QDate(2026, 3, 19), localeTag, now), weekday);
        // Ten days back in the same year: the weekday is no longer used, and the year is left out
        // because it is the current one.
        QCOMPARE(resolveChatHistoryEntryDateLabel(QDate(2026, 3, 2), localeTag, now), monthDay);
        QCOMPARE(resolveChatHistoryEntryDateLabel(QDate(2025, 2, 20), localeTag, now),
                 yearMonthDay);
    }

    void grouping()
    {
        const auto& texts = AppLocalizations::of(Language::en);
        // A fixed current time keeps the labels from depending on the day the test is run.
        const QDateTime now = local(2026, 3, 12, 9, 0);
        const auto thisWeek = at(local(2026, 3, 10, 8, 0));
        const auto thisMonth = at(local(2026, 3, 2, 8, 0));
        const auto earlier = at(local(2026, 1, 5, 8, 0));
        const auto lastYear = at(local(2025, 1, 5, 8, 0));
        // A default-built record stands for a message without a usable date, which goes into a
        // group with an empty label.
        const im::MessageRecord undated;

        // The third record interrupts two runs of "This week", so grouping by label alone would
        // wrongly give one group of three.
        const auto byDay = groupChatHistoryMessages(
            {thisWeek, thisWeek, thisMonth, thisWeek, earlier, undated}, texts, "en", false, now);
        QStringList labels;
        QList<qsizetype> sizes;
        for (const auto& group : byDay) {
            labels.append(group.label);
            sizes.append(group.messages.size());
        }
        // Equal labels that are not adjacent stay apart.
        QCOMPARE(labels, (QStringList{"This week", "This month", "This week", "January 2026", ""}));
        // 2 + 1 + 1 + 1 + 1 = 6, so every input message ends up in exactly one group.
        QCOMPARE(sizes, (QList<qsizetype>{2, 1, 1, 1, 1}));

        // With the flag set, the labels must still carry the year, or the January messages of 2026
        // and 2025 would fall into one group.
        const auto byMonth =
            groupChatHistoryMessages({earlier, lastYear, lastYear}, texts, "en", true, now);
        QCOMPARE(byMonth.size(), 2);
        QCOMPARE(byMonth.at(0).label, QStringLiteral("January 2026"));
        QCOMPARE(byMonth.at(1).label, QStringLiteral("January 2025"));

        // The flag and current time can be left to their defaults here because no message has a
        // date to compare with them.
        const auto allUndated = groupChatHistoryMessages({undated, undated}, texts, "en");
        QCOMPARE(allUndated.size(), 1);
        QCOMPARE(allUndated.first().label, QString());
        // No messages give no groups, not a single group with an empty label.
        QVERIFY(groupChatHistoryMessages({}, texts, "en").isEmpty());
    }
};

QTEST_GUILESS_MAIN(ChatHistorySearchHelpersTest)
#include "tst_chat_history_search_helpers.moc"
