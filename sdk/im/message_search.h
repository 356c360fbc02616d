#pragma once

#include "im/im_result.h"
#include "im/message_record.h"
#include "im/search_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace im {

// The rules of a message search, shared by the local store and the service: which records match
// and how matches are paged.
class MessageSearch {
public:
    MessageSearch(const SearchParams& params, qint64 now);

    // Conversation, text, element type, sender and time window; recalled messages never match.
    bool matches(const MessageRecord& message) const;
    bool matchesText(const QString& text) const;

    // The time window: from `windowStart` (inclusive) to `windowEnd` (exclusive), each optional.
    std::optional<qint64> windowStart() const { return m_windowStart; }
    std::optional<qint64> windowEnd() const { return m_windowEnd; }
    // The non-empty keywords, lower-cased with Qt's Unicode rules.
    const QStringList& keywords() const { return m_keywords; }
    bool allKeywords() const { return m_allKeywords; }

    // The offset the params ask for: the cursor when given, else page index times page size.
    // An unreadable cursor fails with 90003.
    static ImResult<int> offsetOf(const SearchParams& params);
    static int pageSizeOf(const SearchParams& params);

    // One page of the matches (given newest first), grouped by conversation.
    static SearchResult page(const QList<MessageRecord>& page, int totalCount, int offset,
                             int pageSize);

    static QString normalized(const QString& text) { return text.toLower(); }

private:
    SearchParams m_params;
    QStringList m_keywords;
    bool m_allKeywords = false;
    std::optional<qint64> m_windowStart;
    std::optional<qint64> m_windowEnd;
};

} // namespace im
