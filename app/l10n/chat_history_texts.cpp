/*
 * Supplies the wording of two neighbouring features from one array: looking back through a chat,
 * under keys that start with history, and choosing files to send, under keys that start with
 * picker. The rows give a key, then Chinese, Russian and English, and chatHistoryTexts() returns
 * both groups together, so a page for either one needs just this table.
 */
#include "l10n/chat_history_texts.h"

namespace {

// The limits of 9 files and 20 MB are spelled out in the texts, not filled in, so they have to be
// changed here in step with the checks they describe. pickerSend takes the count through `%1`: 2
// files give "Send (2)" in English and "发送(2)", without the space, in Chinese. Several failure
// texts repeat the composer's wording under their own keys, for example pickerGalleryFailed and
// composerPhotoLibraryFailed, so a new wording has to be entered in both places.
constexpr LocalizedText kTexts[] = {
    {u"historySearchHint", u"搜索消息内容…", u"Поиск сообщений…", u"Search messages…"},
    {u"historyCancel", u"取消", u"Отмена", u"Cancel"},
    {u"historyRetry", u"重试", u"Повторить", u"Retry"},
    {u"historyNoResults", u"未找到相关聊天记录", u"Сообщения не найдены",
     u"No matching messages found"},
    {u"historyQuickCaption", u"快速搜索聊天内容", u"Быстрый поиск по чату",
     u"Quick search chat content"},
    {u"historyEntryDate", u"日期", u"Дата", u"Date"},
    {u"historyEntryMedia", u"图片与视频", u"Фото и видео", u"Photos & videos"},
    {u"historyEntryFiles", u"文件", u"Файлы", u"Files"},
    {u"historyEntryCards", u"名片", u"Контакты", u"Contacts"},
    {u"historyYesterday", u"昨天", u"Вчера", u"Yesterday"},
    {u"historyCalendarTitle", u"按日期查找", u"Поиск по дате", u"Search by date"},
    {u"historyToday", u"今天", u"Сегодня", u"Today"},
    {u"historyNoMessagesOnDay", u"当天没有聊天记录", u"В этот день нет сообщений",
     u"No messages on this day"},
    {u"historyVideoNotLoaded", u"未找到该消息，可能尚未加载到本地",
     u"Сообщение не найдено. Возможно, оно ещё не загружено.",
     u"Message not found. It may not be loaded yet."},
    {u"historyImageFailed", u"图片加载失败", u"Не удалось загрузить изображение",
     u"Failed to load image"},
    {u"historyContactCard", u"个人名片", u"Визитка", u"Contact Card"},
    {u"pickerTitle", u"选择文件", u"Выбор файлов", u"Select Files"},
    {u"pickerTabChat", u"聊天", u"Чат", u"Chat"},
    {u"pickerTabFavorites", u"收藏", u"Избранное", u"Favorites"},
    {u"pickerTabGallery", u"手机相册", u"Галерея", u"Gallery"},
    {u"pickerTabFiles", u"手机文件", u"Файлы", u"My Files"},
    {u"pickerSearchHint", u"搜索", u"Поиск", u"Search"},
    {u"pickerGalleryHint", u"将从系统相册选择图片", u"Выбор фото из системной галереи",
     u"Pick photos from the system gallery"},
    {u"pickerFilesHint", u"将从系统文件选择器选择文件", u"Выбор файлов из системного проводника",
     u"Pick files from the system file browser"},
    {u"pickerSend", u"发送(%1)", u"Отправить (%1)", u"Send (%1)"},
    {u"pickerLimit", u"最多选择 9 个文件", u"Можно выбрать не более 9 файлов",
     u"You can select up to 9 files"},
    {u"pickerGalleryFailed", u"无法打开相册，请检查权限后重试",
     u"Не удалось открыть галерею. Проверьте разрешения и повторите.",
     u"Could not open photo library. Check permissions and try again."},
    {u"pickerReadFailed", u"无法读取所选文件", u"Не удалось прочитать выбранный файл",
     u"Could not read the selected file"},
    {u"pickerTypeBlocked", u"不支持该文件类型", u"Этот тип файла не поддерживается",
     u"This file type is not supported"},
    {u"pickerTooLarge", u"文件大小不能超过 20 MB", u"Размер файла не может превышать 20 МБ",
     u"File size cannot exceed 20 MB"},
    {u"pickerFrom", u"来自 %1", u"От %1", u"From %1"},
};

} // namespace

// Keys are unique within the table; a row added for either group should keep its prefix so that
// the two don't collide.
TextTable chatHistoryTexts()
{
    return kTexts;
}
