// A tile position of the world grid: column, row and storey, compared field
// by field.
#pragma once

#include <cstdint>

namespace qf::app {

struct Tile {
    int32_t m_X = 0;
    int32_t m_Z = 0;
    int32_t m_Floor = 0;

    constexpr Tile() = default;
    constexpr Tile(int32_t x, int32_t z, int32_t floor) : m_X(x), m_Z(z), m_Floor(floor) {}

    constexpr bool operator==(const Tile& other) const
    {
        return m_X == other.m_X && m_Z == other.m_Z && m_Floor == other.m_Floor;
    }
    constexpr bool operator!=(const Tile& other) const { return !(*this == other); }

    // The tile (0, 0, 0).
    static const Tile Zero;
};

inline constexpr Tile Tile::Zero{};

} // namespace qf::app
