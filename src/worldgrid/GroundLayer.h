// The side of the ground layer the world lays out under a lot or the town
// map, in tiles, which the save game's load checks read as the lot's bounds.
#pragma once

#include <cstdint>

namespace qf::app {

// Ground layers: a lot without scene mesh, a large one (wider or deeper
// than 18 tiles), a lot with a scene mesh, the town map.
inline constexpr int32_t kGroundTiles = 64;
inline constexpr int32_t kLargeGroundTiles = 128;
inline constexpr int32_t kSceneMeshGroundTiles = 256;
inline constexpr int32_t kTownGroundTiles = 512;
inline constexpr int32_t kLargeLotTiles = 18;

// The side of a lot's ground layer, in tiles: the lot's tiles run from
// -side / 2 to side / 2 - 1 both ways around tile (0, 0).
constexpr int32_t LotGroundTiles(int32_t lotWidth, int32_t lotHeight, bool sceneMesh)
{
    if (sceneMesh)
        return kSceneMeshGroundTiles;
    return lotWidth > kLargeLotTiles || lotHeight > kLargeLotTiles ? kLargeGroundTiles : kGroundTiles;
}

} // namespace qf::app
