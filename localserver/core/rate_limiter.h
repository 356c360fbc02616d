#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace localserver {

// At most `maxEvents` events per key (a user) within any window of `windowMs`: look-ups that
// would let one signed-in user walk every account, reports, password changes. Refused events are
// not counted, so a refusal ends when the oldest counted event leaves the window.
class RateLimiter {
public:
    RateLimiter(int maxEvents, qint64 windowMs);

    // Counts an event at `nowMs` and answers true, or answers false when the key's share of the
    // window is used up.
    bool tryCount(const QString& key, qint64 nowMs);
    // Seconds until the key may count another event (at least 1).
    qint64 retryAfterSeconds(const QString& key, qint64 nowMs) const;
    void reset() { m_events.clear(); }

private:
    void dropOld(QList<qint64>& times, qint64 nowMs) const;

    int m_max;
    qint64 m_windowMs;
    QHash<QString, QList<qint64>> m_events;
};

} // namespace localserver
