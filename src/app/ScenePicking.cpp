// What lies under a finger: people, placed objects, walls and floor tiles of
// the lot along the camera's picking ray, and on the town map the houses,
// the objects' rectangles and their hotspots.
#include "app/ScenePicking.h"

#include "app/SceneGame.h"

#include "app/FindObjectAtScreenResult.h"
#include "house/CameraRay.h"
#include "house/live/House.h"
#include "house/live/HouseExternalMesh.h"
#include "house/live/RoomWall.h"
#include "people/live/ZebObject.h"
#include "symbols/SymbolConstants.h"
#include "world/model/Model.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace qf::app {

using Vectormath::Aos::Point3;

namespace {

constexpr float kPickingFar = std::numeric_limits<float>::max();
// The tile states past which a garden stake or a monster plant takes no tap.
constexpr int kPickingStakeDoneState = 6;
constexpr int kPickingMonsterGrownState = 6;

// The picking ray under the screen point over its whole range.
CameraRay PickingRayAt(const ZebWorld& world, int32_t x, int32_t y)
{
    CameraRay ray = world.GetCameraPickingRay(x, y);
    ray.m_Near = 0.0f;
    ray.m_Far = kPickingFar;
    return ray;
}

// Where the ray meets the horizontal plane at `y`; false when it runs level
// with it or the distance is outside (near, far).
bool PickingPlaneDistance(const CameraRay& ray, float y, float& distance)
{
    const float dy = ray.m_Direction.getY();
    if (dy == 0.0f)
        return false;
    distance = (y - ray.m_Start.getY()) / dy;
    return std::isfinite(distance) && distance > ray.m_Near && distance < ray.m_Far;
}

// The object along the ray that `skip` leaves and the ray meets nearest,
// and its tile. Each hit lowers the ray's far distance, so that only nearer
// objects follow; of two at the same distance the later one wins. With
// `positions`, only the entries at those positions (in list order) are
// walked.
template <class Skip>
MapObject* NearestObjectAlong(const std::vector<qf::Ref<MapObject>>& objects, CameraRay& ray, const Skip& skip,
                              Tile& tile, const std::vector<uint32_t>* positions = nullptr)
{
    MapObject* nearest = nullptr;
    // Written by a hit and read only after one.
    float distance = 0.0f;
    const auto test = [&](MapObject* object) {
        if (!object || skip(object))
            return;
        if (object->HitsPickingRay(ray, distance)) {
            nearest = object;
            ray.m_Far = distance;
        }
    };
    if (positions) {
        for (const uint32_t position : *positions) {
            if (position < objects.size())
                test(objects[position].get());
        }
    } else {
        for (const qf::Ref<MapObject>& entry : objects)
            test(entry.get());
    }
    if (nearest)
        tile = WorldToTile(nearest->GetPos());
    return nearest;
}

// What picking keeps of an object's type (MapObject's picking type tag):
// whether it is one of the types whose state can refuse a tap.
constexpr uint8_t kPickingTypeWorkedOut = 1;
constexpr uint8_t kPickingTypeDancefloor = 2;
constexpr uint8_t kPickingTypeStake = 4;
constexpr uint8_t kPickingTypeMonster = 8;
static_assert(ScenePicking::kObjectFlagDisabled == MapObject::Disabled,
              "the tappable flag word leaves out the objects picking calls disabled");

// The rest of PickingObjectSelectable, for an object whose type picking has
// not worked out yet or whose state can refuse a tap.
[[gnu::noinline]] bool PickingTypeAllowsTap(MapObject& object, uint8_t type)
{
    if (type == MapObject::kPickingTypeTagUnknown) {
        type = kPickingTypeWorkedOut;
        if (object.IsType(SYMBOL_OBJECT_PLACABLE_CLUB_DANCEFLOOR))
            type |= kPickingTypeDancefloor;
        if (object.IsType(SYMBOL_OBJECT_GARDEN_STAKE))
            type |= kPickingTypeStake;
        if (object.IsType(SYMBOL_OBJECT_PLANT_MONSTER))
            type |= kPickingTypeMonster;
        object.SetPickingTypeTag(type);
    }
    if ((type & kPickingTypeDancefloor) != 0 && !object.IsTurnedOn())
        return false;
    if ((type & kPickingTypeStake) != 0 && object.GetStateNumber() == kPickingStakeDoneState)
        return false;
    if ((type & kPickingTypeMonster) != 0 && object.GetStateNumber() >= kPickingMonsterGrownState)
        return false;
    return true;
}

// The checks of ScenePicking::IsObjectSelectable, inlined into the objects
// pass: one word and one byte answer for most objects; only the types whose
// state can refuse a tap ask further.
[[gnu::always_inline]] inline bool PickingObjectSelectable(MapObject& object, uint32_t selectionMask)
{
    const bool tappable = (object.GetTappableObjectFlags() & selectionMask) != 0;
    const uint8_t type = object.GetPickingTypeTag();
    // Both read before one test: a single branch for the common object.
    if (tappable & (type == kPickingTypeWorkedOut))
        return true;
    return tappable && PickingTypeAllowsTap(object, type);
}

// The objects pass: every selectable object of the list. Out of line, so
// that its loop is laid out on its own rather than amid the scene's.
[[gnu::noinline]] MapObject* NearestSelectableObject(const std::vector<qf::Ref<MapObject>>& objects, CameraRay& ray,
                                                     uint32_t selectionMask, Tile& tile)
{
    return NearestObjectAlong(
        objects, ray, [selectionMask](MapObject* object) { return !PickingObjectSelectable(*object, selectionMask); },
        tile);
}

} // namespace

MapObject* ScenePicking::FindObjectAtScreen(int32_t x, int32_t y, Tile& tile)
{
    ZebWorld* const world = m_Scene.GetZebWorld();
    const std::vector<qf::Ref<MapObject>>& placed = m_Scene.GetObjectList().GetObjects();
    if (!m_Scene.IsMapMode()) {
        // People are picked where they stand this frame.
        for (const auto& [id, zeb] : m_Scene.GetZebRegistry().GetActive()) {
            if (zeb && zeb->GetModel())
                zeb->GetModel()->CalculateZebBoundingBox();
        }
        if (!world)
            return nullptr;
        // People first: a person is picked even behind a nearer object. The
        // two passes share the ray under the finger and its floor, but each
        // walks the list with its own far distance: where an object is met
        // may depend on how far the ray still reaches (custom boxes), so one
        // walk for both passes could miss what a pass alone would pick.
        CameraRay people = PickingRayAt(*world, x, y);
        const Tile floorTile = ClipToFloor(people);
        CameraRay objects = people;
        MapObject* found = nullptr;
        FindObjectAtScreenResult result { found, tile };
        // A shown wall nearer than the pass's best hides it (and keeps no
        // tile); without a hit the pass lands on the floor.
        const auto finishPass = [&](CameraRay& ray, MapObject* hit, const Tile& hitTile) {
            Tile wallTile = Tile::NotSet;
            if (const WallPointer wall = FindWall(FilterHiddenWalls, ray, wallTile, false))
                result.OnWall(wall, wallTile);
            else if (hit)
                result.OnObject(hit, hitTile);
            else
                result.OnFloor(floorTile);
        };
        // Only people can be picked by the people pass (the scene's test asks
        // for a person with the ObjectZeb flag): it walks the list's people
        // alone, and reads the flag before the scene's virtual test.
        Tile hitTile = Tile::NotSet;
        MapObject* person = NearestObjectAlong(
            placed, people,
            [this](MapObject* object) {
                return !object->HasObjectFlag(MapObject::ObjectZeb) || !m_Scene.IsZebSelectable(object);
            },
            hitTile, &m_Scene.GetPlacedPeoplePositions());
        finishPass(people, person, hitTile);
        if (!found) {
            // Read once: nothing the pass calls changes it.
            const uint32_t mask = m_Scene.GetSelectionMask();
            MapObject* thing = NearestSelectableObject(placed, objects, mask, hitTile);
            finishPass(objects, thing, hitTile);
        }
        return found;
    }

    if (world) {
        const CameraRay ray = PickingRayAt(*world, x, y);
        for (const ZebWorld::TownHouse& house : world->GetTownHouses()) {
            if (house.m_ExternalMesh && house.m_ExternalMesh->Intersection(ray))
                return m_Scene.FindRandomObjectByType(world->GetHouseMacroObject(house.m_HouseID));
        }
        const Point3 point = world->CoordScreenToWorldAtFloor(x, y, 0);
        for (const qf::Ref<MapObject>& entry : placed) {
            MapObject* object = entry.get();
            if (!object || object->GetMacroMapBoundsCount() < 1 || object->HasObjectFlag(kObjectFlagDisabled))
                continue;
            const Point3 minimum = object->GetMacroMapBounds(0);
            const Point3 maximum = object->GetMacroMapBounds(1);
            if (minimum.getX() < point.getX() && point.getX() < maximum.getX() && minimum.getZ() < point.getZ() &&
                point.getZ() < maximum.getZ())
                return object;
        }
    }
    return FindObjectAtScreenByHotspot(x, y);
}

bool ScenePicking::GetObjectAtScreenPosition(int32_t x, int32_t y, const ObjectFilter& skip, const WallFilter& skipWall,
                                          const ObjectHit& onObject, const WallHit& onWall, const FloorHit& onFloor)
{
    const ZebWorld* const world = m_Scene.GetZebWorld();
    if (!world)
        return false;
    CameraRay ray = PickingRayAt(*world, x, y);
    const Tile floorTile = ClipToFloor(ray);

    Tile objectTile = Tile::NotSet;
    MapObject* const hitObject =
        NearestObjectAlong(m_Scene.GetObjectList().GetObjects(), ray,
                           [&skip](MapObject* object) { return skip && skip(object); }, objectTile);

    Tile wallTile = Tile::NotSet;
    const WallPointer wall = FindWall(skipWall, ray, wallTile, false);
    if (wall && onWall) {
        onWall(wall, wallTile);
        return true;
    }
    if (hitObject && onObject) {
        onObject(hitObject, objectTile);
        return true;
    }
    if (onFloor)
        onFloor(floorTile);
    return false;
}

ScenePicking::WallPointer ScenePicking::FindWall(const WallFilter& skipWall, CameraRay& ray, Tile& tile, bool flag)
{
    const ZebWorld* const world = m_Scene.GetZebWorld();
    if (!world || !world->GetHouse())
        return nullptr;
    // Walked in place, not copied on every pick: a wall's test only
    // measures, and the filters only look (they must not change the
    // house's walls).
    WallPointer nearest;
    for (const WallPointer& wall : world->GetHouse()->GetWalls()) {
        if (!wall || (skipWall && skipWall(wall)))
            continue;
        float distance = 0.0f;
        Tile hitTile = Tile::NotSet;
        if (wall->Intersection(ray, distance, hitTile, flag)) {
            nearest = wall;
            tile = hitTile;
            ray.m_Far = distance;
        }
    }
    return nearest;
}

Tile ScenePicking::ClipToFloor(CameraRay& ray)
{
    const ZebWorld* const world = m_Scene.GetZebWorld();
    if (!world)
        return Tile::NotSet;
    const int32_t storey = world->GetCurrentFloor();
    float distance = 0.0f;
    if (storey >= 1 && PickingPlaneDistance(ray, FloorToWorldY(storey), distance)) {
        const Tile tile = WorldToTile(ray.GetPoint(distance));
        const Tile ground { tile.m_X, tile.m_Z, 0 };
        if ((world->GetAttribute(ground) & ZebWorld::kAttributeRoomFloor) != 0 ||
            (world->GetAttribute(tile) & ZebWorld::kAttributeRoomFloor) != 0) {
            ray.m_Far = distance;
            return tile;
        }
    }
    if (!PickingPlaneDistance(ray, 0.0f, distance))
        return Tile::NotSet;
    const Tile tile = WorldToTile(ray.GetPoint(distance));
    if ((world->GetAttribute(tile) & ZebWorld::kAttributePool) != 0) {
        // Under water the pool's floor is what the finger reaches.
        float poolDistance = 0.0f;
        if (PickingPlaneDistance(ray, kPoolFloorY, poolDistance))
            ray.m_Far = poolDistance;
    } else {
        ray.m_Far = distance;
    }
    return tile;
}

MapObject* ScenePicking::FindObjectAtScreenByHotspot(int32_t x, int32_t y)
{
    const ZebWorld* const world = m_Scene.GetZebWorld();
    if (!world)
        return nullptr;
    float floorDistance = 0.0f;
    world->CoordScreenToWorld(floorDistance, x, y);
    const int32_t radius = m_Scene.IsMapMode() ? kHotspotRadiusMap : kHotspotRadiusLot;
    MapObject* best = nullptr;
    float bestDistance = kPickingFar;
    for (const qf::Ref<MapObject>& entry : m_Scene.GetObjectList().GetObjects()) {
        MapObject* object = entry.get();
        if (!object || !IsObjectSelectable(object))
            continue;
        const Model* model = object->GetModel();
        const bool modelEmpty =
            !model || (model->GetBoundingBoxMin().getX() == model->GetBoundingBoxMax().getX() &&
                       model->GetBoundingBoxMin().getY() == model->GetBoundingBoxMax().getY() &&
                       model->GetBoundingBoxMin().getZ() == model->GetBoundingBoxMax().getZ());
        if (!m_Scene.IsMapMode() && !modelEmpty)
            continue;
        for (int index = 0; index < object->GetHotspotCount(); ++index) {
            const Point3 screen = world->CoordWorldToScreen(object->GetHotspot(index));
            // Truncated as integers; points far off screen saturate rather
            // than overflow.
            const float depth = std::trunc(screen.getZ());
            if (!std::isfinite(depth) || depth < 0.0f || (floorDistance != 0.0f && floorDistance < depth))
                continue;
            const float d = std::trunc(std::fabs(screen.getX() - float(x)) + std::fabs(screen.getY() - float(y)));
            if (d < float(radius) && d < bestDistance) {
                best = object;
                bestDistance = d;
            }
        }
    }
    return best;
}

bool ScenePicking::IsObjectSelectable(MapObject* object) const
{
    return object && PickingObjectSelectable(*object, m_Scene.GetSelectionMask());
}

bool ScenePicking::FilterHiddenWalls(const WallPointer& wall)
{
    return !wall || wall->GetAppearance() < kWallAppearanceShown;
}

} // namespace qf::app
