/*
 * Supplies the translate tool's labels, hints and button texts, handed to allTextTables() by
 * translateTexts().
 */
#include "l10n/translate_texts.h"

namespace {

// Rows that look like duplicates differ in one language: translateTitle and translateButton match
// in Chinese and English, but Russian needs a noun for one and a verb for the other.
// translateCounterUnit is only the unit, so the number is added elsewhere.
constexpr LocalizedText kTexts[] = {
    {u"translateTitle", u"翻译", u"Перевод", u"Translate"},
    {u"translateTargetLanguage", u"目标语言", u"Целевой язык", u"Target language"},
    {u"translateRussian", u"俄语", u"Русский", u"Russian"},
    {u"translateInputHint", u"请输入要翻译的文本", u"Введите текст для перевода",
     u"Enter text to translate"},
    {u"translateCounterUnit", u"字", u"символов", u"characters"},
    {u"translateClear", u"清空", u"Очистить", u"Clear"},
    {u"translateButton", u"翻译", u"Перевести", u"Translate"},
    {u"translateEnterText", u"请输入要翻译的文本", u"Введите текст для перевода",
     u"Please enter text to translate"},
    {u"translateResultTitle", u"翻译结果", u"Результат перевода", u"Translation"},
    {u"translateCopy", u"复制", u"Копировать", u"Copy"},
    {u"translateCopied", u"已复制", u"Скопировано", u"Copied"},
    {u"translateCancel", u"取消", u"Отменить", u"Cancel"},
};

} // namespace

TextTable translateTexts()
{
    return kTexts;
}
