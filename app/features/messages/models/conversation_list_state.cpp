#include "features/messages/models/conversation_list_state.h"

ConversationPtr ConversationListState::find(const QString& conversationId) const
{
    for (const ConversationPtr& conversation : conversations) {
        if (conversation->conversationID == conversationId) {
            return conversation;
        }
    }
    return nullptr;
}
