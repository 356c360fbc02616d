/*
 * Supplies the labels of the settings for automatic translation, its target language and the
 * interface language. languageSettingsTexts() gives the rows to allTextTables() for installation.
 */
#include "l10n/language_settings_texts.h"

namespace {

// Columns are key, Chinese, Russian, English. The name of the Russian language is itself
// translated, so it follows the interface language.
constexpr LocalizedText kTexts[] = {
    {u"languageSettingsTitle", u"语言与翻译", u"Язык и перевод", u"Language & Translation"},
    {u"languageSettingsTranslationSection", u"翻译设置（全局默认）",
     u"Перевод (глобальные настройки)", u"Translation (global default)"},
    {u"languageSettingsAutoTranslate", u"自动翻译", u"Авто-перевод", u"Auto-translate"},
    {u"languageSettingsTargetLanguage", u"目标语言", u"Целевой язык", u"Target language"},
    {u"languageSettingsShowOriginal", u"显示原文对照", u"Показывать оригинальный текст",
     u"Show original text"},
    {u"languageSettingsLanguageSection", u"多语言", u"Язык", u"Language"},
    {u"languageSettingsInterfaceLanguage", u"界面语言", u"Язык интерфейса", u"Interface language"},
    {u"languageSettingsRussian", u"俄语", u"Русский", u"Russian"},
};

} // namespace

TextTable languageSettingsTexts()
{
    return kTexts;
}
