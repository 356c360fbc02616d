#pragma once

#include "core/state/provider.h"

#include <QtGlobal>

// The wall clock that dates the display look-ups (re-fetch windows and retry back-offs); tests
// put their own in its place.
class DisplayClock {
public:
    virtual ~DisplayClock() = default;
    // Milliseconds since the epoch.
    virtual qint64 nowMs() const;
};

extern const Provider<DisplayClock> displayClockProvider;
