/*
 * Computes the current time as the frozen instant when there is one, else as the system time plus
 * an offset.
 */
#include "localserver/core/server_clock.h"

namespace localserver {

QDateTime ServerClock::now() const
{
    return QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC);
}

qint64 ServerClock::nowMs() const
{
    return m_frozenMs.value_or(systemNowMs() + m_offsetMs);
}

void ServerClock::setOffsetMs(qint64 offsetMs)
{
    // Setting an offset also ends a freeze, which would otherwise hide it.
    m_frozenMs.reset();
    m_offsetMs = offsetMs;
}

void ServerClock::advanceMs(qint64 deltaMs)
{
    if (m_frozenMs)
        *m_frozenMs += deltaMs;
    else
        m_offsetMs += deltaMs;
}

void ServerClock::freezeAt(qint64 msecsSinceEpoch)
{
    // The offset stays as it was; unfreeze computes a new one.
    m_frozenMs = msecsSinceEpoch;
}

void ServerClock::freeze()
{
    // On a frozen clock this changes nothing, since nowMs answers the frozen instant.
    m_frozenMs = nowMs();
}

void ServerClock::unfreeze()
{
    if (m_frozenMs) {
        // Time goes on from the frozen instant rather than jumping to the wall clock.
        m_offsetMs = *m_frozenMs - systemNowMs();
        m_frozenMs.reset();
    }
}

void ServerClock::reset()
{
    m_frozenMs.reset();
    m_offsetMs = 0;
}

qint64 ServerClock::systemNowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace localserver
