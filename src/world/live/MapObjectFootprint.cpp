// The placed object's place in the grid: its footprint from position, facing
// and type, the marks it writes into the world's attribute grid, the
// positions people and behaviours ask of it, its facing, and its world box
// for picking and the camera.
#include "world/live/MapObject.h"

#include "house/CameraRay.h"
#include "house/live/Room.h"
#include "microedition/m3g/Group.h"
#include "people/IZebObject.h"
#include "qf/serialization/Array.h"
#include "savegame/ObjectType.h"
#include "symbols/SymbolConstants.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/Model.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace qf::app {

using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;

namespace {

constexpr float kFootprintHalfTile = 16.0f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr uint32_t kAllBits = 0xFFFFFFFFu;
// Runtime flag of a lamp that is switched on.
constexpr uint32_t kRuntimeFlagLampOn = 0x40;

// The tile `steps` tiles from `from` along a facing's one-tile step.
Tile FootprintStep(const Tile& from, int facing, int steps)
{
    const int64_t x = int64_t(from.m_X) + int64_t(Facing::GetOffsetX(facing)) * steps;
    const int64_t z = int64_t(from.m_Z) + int64_t(Facing::GetOffsetZ(facing)) * steps;
    return Tile(int32_t(x), int32_t(z), from.m_Floor);
}

// A value halfway between two integers goes away from zero.
int32_t FootprintRound(float value)
{
    return int32_t(std::lround(value));
}

// The tiles a footprint's half extent spans. A half extent of a whole
// number of half tiles (every size below 2^24 tiles) gives that number
// exactly, as the rounding would; any other goes through the rounding.
int32_t FootprintTiles(float halfExtent)
{
    const float tiles = halfExtent / kFootprintHalfTile + 1.0f;
    if (tiles >= 1.0f && tiles < 16777216.0f) {
        const int32_t whole = int32_t(tiles);
        if (float(whole) == tiles)
            return whole;
    }
    return FootprintRound(tiles);
}

} // namespace

const ObjectType* MapObject::GetFootprintDefinition() const
{
    // The definition behind m_ObjectType, found when the type was set: a
    // moving object refreshes its footprint every frame.
    return m_TypeDefinition;
}

void MapObject::GetTypeFootprintSize(int32_t& width, int32_t& depth) const
{
    // A size below one tile (a door's depth of 0, a type without sizes)
    // covers its own tile: a footprint without tiles would place nothing.
    const ObjectType* type = GetFootprintDefinition();
    width = type ? std::max<int32_t>(1, type->m_FootprintWidth) : 1;
    depth = type ? std::max<int32_t>(1, type->m_FootprintHeight) : 1;
}

int MapObject::GetFootprintFlag() const
{
    const ObjectType* type = GetFootprintDefinition();
    return type ? int(type->m_FootprintFlags) : 0;
}

ZebWorld* MapObject::GetZebWorld() const
{
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    return scene ? scene->GetZebWorld() : nullptr;
}

// ---- Footprint ----------------------------------------------------------

void MapObject::GetWorldFootprint(Vector3& centre, Vector3& halfExtent) const
{
    int32_t width = 1;
    int32_t depth = 1;
    GetTypeFootprintSize(width, depth);
    centre = Vector3(m_Position) + m_ModelOffset;
    float x = float(width - 1) * kFootprintHalfTile;
    float z = float(depth - 1) * kFootprintHalfTile;
    if (m_Facing == 1 || m_Facing == 3)
        std::swap(x, z);
    halfExtent = Vector3(x, 0.0f, z);
}

void MapObject::RefreshFootprint()
{
    int32_t width = 1;
    int32_t depth = 1;
    GetTypeFootprintSize(width, depth);
    if (width == 1 && depth == 1 && m_ModelOffset.getX() == 0.0f && m_ModelOffset.getY() == 0.0f &&
        m_ModelOffset.getZ() == 0.0f) {
        // One tile without an offset, as every person is: the centre less a
        // half extent of 0 is the position itself, whose tile is kept.
        m_Footprint.m_X = m_Tile.m_X;
        m_Footprint.m_Z = m_Tile.m_Z;
        m_Footprint.m_Floor = m_Tile.m_Floor;
        m_Footprint.m_Width = 1;
        m_Footprint.m_Depth = 1;
    } else {
        Vector3 centre(0.0f);
        Vector3 half(0.0f);
        GetWorldFootprint(centre, half);
        const Tile first = WorldToTile(Point3(centre - half));
        m_Footprint.m_X = first.m_X;
        m_Footprint.m_Z = first.m_Z;
        m_Footprint.m_Floor = first.m_Floor;
        m_Footprint.m_Width = FootprintTiles(half.getX());
        m_Footprint.m_Depth = FootprintTiles(half.getZ());
    }
    // Asked of the type when it was set, as IsType would ask it.
    const bool stairs = m_ObjectType ? m_TypeIsStairs : m_Type == SYMBOL_OBJECT_ABSTRACT_STAIRS;
    m_Footprint.m_FloorCount = stairs ? 2 : 1;
}

void MapObject::CenterObject()
{
    int32_t w = 1;
    int32_t h = 1;
    GetTypeFootprintSize(w, h);
    const bool sideways = m_Facing == 1 || m_Facing == 3;
    const float c = float(sideways ? h : w);
    const float d = float(sideways ? w : h);
    if (w >= 2 || h >= 2) {
        if (IsType(SYMBOL_OBJECT_ABSTRACT_DOOR) || IsType(SYMBOL_OBJECT_ABSTRACT_WINDOW)) {
            const float e = (m_Facing == 2 || m_Facing == 3) ? -1.0f : 1.0f;
            m_ModelOffset = Vector3(e * (c * kFootprintHalfTile - kFootprintHalfTile), m_ModelOffset.getY(),
                                    e * (d * kFootprintHalfTile - kFootprintHalfTile));
        } else {
            m_ModelOffset = Vector3((1.0f - c) * kFootprintHalfTile, m_ModelOffset.getY(),
                                    (1.0f - d) * kFootprintHalfTile);
        }
    }
    if (HasObjectFlag(BuildPool))
        m_BuildModeOffset = Vector3(0.0f, IsType(SYMBOL_OBJECT_POOL_CLEANER) ? 72.0f : 10.0f, 0.0f);
    else
        m_BuildModeOffset = Vector3(0.0f, 0.1f, 0.0f);
    RefreshFootprint();
}

bool MapObject::ContainsTile(const Tile& tile) const
{
    const Footprint& f = m_Footprint;
    const auto within = [](int32_t value, int32_t first, int32_t count) {
        return int64_t(value) >= first && int64_t(value) < int64_t(first) + count;
    };
    return within(tile.m_Floor, f.m_Floor, f.m_FloorCount) && within(tile.m_X, f.m_X, f.m_Width) &&
           within(tile.m_Z, f.m_Z, f.m_Depth);
}

Tile MapObject::GetClosestTileInFootprintTo(const Tile& tile) const
{
    const Tile own = GetTilePosition();
    // The own tile is the footprint's last column and row.
    const auto closest = [](int32_t wanted, int32_t last, int32_t size) {
        if (size < 2)
            return last;
        const int64_t first = int64_t(last) - size + 1;
        return int32_t(std::clamp<int64_t>(wanted, first, last));
    };
    const bool onStorey = int64_t(tile.m_Floor) >= m_Footprint.m_Floor &&
                          int64_t(tile.m_Floor) < int64_t(m_Footprint.m_Floor) + m_Footprint.m_FloorCount;
    return Tile(closest(tile.m_X, own.m_X, m_Footprint.m_Width), closest(tile.m_Z, own.m_Z, m_Footprint.m_Depth),
                onStorey ? tile.m_Floor : own.m_Floor);
}

// ---- Position and facing ---------------------------------------------------

void MapObject::SetPos(const Point3& position)
{
    // A walking person moves every frame, mostly within its tile: its mark
    // stays on the tile rather than being lifted and laid again.
    const Tile tile = WorldToTile(position);
    const bool sameTile = GetRuntimeFlag(kRuntimeFlagPathfindOccupied) && tile == m_Tile;
    if (!sameTile)
        RemovePathfindOccupiedFootprint();
    MoveTo(position, tile);
    m_BoundsDirty = true;
    m_TransformDirty = true;
    RefreshFootprint();
    if (!sameTile) {
        ApplyPathfindOccupiedFootprint(true);
        return;
    }
    // Lifting and laying the mark would restore it where a repaint of the
    // tile cleared the count; so does this.
    ZebWorld* world = HasObjectFlag(ObjectZeb) ? GetZebWorld() : nullptr;
    if (!world)
        return;
    const uint32_t word = world->GetAttribute(tile);
    if ((word & ATTRIB_OCCUPANCY_COUNT) == 0)
        world->SetAttribute(tile, word | (1u << ATTRIB_OCCUPANCY_SHIFT));
}

void MapObject::Reposition(const Point3& position, int facing)
{
    // A lamp that is on takes its light from the room it leaves to the room
    // it enters.
    const bool litLamp = GetRuntimeFlag(kRuntimeFlagOn) && IsType(SYMBOL_OBJECT_ABSTRACT_LAMP);
    const std::shared_ptr<Room> oldRoom = litLamp ? GetRoom() : nullptr;
    // Turned first, so that the move's one footprint refresh sees the new
    // facing (the occupation mark is the position's tile alone).
    m_Facing = facing;
    SetPos(position);
    if (!litLamp)
        return;
    if (oldRoom)
        oldRoom->RemoveLight();
    if (const std::shared_ptr<Room> newRoom = GetRoom())
        newRoom->AddLight();
}

std::shared_ptr<Room> MapObject::GetRoom() const
{
    const ZebWorld* world = GetZebWorld();
    return world ? world->GetRoomAt(GetTilePosition()) : nullptr;
}

void MapObject::SetFacingDir(int facing)
{
    if (facing == m_Facing)
        return;
    m_Facing = facing;
    m_BoundsDirty = true;
    m_TransformDirty = true;
    RefreshFootprint();
}

void MapObject::SetFacingDir(int a, int b)
{
    int facing = 0;
    if (HasObjectFlag(ObjectZeb))
        facing = GetFacingDirFull(a, b);
    else if (std::abs(int64_t(a)) > std::abs(int64_t(b)))
        facing = a < 0 ? 2 : 0;
    else
        facing = b < 0 ? 3 : 1;
    SetFacingDir(facing);
}

namespace {

int FootprintDegreesOf(int a, int b)
{
    return int(std::atan2(double(a), double(b)) * 180.0 / 3.14159265358979323846);
}

} // namespace

int MapObject::GetFacingDirFull(int a, int b)
{
    // A person walking along a row or a column asks every frame: the four
    // directions along the axes are worked out once, by the same formula.
    static const int s_AlongAxes[4] = {FootprintDegreesOf(0, 1), FootprintDegreesOf(1, 0), FootprintDegreesOf(0, -1),
                                       FootprintDegreesOf(-1, 0)};
    int degrees = 0;
    if (a == 0 && b > 0)
        degrees = s_AlongAxes[0];
    else if (b == 0 && a > 0)
        degrees = s_AlongAxes[1];
    else if (a == 0 && b < 0)
        degrees = s_AlongAxes[2];
    else if (b == 0 && a < 0)
        degrees = s_AlongAxes[3];
    else
        degrees = FootprintDegreesOf(a, b);
    return Facing::RotationToFacing(Facing::ClosestRotationTo(degrees));
}

float MapObject::GetFacingAngle() const
{
    if (m_FacingOverrideMode == 2)
        return m_FacingOverrideAngle;
    const int rotation = Facing::FacingToRotation(m_Facing);
    if (m_FacingOverrideMode != 1)
        return float(rotation);
    // A damaged angle (not a number, out of range) counts as no turn.
    const float turned = float(rotation) + m_FacingOverrideAngle;
    int angle = std::isfinite(turned) && std::fabs(turned) < 1.0e9f ? int(turned) : rotation;
    if (angle > 180)
        angle -= 360;
    if (angle < -180)
        angle += 360;
    return float(angle);
}

void MapObject::SetOverrideFacingAngle(float angle)
{
    m_FacingOverrideMode = 2;
    m_FacingOverrideAngle = angle;
}

void MapObject::SetRelativeOverrideFacingAngle(float angle)
{
    m_FacingOverrideMode = 1;
    m_FacingOverrideAngle = angle;
}

Tile MapObject::GetTilePositionInFront(int steps) const
{
    return FootprintStep(GetTilePosition(), m_Facing, steps);
}

Tile MapObject::GetWalkableTilePositionInFront(int steps) const
{
    const Tile front = GetTilePositionInFront(steps);
    const ZebWorld* world = GetZebWorld();
    return world && world->IsWorldTileWalkable(front) ? front : GetTilePosition();
}

Point3 MapObject::GetWalkablePositionInFront(int steps) const
{
    return TileToWorld(GetWalkableTilePositionInFront(steps));
}

Point3 MapObject::GetPositionBeside(bool first, int steps) const
{
    const int facing = (m_Facing + (first ? 3 : 1)) % 4;
    return TileToWorld(FootprintStep(GetTilePosition(), facing, steps));
}

MapObject* MapObject::GetObjectInfront(const Symbol& type) const
{
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (!scene)
        return nullptr;
    const Tile front = GetTilePositionInFront(1);
    return type == Symbol() ? scene->GetObjectAt(front, false) : scene->GetObjectAtByType(type, front, false);
}

Point3 MapObject::GetCentrePosition() const
{
    Point3 centre = m_Footprint.GetCenterInWorldSpace();
    centre.setY(m_Position.getY());
    return centre;
}

bool MapObject::IsInPool() const
{
    if (HasObjectFlag(BuildPoolside))
        return false;
    const ZebWorld* world = GetZebWorld();
    return world && (world->GetAttribute(GetTilePosition()) & ATTRIB_POOL) != 0;
}

// ---- World marks --------------------------------------------------------

void MapObject::PaintFootprintAttributes(ZebWorld& world, uint32_t keep, uint32_t set) const
{
    for (Footprint::TileIterator it(m_Footprint, Tile::Zero); !it.IsDone(); ++it) {
        const Tile tile = *it;
        // Tiles outside every layer read as walled and take no write.
        world.SetAttribute(tile, (world.GetAttribute(tile) & keep) | set);
    }
}

bool MapObject::IsListedFootprintTile(const char* key, const Tile& tile) const
{
    const ObjectType* type = GetFootprintDefinition();
    if (!type || !type->IsExtraDataUsable())
        return false;
    const serialization::Array list = type->m_Extra.GetArray(key);
    int32_t width = 1;
    int32_t depth = 1;
    GetTypeFootprintSize(width, depth);
    const Tile own = GetTilePosition();
    for (int i = 0; i < list.Size(); ++i) {
        const serialization::Object entry = list.GetObject(i);
        if (!entry.IsValid())
            continue;
        const Tile offset(entry.Get<int32_t>("x", 0), entry.Get<int32_t>("y", 0), entry.Get<int32_t>("floor", 0));
        const Tile turned = Facing::TransformObjectOffset(offset, m_Facing, width, depth);
        if (int64_t(own.m_X) + turned.m_X == tile.m_X && int64_t(own.m_Z) + turned.m_Z == tile.m_Z &&
            int64_t(own.m_Floor) + turned.m_Floor == tile.m_Floor)
            return true;
    }
    return false;
}

bool MapObject::IsGhostTile(const Tile& tile) const
{
    const uint32_t flags = uint32_t(GetFootprintFlag());
    if ((flags & ObjectType::GhostFootprint) != 0)
        return true;
    if ((flags & ObjectType::Ghost1Tile) != 0) {
        const Footprint inner = m_Footprint.GetInset(1);
        const auto outside = [](int32_t value, int32_t first, int32_t count) {
            return int64_t(value) < first || int64_t(value) >= int64_t(first) + count;
        };
        // The inset lies on the first storey only; the ring is the same on
        // every storey the object covers.
        if (outside(tile.m_Floor, m_Footprint.m_Floor, m_Footprint.m_FloorCount) || outside(tile.m_X, inner.m_X, inner.m_Width) ||
            outside(tile.m_Z, inner.m_Z, inner.m_Depth))
            return true;
    }
    if ((flags & ObjectType::GhostSpecial) != 0)
        return IsListedFootprintTile("ghost_tiles", tile);
    return false;
}

bool MapObject::IsNoFootprintTile(const Tile& tile) const
{
    const uint32_t flags = uint32_t(GetFootprintFlag());
    if ((flags & ObjectType::NoFootprint) != 0)
        return true;
    if ((flags & ObjectType::NoFootprintSpecial) != 0)
        return IsListedFootprintTile("no_footprint_tiles", tile);
    return false;
}

void MapObject::ApplyFootprint(bool apply)
{
    if (m_SuppressFootprint)
        return;
    ZebWorld* world = GetZebWorld();
    if (IsType(SYMBOL_OBJECT_ROAD_PATH) && apply) {
        // The road path's model carries the lot's bounds nodes: they paint
        // the grid and stay in the model, hidden.
        if (world && m_Model) {
            world->PaintUserIDAttributes(::m3g::m3g_cast<::m3g::Group>(m_Model->GetNode()), false, true);
            m_Model->CacheMeshes();
        }
        return;
    }
    CenterObject();
    if (!world)
        return;

    if (!IsType(SYMBOL_OBJECT_ABSTRACT_ZEB) && !IsType(SYMBOL_OBJECT_ABSTRACT_AUTONOMOUS_ACTOR)) {
        const bool stairs = IsType(SYMBOL_OBJECT_ABSTRACT_STAIRS);
        for (int i = 0; i < GetInterestPointCount(); ++i) {
            const uint32_t bits =
                stairs && GetInterestPointType(i) != SYMBOL_STAIR_EXIT ? ATTRIB_STAIRS | ATTRIB_OBJECT_INTEREST_POINT
                                                                       : ATTRIB_OBJECT_INTEREST_POINT;
            const Tile tile = WorldToTile(GetInterestPoint(i));
            const uint32_t word = world->GetAttribute(tile);
            world->SetAttribute(tile, apply ? word | bits : word & ~bits);
        }
    }

    const uint32_t flags = uint32_t(GetFootprintFlag());
    const auto paint = [this, world](uint32_t keep, uint32_t set) { PaintFootprintAttributes(*world, keep, set); };
    if (IsType(SYMBOL_OBJECT_ABSTRACT_CAR)) {
        if (apply)
            paint(~ATTRIB_NONWALKABLE, ATTRIB_OBJECT);
        else
            paint(~ATTRIB_OBJECT, ATTRIB_NONWALKABLE);
        return;
    }
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    const Tile first(m_Footprint.m_X, m_Footprint.m_Z, m_Footprint.m_Floor);
    if (HasObjectFlag(BuildBenchtopOptional) &&
        !(scene && scene->FindObjectWithFlagsAt(first, BuildBenchtopCreate))) {
        paint(apply ? kAllBits : ~ATTRIB_OBJECT, apply ? ATTRIB_OBJECT : 0);
    } else if (IsType(SYMBOL_OBJECT_ABSTRACT_WINDOW)) {
        paint(apply ? kAllBits : ~ATTRIB_WINDOW, apply ? ATTRIB_WINDOW : 0);
    } else if (IsType(SYMBOL_OBJECT_ABSTRACT_DOOR)) {
        // The door takes the wall its tile had on its two sides; lifting it
        // leaves them open (the house's repaint restores walls).
        if (!apply)
            paint(~ATTRIB_DOOR, 0);
        else if (m_Facing == 0 || m_Facing == 2)
            paint(~(ATTRIB_WALL_POS_X | ATTRIB_WALL_NEG_X), ATTRIB_DOOR);
        else if (m_Facing == 1 || m_Facing == 3)
            paint(~(ATTRIB_WALL_POS_Z | ATTRIB_WALL_NEG_Z), ATTRIB_DOOR);
        else
            paint(kAllBits, ATTRIB_DOOR);
    } else if (HasObjectFlag(BuildBenchtop) || (flags & ObjectType::NoFootprint) != 0) {
        if ((flags & ObjectType::NoFootprint) != 0)
            return;
    } else {
        const uint32_t bit = (flags & ObjectType::GhostFootprint) != 0 ? ATTRIB_NOBUILD : ATTRIB_OBJECT;
        if ((flags & (ObjectType::NoFootprintSpecial | ObjectType::Ghost1Tile | ObjectType::GhostSpecial)) != 0) {
            const uint32_t keep = apply ? kAllBits : ~(ATTRIB_OBJECT | ATTRIB_NOBUILD);
            for (Footprint::TileIterator it(m_Footprint, Tile::Zero); !it.IsDone(); ++it) {
                const Tile tile = *it;
                uint32_t set = 0;
                if (IsGhostTile(tile))
                    set = apply ? ATTRIB_NOBUILD : 0;
                else if (IsNoFootprintTile(tile))
                    continue;
                else
                    set = apply ? bit : 0;
                world->SetAttribute(tile, (world->GetAttribute(tile) & keep) | set);
            }
        } else {
            paint(apply ? kAllBits : ~bit, apply ? bit : 0);
        }
    }

    if (HasObjectFlag(BuildWall) && !IsType(SYMBOL_OBJECT_ABSTRACT_PAINTING) && m_Model) {
        // The wall behind the fitting, by facing.
        static constexpr uint32_t kWallBehind[4] = { ATTRIB_WALL_NEG_X, ATTRIB_WALL_NEG_Z, ATTRIB_WALL_POS_X,
                                                     ATTRIB_WALL_POS_Z };
        const uint32_t behind = m_Facing >= 0 && m_Facing < 4 ? kWallBehind[m_Facing] : 0;
        bool onWall = behind != 0;
        for (Footprint::TileIterator it(m_Footprint, Tile::Zero); onWall && !it.IsDone(); ++it)
            onWall = (world->GetAttribute(*it) & behind) != 0;
        const bool lamp = IsType(SYMBOL_OBJECT_ABSTRACT_LAMP) || IsType(SYMBOL_OBJECT_ABSTRACT_LAMP_NOLIGHT);
        if (onWall) {
            if (lamp)
                m_Model->SwitchRoot(GetRuntimeFlag(kRuntimeFlagLampOn) ? SYMBOL_USERID_NODE_MODEL_ON
                                                                       : SYMBOL_USERID_NODE_MODEL_OFF);
            else
                m_Model->SwitchRoot(SYMBOL_USERID_NODE_MESH_WALL);
        } else if (lamp) {
            TurnOff();
        } else {
            m_Model->SwitchRoot(SYMBOL_USERID_NODE_MESH_FLOOR);
        }
    }
    if (apply)
        UpdateTint();
    UpdateModelShadows();
}

void MapObject::ApplyPathfindOccupiedFootprint(bool apply)
{
    if (GetRuntimeFlag(kRuntimeFlagPathfindOccupied) == apply || !HasObjectFlag(ObjectZeb))
        return;
    ZebWorld* world = GetZebWorld();
    if (!world)
        return;
    const Tile tile = GetTilePosition();
    const uint32_t word = world->GetAttribute(tile);
    uint32_t count = (word & ATTRIB_OCCUPANCY_COUNT) >> ATTRIB_OCCUPANCY_SHIFT;
    // The count is three bits wide: it stays at 7 rather than carry into the
    // traffic count above it, and a lowering at 0 leaves it.
    if (apply && count < 7)
        ++count;
    else if (!apply && count > 0)
        --count;
    world->SetAttribute(tile, (word & ~ATTRIB_OCCUPANCY_COUNT) | (count << ATTRIB_OCCUPANCY_SHIFT));
    SetRuntimeFlag(kRuntimeFlagPathfindOccupied, apply);
}

// ---- Benchtops ---------------------------------------------------------------

int MapObject::GetBenchtopCount() const
{
    return m_Model ? m_Model->GetBenchtopCount() : 0;
}

Point3 MapObject::GetBenchtopPosition(int slot) const
{
    if (!m_Model || slot < 0 || slot >= m_Model->GetBenchtopCount())
        return m_Position;
    return m_Model->GetBenchtop(slot);
}

Point3 MapObject::GetBenchtopPosition(const Point3& point) const
{
    const Tile tile = WorldToTile(point);
    for (int slot = 0; slot < GetBenchtopCount(); ++slot) {
        const Point3 position = GetBenchtopPosition(slot);
        if (WorldToTile(position) == tile)
            return position;
    }
    return point;
}

MapObject* MapObject::GetBenchtopObject(int index) const
{
    if (index < 0 || size_t(index) >= m_BenchtopChildren.size())
        return nullptr;
    return m_BenchtopChildren[size_t(index)];
}

bool MapObject::AddBenchtopChild(MapObject* child, int slot)
{
    if (!child)
        return false;
    const bool stove = IsType(SYMBOL_OBJECT_ABSTRACT_STOVE);
    const bool pots = child->IsType(SYMBOL_OBJECT_POTS);
    if (stove != pots || IsType(SYMBOL_OBJECT_ABSTRACT_COT))
        return false;
    if (slot < 0 || slot >= GetBenchtopCount())
        return false;
    if (m_BenchtopChildren.size() < size_t(GetBenchtopCount()))
        m_BenchtopChildren.resize(size_t(GetBenchtopCount()), nullptr);
    if (m_BenchtopChildren[size_t(slot)])
        return false;
    m_BenchtopChildren[size_t(slot)] = child;
    child->m_BenchtopParent = this;
    child->SetPos(GetBenchtopPosition(slot));
    return true;
}

bool MapObject::AddBenchtopChild(MapObject* child, const Tile& tile)
{
    for (int slot = 0; slot < GetBenchtopCount(); ++slot) {
        if (WorldToTile(GetBenchtopPosition(slot)) == tile)
            return AddBenchtopChild(child, slot);
    }
    return false;
}

bool MapObject::AddBenchtopChild(MapObject* child)
{
    return child && AddBenchtopChild(child, child->GetTilePosition());
}

void MapObject::RemoveBenchtopChild(MapObject* child)
{
    for (MapObject*& slot : m_BenchtopChildren) {
        if (slot && slot == child) {
            slot = nullptr;
            child->m_BenchtopParent = nullptr;
            const Point3& at = child->GetPos();
            child->SetPos(Point3(at.getX(), m_Position.getY(), at.getZ()));
            return;
        }
    }
}

void MapObject::UpdateBenchtopChildren()
{
    for (size_t slot = 0; slot < m_BenchtopChildren.size(); ++slot) {
        if (MapObject* child = m_BenchtopChildren[slot]) {
            child->SetPos(GetBenchtopPosition(int(slot)));
            child->UpdateModelShadows();
        }
    }
    // A cot's baby lies in slot 0 as the cot faces.
    if (IsType(SYMBOL_OBJECT_ABSTRACT_COT) && !m_Occupants.empty()) {
        if (MapObject* baby = dynamic_cast<MapObject*>(m_Occupants.front().m_Holder)) {
            baby->SetPos(GetBenchtopPosition(0));
            baby->SetFacingDir(Facing::RotationToFacing(int(GetFacingAngle())));
        }
    }
}

// ---- Bounds ----------------------------------------------------------------

void MapObject::RotateLocalAABB(float degrees, Point3& minimum, Point3& maximum)
{
    const float a = degrees * kDegreesToRadians;
    const float c = std::cos(a);
    const float s = std::sin(a);
    float minX = FLT_MAX;
    float minZ = FLT_MAX;
    float maxX = -FLT_MAX;
    float maxZ = -FLT_MAX;
    const float xs[2] = { minimum.getX(), maximum.getX() };
    const float zs[2] = { minimum.getZ(), maximum.getZ() };
    for (const float x : xs) {
        for (const float z : zs) {
            const float tx = x * c + z * s;
            const float tz = z * c - x * s;
            minX = std::min(minX, tx);
            maxX = std::max(maxX, tx);
            minZ = std::min(minZ, tz);
            maxZ = std::max(maxZ, tz);
        }
    }
    minimum = Point3(minX, minimum.getY(), minZ);
    maximum = Point3(maxX, maximum.getY(), maxZ);
}

// The world box of an object with a model: the town-map bounds, a person's
// box as the model keeps it, or the model's box turned and moved into the
// cache. Inlined into the picking test, where most objects find their cache
// up to date after a few loads.
[[gnu::always_inline]] inline const Point3* MapObject::WorldBoxOfModel(const Model& model, Point3& minimum,
                                                                      Point3& maximum) const
{
    const Point3& localMin = model.GetBoundingBoxMin();
    const Point3& localMax = model.GetBoundingBoxMax();
    const bool macro = (m_UseMacroMapBounds || HasObjectFlag(MacroMap)) && model.GetMacroMapBoundsCount() >= 1;
    if (macro) [[unlikely]] {
        const Point3 a = model.GetMacroMapBounds(0);
        const Point3 b = model.GetMacroMapBounds(1);
        minimum = Vectormath::Aos::minPerElem(a, b);
        maximum = Vectormath::Aos::maxPerElem(a, b);
        return &minimum;
    }
    if (model.GetAssemblyKind() == Model::KIND_ZEB) [[unlikely]] {
        minimum = localMin;
        maximum = localMax;
        return &minimum;
    }
    // Recomputed after a move, a turn or a new model.
    if (model.HasValidAABB() && m_BoundsDirty) [[unlikely]]
        RefreshWorldBoxCache(localMin, localMax);
    return nullptr;
}

bool MapObject::WorldBoxIsCached(const Model& model) const
{
    return model.GetAssemblyKind() != Model::KIND_ZEB &&
           !((m_UseMacroMapBounds || HasObjectFlag(MacroMap)) && model.GetMacroMapBoundsCount() >= 1);
}

void MapObject::RefreshWorldBoxCache(const Point3& localMin, const Point3& localMax) const
{
    Point3 turnedMin = localMin;
    Point3 turnedMax = localMax;
    RotateLocalAABB(GetFacingAngle(), turnedMin, turnedMax);
    const Point3 centre = m_Footprint.GetCenterInWorldSpace();
    const Vector3 move(centre.getX(), m_Position.getY(), centre.getZ());
    m_CachedBoundsMin = turnedMin + move;
    m_CachedBoundsMax = turnedMax + move;
    m_BoundsDirty = false;
    m_CullStamp = 0;
}

void MapObject::GetWorldBoundingBox(Point3& minimum, Point3& maximum) const
{
    if (!m_Model || !WorldBoxOfModel(*m_Model, minimum, maximum)) {
        minimum = m_CachedBoundsMin;
        maximum = m_CachedBoundsMax;
    }
}

void MapObject::GetWorldAABB(Point3& centre, Vector3& halfSize) const
{
    Point3 minimum(0.0f);
    Point3 maximum(0.0f);
    GetWorldBoundingBox(minimum, maximum);
    halfSize = (maximum - minimum) * 0.5f;
    centre = minimum + halfSize;
}

float MapObject::GetWorldBBHeight() const
{
    Point3 minimum(0.0f);
    Point3 maximum(0.0f);
    GetWorldBoundingBox(minimum, maximum);
    return maximum.getY() - minimum.getY();
}

int MapObject::GetMacroMapBoundsCount() const
{
    return m_Model ? m_Model->GetMacroMapBoundsCount() : 0;
}

Point3 MapObject::GetMacroMapBounds(int index) const
{
    if (!m_Model)
        return Point3(0.0f, 0.0f, 0.0f);
    switch (index) {
    case 0:
        return Vectormath::Aos::minPerElem(m_Model->GetMacroMapBounds(0), m_Model->GetMacroMapBounds(1));
    case 1:
        return Vectormath::Aos::maxPerElem(m_Model->GetMacroMapBounds(0), m_Model->GetMacroMapBounds(1));
    case 2:
        return m_Model->GetMacroMapBounds(2);
    default:
        return Point3(0.0f, 0.0f, 0.0f);
    }
}

int MapObject::GetHotspotCount() const
{
    return m_Model ? std::max(1, m_Model->GetHotspotCount()) : 1;
}

Point3 MapObject::GetHotspot(int index) const
{
    if (!m_Model || index < 0 || index >= m_Model->GetHotspotCount())
        return m_Position;
    return m_Model->GetHotspot(index, true);
}

bool MapObject::GetWorldCustomBoundingBoxes(std::vector<std::pair<Point3, Point3>>& out) const
{
    if (!m_Model || !m_Model->HasValidAABB())
        return false;
    out.clear();
    const Point3 centre = m_Footprint.GetCenterInWorldSpace();
    const Vector3 move(centre.getX(), m_Position.getY(), centre.getZ());
    const float angle = GetFacingAngle();
    for (const Model::Box& box : m_Model->GetCustomBoxes()) {
        Point3 minimum = box.first;
        Point3 maximum = box.second;
        RotateLocalAABB(angle, minimum, maximum);
        out.emplace_back(minimum + move, maximum + move);
    }
    return !out.empty();
}

bool MapObject::IsInBounds(CameraRay& ray, float& distance) const
{
    // Nothing else is done here for the plain box, so that the common
    // object costs no frame of its own on the way to the box test.
    if (PlainBoxIsCurrent()) [[likely]]
        return ray.HitsBox(m_CachedBoundsMin, m_CachedBoundsMax, distance);
    return IsInBoundsOfModel(ray, distance);
}

bool MapObject::IsInBoundsOfModel(CameraRay& ray, float& distance) const
{
    const Model* model = m_Model;
    if (!model)
        return false;
    if (model->IsPlainObjectBox() && !m_UseMacroMapBounds && !HasObjectFlag(MacroMap) &&
        m_Footprint.m_FloorCount < 2) {
        // The cache is out of date after a move, a turn or a new model.
        RefreshWorldBoxCache(model->GetBoundingBoxMin(), model->GetBoundingBoxMax());
        return ray.HitsBox(m_CachedBoundsMin, m_CachedBoundsMax, distance);
    }
    return IsInBoundsOfOtherModel(*model, ray, distance);
}

bool MapObject::IsInBoundsOfOtherModel(const Model& model, CameraRay& ray, float& distance) const
{
    if (!model.HasValidAABB())
        return false;
    Point3 minimum(0.0f);
    Point3 maximum(0.0f);
    GetWorldBoundingBox(minimum, maximum);
    if (m_Footprint.m_FloorCount >= 2) {
        // In house mode the storeys above the one shown are cut away.
        const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
        const ZebWorld* world = scene && scene->IsHouseMode() ? scene->GetZebWorld() : nullptr;
        if (world)
            maximum.setY(std::min(maximum.getY(), FloorToWorldY(world->GetCurrentFloor() + 1)));
    }
    if (!ray.HitsBox(minimum, maximum, distance))
        return false;
    if (model.GetCustomBoxes().empty())
        return true;
    // Only a custom box counts once the object has them: the first met.
    std::vector<std::pair<Point3, Point3>> boxes;
    GetWorldCustomBoundingBoxes(boxes);
    for (const auto& [customMin, customMax] : boxes) {
        if (ray.HitsBox(customMin, customMax, distance))
            return true;
    }
    return false;
}

} // namespace qf::app
