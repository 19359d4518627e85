// The application's frame timer: milliseconds of the monotonic clock, so that
// changes of the calendar time never show up as frame steps.
#pragma once

#include "qf/Timer.h"

namespace qf {

class GameTimer : public Timer {
public:
    // Reads the clock once, so the first Tick() gives the time since now.
    GameTimer();

    int64_t GetTime() const override;
    float GetUnitsPerSecond() const override { return 1000.0f; }
};

} // namespace qf
