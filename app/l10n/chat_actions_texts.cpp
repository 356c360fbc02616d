/*
 * Supplies the wording for acting on chat messages, from a single message's menu through selecting
 * several to forwarding them and reading the merged result. The stages share one constant array
 * and are kept apart by key prefixes such as chatSelect, chatMerged and chatForward. Its rows hold
 * a key, then Chinese, Russian and English, and chatActionsTexts() returns them unformatted, with
 * the placeholders still in place.
 */
#include "l10n/chat_actions_texts.h"

namespace {

// Numbers reach these texts in two ways. Counts use `%1`, and its place differs by language: 3
// selected messages give "Выбрано сообщений: 3" in Russian but "3 selected" in English, so the
// number can't simply be put in front. The recall age of 2 minutes and the selection limit of 100
// are written into the words, so a change to either rule has to be made in all three languages
// here as well.
constexpr LocalizedText kTexts[] = {
    {u"chatActionReply", u"引用回复", u"Ответить", u"Reply"},
    {u"chatActionCopy", u"复制", u"Копировать", u"Copy"},
    {u"chatActionCopyImage", u"复制图片", u"Копировать изображение", u"Copy Image"},
    {u"chatActionSaveAs", u"另存为", u"Сохранить как", u"Save As"},
    {u"chatActionForward", u"转发", u"Переслать", u"Forward"},
    {u"chatActionFavorite", u"收藏", u"В избранное", u"Favorite"},
    {u"chatActionTranslate", u"翻译", u"Перевести", u"Translate"},
    {u"chatActionPin", u"置顶", u"Закрепить", u"Pin"},
    {u"chatActionTodo", u"待办", u"Задача", u"To-do"},
    {u"chatActionSelect", u"多选", u"Выбрать", u"Select"},
    {u"chatActionRecall", u"撤回", u"Отозвать", u"Recall"},
    {u"chatActionDismissMenu", u"关闭菜单", u"Закрыть меню", u"Dismiss menu"},
    {u"chatActionRecallQuestion", u"撤回这条消息？", u"Отозвать это сообщение?",
     u"Recall this message?"},
    {u"chatActionCancel", u"取消", u"Отмена", u"Cancel"},
    {u"chatActionPinned", u"已置顶该消息", u"Сообщение закреплено", u"Message pinned"},
    {u"chatActionTodoAdded", u"已添加到待办", u"Добавлено в задачи", u"Added to to-do"},
    {u"chatActionRecallTooOld", u"超过 2 分钟，消息无法撤回",
     u"Сообщение старше 2 минут нельзя отозвать", u"Messages over 2 minutes old can't be recalled"},
    {u"chatActionRecallFailed", u"撤回失败，请稍后重试", u"Не удалось отозвать, попробуйте позже",
     u"Failed to recall, please try again"},
    {u"chatActionFavoriteAdded", u"已收藏", u"Добавлено в избранное", u"Added to favorites"},
    {u"chatActionFavoriteFailed", u"收藏失败，请稍后重试",
     u"Не удалось добавить в избранное. Повторите попытку позже.",
     u"Failed to add to favorites. Please try again later."},
    {u"chatSelectedCount", u"已选择 %1 条消息", u"Выбрано сообщений: %1", u"%1 selected"},
    {u"chatSelectOneByOne", u"逐条转发", u"По одному", u"One by one"},
    {u"chatSelectMerge", u"合并转发", u"Одним сообщением", u"Merge & forward"},
    {u"chatSelectLimit", u"最多选择 100 条", u"Можно выбрать не более 100 сообщений",
     u"Select up to 100 messages"},
    {u"chatMergedHistoryTitle", u"聊天记录", u"История чата", u"Chat History"},
    {u"chatMergedLoadFailed", u"聊天记录加载失败", u"Не удалось загрузить историю чата",
     u"Failed to load the chat history"},
    {u"chatMergedImageFailed", u"图片加载失败", u"Не удалось загрузить изображение",
     u"Failed to load image"},
    {u"chatMergedTranslating", u"翻译中…", u"Перевод…", u"Translating…"},
    {u"chatMergedOpenPage", u"在页面中打开", u"Открыть на странице", u"Open as a page"},
    {u"chatMergedClose", u"关闭", u"Закрыть", u"Close"},
    {u"chatForwardTitle", u"选择会话", u"Выберите чат", u"Select a chat"},
    {u"chatForwardSearch", u"搜索会话", u"Поиск чатов", u"Search chats"},
    {u"chatForwardSend", u"发送", u"Отправить", u"Send"},
    {u"chatForwardSendCount", u"发送(%1)", u"Отправить(%1)", u"Send(%1)"},
    {u"chatForwardSendTo", u"发送给", u"Отправить", u"Send to"},
    {u"chatForwardNoteHint", u"留言（选填）", u"Сообщение (необязательно)",
     u"Leave a message (optional)"},
    {u"chatForwardFailed", u"转发失败", u"Не удалось переслать", u"Failed to forward"},
    {u"chatForwardCompatibleText", u"[聊天记录]", u"[История чата]", u"[Chat history]"},
    {u"chatForwardMergedTitle", u"%1的聊天记录", u"История чата: %1", u"Chat history of %1"},
};

} // namespace

// chatForwardCompatibleText has the same wording as chatPreviewChatHistory in chatTexts(), under
// its own key, so an edit to one leaves the other as it was.
TextTable chatActionsTexts()
{
    return kTexts;
}
