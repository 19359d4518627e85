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
};

} // namespace qf::app
