// What every wall shares: its run of tile edges, its appearance with the
// camera and the placed objects that stand on it.
#include "house/live/BaseWall.h"

#include "buildmode/IBuildMode.h"
#include "house/CameraRay.h"
#include "house/live/House.h"
#include "house/live/HouseHelpers.h"
#include "savegame/ObjectType.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "worldgrid/ZebWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qf::app {

namespace {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

int32_t BaseWallSaturate(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

bool BaseWallBuildModeActive()
{
    const IBuildMode* buildMode = IBuildMode::GetCurrent();
    return buildMode != nullptr && buildMode->IsInActiveState();
}

// The tile beside the wall at step `i` along it and the tile across: for a
// run along +x the rows z and z - 1, along +z the columns x - 1 and x.
bool BaseWallTilesAt(const Tile& from, const Tile& edge, int32_t i, Tile& near, Tile& across)
{
    if (from.m_X == std::numeric_limits<int32_t>::min() || from.m_Z == std::numeric_limits<int32_t>::min())
        return false;
    if (edge.m_Z == 0 && edge.m_X > 0) {
        near = Tile(from.m_X + i, from.m_Z, from.m_Floor);
        across = Tile(near.m_X, near.m_Z - 1, near.m_Floor);
        return true;
    }
    if (edge.m_X == 0 && edge.m_Z > 0) {
        near = Tile(from.m_X - 1, from.m_Z + i, from.m_Floor);
        across = Tile(from.m_X, near.m_Z, near.m_Floor);
        return true;
    }
    return false;
}

} // namespace

BaseWall::BaseWall(House* house) : m_House(house) {}

BaseWall::~BaseWall() = default;

Tile BaseWall::Edge() const
{
    const Tile from = GetFrom();
    const Tile to = GetTo();
    return Tile(BaseWallSaturate(int64_t(to.m_X) - from.m_X), BaseWallSaturate(int64_t(to.m_Z) - from.m_Z), 0);
}

Vectormath::Aos::Vector3 BaseWall::Direction() const
{
    const Tile from = GetFrom();
    const Tile to = GetTo();
    const double dx = double(to.m_X) - double(from.m_X);
    const double dz = double(to.m_Z) - double(from.m_Z);
    const double length = std::sqrt(dx * dx + dz * dz);
    // Both corners on one tile: no direction rather than a division by zero.
    if (length == 0.0)
        return Vector3(0.0f);
    return Vector3(float(dx / length), 0.0f, float(dz / length));
}

int32_t BaseWall::Length() const
{
    const Tile from = GetFrom();
    const Tile to = GetTo();
    const double dx = double(to.m_X) - double(from.m_X);
    const double dz = double(to.m_Z) - double(from.m_Z);
    // std::round takes halves away from zero.
    const double length = std::round(std::sqrt(dx * dx + dz * dz));
    return int32_t(std::min<double>(length, double(std::numeric_limits<int32_t>::max())));
}

void BaseWall::UpdateCameraPos(const std::vector<CameraRay>& rays, int32_t storey)
{
    const int32_t floor = GetFrom().m_Floor;
    WallAppearance appearance = WALL_FULL;
    if (floor < storey) {
        appearance = WALL_FULL_NO_TOP;
    } else if (floor > storey) {
        appearance = WALL_HIDDEN;
    } else if (BaseWallBuildModeActive()) {
        appearance = IsAttic() && IsExterior() ? WALL_CUT : WALL_FULL;
    } else if (!rays.empty() && m_House != nullptr && m_House->GetWorld() != nullptr) {
        // Sight lines from the camera over the wall, at half and at full
        // height, continued down to the storey's floor: the wall is cut when
        // it hides a room floor behind it.
        const ZebWorld& world = *m_House->GetWorld();
        const Point3 eye = rays.front().m_Start;
        const Vector3 direction = Direction();
        const Point3 start = HG_TileToWorld(GetFrom());
        const float floorY = float(floor) * 96.0f;
        const int32_t length = std::min(Length(), kMaxWallTiles);
        const int32_t count = 2 * length + 1;
        // A full wall leaves out its end points, so that a wall on the verge
        // does not flicker between full and cut.
        const bool full = GetAppearance() >= WALL_FULL;
        bool hides = false;
        for (int32_t k = full ? 1 : 0; k < (full ? count - 1 : count) && !hides; ++k) {
            const Point3 along = start + direction * (16.0f * float(k + 1));
            for (const float height : {48.0f, 96.0f}) {
                const Point3 point(along.getX(), floorY + height, along.getZ());
                const float rise = point.getY() - eye.getY();
                if (rise == 0.0f)
                    continue;
                const float t = (floorY - eye.getY()) / rise;
                // Only beyond the wall: the line must pass the point first.
                if (!(t >= 1.0f))
                    continue;
                const Point3 ground = eye + (point - eye) * t;
                Tile tile = ZebWorld::WorldToTile(ground);
                tile.m_Floor = floor;
                if ((world.GetAttribute(tile) & ZebWorld::kAttributeRoomFloor) != 0) {
                    hides = true;
                    break;
                }
            }
        }
        appearance = hides ? WALL_CUT : WALL_FULL;
    }
    Show(appearance);
    const int alpha = GetAppearance() < WALL_FULL ? 0 : 255;
    for (MapObject* object : GetTrackedObjects(false))
        object->WallFadableSetAlpha(alpha);
}

const std::vector<MapObject*>& BaseWall::GetTrackedObjects(bool refresh)
{
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (scene == nullptr) {
        m_Tracked.clear();
        m_TrackedFilled = false;
        return m_Tracked;
    }
    const uint32_t stamp = scene->GetObjectChangeCounter();
    if (!refresh && m_TrackedFilled && stamp == m_TrackedStamp)
        return m_Tracked;
    m_Tracked.clear();
    m_TrackedStamp = stamp;
    m_TrackedFilled = true;
    scene->VisitMapObjects([&](MapObject& object) {
        if (IsObjectOnWall(object))
            m_Tracked.push_back(&object);
    });
    return m_Tracked;
}

bool BaseWall::IsObjectOnWall(const MapObject& object) const
{
    IBuildMode* buildMode = IBuildMode::GetCurrent();
    // Build mode's test takes the object as it takes the objects it moves.
    return buildMode != nullptr ? buildMode->IsObjectOnWall(const_cast<MapObject*>(&object), GetFrom(), GetTo(), false)
                                : StandsOnWall(object);
}

bool BaseWall::StandsOnWall(const MapObject& object) const
{
    // Without build mode to ask: an object stands on the wall when it spans
    // both sides of it at some tile (doors, windows), or when its type hangs
    // on walls and it covers a tile beside the wall.
    const Tile from = GetFrom();
    const Tile edge = Edge();
    const ObjectType* type = dynamic_cast<const ObjectType*>(object.GetObjectType());
    const bool hangs = type != nullptr && type->PlaceObjectOnWall();
    const int32_t length = std::min(Length(), kMaxWallTiles);
    for (int32_t i = 0; i < length; ++i) {
        Tile near;
        Tile across;
        if (!BaseWallTilesAt(from, edge, i, near, across))
            return false;
        const bool onNear = object.ContainsTile(near);
        const bool onAcross = object.ContainsTile(across);
        if ((onNear && onAcross) || (hangs && (onNear || onAcross)))
            return true;
    }
    return false;
}

} // namespace qf::app
