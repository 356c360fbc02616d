/*
 * Keeps one entry per failing key; success or clear drops it, so the next failure starts from the
 * first delay again.
 */
#include "features/messages/utils/lookup_backoff.h"

#include <algorithm>

bool LookupBackoff::isWaiting(const QString& key, qint64 nowMs) const
{
    const auto it = m_entries.constFind(key);
    return it != m_entries.cend() && nowMs < it->notBeforeMs;
}

void LookupBackoff::failed(const QString& key, qint64 nowMs)
{
    Entry& entry = m_entries[key];
    // Successive delays are 30, 60, 120, 240, 480 and 960 s, then 1800 s, since 1920 exceeds the
    // limit.
    entry.delayMs =
        entry.delayMs == 0 ? kFirstDelayMs : std::min(entry.delayMs * 2, kLongestDelayMs);
    entry.notBeforeMs = nowMs + entry.delayMs;
}

void LookupBackoff::succeeded(const QString& key)
{
    m_entries.remove(key);
}

void LookupBackoff::clear()
{
    m_entries.clear();
}
