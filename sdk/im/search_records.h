#pragma once

#include "im/message_record.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace im {

inline constexpr int kDefaultSearchPageSize = 20;
inline constexpr int kMaxSearchPageSize = 100;

struct SearchParams {
    // Empty searches every conversation.
    QString conversationID;
    QStringList keywords;
    // 0: any keyword matches; 1: all keywords must match.
    int keywordMatch = 0;
    QStringList senderUserIds;
    QList<int> elemTypes;
    std::optional<qint64> searchTimePosition;
    std::optional<qint64> searchTimePeriod;
    int pageSize = kDefaultSearchPageSize;
    int pageIndex = 0;
    QString searchCursor;
};

struct SearchResultItem {
    QString conversationID;
    int messageCount = 0;
    // Newest first.
    QList<MessageRecord> messageList;
};

struct SearchResult {
    int totalCount = 0;
    QList<SearchResultItem> items;
    // Non-empty while more results exist.
    QString searchCursor;
};

} // namespace im
