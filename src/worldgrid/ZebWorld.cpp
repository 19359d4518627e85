// The world grid's tile arithmetic: world positions to tiles and storeys and
// back, never converting an out-of-range float.
#include "worldgrid/ZebWorld.h"

#include "vectormath/Point3.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace qf::app {
namespace {

// The conversions' own constants: 1/32 exactly, and the single-precision
// value nearest 1/96, whose rounding decides the storey of a point near a
// storey's edge.
constexpr float kZebWorldPerTile = 0.03125f;
constexpr float kZebWorldPerStorey = 0.010416667f;

int32_t ZebWorldFloorToInt32(float value)
{
    if (std::isnan(value))
        return 0;
    const double floored = double(std::floor(value));
    if (floored <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (floored >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(floored);
}

} // namespace

Tile ZebWorld::WorldToTile(const Vectormath::Aos::Point3& point)
{
    return WorldToTile(point.getX(), point.getY(), point.getZ());
}

Tile ZebWorld::WorldToTile(float x, float y, float z)
{
    // In single precision, as the grid has always computed it.
    return Tile(ZebWorldFloorToInt32(x * kZebWorldPerTile), ZebWorldFloorToInt32(z * kZebWorldPerTile),
                WorldToFloor(y));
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
