/*
 * Supplies the learning area's title, its empty and failure messages and two short language
 * labels, handed to allTextTables() by learnTexts().
 */
#include "l10n/learn_texts.h"

namespace {

// learnZh and learnRu are abbreviated in Russian and English but whole words in Chinese.
constexpr LocalizedText kTexts[] = {
    {u"learnTitle", u"学习", u"Обучение", u"Learn"},
    {u"learnEmpty", u"暂无学习内容", u"Пока нет учебных материалов", u"No learning content yet"},
    {u"learnLoadFailed", u"加载失败，请重试", u"Не удалось загрузить. Повторите попытку.",
     u"Failed to load. Please try again."},
    {u"learnScenarioNotFound", u"场景不存在或已下线", u"Сценарий не найден или недоступен",
     u"Scenario not found or unavailable"},
    {u"learnRetry", u"重试", u"Повторить", u"Retry"},
    {u"learnZh", u"中文", u"Кит.", u"ZH"},
    {u"learnRu", u"俄语", u"Рус.", u"RU"},
};

} // namespace

TextTable learnTexts()
{
    return kTexts;
}
