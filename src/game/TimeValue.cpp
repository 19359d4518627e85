// Durations in milliseconds.
#include "game/TimeValue.h"

#include "qf/math/Saturate.h"

namespace qf::app {

int32_t TimeValue::Factor(Denomination unit)
{
    switch (unit) {
    case Denomination::kHours:
        return 3600000;
    case Denomination::kSeconds:
        return 1000;
    case Denomination::kMilliseconds:
        break;
    }
    return 1;
}

void TimeValue::Set(int value, Denomination unit)
{
    if (value == NotSet) {
        m_Milliseconds = NotSet;
        return;
    }
    // Multiplied in 64 bits, which cannot overflow for any int, then held at
    // the ends of the 32-bit count.
    const int64_t milliseconds = int64_t(value) * Factor(unit);
    m_Milliseconds = SaturateToInt32(milliseconds);
}

int TimeValue::Get(Denomination unit) const
{
    return m_Milliseconds == NotSet ? NotSet : m_Milliseconds / Factor(unit);
}

} // namespace qf::app
