/*
 * Supplies the navigation entries' names and the placeholder shown while nothing is selected,
 * through shellTexts().
 */
#include "l10n/shell_texts.h"

namespace {

// The hint speaks of the left side in each language, so it depends on the list standing left of
// the detail pane.
constexpr LocalizedText kTexts[] = {
    {u"navMessages", u"消息", u"Сообщения", u"Messages"},
    {u"navContacts", u"联系人", u"Контакты", u"Contacts"},
    {u"navLearn", u"学习", u"Обучение", u"Learn"},
    {u"navTranslate", u"翻译", u"Перевод", u"Translate"},
    {u"navProfile", u"我的", u"Профиль", u"Profile"},
    {u"detailPaneEmptyTitle", u"未选择内容", u"Ничего не выбрано", u"No content selected"},
    {u"detailPaneEmptyHint", u"从左侧选择会话或功能，在此查看详情",
     u"Выберите чат или функцию слева, чтобы просмотреть детали здесь",
     u"Select a conversation or feature from the left to view details here"},
};

} // namespace

TextTable shellTexts()
{
    return kTexts;
}
