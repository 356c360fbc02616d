/*
 * Supplies the words a conversation list shows for drafts, recalled messages and message kinds,
 * plus the word for yesterday. conversationTexts() hands the array to allTextTables(), which
 * gathers it with the other areas' tables for installation at start-up.
 */
#include "l10n/conversation_texts.h"

namespace {

// A row is the key, then Chinese, Russian and English; swapping two columns still compiles. Edge
// spaces belong to the text: "[File] " leaves room for a name after it, while "[File]" stands
// alone, and " recalled a message" expects a name in front.
constexpr LocalizedText kTexts[] = {
    {u"conversationPreviewDraft", u"[草稿] ", u"[Черновик] ", u"[Draft] "},
    {u"conversationPreviewRecalledBySelf", u"你撤回了一条消息", u"Вы отозвали сообщение",
     u"You recalled a message"},
    {u"conversationPreviewRecalledInGroup", u" 撤回了一条消息", u" отозвал(а) сообщение",
     u" recalled a message"},
    {u"conversationPreviewRecalled", u"对方撤回了一条消息", u"Собеседник отозвал сообщение",
     u"A message was recalled"},
    {u"conversationPreviewFileNamed", u"[文件] ", u"[Файл] ", u"[File] "},
    {u"conversationPreviewContactCard", u"个人名片", u"Визитка", u"Contact Card"},
    {u"conversationPreviewMessage", u"[消息]", u"[Сообщение]", u"[Message]"},
    {u"conversationPreviewImage", u"[图片]", u"[Изображение]", u"[Image]"},
    {u"conversationPreviewVoice", u"[语音]", u"[Голосовое]", u"[Voice]"},
    {u"conversationPreviewVideo", u"[视频]", u"[Видео]", u"[Video]"},
    {u"conversationPreviewFile", u"[文件]", u"[Файл]", u"[File]"},
    {u"conversationPreviewLocation", u"[位置]", u"[Местоположение]", u"[Location]"},
    {u"conversationPreviewSticker", u"[表情]", u"[Стикер]", u"[Sticker]"},
    {u"conversationPreviewSystemMessage", u"[系统消息]", u"[Системное сообщение]",
     u"[System message]"},
    {u"conversationPreviewChatHistory", u"[聊天记录]", u"[История чата]", u"[Chat history]"},
    {u"conversationPreviewStreaming", u"[流式消息]", u"[Потоковое сообщение]",
     u"[Streaming message]"},
    {u"conversationTimeYesterday", u"昨天", u"Вчера", u"Yesterday"},
};

} // namespace

TextTable conversationTexts()
{
    return kTexts;
}
