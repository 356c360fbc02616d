/*
 * Supplies the wording of an open chat: header, input line, message states, recall notices and the
 * new-message banner. chatPageTexts() returns constant rows of key, Chinese, Russian and English,
 * with placeholders unfilled.
 */
#include "l10n/chat_page_texts.h"

namespace {

// Recall notices come in three forms, by who recalled the message: the user, the chat partner or a
// named member. Just the last has a `%1`, so Ann gives "Ann recalled a message". The banner
// likewise has one text without a number and one with a count, so 5 gives "5 new messages".
constexpr LocalizedText kTexts[] = {
    {u"chatPageWorkGroup", u"工作群", u"Рабочая группа", u"Work group"},
    {u"chatPageMore", u"更多", u"Ещё", u"More"},
    {u"chatPageBack", u"返回", u"Назад", u"Back"},
    {u"chatPageTypeMessage", u"输入消息", u"Введите сообщение", u"Type a message"},
    {u"chatPageSend", u"发送", u"Отправить", u"Send"},
    {u"chatPageNoMessages", u"暂无消息，打个招呼吧", u"Сообщений пока нет. Поздоровайтесь.",
     u"No messages yet. Say hello."},
    {u"chatPageRetry", u"重试", u"Повторить", u"Retry"},
    {u"chatPageFriendAccepted", u"你们已经成为好友了，现在可以开始聊天了",
     u"Теперь вы друзья, можно начинать общение", u"You are now friends. Start chatting!"},
    {u"chatPageYouRecalled", u"你撤回了一条消息", u"Вы отозвали сообщение",
     u"You recalled a message"},
    {u"chatPagePeerRecalled", u"对方撤回了一条消息", u"Собеседник отозвал сообщение",
     u"A message was recalled"},
    {u"chatPageMemberRecalled", u"%1 撤回了一条消息", u"%1 отозвал(а) сообщение",
     u"%1 recalled a message"},
    {u"chatPageRead", u"已读", u"Прочитано", u"Read"},
    {u"chatPageNewMessage", u"收到新消息", u"Новое сообщение", u"New message"},
    {u"chatPageNewMessages", u"%1 条新消息", u"%1 новых сообщений", u"%1 new messages"},
    {u"chatPageMessageNotFound", u"未找到该消息，可能尚未加载到本地",
     u"Сообщение не найдено. Возможно, оно ещё не загружено.",
     u"Message not found. It may not be loaded yet."},
    {u"chatPageImageFailed", u"图片加载失败", u"Не удалось загрузить изображение",
     u"Failed to load image"},
    {u"chatPageUploadFailed", u"文件上传失败", u"Ошибка загрузки файла", u"File upload failed"},
    {u"chatPageUploading", u"上传中…", u"Загрузка…", u"Uploading…"},
    // The gallery's close button says the same in every language.
    {u"chatPageGalleryClose", u"关闭", u"关闭", u"关闭"},
};

} // namespace

TextTable chatPageTexts()
{
    return kTexts;
}
