// A duration held as milliseconds, made from and read back in hours,
// milliseconds or seconds; -1 (no duration) stays -1 in every unit.
#pragma once

#include <cstdint>

namespace qf::app {

enum class Denomination : int { kHours = 0, kMilliseconds = 1, kSeconds = 2 };

class TimeValue {
public:
    TimeValue() = default;
    // `value` in `unit`; -1 is stored as -1. Held in 64 bits, so that large
    // hour counts do not overflow.
    TimeValue(int value, Denomination unit);

    // The milliseconds divided back into `unit`, truncating toward zero; -1
    // unchanged.
    int64_t Get(Denomination unit) const;
    int64_t GetMilliseconds() const { return m_Milliseconds; }

    bool operator==(const TimeValue& other) const { return m_Milliseconds == other.m_Milliseconds; }

private:
    static int64_t Factor(Denomination unit);

    int64_t m_Milliseconds = 0;
};

} // namespace qf::app
