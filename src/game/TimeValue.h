// A duration held as a signed 32-bit count of milliseconds (about 24.8 days
// at most), set and read in hours, milliseconds or seconds; -1 means not set
// and stays -1 in every unit.
#pragma once

#include <cstdint>

namespace qf::app {

enum class Denomination : int { kHours = 0, kMilliseconds = 1, kSeconds = 2 };

class TimeValue {
public:
    // The count of an unset duration.
    static constexpr int32_t NotSet = -1;

    TimeValue() = default;
    // `value` in `unit`; see Set.
    TimeValue(int value, Denomination unit) { Set(value, unit); }

    // -1 is stored as -1; otherwise `value` in `unit` as milliseconds. A
    // duration beyond the 32-bit count is held at its nearest end.
    void Set(int value, Denomination unit);
    // The milliseconds divided back into `unit`, truncating toward zero; -1
    // unchanged.
    int Get(Denomination unit) const;
    int32_t GetMilliseconds() const { return m_Milliseconds; }

    bool operator==(const TimeValue& other) const { return m_Milliseconds == other.m_Milliseconds; }

private:
    static int32_t Factor(Denomination unit);

    int32_t m_Milliseconds = 0;
};

} // namespace qf::app
