// What lies under a finger on the game scene: people, placed objects, walls
// and floor tiles of the lot along the camera's picking ray, and on the town
// map the houses, the objects' rectangles and their hotspots.
#pragma once

#include "worldgrid/Tile.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf::app {

class MapObject;
class RoomWall;
class SceneGame;
struct CameraRay;

// Reads the scene's world, people, placed objects and selection mask through
// its public interface; keeps nothing between picks.
class ScenePicking {
public:
    using WallPointer = std::shared_ptr<RoomWall>;
    using ObjectFilter = std::function<bool(MapObject*)>;
    using WallFilter = std::function<bool(const WallPointer&)>;
    using ObjectHit = std::function<void(MapObject*, const Tile&)>;
    using WallHit = std::function<void(const WallPointer&, const Tile&)>;
    using FloorHit = std::function<void(const Tile&)>;

    // Object-flag and attribute bits the tap reads.
    static constexpr uint32_t kObjectFlagDisabled = 64;
    // Walls at or above this appearance are shown and hide what lies
    // behind; below it they are hidden (0) or cut down (1).
    static constexpr int kWallAppearanceShown = 2;
    // The pool floor lies this far below the ground.
    static constexpr float kPoolFloorY = -72.0f;
    // Hotspot radius (Manhattan, screen units) on the town map and on a lot.
    static constexpr int32_t kHotspotRadiusMap = 90;
    static constexpr int32_t kHotspotRadiusLot = 40;

    explicit ScenePicking(SceneGame& scene) : m_Scene(scene) {}

    // The object under the screen point: people first, then objects (house
    // mode), or houses, macro rectangles and hotspots (map mode). `tile`
    // becomes the floor tile or the hit object's tile in house mode and is
    // left alone when nothing is found and on the town map.
    MapObject* FindObjectAtScreen(int32_t x, int32_t y, Tile& tile);
    // The general ray pick; each function may be empty. True when the wall
    // or object callback ran.
    bool GetObjectAtScreenPosition(int32_t x, int32_t y, const ObjectFilter& skip, const WallFilter& skipWall,
                                   const ObjectHit& onObject, const WallHit& onWall, const FloorHit& onFloor);
    // The nearest wall of the shown house within the ray's range; lowers
    // the ray's far distance to it and writes its tile.
    WallPointer FindWall(const WallFilter& skipWall, CameraRay& ray, Tile& tile, bool flag);
    // The floor tile the ray reaches first (storey floors with the room-floor
    // bit, the pool floor under water), lowering the ray's far distance.
    Tile ClipToFloor(CameraRay& ray);
    MapObject* FindObjectAtScreenByHotspot(int32_t x, int32_t y);
    bool IsObjectSelectable(MapObject* object) const;
    // True (skip) for a hidden or cut-down wall.
    static bool FilterHiddenWalls(const WallPointer& wall);

private:
    SceneGame& m_Scene;
};

} // namespace qf::app
