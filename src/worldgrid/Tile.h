// A tile position of the world grid: column, row and storey, compared field
// by field, with the value that stands for no tile at all; and the grid's
// metrics and arithmetic between world positions and tiles, which the save
// game, the definitions, the house and the live world share.
#pragma once

#include "vectormath/Point3.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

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

// ---- Tile arithmetic ----------------------------------------------------------

// World units per tile along x and z, and per storey along y.
inline constexpr float kTileSize = 32.0f;
inline constexpr float kStoreyHeight = 96.0f;
// A position this far below a storey's floor still counts as on it.
inline constexpr float kStoreyOffset = 16.0f;

namespace tile_arithmetic {

// The conversions' own constants: 1/32 exactly, and the single-precision
// value nearest 1/96, whose rounding decides the storey of a point near a
// storey's edge.
inline constexpr float kWorldPerTile = 0.03125f;
inline constexpr float kWorldPerStorey = 0.010416667f;

// floor(value) clamped to the 32-bit range; 0 for a value that is not a
// number.
inline int32_t FloorToInt32(float value)
{
    // Inside the 32-bit range the truncation, one lower for a negative
    // fraction, is the floor without a library call: walking people convert
    // their position several times a frame. A value that is not a number
    // fails both comparisons.
    if (value > -2147483648.0f && value < 2147483648.0f) {
        const int32_t truncated = int32_t(value);
        return truncated - int32_t(float(truncated) > value);
    }
    if (std::isnan(value))
        return 0;
    return value < 0.0f ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
}

} // namespace tile_arithmetic

// The storey of a height: floor((y + 16) / 96).
inline int32_t WorldToFloor(float y)
{
    return tile_arithmetic::FloorToInt32((y + kStoreyOffset) * tile_arithmetic::kWorldPerStorey);
}

// Column floor(x / 32), row floor(z / 32), storey floor((y + 16) / 96).
// Positions come from saves too: each value is clamped to the 32-bit range,
// and a value that is not a number gives 0.
// Inline: walls sample the grid along their sight lines every frame.
inline Tile WorldToTile(float x, float y, float z)
{
    // In single precision, as the grid has always computed it. The column
    // and row are joined in one register: set one by one, they went through
    // memory and were read back as a pair, which stalled every conversion.
    static_assert(std::is_trivially_copyable_v<Tile> && offsetof(Tile, m_X) == 0 && offsetof(Tile, m_Z) == 4 &&
                  std::endian::native == std::endian::little);
    using tile_arithmetic::FloorToInt32;
    using tile_arithmetic::kWorldPerTile;
    const uint64_t columnAndRow = uint64_t(uint32_t(FloorToInt32(x * kWorldPerTile))) |
                                  (uint64_t(uint32_t(FloorToInt32(z * kWorldPerTile))) << 32);
    Tile tile;
    std::memcpy(static_cast<void*>(&tile), &columnAndRow, sizeof(columnAndRow));
    tile.m_Floor = WorldToFloor(y);
    return tile;
}
inline Tile WorldToTile(const Vectormath::Aos::Point3& point)
{
    return WorldToTile(point.getX(), point.getY(), point.getZ());
}

// The centre of the tile's floor: (column * 32 + 16, storey * 96,
// row * 32 + 16), computed in double so that no tile overflows.
Vectormath::Aos::Point3 TileToWorld(const Tile& tile);
// The height of a storey's floor.
float FloorToWorldY(int32_t storey);
// WorldToFloor(y) > storey, without rounding the height down to a storey:
// the render pass's storey test of each object and frame.
bool IsAboveFloor(float y, int32_t storey);

} // namespace qf::app
