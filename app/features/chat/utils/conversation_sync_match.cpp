/*
 * Accepts equal conversation ids first, then the one-to-one case in which the sync names this user
 * instead of the partner.
 */
#include "features/chat/utils/conversation_sync_match.h"

bool conversationSyncMatches(const std::optional<QString>& ownUserId,
                             const QString& chatConversationId, const QString& syncConversationId)
{
    if (syncConversationId == chatConversationId) {
        return true;
    }
    static const QString prefix = QStringLiteral("c2c_");
    const QString ownId = ownUserId.value_or(QString()).trimmed();
    // With own id "u1", a sync for "c2c_u1" matches the chat "c2c_u2". The emptiness test keeps a
    // bare "c2c_" from matching when the own id is missing or blank.
    return syncConversationId.startsWith(prefix) && chatConversationId.startsWith(prefix) &&
           !ownId.isEmpty() && syncConversationId.mid(prefix.size()) == ownId;
}
