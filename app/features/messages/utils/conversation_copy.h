#pragma once

#include "im/conversation_record.h"

#include <optional>

// The three fields an optimistic change may replace; an absent one keeps the record's value.
// Built by chaining: ConversationChanges().pinned(true).unread(0).
struct ConversationChanges {
    std::optional<bool> isPinned;
    std::optional<int> recvOpt;
    std::optional<int> unreadCount;

    ConversationChanges& pinned(bool value)
    {
        isPinned = value;
        return *this;
    }
    ConversationChanges& receiveOption(int value)
    {
        recvOpt = value;
        return *this;
    }
    ConversationChanges& unread(int value)
    {
        unreadCount = value;
        return *this;
    }
};

// A new record with every field of `conversation`, except those `changes` names.
im::ConversationRecord copyConversation(const im::ConversationRecord& conversation,
                                        const ConversationChanges& changes);
