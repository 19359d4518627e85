// Durations in milliseconds.
#include "game/TimeValue.h"

namespace qf::app {

int64_t TimeValue::Factor(Denomination unit)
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

TimeValue::TimeValue(int value, Denomination unit)
    : m_Milliseconds(value == -1 ? -1 : int64_t(value) * Factor(unit))
{
}

int64_t TimeValue::Get(Denomination unit) const
{
    return m_Milliseconds == -1 ? -1 : m_Milliseconds / Factor(unit);
}

} // namespace qf::app
