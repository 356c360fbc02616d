/*
 * Supplies the texts of the favourites list, its multi-select actions and the favourite note's
 * editor with its save states. The rows are constant data; favoritesTexts() passes them on to
 * allTextTables(), and placeholders are left for the code that shows a text to fill.
 */
#include "l10n/favorites_texts.h"

namespace {

// "%1" must stay in all three languages of a row, or one language loses the number: with 3,
// favoritesSelectedCount reads "3 selected". The Russian texts put the number after a colon or in
// brackets, so the noun need not agree with it. favoritesSelectLimit has its 100 written into each
// language, so a new limit means three edits here, whereas favoriteNoteTooLong takes its limit as
// "%1".
constexpr LocalizedText kTexts[] = {
    {u"favoritesTitle", u"我的收藏", u"Избранное", u"My Favorites"},
    {u"favoritesSelectTitle", u"选择收藏", u"Выберите избранное", u"Select a Favorite"},
    {u"favoritesCancel", u"取消", u"Отмена", u"Cancel"},
    {u"favoritesSelectedCount", u"已选择 %1 条消息", u"Выбрано сообщений: %1", u"%1 selected"},
    {u"favoritesSearchHint", u"搜索", u"Поиск", u"Search"},
    {u"favoritesTabAll", u"全部", u"Все", u"All"},
    {u"favoritesTabNotes", u"笔记", u"Заметки", u"Notes"},
    {u"favoritesTabText", u"文本", u"Текст", u"Text"},
    {u"favoritesTabImages", u"图片", u"Фото", u"Images"},
    {u"favoritesTabFiles", u"文件", u"Файлы", u"Files"},
    {u"favoritesRetry", u"重试", u"Повторить", u"Retry"},
    {u"favoritesEmpty", u"暂无收藏", u"Пока нет избранного", u"No favorites yet"},
    {u"favoritesForward", u"转发", u"Переслать", u"Forward"},
    {u"favoritesSelect", u"多选", u"Выбрать", u"Select"},
    {u"favoritesDelete", u"删除", u"Удалить", u"Delete"},
    {u"favoritesSelectLimit", u"最多选择 100 条", u"Не более 100 элементов",
     u"Select up to 100 items"},
    {u"favoritesSent", u"已发送", u"Отправлено", u"Sent"},
    {u"favoritesDeleteSelected", u"确定删除选中的 %1 条收藏吗？",
     u"Удалить выбранные избранные (%1)?", u"Delete the selected %1 favorites?"},
    {u"favoritesDeleteFailed", u"%1 条收藏删除失败", u"Не удалось удалить избранные: %1",
     u"%1 favorites failed to delete"},
    {u"favoriteNoteTitle", u"笔记", u"Заметка", u"Note"},
    {u"favoriteNoteHint", u"记录文字，内容将自动保存",
     u"Записывайте текст — сохраняется автоматически", u"Write something. Saved automatically."},
    {u"favoriteNoteSaving", u"保存中…", u"Сохранение…", u"Saving…"},
    {u"favoriteNoteSaved", u"已保存", u"Сохранено", u"Saved"},
    {u"favoriteNoteSaveFailed", u"保存失败", u"Не удалось сохранить", u"Save failed"},
    {u"favoriteNoteDeleted", u"笔记已删除", u"Заметка удалена", u"Note deleted"},
    {u"favoriteNoteTooLong", u"超过 %1 字，未保存", u"Больше %1 символов: не сохранено",
     u"Over %1 characters: not saved"},
    {u"favoriteNoteUnsavedQuestion", u"笔记未保存。放弃这些文字并离开吗？",
     u"Заметка не сохранена. Выйти и потерять текст?",
     u"This note is not saved. Leave and lose the text?"},
    {u"favoriteNoteDiscard", u"放弃", u"Выйти", u"Discard"},
};

} // namespace

TextTable favoritesTexts()
{
    return kTexts;
}
