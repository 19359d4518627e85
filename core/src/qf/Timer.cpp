// The step arithmetic shared by every timer.
#include "qf/Timer.h"

#include "qf/math/Saturate.h"

#include <algorithm>

namespace qf {

Timer::~Timer() = default;

float Timer::GetTimestepSeconds() const
{
    return static_cast<float>(m_Timestep) / GetUnitsPerSecond();
}

int32_t Timer::Tick()
{
    int64_t now = GetTime();
    // Saturating rather than truncating: a long pause (35 minutes of a
    // microsecond clock) must not come out as a negative or tiny step.
    const int32_t elapsed = SaturateToInt32(now - m_LastTime);
    m_LastTime = now;
    int32_t step = std::max(elapsed, m_MinimumTimestep);
    step = std::min(step, m_MaximumTimestep);
    m_Timestep = step;
    return step;
}

} // namespace qf
