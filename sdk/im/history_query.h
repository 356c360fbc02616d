#pragma once

#include "im/im_enums.h"
#include "im/message_record.h"

#include <QString>

#include <optional>

namespace im {

inline constexpr int kMaxHistoryCount = 100;

struct HistoryQuery {
    ConversationType type = ConversationType::C2c;
    QString peerOrGroupId;
    int count = 20;
    // Without an anchor the newest page; with one, the messages beyond it in `direction`.
    std::optional<MessageRecord> anchor;
    HistoryDirection direction = HistoryDirection::Older;
};

} // namespace im
