/*
 * Supplies the wording for managing people: the contact list, incoming friend requests, blocked
 * users and a single user's profile. The pages share one constant array and are separated by key
 * prefix, with the profile's questions, results and failures taking up the largest part. Rows hold
 * a key and then Chinese, Russian and English. contactsTexts() returns them as stored, so a user's
 * name or id still has to replace `%1`.
 */
#include "l10n/contacts_texts.h"

namespace {

// The keys contacts and friendRequests are texts in their own right and also the beginning of
// other keys, so a row can be found only by its whole key. Rows that look like duplicates may
// differ in one language: contactsAddFriend and userProfileAddFriend agree in Chinese and English
// but not in Russian, and userProfileDeleteFriend and userProfileDeleteTitle differ just in an
// English capital. Merging such a pair would change what some users see. The quotation marks in
// userProfileDeleteQuestion belong to the text, so Ann gives: delete friend "Ann"?
constexpr LocalizedText kTexts[] = {
    // The contacts page.
    {u"contacts", u"联系人", u"Контакты", u"Contacts"},
    {u"contactsEmpty", u"还没有联系人，添加好友开始聊天吧！",
     u"Нет контактов. Добавьте друзей, чтобы начать общение!",
     u"No contacts yet. Add friends to start chatting!"},
    {u"contactsAddFriend", u"添加好友", u"Добавить друга", u"Add friend"},
    {u"contactsRetry", u"重试", u"Повторить", u"Retry"},
    // The friend requests page.
    {u"friendRequests", u"好友请求", u"Запросы в друзья", u"Friend Requests"},
    {u"friendRequestsEmpty", u"暂无好友请求", u"Нет запросов в друзья", u"No friend requests"},
    {u"friendRequestsRetry", u"重试", u"Повторить", u"Retry"},
    {u"friendRequestsAccept", u"同意", u"Принять", u"Accept"},
    {u"friendRequestsReject", u"拒绝", u"Отклонить", u"Reject"},
    // The blacklist page.
    {u"blacklistTitle", u"黑名单", u"Чёрный список", u"Blocked users"},
    {u"blacklistRetry", u"重试", u"Повторить", u"Retry"},
    {u"blacklistEmpty", u"黑名单里还没有人", u"В чёрном списке пока никого нет",
     u"No blocked users yet"},
    {u"blacklistUnblock", u"解除拉黑", u"Разблокировать", u"Unblock"},
    {u"blacklistUnblockQuestion", u"确认将 %1 移出黑名单？", u"Убрать %1 из чёрного списка?",
     u"Unblock %1?"},
    {u"blacklistCancel", u"取消", u"Отмена", u"Cancel"},
    {u"blacklistUnblockFailed", u"解除拉黑失败，请重试",
     u"Не удалось разблокировать, попробуйте снова", u"Failed to unblock, please try again"},
    // The user profile page.
    {u"userProfileNickname", u"昵称：%1", u"Никнейм: %1", u"Nickname: %1"},
    {u"userProfileGroupNickname", u"群昵称：%1", u"Никнейм в группе: %1", u"Group nickname: %1"},
    {u"userProfileId", u"ID: %1", u"ID: %1", u"ID: %1"},
    {u"userProfileSendMessage", u"发消息", u"Отправить сообщение", u"Send message"},
    {u"userProfileAddFriend", u"添加好友", u"Добавить в друзья", u"Add friend"},
    {u"userProfileSetRemark", u"设置备注", u"Задать имя", u"Set remark"},
    {u"userProfileDeleteFriend", u"删除好友", u"Удалить друга", u"Delete friend"},
    {u"userProfileRemarkHint", u"输入好友备注，留空则清除",
     u"Введите имя друга или оставьте пустым, чтобы удалить",
     u"Enter a friend remark, or leave blank to clear"},
    {u"userProfileCancel", u"取消", u"Отмена", u"Cancel"},
    {u"userProfileSave", u"保存", u"Сохранить", u"Save"},
    {u"userProfileConfirm", u"确认", u"Подтвердить", u"Confirm"},
    {u"userProfileDeleteTitle", u"删除好友", u"Удалить друга", u"Delete Friend"},
    {u"userProfileDeleteQuestion", u"确定要删除好友\"%1\"吗？",
     u"Вы уверены, что хотите удалить друга \"%1\"?",
     u"Are you sure you want to delete friend \"%1\"?"},
    {u"userProfileIdCopied", u"用户 ID 已复制", u"ID пользователя скопирован", u"User ID copied"},
    // The same Chinese text in every language.
    {u"userProfileCopyFailed", u"复制失败", u"复制失败", u"复制失败"},
    {u"userProfileRemarkUpdated", u"好友备注已更新", u"Имя друга обновлено",
     u"Friend remark updated"},
    {u"userProfileRemarkFailed", u"更新好友备注失败", u"Не удалось обновить имя друга",
     u"Failed to update friend remark"},
    {u"userProfileFriendDeleted", u"已删除好友", u"Друг удален", u"Friend deleted"},
    {u"userProfileDeleteFailed", u"删除好友失败", u"Не удалось удалить друга",
     u"Failed to delete friend"},
    {u"userProfileRequestSent", u"好友申请已发送", u"Запрос на добавление в друзья отправлен",
     u"Friend request sent"},
    {u"userProfileAlreadyFriend", u"已是好友", u"Уже друг", u"Already a friend"},
    {u"userProfileBlock", u"拉黑该用户", u"Заблокировать пользователя", u"Block this user"},
    {u"userProfileBlockConfirm", u"拉黑", u"Заблокировать", u"Block"},
    {u"userProfileBlockQuestion", u"确认拉黑 %1？拉黑后将不再收到对方的消息。",
     u"Заблокировать %1? Вы больше не будете получать сообщения от этого пользователя.",
     u"Block %1? You will no longer receive their messages."},
    {u"userProfileUnblock", u"解除拉黑", u"Разблокировать", u"Unblock"},
    {u"userProfileBlocked", u"已拉黑", u"Пользователь заблокирован", u"User blocked"},
    {u"userProfileUnblocked", u"已解除拉黑", u"Пользователь разблокирован", u"User unblocked"},
    {u"userProfileBlockFailed", u"拉黑设置更新失败，请重试",
     u"Не удалось изменить блокировку. Попробуйте ещё раз.",
     u"Could not update the block setting. Please try again."},
};

} // namespace

// Blocking is worded in two groups, since it can be undone from the blocked list or from the
// profile. blacklistUnblock and userProfileUnblock carry the same three texts and should be
// changed together.
TextTable contactsTexts()
{
    // The rows live as long as the program, so a caller may keep the table without copying the
    // texts.
    return kTexts;
}
