#pragma once

#include "features/chat/models/chat_history_search_category.h"
#include "features/conversation/models/chat_target.h"

#include <QString>

// The key of one history search holder: the chat searched and the kind of search it serves.
struct ChatHistorySearchParams {
    ChatTarget target;
    ChatHistorySearchCategory category = ChatHistorySearchCategory::search;

    friend bool operator==(const ChatHistorySearchParams&,
                           const ChatHistorySearchParams&) = default;
};

size_t qHash(const ChatHistorySearchParams& params, size_t seed = 0) noexcept;

// The conversation id and the category's name; the name ends the key, so no two keys meet.
QString providerFamilyKey(const ChatHistorySearchParams& params);
