// What every wall shares: its run of tile edges, its appearance with the
// camera and the placed objects that stand on it.
#include "house/live/BaseWall.h"

#include "buildmode/IBuildMode.h"
#include "house/CameraRay.h"
#include "house/live/House.h"
#include "qf/math/Saturate.h"
#include "savegame/ObjectType.h"
#include "symbols/ZebSymbol.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "worldgrid/AttributeLayer.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace qf::app {

namespace {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

bool BaseWallBuildModeActive()
{
    const IBuildMode* buildMode = IBuildMode::GetCurrent();
    return buildMode != nullptr && buildMode->IsInActiveState();
}

} // namespace

BaseWall::BaseWall(House* house) : m_House(house) {}

BaseWall::~BaseWall() = default;

Vectormath::Aos::Vector3 BaseWall::Edge() const
{
    const Tile from = GetFrom();
    const Tile to = GetTo();
    // In 64 bits: corners far apart do not overflow the difference.
    return Vector3(float(int64_t(to.m_X) - from.m_X), 0.0f, float(int64_t(to.m_Z) - from.m_Z));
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
    const Tile from = GetFrom();
    if (from.m_Floor < storey) {
        Show(WALL_FULL_NO_TOP);
    } else if (from.m_Floor > storey) {
        Show(WALL_HIDDEN);
    } else if (BaseWallBuildModeActive()) {
        // Build mode looks into every room from above: only the attic's
        // outside walls, which would stand in front of the storey's rooms,
        // are cut away.
        Show(IsAttic() && IsExterior() ? WALL_CUT : WALL_FULL);
    } else {
        const ZebWorld* world = m_House != nullptr ? m_House->GetWorld() : nullptr;
        const bool hide = ShouldHide(world, rays, GetAppearance() > WALL_CUT, from, float(Length()), Direction());
        Show(hide ? WALL_CUT : WALL_FULL);
    }
    // Show may have applied something else than asked (a forced wall mode).
    SetTrackedObjectsAlpha(GetAppearance() < WALL_FULL ? 0 : 255);
}

bool BaseWall::ShouldHide(const ZebWorld* world, const std::vector<CameraRay>& rays, bool shownWhole,
                          const Tile& from, float length, const Vectormath::Aos::Vector3& direction)
{
    if (world == nullptr || rays.empty())
        return false;
    // A damaged wall is looked along no further than any wall is built.
    const float tiles = std::isnan(length) ? 0.0f : std::clamp(length, 0.0f, float(kMaxWallTiles));
    const float ends = 2.0f * tiles;
    const int32_t count = int32_t(ends) + 1;
    const float floorY = FloorToWorldY(from.m_Floor);
    const Point3 eye = rays.front().m_Start;
    const Vector3 step = direction * 16.0f;
    const float cornerX = float(double(from.m_X) * 32.0);
    const float cornerZ = float(double(from.m_Z) * 32.0);
    // The grid's own words, as GetAttribute reads them, without a call per
    // point: the points of a wall land on its storey, whose layer is looked
    // up once and again only when a point lands on another.
    int32_t layerStorey = from.m_Floor;
    const AttributeLayer* layer = world->GetAttributeLayer(layerStorey);
    for (const float height : {48.0f, 96.0f}) {
        Point3 point = Point3(cornerX, floorY + height, cornerZ) + step;
        for (int32_t i = 0; i < count; ++i) {
            // The ends of a whole wall are left out without moving on.
            if (shownWhole && (i == 0 || float(i) == ends))
                continue;
            // The sight line through the point, down (or up) to the floor's
            // plane; only where it meets the plane at or ahead of the eye.
            const Vector3 sight = point - eye;
            if (sight.getY() != 0.0f) {
                const float t = (floorY - eye.getY()) / sight.getY();
                if (t >= 0.0f) {
                    const Tile tile = WorldToTile(eye + sight * t);
                    if (tile.m_Floor != layerStorey) {
                        layerStorey = tile.m_Floor;
                        layer = world->GetAttributeLayer(layerStorey);
                    }
                    const uint32_t word =
                        layer != nullptr ? layer->GetAttributes(tile.m_X, tile.m_Z) : AttributeLayer::kOutside;
                    if ((word & ZebWorld::kAttributeRoomFloor) != 0)
                        return true;
                }
            }
            point += step;
        }
    }
    return false;
}

const std::vector<MapObject*>& BaseWall::GetTrackedObjects(bool force)
{
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (scene == nullptr) {
        // Without a scene there is nothing to carry, and nothing to keep.
        m_TrackedObjects.clear();
        m_TrackedObjectsFilled = false;
        return m_TrackedObjects;
    }
    const int32_t stamp = int32_t(scene->GetObjectChangeCounter());
    if (!force && m_TrackedObjectsFilled && stamp == m_TrackedObjectsStamp)
        return m_TrackedObjects;
    m_TrackedObjects.clear();
    scene->VisitMapObjects([&](MapObject& object) {
        // Windows are wall objects by BuildWallIntersect alone: left out,
        // they would cut no opening, travel with no wall and never fade.
        const ObjectType* type = object.GetTypeDefinition();
        if (type == nullptr || ((type->GetFlags() & ObjectType::WallFadable) == 0 && !type->PlaceObjectOnWall()))
            return;
        if (CarriesObject(object))
            m_TrackedObjects.push_back(&object);
    });
    m_TrackedObjectsStamp = stamp;
    m_TrackedObjectsFilled = true;
    return m_TrackedObjects;
}

void BaseWall::SetTrackedObjectsAlpha(int alpha)
{
    static const Symbol s_Door("OBJECT_ABSTRACT_DOOR");
    for (MapObject* object : GetTrackedObjects(false)) {
        // A door stands in the wall's opening: only its halo goes with it.
        if (object->IsType(s_Door))
            object->HaloSetAlpha(alpha);
        else
            object->WallFadableSetAlpha(alpha);
    }
}

bool BaseWall::CarriesObject(MapObject& object) const
{
    IBuildMode* buildMode = IBuildMode::GetCurrent();
    return buildMode != nullptr ? buildMode->IsObjectOnWall(&object, GetFrom(), GetTo(), true)
                                : ObjectStandsOnWall(object, GetFrom(), GetTo(), true);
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
        const Tile t1(SaturateToInt32(a.m_X + i * fx + e), SaturateToInt32(a.m_Z + i * fz + f), a.m_Floor);
        const Tile t2(SaturateToInt32(int64_t(t1.m_X) - fz), SaturateToInt32(int64_t(t1.m_Z) + fx), a.m_Floor);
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
