/*
 * Supplies the sentences that report a to-do being created, completed or deleted, and the short
 * labels for its day and state. groupTodoTexts() gives them to allTextTables().
 */
#include "l10n/group_todo_texts.h"

namespace {

// "%1" is who acted and "%2" the title: "%1 created to-do \"%2\"" becomes Anna created to-do "Buy
// milk". The Untitled rows have no "%2", which avoids empty quotation marks.
constexpr LocalizedText kTexts[] = {
    {u"groupTodoSomeMember", u"某成员", u"Участник", u"A member"},
    {u"groupTodoEventCreated", u"%1 创建了待办「%2」", u"%1 создал(а) задачу «%2»",
     u"%1 created to-do \"%2\""},
    {u"groupTodoEventCreatedUntitled", u"%1 创建了待办", u"%1 создал(а) задачу",
     u"%1 created a to-do"},
    {u"groupTodoEventCompleted", u"%1 完成了待办「%2」", u"%1 выполнил(а) задачу «%2»",
     u"%1 completed to-do \"%2\""},
    {u"groupTodoEventCompletedUntitled", u"%1 完成了待办", u"%1 выполнил(а) задачу",
     u"%1 completed a to-do"},
    {u"groupTodoEventDeleted", u"%1 删除了待办「%2」", u"%1 удалил(а) задачу «%2»",
     u"%1 deleted to-do \"%2\""},
    {u"groupTodoEventDeletedUntitled", u"%1 删除了待办", u"%1 удалил(а) задачу",
     u"%1 deleted a to-do"},
    {u"groupTodoToday", u"今天 %1", u"Сегодня %1", u"Today %1"},
    {u"groupTodoYesterday", u"昨天 %1", u"Вчера %1", u"Yesterday %1"},
    {u"groupTodoCompleted", u"已完成", u"Выполнено", u"Completed"},
};

} // namespace

TextTable groupTodoTexts()
{
    return kTexts;
}
