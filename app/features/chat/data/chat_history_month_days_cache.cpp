/*
 * Keeps one map of results together with the id of the user it belongs to. A lookup under another
 * id misses and leaves the map alone; only storing changes the owner.
 */
#include "features/chat/data/chat_history_month_days_cache.h"

#include "core/state/provider_container.h"

const Provider<ChatHistoryMonthDaysCache> chatHistoryMonthDaysCacheProvider(
    QStringLiteral("chatHistoryMonthDaysCache"),
    [](Ref&) { return std::make_unique<ChatHistoryMonthDaysCache>(); }, {.sessionScoped = true});

std::optional<QSet<QDate>>
ChatHistoryMonthDaysCache::find(const QString& userId,
                                const ChatHistoryMonthDaysParams& params) const
{
    // After clear() the owner is empty too, so without the first test an empty id would match it.
    if (userId.isEmpty() || userId != m_userId) {
        return std::nullopt;
    }
    const auto found = m_days.constFind(params);
    if (found == m_days.cend()) {
        return std::nullopt;
    }
    // A month stored with no days is a hit with an empty set, not a miss.
    return *found;
}

void ChatHistoryMonthDaysCache::store(const QString& userId,
                                      const ChatHistoryMonthDaysParams& params, QSet<QDate> days)
{
    if (userId.isEmpty()) {
        return;
    }
    if (userId != m_userId) {
        m_days.clear();
        m_userId = userId;
    }
    m_days.insert(params, std::move(days));
}

void ChatHistoryMonthDaysCache::clear()
{
    m_days.clear();
    m_userId.clear();
}
