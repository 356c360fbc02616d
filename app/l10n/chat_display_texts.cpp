/*
 * Supplies the wording for showing translations in a chat and for the pinned, to-do and reply
 * strips around the messages. Besides whole sentences it holds fragments, such as badges, a prefix
 * and separators, that make sense only next to other text. chatDisplayTexts() returns the rows of
 * key, Chinese, Russian and English as they are, so putting fragments together is up to the
 * caller.
 */
#include "l10n/chat_display_texts.h"

namespace {

// Punctuation is kept per language because it differs: the pinned separator is a full-width colon
// with no space in Chinese, but a colon and a space in Russian and English. The peer prefix
// likewise carries its own closing " · ", so a caller that adds another separator would double it.
// A count of 3 to-dos becomes "3条" in Chinese and a bare "3" in the other two.
constexpr LocalizedText kTexts[] = {
    // The translation button and the partner's language.
    {u"chatDisplayTranslationOn", u"翻译已开启", u"Перевод включён", u"Translation on"},
    {u"chatDisplayTranslationOff", u"翻译已关闭", u"Перевод выключен", u"Translation off"},
    {u"chatDisplayBadgeZh", u"中", u"中", u"中"},
    {u"chatDisplayBadgeEn", u"EN", u"EN", u"EN"},
    {u"chatDisplayBadgeRu", u"俄", u"РУ", u"RU"},
    {u"chatDisplayPeerPrefix", u"对方 · ", u"Собеседник · ", u"Peer · "},
    // Language names: Chinese and English are written in their own language everywhere.
    {u"chatDisplayLanguageZh", u"中文", u"中文", u"中文"},
    {u"chatDisplayLanguageEn", u"English", u"English", u"English"},
    {u"chatDisplayLanguageRu", u"俄语", u"Русский", u"Russian"},
    // A message's translation.
    {u"chatDisplayTranslate", u"点击翻译", u"Перевести", u"Translate"},
    {u"chatDisplayTranslating", u"翻译中…", u"Перевод…", u"Translating…"},
    {u"chatDisplayTranslationFailed", u"翻译失败，点击重试",
     u"Ошибка перевода. Нажмите, чтобы повторить", u"Translation failed. Tap to retry"},
    {u"chatDisplayTranslationTag", u"译", u"ПР", u"TR"},
    // The translation settings sheet.
    {u"chatDisplaySettingsTitle", u"翻译设置", u"Настройки перевода", u"Translation settings"},
    {u"chatDisplayAutoTranslate", u"自动翻译", u"Авто-перевод", u"Auto-translate"},
    {u"chatDisplayTargetLanguage", u"目标语言", u"Целевой язык", u"Target language"},
    {u"chatDisplayShowOriginal", u"显示原文对照", u"Показывать оригинальный текст",
     u"Show original text"},
    {u"chatDisplayComparisonMode", u"对照译文", u"Перевод", u"Translation"},
    {u"chatDisplayExpand", u"展开", u"Развернуть", u"Expand"},
    {u"chatDisplayCollapse", u"折叠", u"Свернуть", u"Collapse"},
    {u"chatDisplayDone", u"完成", u"Готово", u"Done"},
    {u"chatDisplayClose", u"关闭", u"Закрыть", u"Close"},
    // Banners and replies.
    {u"chatDisplayPinnedSeparator", u"：", u": ", u": "},
    {u"chatDisplayUnpin", u"取消置顶", u"Открепить", u"Unpin"},
    {u"chatDisplayTodo", u"待办", u"Задачи", u"To-do"},
    {u"chatDisplayTodoSeparator", u" · ", u" · ", u" · "},
    {u"chatDisplayTodoCount", u"%1条", u"%1", u"%1"},
    {u"chatDisplayReplyUnavailable", u"原消息已撤回或无法查看", u"Исходное сообщение недоступно",
     u"Original message is unavailable"},
    {u"chatDisplayCancelReply", u"取消引用", u"Отменить ответ", u"Cancel reply"},
    {u"chatDisplayMessageNotFound", u"未找到该消息，可能尚未加载到本地",
     u"Сообщение не найдено. Возможно, оно ещё не загружено.",
     u"Message not found. It may not be loaded yet."},
};

} // namespace

TextTable chatDisplayTexts()
{
    // Returned with fragments untrimmed; their leading and trailing spaces are part of the layout.
    return kTexts;
}
