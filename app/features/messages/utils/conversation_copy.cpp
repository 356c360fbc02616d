#include "features/messages/utils/conversation_copy.h"

im::ConversationRecord copyConversation(const im::ConversationRecord& conversation,
                                        const ConversationChanges& changes)
{
    im::ConversationRecord copy = conversation;
    copy.isPinned = changes.isPinned.value_or(copy.isPinned);
    copy.recvOpt = changes.recvOpt.value_or(copy.recvOpt);
    copy.unreadCount = changes.unreadCount.value_or(copy.unreadCount);
    return copy;
}
