/*
 * Labels calendar days for the headings and entries of chat history. The public functions choose a
 * kind of label by comparing days with today, and format then prints it with the pattern and
 * locale of the interface language. Grouping relies on the order in which messages arrive: it
 * neither sorts them nor merges groups that are apart.
 */
#include "features/chat/utils/chat_history_date_labels.h"

#include "core/l10n/app_localizations.h"
#include "features/chat/utils/chat_history_day_window.h"

#include <QLocale>

namespace {

using Language = AppLocalizations::Language;

// The patterns the skeletons "yMMMM", "Md", "yMMMd" and "EEEE" give in each interface language.
struct Patterns {
    QString yearMonth;
    QString monthDay;
    QString yearMonthDay;
    QString weekday;
};

Patterns patternsFor(Language language)
{
    switch (language) {
    case Language::zh:
        return {QStringLiteral("yyyy年M月"), QStringLiteral("M/d"), QStringLiteral("yyyy年M月d日"),
                QStringLiteral("dddd")};
    case Language::ru:
        // "LLLL" is not a Qt pattern but a marker that format replaces, and it is recognised only
        // at the very start. The quoted letter is printed literally.
        return {QStringLiteral("LLLL yyyy 'г'."), QStringLiteral("dd.MM"),
                QStringLiteral("d MMM yyyy 'г'."), QStringLiteral("dddd")};
    case Language::en:
        break;
    }
    // English leaves the switch by break and ends here, as would a language without a case of its
    // own.
    return {QStringLiteral("MMMM yyyy"), QStringLiteral("M/d"), QStringLiteral("MMM d, yyyy"),
            QStringLiteral("dddd")};
}

QLocale localeFor(Language language)
{
    switch (language) {
    case Language::zh:
        return QLocale(QLocale::Chinese, QLocale::China);
    case Language::ru:
        return QLocale(QLocale::Russian, QLocale::Russia);
    case Language::en:
        break;
    }
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// The tag is first resolved to an interface language, so the pattern and the month and weekday
// names come from the same language whatever region the tag carries. `pattern` selects the field
// of Patterns to use.
QString format(QDate date, const QString& localeTag, QString Patterns::*pattern)
{
    const Language language = AppLocalizations::of(QLocale(localeTag)).language();
    const QLocale locale = localeFor(language);
    const QString chosen = patternsFor(language).*pattern;
    if (chosen.startsWith(QLatin1String("LLLL"))) {
        // Qt has no stand-alone month pattern: the nominative month name goes in by hand.
        return locale.standaloneMonthName(date.month()) + locale.toString(date, chosen.mid(4));
    }
    return locale.toString(date, chosen);
}

// Sunday starts the week: on a Sunday the week's start is today.
QDate weekStartOf(QDate today)
{
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday); the remainder turns Sunday into 0 and keeps
    // the rest, so a Wednesday goes back 3 days.
    return today.addDays(-(today.dayOfWeek() % 7));
}

} // namespace

QString resolveChatHistoryGroupLabel(QDate day, const AppLocalizations& texts,
                                     const QString& localeTag, const QDateTime& now)
{
    const QDate today = now.toLocalTime().date();
    // The week is tested before the month, so days of the current week that fall in the previous
    // month still count as this week.
    if (day >= weekStartOf(today)) {
        return texts.text(QStringLiteral("chatHistoryThisWeek"));
    }
    if (day.year() == today.year() && day.month() == today.month()) {
        return texts.text(QStringLiteral("chatHistoryThisMonth"));
    }
    return format(day, localeTag, &Patterns::yearMonth);
}

QList<ChatHistoryGroup> groupChatHistoryMessages(const QList<im::MessageRecord>& messages,
                                                 const AppLocalizations& texts,
                                                 const QString& localeTag, bool monthOnly,
                                                 const QDateTime& now)
{
    QList<ChatHistoryGroup> groups;
    for (const auto& message : messages) {
        const std::optional<QDate> day = chatHistoryMessageDay(message);
        QString label;
        if (day) {
            label = monthOnly ? format(*day, localeTag, &Patterns::yearMonth)
                              : resolveChatHistoryGroupLabel(*day, texts, localeTag, now);
        }
        // Only the last group is compared: labels A, A, B, A make three groups. A message without
        // a day has an empty label and so also ends the group before it.
        if (groups.isEmpty() || groups.last().label != label) {
            groups.append(ChatHistoryGroup{label, {}});
        }
        groups.last().messages.append(message);
    }
    return groups;
}

QString resolveChatHistoryEntryDateLabel(QDate date, const QString& localeTag, const QDateTime& now)
{
    const QDate today = now.toLocalTime().date();
    if (date >= weekStartOf(today)) {
        return format(date, localeTag, &Patterns::weekday);
    }
    if (date.year() == today.year()) {
        return format(date, localeTag, &Patterns::monthDay);
    }
    return format(date, localeTag, &Patterns::yearMonthDay);
}

QString formatChatHistoryFullDate(QDate date, const QString& localeTag)
{
    return format(date, localeTag, &Patterns::yearMonthDay);
}

QString formatChatHistoryMonthTitle(QDate date, const QString& localeTag)
{
    return format(date, localeTag, &Patterns::yearMonth);
}
