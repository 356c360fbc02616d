/*
 * Decides whether a message fits a search and arranges the matches of one page by conversation.
 * The constructor turns the parameters into keywords and a time window once, and matches then
 * tests each record against them. The paging helpers need no such object: offsetOf and pageSizeOf
 * say which slice to take, and page packs that slice and sets the cursor offsetOf reads next time.
 */
#include "im/message_search.h"

#include "im/im_codes.h"

namespace im {

MessageSearch::MessageSearch(const SearchParams& params, qint64 now)
    : m_params(params)
    , m_allKeywords(params.keywordMatch == 1)
{
    // Blank keywords are dropped, so a list of nothing but blanks acts like no keywords at all.
    for (const auto& keyword : params.keywords) {
        if (!keyword.trimmed().isEmpty()) {
            m_keywords.append(normalized(keyword));
        }
    }
    const auto& position = params.searchTimePosition;
    const auto& period = params.searchTimePeriod;
    // With position 1000 and period 100 the window is 900 up to 1000. A position alone has no
    // start, and a period alone counts back from now with no end.
    if (position && period) {
        m_windowStart = *position - *period;
        m_windowEnd = *position;
    } else if (position) {
        m_windowEnd = *position;
    } else if (period) {
        m_windowStart = now - *period;
    }
}

bool MessageSearch::matchesText(const QString& text) const
{
    if (m_keywords.isEmpty()) {
        return true;
    }
    const QString haystack = normalized(text);
    for (const auto& keyword : m_keywords) {
        const bool found = haystack.contains(keyword);
        if (found && !m_allKeywords) {
            return true;
        }
        if (!found && m_allKeywords) {
            return false;
        }
    }
    // Reached in "all" mode when every keyword was found, and in "any" mode when none was, so the
    // mode itself is the answer.
    return m_allKeywords;
}

bool MessageSearch::matches(const MessageRecord& message) const
{
    if (message.isRecalled()) {
        return false;
    }
    if (!m_params.conversationID.isEmpty() && message.conversationId() != m_params.conversationID) {
        return false;
    }
    if (!m_params.elemTypes.isEmpty() &&
        !m_params.elemTypes.contains(static_cast<int>(message.elemType))) {
        return false;
    }
    if (!m_params.senderUserIds.isEmpty() && !m_params.senderUserIds.contains(message.sender)) {
        return false;
    }
    if (m_windowStart && message.timestamp < *m_windowStart) {
        return false;
    }
    // The end is exclusive and the start inclusive, so windows that meet share no message.
    if (m_windowEnd && message.timestamp >= *m_windowEnd) {
        return false;
    }
    if (m_keywords.isEmpty()) {
        return true;
    }
    // Once there are keywords, only text messages can match.
    const auto* text = message.elem<TextElem>();
    return text != nullptr && matchesText(text->text);
}

int MessageSearch::pageSizeOf(const SearchParams& params)
{
    if (params.pageSize <= 0) {
        return kDefaultSearchPageSize;
    }
    return qMin(params.pageSize, kMaxSearchPageSize);
}

ImResult<int> MessageSearch::offsetOf(const SearchParams& params)
{
    if (!params.searchCursor.isEmpty()) {
        // A cursor overrides pageIndex and must be a non-negative int.
        bool ok = false;
        const int offset = params.searchCursor.toInt(&ok);
        if (!ok || offset < 0) {
            return ImResult<int>::failure(code::kInvalidParameter,
                                          QStringLiteral("unknown search cursor"));
        }
        return ImResult<int>::success(offset);
    }
    if (params.pageIndex < 0) {
        return ImResult<int>::failure(code::kInvalidParameter,
                                      QStringLiteral("page index must not be negative"));
    }
    // Multiplied in 64 bits so a huge page index cannot overflow, then capped at 1073741824 to fit
    // an int.
    const qint64 offset = qint64(params.pageIndex) * pageSizeOf(params);
    return ImResult<int>::success(static_cast<int>(qMin<qint64>(offset, 1 << 30)));
}

SearchResult MessageSearch::page(const QList<MessageRecord>& page, int totalCount, int offset,
                                 int pageSize)
{
    SearchResult result;
    result.totalCount = totalCount;
    for (const auto& message : page) {
        const QString conversationId = message.conversationId();
        auto it = std::find_if(result.items.begin(), result.items.end(), [&](const auto& item) {
            return item.conversationID == conversationId;
        });
        if (it == result.items.end()) {
            result.items.append(SearchResultItem{conversationId, 0, {}});
            // Appending may move the storage, so the iterator is taken anew.
            it = result.items.end() - 1;
        }
        it->messageList.append(message);
        it->messageCount = static_cast<int>(it->messageList.size());
    }
    // Added in 64 bits; passing the test proves the sum fits an int. With offset 20, size 20 and
    // total 40 there is no cursor, which marks the last page.
    if (qint64(offset) + pageSize < totalCount) {
        result.searchCursor = QString::number(offset + pageSize);
    }
    return result;
}

} // namespace im
