#pragma once

#include <QDateTime>

#include <optional>

namespace localserver {

// The server's notion of "now". Everything time-dependent (token and code expiry, tickets,
// signatures) reads it, so tests and the development surface can move time without waiting:
// either shift it by an offset or freeze it at an instant.
class ServerClock {
public:
    QDateTime now() const;
    qint64 nowMs() const;

    qint64 offsetMs() const { return m_offsetMs; }
    bool isFrozen() const { return m_frozenMs.has_value(); }

    void setOffsetMs(qint64 offsetMs);
    // Moves time forward (or back, when negative) from wherever it stands now.
    void advanceMs(qint64 deltaMs);
    void freezeAt(qint64 msecsSinceEpoch);
    void freeze();
    void unfreeze();
    void reset();

private:
    static qint64 systemNowMs();

    qint64 m_offsetMs = 0;
    std::optional<qint64> m_frozenMs;
};

} // namespace localserver
