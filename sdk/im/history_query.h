#pragma once

#include "im/im_enums.h"
#include "im/message_record.h"

#include <QList>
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
    // Only messages of these element types; empty: every type. A walk that looks for a few kinds
    // of message among many reads only its candidates, in pages of `count` as before.
    QList<ElemType> elemTypes = {};
};

inline bool historyQueryTakes(const HistoryQuery& query, const MessageRecord& message)
{
    return query.elemTypes.isEmpty() || query.elemTypes.contains(message.elemType);
}

} // namespace im
