/*
 * Builds the localized lines for to-do events and to-do items. The event text chooses a
 * translation key by action and by whether a title is left after trimming, then fills in the
 * names. The meta line joins the creator, a time relative to the given `now`, and a completion
 * mark.
 */
#include "features/chat/utils/group_todo_format.h"

#include "core/l10n/app_localizations.h"
#include "features/chat/utils/code_point_text.h"

#include <QLocale>

namespace {

constexpr qsizetype kMaxTitleCodePoints = 30;
const QString kSeparator = QStringLiteral(" · ");

QString text(const AppLocalizations& texts, const char16_t* key)
{
    return texts.text(QString::fromUtf16(key));
}

// The titled keys are filled with two arguments and the untitled ones with one, so `withTitle`
// must agree with the arg() call that uses the key.
const char16_t* eventKey(GroupTodoSyncAction action, bool withTitle)
{
    switch (action) {
    case GroupTodoSyncAction::created:
        return withTitle ? u"groupTodoEventCreated" : u"groupTodoEventCreatedUntitled";
    case GroupTodoSyncAction::completed:
        return withTitle ? u"groupTodoEventCompleted" : u"groupTodoEventCompletedUntitled";
    case GroupTodoSyncAction::deleted:
        return withTitle ? u"groupTodoEventDeleted" : u"groupTodoEventDeletedUntitled";
    }
    // Reached only when the action is none of the cases above; the untitled form needs no title
    // from the caller.
    return u"groupTodoEventCreatedUntitled";
}

} // namespace

QString truncateGroupTodoEventTitle(const QString& title)
{
    const QString trimmed = title.trimmed();
    // Surrounding spaces don't count towards the limit. A title of 31 code points becomes 30 plus
    // the ellipsis, while one of exactly 30 stays whole.
    if (code_point_text::length(trimmed) <= kMaxTitleCodePoints) {
        return trimmed;
    }
    return code_point_text::truncate(trimmed, kMaxTitleCodePoints) + u'…';
}

QString formatGroupTodoEventText(const AppLocalizations& texts, const GroupTodoSyncMessage& sync)
{
    QString operatorName = sync.operatorName.trimmed();
    if (operatorName.isEmpty()) {
        operatorName = text(texts, u"groupTodoSomeMember");
    }
    // A sync without a to-do and a title of only spaces both come out empty here and take the
    // short form.
    const QString title = truncateGroupTodoEventTitle(sync.todo ? sync.todo->title : QString());
    if (title.isEmpty()) {
        return text(texts, eventKey(sync.action, false)).arg(operatorName);
    }
    // Both at once, so that a "%2" inside the operator's name is not taken for the title.
    return text(texts, eventKey(sync.action, true)).arg(operatorName, title);
}

QString formatGroupTodoTime(const QDateTime& time, const AppLocalizations& texts,
                            const QString& localeTag, const QDateTime& now)
{
    const QLocale locale(localeTag);
    // Both moments are converted to local time before their dates are compared, since the same
    // instant can fall on different dates in two zones.
    const QDateTime local = time.toLocalTime();
    const QDate today = now.toLocalTime().date();
    const QString hoursAndMinutes = locale.toString(local.time(), QStringLiteral("HH:mm"));
    if (local.date() == today) {
        return text(texts, u"groupTodoToday").arg(hoursAndMinutes);
    }
    // Dates count, not elapsed hours: at 00:05 on 2 March, 23:50 on 1 March is already yesterday.
    if (local.date() == today.addDays(-1)) {
        return text(texts, u"groupTodoYesterday").arg(hoursAndMinutes);
    }
    // Future dates land here as well, and the year is not shown.
    return locale.toString(local.date(), QStringLiteral("MM-dd"));
}

QString formatGroupTodoMeta(const GroupTodoItem& item, const AppLocalizations& texts,
                            const QString& localeTag, const QDateTime& now)
{
    // A completed item without a completion time uses its creation time; a completion time on an
    // open item is ignored.
    const QDateTime time =
        item.isCompleted && item.completedAt ? *item.completedAt : item.createdAt;
    QString line = item.creatorName + kSeparator + formatGroupTodoTime(time, texts, localeTag, now);
    if (item.isCompleted) {
        line += kSeparator + text(texts, u"groupTodoCompleted");
    }
    return line;
}
