// The world grid's tile arithmetic: world positions to tiles and storeys and
// back, never converting an out-of-range float.
#include "worldgrid/ZebWorld.h"

#include "vectormath/Point3.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace qf::app {
namespace {

// The conversions' own constants: 1/32 exactly, and the single-precision
// value nearest 1/96, whose rounding decides the storey of a point near a
// storey's edge.
constexpr float kZebWorldPerTile = 0.03125f;
constexpr float kZebWorldPerStorey = 0.010416667f;

int32_t ZebWorldFloorToInt32(float value)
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

} // namespace

Tile ZebWorld::WorldToTile(const Vectormath::Aos::Point3& point)
{
    return WorldToTile(point.getX(), point.getY(), point.getZ());
}

Tile ZebWorld::WorldToTile(float x, float y, float z)
{
    // In single precision, as the grid has always computed it. The column
    // and row are joined in one register: set one by one, they went through
    // memory and were read back as a pair, which stalled every conversion.
    static_assert(std::is_trivially_copyable_v<Tile> && offsetof(Tile, m_X) == 0 && offsetof(Tile, m_Z) == 4 &&
                  std::endian::native == std::endian::little);
    const uint64_t columnAndRow = uint64_t(uint32_t(ZebWorldFloorToInt32(x * kZebWorldPerTile))) |
                                  (uint64_t(uint32_t(ZebWorldFloorToInt32(z * kZebWorldPerTile))) << 32);
    Tile tile;
    std::memcpy(static_cast<void*>(&tile), &columnAndRow, sizeof(columnAndRow));
    tile.m_Floor = WorldToFloor(y);
    return tile;
}

Vectormath::Aos::Point3 ZebWorld::TileToWorld(const Tile& tile)
{
    return Vectormath::Aos::Point3(float(double(tile.m_X) * kTileSize + kTileSize / 2),
                                   float(double(tile.m_Floor) * kStoreyHeight),
                                   float(double(tile.m_Z) * kTileSize + kTileSize / 2));
}

float ZebWorld::FloorToWorldY(int32_t storey)
{
    return float(double(storey) * kStoreyHeight);
}

int32_t ZebWorld::WorldToFloor(float y)
{
    return ZebWorldFloorToInt32((y + kStoreyOffset) * kZebWorldPerStorey);
}

bool ZebWorld::IsAboveFloor(float y, int32_t storey)
{
    // The same scaled height as WorldToFloor: its storey lies above `storey`
    // exactly when the height reaches storey + 1 (compared in double, where
    // every storey and float is exact). Clamping changes nothing, a height
    // that is not a number is storey 0.
    const float scaled = (y + kStoreyOffset) * kZebWorldPerStorey;
    if (std::isnan(scaled))
        return storey < 0;
    return storey < std::numeric_limits<int32_t>::max() && double(scaled) >= double(storey) + 1.0;
}

} // namespace qf::app
