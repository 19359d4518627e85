// A fine-grained timer for frame statistics: microseconds of the monotonic
// clock.
#pragma once

#include "qf/Timer.h"

namespace qf {

class PerformanceTimer : public Timer {
public:
    // Reads the clock once, so the first Tick() gives the time since now.
    PerformanceTimer();

    int64_t GetTime() const override;
    float GetUnitsPerSecond() const override { return 1000000.0f; }
};

} // namespace qf
