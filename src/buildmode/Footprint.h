// A rectangle of tiles on one or more storeys, as build mode places rooms,
// pools and objects.
#pragma once

#include <cstdint>

namespace qf::app {

struct Footprint {
    int32_t m_X = 0;
    int32_t m_Z = 0;
    int32_t m_Floor = 0;
    int32_t m_Width = 0;
    int32_t m_Depth = 0;
    int32_t m_FloorCount = 1;

    constexpr Footprint() = default;
    // A rectangle on one storey.
    constexpr Footprint(int32_t floor, int32_t x, int32_t z, int32_t width, int32_t depth)
        : m_X(x), m_Z(z), m_Floor(floor), m_Width(width), m_Depth(depth), m_FloorCount(1)
    {
    }

    constexpr bool operator==(const Footprint& other) const
    {
        return m_X == other.m_X && m_Z == other.m_Z && m_Floor == other.m_Floor && m_Width == other.m_Width &&
               m_Depth == other.m_Depth && m_FloorCount == other.m_FloorCount;
    }

    // The rectangle grown by n tiles on every side (shrunk for a negative
    // n), on the same storeys; wrapping at the edge of the 32-bit range.
    constexpr Footprint GetExpanded(int32_t n) const
    {
        Footprint grown = *this;
        grown.m_X = int32_t(int64_t(m_X) - n);
        grown.m_Z = int32_t(int64_t(m_Z) - n);
        grown.m_Width = int32_t(int64_t(m_Width) + 2 * int64_t(n));
        grown.m_Depth = int32_t(int64_t(m_Depth) + 2 * int64_t(n));
        return grown;
    }
};

} // namespace qf::app
