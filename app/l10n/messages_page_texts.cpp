/*
 * Supplies the texts of the conversation overview: its loading, empty and connection states, the
 * rows for system notices, the plus menu and the actions on one conversation. messagesPageTexts()
 * gives them to allTextTables(), and the texts are then found by key.
 */
#include "l10n/messages_page_texts.h"

namespace {

// The "conversation" prefix is also used by the keys in conversation_texts.cpp, so look in both
// tables before adding one. messagesFriendRequestLine starts with a space because a name goes in
// front of it. The pin, mute and mark rows come in pairs that name the action on offer: a pinned
// chat needs conversationUnpin.
constexpr LocalizedText kTexts[] = {
    {u"messagesRetry", u"重试", u"Повторить", u"Retry"},
    {u"messagesSyncing", u"正在同步会话...", u"Синхронизация чатов...",
     u"Syncing conversations..."},
    {u"messagesEmpty", u"暂无会话", u"Чатов пока нет", u"No conversations yet"},
    {u"messagesNoMatch", u"没有匹配的会话", u"Нет подходящих чатов", u"No matching conversations"},
    {u"messagesSearchHint", u"搜索", u"Поиск", u"Search"},
    {u"messagesConnectionFailed", u"连接失败", u"Ошибка подключения", u"Connection failed"},
    {u"messagesDisconnected", u"连接已断开", u"Соединение прервано", u"Disconnected"},
    {u"messagesSystemNotifications", u"系统通知", u"Системные уведомления",
     u"System notifications"},
    {u"messagesFriendRequestLine", u" 请求加你为好友", u" хочет добавить вас в друзья",
     u" wants to add you as a friend"},
    {u"messagesPlusContacts", u"联系人", u"Контакты", u"Contacts"},
    {u"messagesPlusCreateGroup", u"创建群组", u"Создать группу", u"Create group"},
    {u"messagesPlusAddFriend", u"添加好友", u"Добавить друга", u"Add friend"},
    {u"messagesPlusFriendRequests", u"好友请求", u"Запросы в друзья", u"Friend Requests"},
    {u"conversationGroupLabel", u"群组", u"Группа", u"Group"},
    {u"conversationPin", u"置顶聊天", u"Закрепить чат", u"Pin chat"},
    {u"conversationUnpin", u"取消置顶", u"Открепить чат", u"Unpin chat"},
    {u"conversationMute", u"消息免打扰", u"Отключить уведомления", u"Mute notifications"},
    {u"conversationUnmute", u"取消免打扰", u"Включить уведомления", u"Unmute notifications"},
    {u"conversationMarkRead", u"标记为已读", u"Отметить прочитанным", u"Mark as read"},
    {u"conversationMarkUnread", u"标记为未读", u"Отметить непрочитанным", u"Mark as unread"},
    {u"conversationMenuDismiss", u"关闭会话操作菜单", u"Закрыть меню действий",
     u"Dismiss conversation actions"},
};

} // namespace

TextTable messagesPageTexts()
{
    return kTexts;
}
