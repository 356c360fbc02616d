#include "l10n/chat_texts.h"

namespace {

// In tips with two placeholders `%1` is the member who acts and `%2` the one acted on, or the new
// group name: Ann and Bo give "Ann invited Bo to the group". Swapping the values reverses the
// meaning. The Russian text of chatOpenRunnableText is two adjacent literals that the compiler
// joins; a comma between them would turn the second half into the next field. The space before the
// break keeps the words apart.
constexpr LocalizedText kTexts[] = {
    {u"chatPreviewImage", u"[图片]", u"[Изображение]", u"[Image]"},
    {u"chatPreviewFileNamed", u"[文件] %1", u"[Файл] %1", u"[File] %1"},
    {u"chatContactCardLabel", u"个人名片", u"Визитка", u"Contact Card"},
    {u"chatPreviewMessage", u"[消息]", u"[Сообщение]", u"[Message]"},
    {u"chatPreviewVoice", u"[语音]", u"[Голосовое]", u"[Voice]"},
    {u"chatPreviewVideo", u"[视频]", u"[Видео]", u"[Video]"},
    {u"chatPreviewFile", u"[文件]", u"[Файл]", u"[File]"},
    {u"chatPreviewLocation", u"[位置]", u"[Местоположение]", u"[Location]"},
    {u"chatPreviewSticker", u"[表情]", u"[Стикер]", u"[Sticker]"},
    {u"chatPreviewSystemMessage", u"[系统消息]", u"[Системное сообщение]", u"[System message]"},
    {u"chatPreviewChatHistory", u"[聊天记录]", u"[История чата]", u"[Chat history]"},
    {u"chatPreviewStreaming", u"[流式消息]", u"[Потоковое сообщение]", u"[Streaming message]"},
    {u"chatGroupTipJoined", u"%1 加入群聊", u"%1 присоединился(ась) к группе",
     u"%1 joined the group"},
    {u"chatGroupTipInvited", u"%1 邀请 %2 加入群聊", u"%1 пригласил(а) %2 в группу",
     u"%1 invited %2 to the group"},
    {u"chatGroupTipLeft", u"%1 退出群聊", u"%1 покинул(а) группу", u"%1 left the group"},
    {u"chatGroupTipRemoved", u"%1 将 %2 移出群聊", u"%1 исключил(а) %2 из группы",
     u"%1 removed %2 from the group"},
    {u"chatGroupTipRenamed", u"%1 将群聊名称修改为「%2」", u"%1 изменил(а) название группы на «%2»",
     u"%1 changed the group name to \"%2\""},
    {u"chatDateToday", u"今天 %1", u"Сегодня %1", u"Today %1"},
    {u"chatDateYesterday", u"昨天", u"Вчера", u"Yesterday"},
    {u"chatSaveAsTitle", u"另存为", u"Сохранить как", u"Save As"},
    {u"chatSavedToComputer", u"已保存到电脑", u"Сохранено на компьютер", u"Saved to your computer"},
    {u"chatHistoryThisWeek", u"本周", u"На этой неделе", u"This week"},
    {u"chatHistoryThisMonth", u"这个月", u"В этом месяце", u"This month"},
    {u"chatOpenRunnableTitle", u"打开此文件？", u"Открыть этот файл?", u"Open this file?"},
    {u"chatOpenRunnableText", u"“%1”可以在你的电脑上运行程序。请仅在信任发送者时打开。",
     u"«%1» может запускать программы на вашем компьютере. Открывайте его, только если "
     u"доверяете отправителю.",
     u"\"%1\" can run programs on your computer. Open it only if you trust the sender."},
    {u"chatOpenRunnableCancel", u"取消", u"Отмена", u"Cancel"},
    {u"chatOpenRunnableOpen", u"打开", u"Открыть", u"Open"},
};

} // namespace

TextTable chatTexts()
{
    return kTexts;
}
