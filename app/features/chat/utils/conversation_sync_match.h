#pragma once

#include <QString>

#include <optional>

// Whether a sync message (pin sync, to-do event) for `syncConversationId` concerns the chat with
// `chatConversationId`: the same id, or a one-to-one sync written by the partner, whose
// conversation id names this user ("c2c_" + own id).
bool conversationSyncMatches(const std::optional<QString>& ownUserId,
                             const QString& chatConversationId, const QString& syncConversationId);
