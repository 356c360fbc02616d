// The searches and history walks of ChatMessageRepository.

#include "core/logger/app_logger.h"
#include "features/chat/data/chat_message_repository.h"
#include "features/chat/models/chat_message_exception.h"
#include "features/chat/utils/message_matches_keyword.h"
#include "features/im/data/await_im_result.h"
#include "im/message_manager.h"

#include <algorithm>

namespace {

bool isEmptyResult(const std::optional<im::SearchResult>& result)
{
    if (!result) {
        return true;
    }
    return std::all_of(result->items.cbegin(), result->items.cend(),
                       [](const im::SearchResultItem& item) { return item.messageList.isEmpty(); });
}

QString exceededText(const QString& walk, int maxBatches)
{
    return walk + QStringLiteral(" exceeded %1 batches, result incomplete").arg(maxBatches);
}

ChatMessageSearchPage pageOf(const im::SearchResult& result)
{
    ChatMessageSearchPage page;
    for (const auto& item : result.items) {
        page.messages += item.messageList;
    }
    ChatMessageRepository::sortNewestFirst(page.messages);
    page.cursor = result.searchCursor;
    page.hasMore = page.messages.size() >= ChatMessageRepository::kFilteredHits ||
                   (!page.cursor.isEmpty() && !page.messages.isEmpty());
    return page;
}

} // namespace

// Batches are tested newest first, so that when the 20th hit ends a batch early, every message
// left untested is older than the hits and a walk continued from the oldest hit misses nothing.
// A walk that reads its most batches ends there, with what it found and where it goes on.
QCoro::Task<ChatMessageSearchPage>
ChatMessageRepository::loadFilteredHistory(MessagePredicate predicate, ChatTarget target,
                                           std::optional<im::MessageRecord> lastMessage,
                                           QList<im::ElemType> elemTypes)
{
    ChatMessageSearchPage page;
    std::optional<im::MessageRecord> cursor = std::move(lastMessage);
    for (int batches = 0;; ++batches) {
        if (batches == m_limits.maxBatches) {
            page.hasMore = true;
            page.scanCursor = cursor;
            break;
        }
        QList<im::MessageRecord> batch =
            co_await loadHistory(m_limits.scanBatch, target, cursor, elemTypes);
        if (batch.isEmpty()) {
            break;
        }
        sortOldestFirst(batch);
        for (auto it = batch.crbegin(); it != batch.crend(); ++it) {
            if (predicate(*it)) {
                page.messages.append(*it);
                if (page.messages.size() == kFilteredHits) {
                    page.hasMore = true;
                    page.scanCursor = *it;
                    co_return page;
                }
            }
        }
        if (batch.size() < m_limits.scanBatch) {
            break;
        }
        cursor = batch.first();
    }
    sortNewestFirst(page.messages);
    co_return page;
}

QCoro::Task<ChatMessageSearchPage>
ChatMessageRepository::searchMessages(QStringList keywords, QList<int> elemTypes, int pageIndex,
                                      ChatTarget target, std::optional<QString> searchCursor,
                                      std::optional<qint64> searchTimePeriod,
                                      std::optional<qint64> searchTimePosition)
{
    im::SearchParams params;
    params.conversationID = target.conversationId();
    params.keywords = std::move(keywords);
    params.keywordMatch = 0;
    params.elemTypes = std::move(elemTypes);
    params.searchTimePosition = searchTimePosition;
    params.searchTimePeriod = searchTimePeriod;
    params.pageSize = kFilteredHits;
    params.pageIndex = pageIndex;
    params.searchCursor = searchCursor.value_or(QString());

    // The device's store holds only what this device has seen, and nothing tells it what it
    // missed: it is never known to be complete for a chat, so the service answers every search,
    // and every page of one search, and a cursor always means the service's place.
    const auto cloud = co_await awaitImResult(m_messages.searchOnService(params));
    if (!cloud.ok()) {
        AppLogger::w(QStringLiteral("Cloud chat search failed: ") + QString::number(cloud.code) +
                     u' ' + cloud.desc);
        co_return ChatMessageSearchPage{};
    }
    if (!isEmptyResult(cloud.data)) {
        co_return pageOf(*cloud.data);
    }
    co_return ChatMessageSearchPage{};
}

// Bounded: after the most batches without 20 hits the page ends with a scan cursor to go on from.
QCoro::Task<ChatMessageSearchPage>
ChatMessageRepository::searchTextInLocalHistory(QString keyword, ChatTarget target,
                                                std::optional<im::MessageRecord> scanCursor)
{
    const QString trimmed = keyword.trimmed();
    ChatMessageSearchPage page;
    if (trimmed.isEmpty()) {
        co_return page;
    }
    std::optional<im::MessageRecord> cursor = std::move(scanCursor);
    std::optional<im::MessageRecord> next;
    for (int batches = 0; page.messages.size() < kFilteredHits; ++batches) {
        if (batches == m_limits.maxBatches) {
            page.hasMore = true;
            next = cursor;
            break;
        }
        QList<im::MessageRecord> batch = co_await loadHistory(m_limits.scanBatch, target, cursor);
        if (batch.isEmpty()) {
            break;
        }
        sortOldestFirst(batch);
        qsizetype stoppedAt = -1;
        for (qsizetype i = batch.size() - 1; i >= 0; --i) {
            if (messageMatchesKeyword(batch.at(i), trimmed)) {
                page.messages.append(batch.at(i));
                if (page.messages.size() == kFilteredHits) {
                    stoppedAt = i;
                    break;
                }
            }
        }
        if (stoppedAt > 0) {
            // Older messages of this batch are still untested: go on from the oldest hit.
            page.hasMore = true;
            next = batch.at(stoppedAt);
            break;
        }
        next = batch.first();
        if (batch.size() < m_limits.scanBatch) {
            break;
        }
        page.hasMore = true;
        cursor = batch.first();
    }
    sortNewestFirst(page.messages);
    if (page.hasMore) {
        page.scanCursor = next;
    }
    co_return page;
}

QCoro::Task<QSet<QDate>> ChatMessageRepository::loadDaysWithMessages(QDateTime start, QDateTime end,
                                                                     ChatTarget target)
{
    QSet<QDate> days;
    std::optional<im::MessageRecord> cursor;
    const qint64 startSecond = start.toSecsSinceEpoch();
    for (int batches = 0; batches < m_limits.maxBatches; ++batches) {
        QList<im::MessageRecord> batch = co_await loadHistory(m_limits.daysBatch, target, cursor);
        if (batch.isEmpty()) {
            co_return days;
        }
        sortOldestFirst(batch);
        qint64 oldestSecond = end.toSecsSinceEpoch();
        for (const auto& message : batch) {
            if (message.timestamp < 1) {
                continue;
            }
            oldestSecond = qMin(oldestSecond, message.timestamp);
            const QDateTime local = QDateTime::fromSecsSinceEpoch(message.timestamp);
            if (local >= start && local < end) {
                days.insert(local.date());
            }
        }
        if (oldestSecond < startSecond || batch.size() < m_limits.daysBatch) {
            co_return days;
        }
        cursor = batch.first();
    }
    throw ChatMessageException(
        -1, exceededText(QStringLiteral("loadDaysWithMessages"), m_limits.maxBatches));
}
