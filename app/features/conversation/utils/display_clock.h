#pragma once

#include "core/state/provider.h"

#include <QtGlobal>

// The wall clock of the conversation display: it dates the look-ups (re-fetch windows and retry
// back-offs) and says which calendar day the rows' time texts count from. Tests put their own in
// its place.
class DisplayClock {
public:
    virtual ~DisplayClock() = default;
    // Milliseconds since the epoch.
    virtual qint64 nowMs() const;
};

extern const Provider<DisplayClock> displayClockProvider;
