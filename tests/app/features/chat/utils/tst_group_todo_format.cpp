/*
 * Checks the texts made for group to-dos: the notice of an event, the cut of a long title, the
 * relative time and the meta line. Each _data function fills a table, and the test of the same
 * name runs once for each row and compares with its "expected" column. Small helpers build the
 * sync message and the local times. The time zone is set before any test runs, because the times
 * are built as local ones, and "now" is passed in, so the results don't depend on the day of the
 * run.
 */
#include "core/l10n/app_localizations.h"
#include "features/chat/utils/group_todo_format.h"

#include <QTest>

#include <time.h>

namespace {

const AppLocalizations& texts(const QString& language)
{
    return AppLocalizations::of(QLocale(language));
}

// Without a title the message carries no to-do at all, which differs from a to-do with an empty
// title. The rows of eventTexts_data cover both.
GroupTodoSyncMessage todoEvent(GroupTodoSyncAction action, const QString& operatorName,
                               std::optional<QString> title)
{
    GroupTodoSyncMessage sync;
    sync.action = action;
    sync.conversationId = QStringLiteral("group_g1");
    sync.operatorName = operatorName;
    if (title) {
        GroupTodoItem item;
        item.id = QStringLiteral("t1");
        item.title = *title;
        sync.todo = item;
    }
    return sync;
}

// A QDateTime made without a zone is local time, so the instant it stands for depends on the zone
// set in initTestCase.
QDateTime local(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

} // namespace

// The to-do notice of the chat and the meta line of a to-do, in the three languages, in a time
// zone with clock changes.
class GroupTodoFormatTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the other test functions, so their tables are already built
    // in this zone.
    void initTestCase()
    {
        // Berlin moves its clocks forward on 2026-03-29, a day of 23 hours.
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library read TZ again; without it a zone it has already loaded could stay in
        // use.
        tzset();
    }

    void eventTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("withItem");
        QTest::addColumn<QString>("expected");

        // The actions travel through the table as int, and eventTexts casts them back to the enum.
        const int created = int(GroupTodoSyncAction::created);
        const int completed = int(GroupTodoSyncAction::completed);
        const int deleted = int(GroupTodoSyncAction::deleted);
        // Both the name and the title come with blanks around them and must appear trimmed.
        QTest::newRow("en created") << "en" << created << " Ann "
                                    << " Ship it " << true << "Ann created to-do \"Ship it\"";
        // A title of blanks counts as none, so the sentence changes its form instead of showing
        // empty quotes.
        QTest::newRow("en completed without title") << "en" << completed << "Ann"
                                                    << "  " << true << "Ann completed a to-do";
        QTest::newRow("en deleted without item") << "en" << deleted << "Ann"
                                                 << "" << false << "Ann deleted a to-do";
        // A blank name is replaced by a general word in the language of the text, as the Chinese
        // and Russian rows without a name also show.
        QTest::newRow("en nameless operator") << "en" << created << "  "
                                              << "x" << true << "A member created to-do \"x\"";
        QTest::newRow("zh created") << "zh" << created << "王"
                                    << "订会议室" << true << "王 创建了待办「订会议室」";
        QTest::newRow("zh completed") << "zh" << completed << ""
                                      << "" << false << "某成员 完成了待办";
        QTest::newRow("zh deleted") << "zh" << deleted << "王"
                                    << "x" << true << "王 删除了待办「x」";
        QTest::newRow("ru created") << "ru" << created << "Анна"
                                    << "" << true << "Анна создал(а) задачу";
        QTest::newRow("ru completed") << "ru" << completed << "Анна"
                                      << "Отчёт" << true << "Анна выполнил(а) задачу «Отчёт»";
        QTest::newRow("ru deleted") << "ru" << deleted << ""
                                    << "Отчёт" << true << "Участник удалил(а) задачу «Отчёт»";
        // Filling the placeholders one after another would put the title inside this name; the
        // name must come out unchanged.
        QTest::newRow("placeholders in the name stay")
            << "en" << created << "%2 %1"
            << "t" << true << "%2 %1 created to-do \"t\"";
        // The cut also applies inside the sentence, and the ellipsis stands within the quotes.
        QTest::newRow("long title cut")
            << "en" << created << "Ann" << QString(31, u'a') << true
            << QStringLiteral("Ann created to-do \"") + QString(30, u'a') + u"…\"";
    }

    // When withItem is false the title of the row is not used, whatever it holds.
    void eventTexts()
    {
        QFETCH(QString, language);
        QFETCH(int, action);
        QFETCH(QString, operatorName);
        QFETCH(QString, title);
        QFETCH(bool, withItem);
        QTEST(formatGroupTodoEventText(texts(language),
                                       todoEvent(GroupTodoSyncAction(action), operatorName,
                                                 withItem ? std::optional(title) : std::nullopt)),
              "expected");
    }

    // The limit is 30 code points, not UTF-16 units. The emoji takes two units, so 30 of them are
    // 60 units and still fit.
    void titlesAreCutAtCodePoints_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        const QString emoji = QStringLiteral("😀");
        QTest::newRow("exactly 30") << QString(30, u'a') << QString(30, u'a');
        QTest::newRow("31") << QString(31, u'a') << QString(30, u'a') + u'…';
        QTest::newRow("30 emoji are 60 units and stay whole")
            << emoji.repeated(30) << emoji.repeated(30);
        // 29 letters and 2 emoji are 31 code points. A cut after 30 units would split the first
        // emoji in half; a cut after 30 code points keeps it and drops the second.
        QTest::newRow("an emoji at the cut is kept whole")
            << QString(29, u'a') + emoji.repeated(2) << QString(29, u'a') + emoji + u'…';
        QTest::newRow("blanks around") << "  short  "
                                       << "short";
    }

    void titlesAreCutAtCodePoints()
    {
        QFETCH(QString, title);
        QTEST(truncateGroupTodoEventTitle(title), "expected");
    }

    // Today and yesterday go by the local calendar date, not by the hours passed; older times show
    // only month and day.
    void times_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        const QDateTime now = local(2026, 5, 6, 10, 0);
        QTest::newRow("today") << "en" << local(2026, 5, 6, 0, 5) << now << "Today 00:05";
        // 09:07 in Berlin is 07:07 UTC in May, so the time must be turned back into local time
        // before it is shown.
        QTest::newRow("today in UTC")
            << "zh" << local(2026, 5, 6, 9, 7).toUTC() << now << "今天 09:07";
        // Only 10 hours and 1 minute before now, but on the previous date.
        QTest::newRow("yesterday late")
            << "en" << local(2026, 5, 5, 23, 59) << now << "Yesterday 23:59";
        QTest::newRow("yesterday in Russian")
            << "ru" << local(2026, 5, 5, 8, 0) << now << "Вчера 08:00";
        QTest::newRow("two days ago") << "en" << local(2026, 5, 4, 23, 59) << now << "05-04";
        // The two midnights are 23 hours apart, so whole days counted as hours divided by 24 would
        // give 0 and the text would say today.
        QTest::newRow("yesterday was the short day")
            << "en" << local(2026, 3, 29, 0, 30) << local(2026, 3, 30, 0, 10) << "Yesterday 00:30";
        // The year is left out even when it differs from the current one.
        QTest::newRow("last year")
            << "zh" << local(2025, 12, 31, 12, 0) << local(2026, 1, 2, 12, 0) << "12-31";
    }

    void times()
    {
        QFETCH(QString, language);
        QFETCH(QDateTime, time);
        QFETCH(QDateTime, now);
        QTEST(formatGroupTodoTime(time, texts(language), language, now), "expected");
    }

    // The line holds the creator, a time and, for a finished to-do, a closing word. The time is
    // that of completion when there is one, here 09:30, and otherwise that of creation, 08:00.
    void metaLines_data()
    {
        QTest::addColumn<QString>("creator");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("withCompletionTime");
        QTest::addColumn<QString>("expected");
        QTest::newRow("open") << "Ann" << false << false << "Ann · Today 08:00";
        QTest::newRow("completed shows when")
            << "Ann" << true << true << "Ann · Today 09:30 · Completed";
        QTest::newRow("completed without time")
            << "Ann" << true << false << "Ann · Today 08:00 · Completed";
        // An empty creator leaves the separator in place, so the line starts with a blank and the
        // dot.
        QTest::newRow("no creator") << "" << false << false << " · Today 08:00";
    }

    void metaLines()
    {
        QFETCH(QString, creator);
        QFETCH(bool, completed);
        QFETCH(bool, withCompletionTime);
        GroupTodoItem item;
        item.id = QStringLiteral("t1");
        item.creatorName = creator;
        item.createdAt = local(2026, 5, 6, 8, 0);
        item.isCompleted = completed;
        if (withCompletionTime) {
            item.completedAt = local(2026, 5, 6, 9, 30);
        }
        QTEST(formatGroupTodoMeta(item, texts(QStringLiteral("en")), QStringLiteral("en"),
                                  local(2026, 5, 6, 12, 0)),
              "expected");
        // The same item in Chinese: the closing word must be there exactly when the item is
        // completed, so the result of endsWith is compared with the flag itself.
        QCOMPARE(formatGroupTodoMeta(item, texts(QStringLiteral("zh")), QStringLiteral("zh"),
                                     local(2026, 5, 6, 12, 0))
                     .endsWith(QStringLiteral(" · 已完成")),
                 completed);
    }
};

QTEST_GUILESS_MAIN(GroupTodoFormatTest)
#include "tst_group_todo_format.moc"
