/*
 * Supplies the wording for writing and attaching in a chat: tool names, edit commands, picker
 * titles, confirmation questions and the reasons an attachment is refused. Everything sits in one
 * constant array of key, Chinese, Russian and English, which chatComposerTexts() returns whole. No
 * rule is enforced here; the texts only state limits that other code has to apply.
 */
#include "l10n/chat_composer_texts.h"

namespace {

// composerPhotoLimit uses `%1` twice for the same number, because the count sent equals the limit:
// with 9 it reads "You can send up to 9 photos at a time; the first 9 were sent". The 30 mentions
// and the 20 MB are plain words, so they must be edited in each language when the limit changes.
// The 20 MB text is repeated as pickerTooLarge in chatHistoryTexts().
constexpr LocalizedText kTexts[] = {
    {u"composerEmoji", u"表情", u"Эмодзи", u"Emoji"},
    {u"composerPhoto", u"图片", u"Фото", u"Photo"},
    {u"composerFile", u"文件", u"Файл", u"File"},
    {u"composerFavorites", u"收藏", u"Избранное", u"Favorites"},
    {u"composerContactCard", u"个人名片", u"Визитка", u"Contact Card"},
    {u"composerTranslation", u"翻译设置", u"Перевод", u"Translation"},
    {u"composerSend", u"发送", u"Отправить", u"Send"},
    {u"composerCancel", u"取消", u"Отмена", u"Cancel"},
    {u"composerClose", u"关闭", u"Закрыть", u"Close"},
    {u"composerDismissMenu", u"关闭菜单", u"Закрыть меню", u"Dismiss menu"},
    {u"composerCut", u"剪切", u"Вырезать", u"Cut"},
    {u"composerCopy", u"复制", u"Копировать", u"Copy"},
    {u"composerPaste", u"粘贴", u"Вставить", u"Paste"},
    {u"composerSelectAll", u"全选", u"Выделить всё", u"Select All"},
    {u"composerRecentlyUsed", u"最近使用", u"Недавние", u"Recently Used"},
    {u"composerAllEmojis", u"所有表情", u"Все эмодзи", u"All Emojis"},
    {u"composerMentionLimit", u"最多可以 @ 30 位成员", u"Можно упомянуть до 30 участников",
     u"You can mention up to 30 members"},
    {u"composerMentionTitle", u"选择要 @ 的成员", u"Упомянуть участника", u"Mention a member"},
    {u"composerSearchMembers", u"搜索群成员", u"Поиск участников", u"Search members"},
    {u"composerSendPastedImage", u"发送粘贴的图片？", u"Отправить вставленное изображение?",
     u"Send pasted image?"},
    {u"composerPastedImageFailed", u"无法发送粘贴的图片",
     u"Не удалось отправить вставленное изображение", u"Could not send the pasted image"},
    {u"composerForwardFailed", u"转发失败", u"Не удалось переслать", u"Failed to forward"},
    {u"composerPhotoLibraryFailed", u"无法打开相册，请检查权限后重试",
     u"Не удалось открыть галерею. Проверьте разрешения и повторите.",
     u"Could not open photo library. Check permissions and try again."},
    {u"composerPhotoLimit", u"一次最多发送 %1 张图片，已发送前 %1 张",
     u"За раз можно отправить не более %1 фото: отправлены первые %1",
     u"You can send up to %1 photos at a time; the first %1 were sent"},
    {u"composerChoosePhotos", u"选择图片", u"Выберите фото", u"Choose photos"},
    {u"composerFileTooLarge", u"文件大小不能超过 20 MB", u"Размер файла не может превышать 20 МБ",
     u"File size cannot exceed 20 MB"},
    {u"composerFileEmpty", u"文件为空，无法发送", u"Файл пуст, его нельзя отправить",
     u"This file is empty and cannot be sent"},
    {u"composerFileTypeNotSupported", u"不支持该文件类型", u"Этот тип файла не поддерживается",
     u"This file type is not supported"},
    {u"composerContactCardConfirm", u"发送名片到当前会话？", u"Отправить визитку в текущий чат?",
     u"Send this contact card to the current chat?"},
};

} // namespace

TextTable chatComposerTexts()
{
    // The conversion takes in the whole array, so a new row needs no count to be updated.
    return kTexts;
}
