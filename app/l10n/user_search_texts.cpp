/*
 * Supplies the texts for finding a person by phone number or user ID, and for the list of recent
 * searches with their ages. userSearchTexts() gives them to allTextTables().
 */
#include "l10n/user_search_texts.h"

namespace {

// recentSearchDaysAgo takes the number of days: 3 gives "3 days ago", and the Russian abbreviation
// fits any number without a change of ending. Yesterday and last week have rows of their own and
// take no number.
constexpr LocalizedText kTexts[] = {
    {u"userSearchFieldHint", u"输入手机号或用户 ID 搜索",
     u"Введите номер телефона или ID пользователя", u"Enter phone number or user ID"},
    {u"userSearchButton", u"搜索", u"Поиск", u"Search"},
    {u"userSearchIdleHint", u"通过手机号或用户 ID 搜索",
     u"Поиск по номеру телефона или ID пользователя", u"Search by phone number or user ID"},
    {u"userSearchNotFound", u"未找到该用户", u"Пользователь не найден", u"User not found"},
    {u"userSearchNotFoundHint", u"请确认手机号或 ID 是否正确", u"Проверьте номер телефона или ID",
     u"Please check the phone number or ID"},
    {u"userSearchRecent", u"最近搜索", u"Недавние поиски", u"Recent searches"},
    {u"userSearchClear", u"清空", u"Очистить", u"Clear"},
    {u"userSearchCleared", u"已清空搜索记录", u"История поиска очищена", u"Search history cleared"},
    {u"userSearchIdLine", u"ID: %1", u"ID: %1", u"ID: %1"},
    {u"recentSearchYesterday", u"昨天", u"Вчера", u"Yesterday"},
    {u"recentSearchLastWeek", u"上周", u"На прошлой неделе", u"Last week"},
    {u"recentSearchDaysAgo", u"%1天前", u"%1 дн. назад", u"%1 days ago"},
};

} // namespace

TextTable userSearchTexts()
{
    return kTexts;
}
