/*
 * Holds one process-wide set of view addresses, empty at first; a later install replaces the whole
 * set.
 */
#include "features/chat/providers/chat_message_views.h"

namespace {

ChatMessageViews& installed()
{
    static ChatMessageViews views;
    return views;
}

} // namespace

bool installChatMessageViews(ChatMessageViews views)
{
    installed() = std::move(views);
    return true;
}

const ChatMessageViews& chatMessageViews()
{
    return installed();
}
