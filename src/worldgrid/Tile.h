// A tile position of the world grid: column, row and storey, compared field
// by field, with the value that stands for no tile at all.
#pragma once

#include <cstdint>

namespace qf::app {

// The most storeys a location has, and so a house: the world keeps one
// attribute layer each. Build mode builds as many as its prices name (two
// above the ground in the shipped data); this leaves room for data that
// prices more, while the batched walls of a house that fills its lot on
// every storey stay well inside the 16-bit indices of their batches. A
// saved count beyond it is damage.
inline constexpr int32_t kMaxStoreys = 16;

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

    // A tile is set when any part differs from NotSet's.
    constexpr bool IsSet() const;

    // The tile (0, 0, 0), under both its names.
    static const Tile Zero;
    static const Tile Origin;
    // No tile: every part is the largest 32-bit value.
    static const Tile NotSet;
};

inline constexpr Tile Tile::Zero{};
inline constexpr Tile Tile::Origin{};
inline constexpr Tile Tile::NotSet{2147483647, 2147483647, 2147483647};

constexpr bool Tile::IsSet() const { return *this != NotSet; }

} // namespace qf::app
