#pragma once

#include "features/conversation/models/chat_target.h"

#include <QString>

// The key of one month's days with messages in one chat; `month` runs from 1 to 12.
struct ChatHistoryMonthDaysParams {
    ChatTarget target;
    int year = 0;
    int month = 1;

    friend bool operator==(const ChatHistoryMonthDaysParams&,
                           const ChatHistoryMonthDaysParams&) = default;
};

size_t qHash(const ChatHistoryMonthDaysParams& params, size_t seed = 0) noexcept;

// The conversation id, the year and the month; the numbers end the key, so no two keys meet.
QString providerFamilyKey(const ChatHistoryMonthDaysParams& params);
