#pragma once

#include "features/conversation/utils/display_clock.h"

// A clock that moves only when a test moves it.
class ManualDisplayClock final : public DisplayClock {
public:
    qint64 now = 1'700'000'000'000;

    qint64 nowMs() const override { return now; }
    void advanceMinutes(int minutes) { now += qint64(minutes) * 60'000; }
};
