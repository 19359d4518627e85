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
#include "worldgrid/Facing.h"
#include "worldgrid/ZebWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
                                : ObjectStandsOnWall(object, GetFrom(), GetTo(), false);
}

bool BaseWall::ObjectStandsOnWall(const MapObject& object, const Tile& a, const Tile& b, bool rejectInvalid)
{
    if (rejectInvalid && object.GetRuntimeFlag(MapObject::kRuntimeFlagBuildModeCarried))
        return false;
    const ObjectType* type = object.GetTypeDefinition();
    // The type's rotations are read only where an answer needs them: most
    // objects face across or away from the wall, and walls ask about every
    // placed object when they collect theirs.
    const auto rotations = [type] { return type != nullptr ? type->GetAdditionalRotations() : std::vector<int32_t>(); };
    const int facing = object.GetFacing();
    // Without rotations of its own the object must face across the wall.
    const bool alongZ = a.m_X == b.m_X;
    const bool across = alongZ ? (facing == Facing::FACING_X_POS || facing == Facing::FACING_X_NEG)
                               : (facing == Facing::FACING_Z_POS || facing == Facing::FACING_Z_NEG);
    if (!across && rotations().empty())
        return false;
    const int64_t dx = int64_t(b.m_X) - a.m_X;
    const int64_t dz = int64_t(b.m_Z) - a.m_Z;
    const int32_t fx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    const int32_t fz = dz > 0 ? 1 : (dz < 0 ? -1 : 0);
    // A damaged wall is looked along no further than any wall is built.
    const int64_t tiles = std::min<int64_t>(std::llabs(dx + dz), kMaxWallTiles);
    const int away = Facing::GetFacingFromOffset(-fz, fx);
    const int towards = Facing::ReverseFacing(away);
    const int32_t e = (dx < 0 || dz < 0) ? -1 : 0;
    const int32_t f = (dx > 0 || dz < 0) ? -1 : 0;
    const bool straddles = type != nullptr && type->ObjectAltersWallGeometry();
    for (int64_t i = 0; i < tiles; ++i) {
        const Tile t1(BaseWallSaturate(a.m_X + i * fx + e), BaseWallSaturate(a.m_Z + i * fz + f), a.m_Floor);
        const Tile t2(BaseWallSaturate(int64_t(t1.m_X) - fz), BaseWallSaturate(int64_t(t1.m_Z) + fx), a.m_Floor);
        const bool on1 = object.ContainsTile(t1);
        const bool on2 = object.ContainsTile(t2);
        if (straddles) {
            if (on1 && on2)
                return true;
            continue;
        }
        if (!on1 && !on2)
            continue;
        // A hung object faces away from the wall, or one of its rotations does.
        const int wanted = on1 ? towards : away;
        if (facing == wanted)
            return true;
        for (const int32_t rotation : rotations())
            if (Facing::RotationToFacing(Facing::MultiplyRotations(Facing::FacingToRotation(wanted), rotation)) == facing)
                return true;
        return false;
    }
    return false;
}

} // namespace qf::app
