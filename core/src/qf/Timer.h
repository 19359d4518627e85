// Measures the time between two calls of Tick() in the units of a clock and
// clamps it to a range. Subclasses choose the clock.
#pragma once

#include <cstdint>

namespace qf {

class Timer {
public:
    virtual ~Timer();

    // The clamped step in seconds.
    virtual float GetTimestepSeconds() const;
    // The clock reading, in the clock's units.
    virtual int64_t GetTime() const = 0;
    virtual float GetUnitsPerSecond() const = 0;

    // The time since construction or the previous Tick(), raised to the
    // minimum and cut to the maximum. A step beyond the 32-bit range counts
    // as the nearest value of the range.
    int32_t Tick();
    void SetMinimumTimestep(int32_t minimum) { m_MinimumTimestep = minimum; }

protected:
    Timer() = default;

    // The clock reading at construction or at the last Tick(); each
    // concrete timer sets it from its clock when it is constructed.
    int64_t m_LastTime = 0;
    int32_t m_Timestep = 0;
    int32_t m_MinimumTimestep = 0;
    int32_t m_MaximumTimestep = 2147483647;
};

} // namespace qf
