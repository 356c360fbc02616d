/*
 * Keeps for each key the times of its counted events, oldest first, and prunes the expired ones on
 * each attempt to count.
 */
#include "localserver/core/rate_limiter.h"

#include <algorithm>

namespace localserver {

RateLimiter::RateLimiter(int maxEvents, qint64 windowMs)
    : m_max(maxEvents)
    , m_windowMs(windowMs)
{}

void RateLimiter::dropOld(QList<qint64>& times, qint64 nowMs) const
{
    // An event exactly one window old is dropped: with a window of 1000 at 5000, 4000 goes and
    // 4001 stays.
    const auto firstKept = std::find_if(times.begin(), times.end(),
                                        [&](qint64 at) { return at > nowMs - m_windowMs; });
    times.erase(times.begin(), firstKept);
}

bool RateLimiter::tryCount(const QString& key, qint64 nowMs)
{
    QList<qint64>& times = m_events[key];
    dropOld(times, nowMs);
    if (times.size() >= m_max)
        return false;
    times.append(nowMs);
    return true;
}

qint64 RateLimiter::retryAfterSeconds(const QString& key, qint64 nowMs) const
{
    const QList<qint64> times = m_events.value(key);
    if (times.size() < m_max)
        return 1;
    // Adding 999 rounds up to whole seconds: 1001 ms left gives 2.
    return std::max<qint64>(1, (times.first() + m_windowMs - nowMs + 999) / 1000);
}

} // namespace localserver
