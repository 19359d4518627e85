// A proposed change of the house's rooms, pools or storeys: how each builder
// shapes the edited tiles, the validation against the lot, the other spaces,
// people, tile attributes and unmovable objects, and the verdict on each
// placed object once the change is applied.
#include "buildmode/live/HouseEditFootprint.h"

#include "buildmode/live/BuildMode.h"
#include "house/live/House.h"
#include "house/live/Pool.h"
#include "house/live/Room.h"
#include "house/live/RoomWall.h"
#include "people/IZebObject.h"
#include "qf/math/Saturate.h"
#include "savegame/ObjectType.h"
#include "symbols/SymbolConstants.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "worldgrid/AttributeLayer.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cstdlib>

namespace qf::app {

namespace {

// Regions and object footprints come from saves and drags: a walk over
// their tiles goes no further than any lot reaches, so a damaged size
// cannot stall a drag.
constexpr int64_t kEditMaxWalkTiles = 256;
// The tile attribute bits the validation reads.
constexpr uint32_t kEditRoomFloor = BuildMode::kTileRoomFloor;
constexpr uint32_t kEditPoolWater = BuildMode::kTilePoolWater;
constexpr uint32_t kEditPoolPaving = BuildMode::kTilePoolPaving;
constexpr uint32_t kEditOccupantCount = ZebWorld::kAttributeOccupancyMask;
constexpr int kEditOccupantShift = 12;

IPlacedObjectScene* EditScene()
{
    return IPlacedObjectScene::GetCurrent();
}

ZebWorld* EditWorld()
{
    const IPlacedObjectScene* scene = EditScene();
    return scene != nullptr ? scene->GetZebWorld() : nullptr;
}

std::shared_ptr<House> EditHouse()
{
    const ZebWorld* world = EditWorld();
    return world != nullptr ? world->GetHouse() : nullptr;
}

// The length the half-open spans [a, a + aLength) and [b, b + bLength)
// share; 0 when they only touch, negative when a gap lies between them.
inline int64_t SpanCommon(int64_t a, int64_t aLength, int64_t b, int64_t bLength)
{
    return std::min(a + aLength, b + bLength) - std::max(a, b);
}

// Footprints overlap when they share a storey and a rectangle of tiles;
// sharing only a wall line or a corner is no overlap. Inline: a judgement
// asks it twice of every object of the lot.
inline bool FootprintsOverlap(const Footprint& a, const Footprint& b)
{
    return SpanCommon(a.m_Floor, a.m_FloorCount, b.m_Floor, b.m_FloorCount) > 0 &&
           SpanCommon(a.m_X, a.m_Width, b.m_X, b.m_Width) > 0 && SpanCommon(a.m_Z, a.m_Depth, b.m_Z, b.m_Depth) > 0;
}

bool FootprintHoldsTile(const Footprint& footprint, const Tile& tile)
{
    return SpanCommon(footprint.m_Floor, footprint.m_FloorCount, tile.m_Floor, 1) > 0 &&
           SpanCommon(footprint.m_X, footprint.m_Width, tile.m_X, 1) > 0 &&
           SpanCommon(footprint.m_Z, footprint.m_Depth, tile.m_Z, 1) > 0;
}

// The smallest box of storeys, columns and rows holding an edit's region and
// its margin: a footprint that meets either meets the box.
struct EditReach {
    int64_t m_Floor;
    int64_t m_FloorEnd;
    int64_t m_X;
    int64_t m_XEnd;
    int64_t m_Z;
    int64_t m_ZEnd;

    EditReach(const Footprint& a, const Footprint& b)
        : m_Floor(std::min<int64_t>(a.m_Floor, b.m_Floor)),
          m_FloorEnd(std::max(int64_t(a.m_Floor) + a.m_FloorCount, int64_t(b.m_Floor) + b.m_FloorCount)),
          m_X(std::min<int64_t>(a.m_X, b.m_X)),
          m_XEnd(std::max(int64_t(a.m_X) + a.m_Width, int64_t(b.m_X) + b.m_Width)),
          m_Z(std::min<int64_t>(a.m_Z, b.m_Z)),
          m_ZEnd(std::max(int64_t(a.m_Z) + a.m_Depth, int64_t(b.m_Z) + b.m_Depth))
    {
    }

    bool Meets(const Footprint& f) const
    {
        return SpanCommon(f.m_Floor, f.m_FloorCount, m_Floor, m_FloorEnd - m_Floor) > 0 &&
               SpanCommon(f.m_X, f.m_Width, m_X, m_XEnd - m_X) > 0 &&
               SpanCommon(f.m_Z, f.m_Depth, m_Z, m_ZEnd - m_Z) > 0;
    }
};

// Whether the object can stand in an edit's way at all: it keeps to a
// pool's rim, or someone holds it, or its footprint meets the region or its
// margin. Inline and without the type's look-up: a judgement asks it of
// every object of the lot, and most stand far from the edit, outside the
// box that holds both.
inline bool MayBlockEdit(const MapObject& object, const EditReach& reach, const Footprint& region,
                         const Footprint& margin)
{
    if (object.HasObjectFlag(ObjectType::BuildPoolside) || !object.GetOccupants().empty())
        return true;
    const Footprint& f = object.GetFootprint();
    return reach.Meets(f) && (FootprintsOverlap(f, region) || FootprintsOverlap(f, margin));
}

// Grown by `n` tiles on every side, on the first storey only; saturated
// rather than wrapped at the ends of the grid.
Footprint GrownFootprint(const Footprint& footprint, int64_t n)
{
    Footprint grown = footprint;
    grown.m_X = SaturateToInt32(int64_t(footprint.m_X) - n);
    grown.m_Z = SaturateToInt32(int64_t(footprint.m_Z) - n);
    grown.m_Width = SaturateToInt32(int64_t(footprint.m_Width) + 2 * n);
    grown.m_Depth = SaturateToInt32(int64_t(footprint.m_Depth) + 2 * n);
    grown.m_FloorCount = 1;
    return grown;
}

// Whether every tile of `inner` lies in `outer`: its storey is one of
// outer's, and all its columns and rows are common to both.
bool LiesWhollyInside(const Footprint& inner, const Footprint& outer)
{
    return SpanCommon(outer.m_Floor, outer.m_FloorCount, inner.m_Floor, 1) > 0 &&
           SpanCommon(inner.m_X, inner.m_Width, outer.m_X, outer.m_Width) >= inner.m_Width &&
           SpanCommon(inner.m_Z, inner.m_Depth, outer.m_Z, outer.m_Depth) >= inner.m_Depth;
}

// How far a door or window reaches into the region across its wall: the
// columns it shares with the region when it faces along x (it straddles a
// wall line along z), else the rows; none when they do not even touch.
int64_t DoorCrossingTiles(const MapObject& object, const Footprint& region)
{
    const Footprint& f = object.GetFootprint();
    const int64_t columns = SpanCommon(f.m_X, f.m_Width, region.m_X, region.m_Width);
    const int64_t rows = SpanCommon(f.m_Z, f.m_Depth, region.m_Z, region.m_Depth);
    if (columns < 0 || rows < 0)
        return 0;
    const int facing = object.GetFacing();
    return facing == Facing::FACING_X_POS || facing == Facing::FACING_X_NEG ? columns : rows;
}

// The footprint with its sizes kept to what a walk visits.
Footprint WalkBounded(const Footprint& footprint)
{
    Footprint bounded = footprint;
    bounded.m_Width = int32_t(std::min<int64_t>(bounded.m_Width, kEditMaxWalkTiles));
    bounded.m_Depth = int32_t(std::min<int64_t>(bounded.m_Depth, kEditMaxWalkTiles));
    bounded.m_FloorCount = int32_t(std::min<int64_t>(bounded.m_FloorCount, kEditMaxWalkTiles));
    return bounded;
}

bool MovableByType(const MapObject& object)
{
    return object.HasObjectFlag(ObjectType::BuildSelectable) || object.GetFootprintFlag(ObjectType::Static);
}

// Whether build mode's object filter refuses the object (in use, burning,
// flying to the inventory, not selectable): the top state's filter. Without
// a build mode, as with an empty stack, nothing is refused.
bool RefusedByFilter(const BuildMode* buildMode, MapObject* object)
{
    return buildMode != nullptr && buildMode->ObjectFilter(object);
}

bool IsSpaceChange(unsigned int type)
{
    return type == HouseEditFootprint::SPACE_NEW || type == HouseEditFootprint::SPACE_GROWN ||
           type == HouseEditFootprint::SPACE_SHRUNK;
}

bool HoldsSpace(const HouseEditFootprint::SpaceEdit& space)
{
    return space.m_Room != nullptr || space.m_Pool != nullptr;
}

} // namespace

// ---- builders ----

void HouseEditFootprint::AddRoomFootprint(const Footprint& footprint)
{
    Reset();
    m_EditType = footprint.m_Floor != 0 ? EDIT_UPPER_ROOM_ADD : EDIT_GROUND_ROOM_ADD;
    m_Spaces[0].m_NewFootprint = footprint;
    SetUpNewSpace();
}

void HouseEditFootprint::DeleteRoomFootprint(const std::shared_ptr<Room>& room)
{
    Reset();
    if (!room)
        return;
    m_EditType = room->GetFootprint().m_Floor != 0 ? EDIT_UPPER_ROOM_REMOVE : EDIT_GROUND_ROOM_REMOVE;
    m_Spaces[0].m_Room = room;
    m_Spaces[0].m_OldFootprint = room->GetFootprint();
    SetUpDeletedSpace();
}

void HouseEditFootprint::ResizeRoomFootprint(const std::shared_ptr<RoomWall>& wall, const Footprint* footprints)
{
    Reset();
    if (!wall || footprints == nullptr)
        return;
    m_Wall = wall;
    for (int side = 0; side < 2; ++side) {
        SpaceEdit& space = m_Spaces[side];
        space.m_Room = wall->GetRoom(side);
        if (space.m_Room) {
            space.m_OldFootprint = space.m_Room->GetFootprint();
            space.m_NewFootprint = footprints[side];
        }
    }
    if (!wall->IsExterior() && !wall->IsAttic())
        SetUpResizedSpace(EDIT_INNER_WALL, EDIT_INNER_WALL);
    else if (wall->GetFloor() != 0)
        SetUpResizedSpace(EDIT_UPPER_ROOM_ADD, EDIT_UPPER_ROOM_REMOVE);
    else
        SetUpResizedSpace(EDIT_GROUND_ROOM_ADD, EDIT_GROUND_ROOM_REMOVE);
}

void HouseEditFootprint::AddPoolFootprint(const Footprint& footprint)
{
    Reset();
    m_EditType = EDIT_POOL_ADD;
    m_Spaces[0].m_NewFootprint = footprint;
    m_Spaces[0].m_NewFootprint.m_Floor = 0;
    SetUpNewSpace();
}

void HouseEditFootprint::DeletePoolFootprint(const std::shared_ptr<Pool>& pool)
{
    Reset();
    if (!pool)
        return;
    m_EditType = EDIT_POOL_REMOVE;
    m_Spaces[0].m_Pool = pool;
    m_Spaces[0].m_OldFootprint = pool->GetFootprint();
    SetUpDeletedSpace();
}

void HouseEditFootprint::ResizePoolFootprint(const PoolWall& wall, const Footprint& footprint)
{
    Reset();
    if (!wall)
        return;
    m_PoolWall = wall;
    m_Spaces[0].m_Pool = wall.m_Pool;
    m_Spaces[0].m_OldFootprint = wall.m_Pool->GetFootprint();
    m_Spaces[0].m_NewFootprint = footprint;
    m_Spaces[0].m_NewFootprint.m_Floor = 0;
    SetUpResizedSpace(EDIT_POOL_ADD, EDIT_POOL_REMOVE);
}

namespace {

// The rectangle of the house's ground rooms on the storey; nothing without
// a house.
Footprint StoreyBoundsRectangle(int level)
{
    const std::shared_ptr<House> house = EditHouse();
    const Footprint bounds = house ? house->GetBoundsOfRooms() : Footprint::Empty;
    return Footprint(level, bounds.m_X, bounds.m_Z, bounds.m_Width, bounds.m_Depth);
}

} // namespace

void HouseEditFootprint::AddFloorFootprint(int level)
{
    Reset();
    m_EditType = EDIT_FLOOR_ADD;
    m_Spaces[0].m_NewFootprint = StoreyBoundsRectangle(level);
    SetUpNewSpace();
}

void HouseEditFootprint::DeleteFloorFootprint(int level)
{
    Reset();
    m_EditType = EDIT_FLOOR_REMOVE;
    m_Spaces[0].m_OldFootprint = StoreyBoundsRectangle(level);
    SetUpDeletedSpace();
}

// ---- region set-ups ----

void HouseEditFootprint::SetUpNewSpace()
{
    m_Spaces[0].m_Type = SPACE_NEW;
    m_Region = m_Spaces[0].m_NewFootprint;
    m_ExpandedRegion = GrownFootprint(m_Region, 1);
    ApplyStoreyRules();
    Validate();
}

void HouseEditFootprint::SetUpDeletedSpace()
{
    m_Spaces[0].m_Type = SPACE_DELETED;
    m_Region = m_Spaces[0].m_OldFootprint;
    m_ExpandedRegion = m_Region;
    ApplyStoreyRules();
    Validate();
}

void HouseEditFootprint::SetUpResizedSpace(unsigned int growKind, unsigned int shrinkKind)
{
    bool anySpace = false;
    for (SpaceEdit& space : m_Spaces) {
        if (!HoldsSpace(space))
            continue;
        anySpace = true;
        const Footprint& o = space.m_OldFootprint;
        const Footprint& n = space.m_NewFootprint;
        space.m_Type = n.m_Width > o.m_Width || n.m_Depth > o.m_Depth ? SPACE_GROWN : SPACE_SHRUNK;
    }
    // A resize that left its old space (a wall dragged past the opposite
    // one) can never be made; nor can one that edits no space at all.
    for (const SpaceEdit& space : m_Spaces) {
        if (HoldsSpace(space) && !FootprintsOverlap(space.m_NewFootprint, space.m_OldFootprint)) {
            Abandon();
            return;
        }
    }
    if (!anySpace) {
        Abandon();
        return;
    }

    const SpaceEdit& primary = HoldsSpace(m_Spaces[0]) ? m_Spaces[0] : m_Spaces[1];
    const bool grown = primary.m_Type == SPACE_GROWN;
    m_EditType = grown ? growKind : shrinkKind;
    const Footprint& o = primary.m_OldFootprint;
    const Footprint& n = primary.m_NewFootprint;
    const int64_t oEndX = int64_t(o.m_X) + o.m_Width;
    const int64_t nEndX = int64_t(n.m_X) + n.m_Width;
    const int64_t oEndZ = int64_t(o.m_Z) + o.m_Depth;
    const int64_t nEndZ = int64_t(n.m_Z) + n.m_Depth;

    // The strip between the old and the new line of the moved wall.
    if (o.m_Width == n.m_Width) {
        const int64_t firstRow = o.m_Z == n.m_Z ? std::min(oEndZ, nEndZ) : std::min<int64_t>(o.m_Z, n.m_Z);
        m_Region = Footprint(n.m_Floor, o.m_X, SaturateToInt32(firstRow), o.m_Width,
                             SaturateToInt32(std::llabs(int64_t(o.m_Depth) - n.m_Depth)));
    } else if (o.m_Depth == n.m_Depth) {
        const int64_t firstColumn = o.m_X == n.m_X ? std::min(oEndX, nEndX) : std::min<int64_t>(o.m_X, n.m_X);
        m_Region = Footprint(n.m_Floor, SaturateToInt32(firstColumn), o.m_Z,
                             SaturateToInt32(std::llabs(int64_t(o.m_Width) - n.m_Width)), o.m_Depth);
    }

    // One row beyond the wall's new line, away from the strip; a room grown
    // through an outer wall, or a grown pool, also keeps its sides clear.
    m_ExpandedRegion = m_Region;
    if (m_Region.m_Width != 0 && m_Region.m_Depth != 0) {
        bool lowX = false;
        bool highX = false;
        bool lowZ = false;
        bool highZ = false;
        if (grown) {
            lowX = n.m_X < o.m_X;
            highX = nEndX > oEndX;
            lowZ = n.m_Z < o.m_Z;
            highZ = nEndZ > oEndZ;
        } else {
            highX = o.m_X < n.m_X;
            lowX = oEndX > nEndX;
            highZ = o.m_Z < n.m_Z;
            lowZ = oEndZ > nEndZ;
        }
        if (grown && m_EditType != EDIT_INNER_WALL) {
            if (lowX || highX)
                lowZ = highZ = true;
            else if (lowZ || highZ)
                lowX = highX = true;
        }
        Footprint& e = m_ExpandedRegion;
        if (lowX) {
            e.m_X = SaturateToInt32(int64_t(e.m_X) - 1);
            e.m_Width = SaturateToInt32(int64_t(e.m_Width) + 1);
        }
        if (highX)
            e.m_Width = SaturateToInt32(int64_t(e.m_Width) + 1);
        if (lowZ) {
            e.m_Z = SaturateToInt32(int64_t(e.m_Z) - 1);
            e.m_Depth = SaturateToInt32(int64_t(e.m_Depth) + 1);
        }
        if (highZ)
            e.m_Depth = SaturateToInt32(int64_t(e.m_Depth) + 1);
    }
    ApplyStoreyRules();
    Validate();
}

void HouseEditFootprint::Abandon()
{
    m_EditType = EDIT_NONE;
    m_Valid = false;
    m_InvalidatingObject = nullptr;
}

void HouseEditFootprint::ApplyStoreyRules()
{
    const ZebWorld* world = EditWorld();
    const int64_t top = world != nullptr ? world->GetTopFloor() : 0;
    switch (m_EditType) {
    case EDIT_GROUND_ROOM_ADD:
        // The margin of a new ground room reaches every storey of the house.
        m_ExpandedRegion.m_FloorCount = SaturateToInt32(top + 1);
        break;
    case EDIT_FLOOR_ADD:
        if (m_Region.m_Floor != top + 1)
            Abandon();
        break;
    case EDIT_FLOOR_REMOVE:
        if (m_Region.m_Floor != top)
            Abandon();
        break;
    default:
        break;
    }
}

// ---- validation ----

void HouseEditFootprint::Validate()
{
    if (m_EditType == EDIT_NONE)
        return;
    m_Valid = false;
    m_InvalidatingObject = nullptr;
    // Without a world there is no lot to judge the edit on.
    if (EditWorld() == nullptr)
        return;
    const bool deleted = m_Spaces[0].m_Type == SPACE_DELETED;
    if (!deleted) {
        if (!IsEditRegionValid())
            return;
        for (const SpaceEdit& space : m_Spaces)
            if (IsSpaceChange(space.m_Type) && (space.m_NewFootprint.m_Width < 3 || space.m_NewFootprint.m_Depth < 3))
                return;
        if (AreSpacesOverlapping())
            return;
    }
    const bool zebInTheWay = AreZebsInvolved();
    // A removal does not ask its own tiles to be anything, nor the ground
    // below them.
    m_TileCheck = CheckTileAttributes(deleted ? ~(kCheckOwnTiles | kCheckRequired) : ~0);
    if (m_TileCheck == TILES_BLOCKED) {
        m_InvalidatingObject = nullptr;
        return;
    }
    if (zebInTheWay || m_TileCheck == TILES_OCCUPIED)
        return;
    if (!CanWallObjectsBeMoved() || !CanObjectsBeEdited())
        return;
    m_Valid = true;
}

bool HouseEditFootprint::IsRoomKind() const
{
    return m_EditType == EDIT_GROUND_ROOM_REMOVE || m_EditType == EDIT_GROUND_ROOM_ADD ||
           m_EditType == EDIT_INNER_WALL || m_EditType == EDIT_UPPER_ROOM_REMOVE ||
           m_EditType == EDIT_UPPER_ROOM_ADD;
}

bool HouseEditFootprint::IsEditRegionValid() const
{
    const ZebWorld* world = EditWorld();
    if (world == nullptr)
        return false;
    const Footprint probe = IsPoolKind() ? GrownFootprint(m_Region, 1) : m_Region;
    // The lot's bounds say nothing of storeys: an edit on a storey the house
    // does not have (only a storey added goes one above the top) lies
    // outside the world too.
    if (probe.m_Floor != 0) {
        const int64_t top = world->GetTopFloor();
        if (probe.m_Floor < 0 || probe.m_Floor > (m_EditType == EDIT_FLOOR_ADD ? top + 1 : top))
            return false;
    }
    const Tile first(probe.m_X, probe.m_Z, probe.m_Floor);
    const Tile last(SaturateToInt32(int64_t(probe.m_X) + probe.m_Width - 1),
                    SaturateToInt32(int64_t(probe.m_Z) + probe.m_Depth - 1), probe.m_Floor);
    return world->IsPointInBounds(first) && world->IsPointInBounds(last);
}

bool HouseEditFootprint::AreSpacesOverlapping() const
{
    const std::shared_ptr<House> house = EditHouse();
    if (!house)
        return false;
    const auto edited = [this](const auto& pointer, auto member) {
        return pointer == m_Spaces[0].*member || pointer == m_Spaces[1].*member;
    };
    // Rooms share walls, never tiles; a pool keeps a free tile to them.
    const Footprint roomProbe = IsPoolKind() ? GrownFootprint(m_Region, 1) : m_Region;
    for (const std::shared_ptr<Room>& room : house->GetRooms())
        if (room && !edited(room, &SpaceEdit::m_Room) && FootprintsOverlap(room->GetFootprint(), roomProbe))
            return true;
    // Pools may touch each other or stand two tiles apart, never one.
    const Footprint poolProbe = IsRoomKind() ? GrownFootprint(m_Region, 1) : m_Region;
    const Footprint widened = GrownFootprint(m_Spaces[0].m_NewFootprint, 2);
    for (const std::shared_ptr<Pool>& pool : house->GetPools()) {
        if (!pool || edited(pool, &SpaceEdit::m_Pool))
            continue;
        const Footprint& theirs = pool->GetFootprint();
        if (FootprintsOverlap(theirs, poolProbe))
            return true;
        if (!IsPoolKind())
            continue;
        const int64_t columns = SpanCommon(theirs.m_X, theirs.m_Width, widened.m_X, widened.m_Width);
        const int64_t rows = SpanCommon(theirs.m_Z, theirs.m_Depth, widened.m_Z, widened.m_Depth);
        if (columns > 0 && rows > 0 && (columns < 2 || rows < 2))
            return true;
    }
    return false;
}

bool HouseEditFootprint::AreZebsInvolved()
{
    m_ZebTiles.clear();
    const IPlacedObjectScene* scene = EditScene();
    if (scene == nullptr)
        return false;
    // In the scene's order: the first person in the way is the one shown.
    for (IZebObject* zeb : scene->GetActiveZebObjects()) {
        MapObject* person = dynamic_cast<MapObject*>(zeb);
        if (person == nullptr)
            continue;
        const Tile tile = WorldToTile(person->GetPos());
        if (!FootprintHoldsTile(m_Region, tile))
            continue;
        // The cleaners step aside on their own.
        if (person->IsType(SYMBOL_OBJECT_POOL_CLEANER) || person->IsType(SYMBOL_OBJECT_PEE_CLEANER)) {
            m_ZebTiles.push_back(tile);
            continue;
        }
        m_InvalidatingObject = person;
        return true;
    }
    return false;
}

int32_t HouseEditFootprint::CheckTileAttributes(int checks) const
{
    uint32_t required = 0;
    uint32_t forbidden = 0;
    uint32_t requiredBelow = 0;
    uint32_t forbiddenAbove = 0;
    switch (m_EditType) {
    case EDIT_INNER_WALL:
        // A moved inner wall stays on room floor.
        required = kEditRoomFloor;
        break;
    case EDIT_GROUND_ROOM_REMOVE:
        // A room that carries a room above cannot go.
        forbidden = kEditPoolPaving;
        forbiddenAbove = kEditRoomFloor;
        break;
    case EDIT_UPPER_ROOM_ADD:
        // An upper room spreads only over room floor of the ground storey.
        requiredBelow = kEditRoomFloor;
        break;
    default:
        break;
    }
    const ZebWorld* world = EditWorld();
    if (world == nullptr || m_Region.IsEmpty())
        return TILES_FREE;
    if (m_Region.m_Width > kEditMaxWalkTiles || m_Region.m_Depth > kEditMaxWalkTiles ||
        m_Region.m_FloorCount > kEditMaxWalkTiles)
        return TILES_BLOCKED;
    const bool ownTiles = (checks & kCheckOwnTiles) != 0;
    const bool ownRequired = ownTiles && (checks & kCheckRequired) != 0;
    const bool groundBelow = (checks & kCheckGroundBelow) != 0 && (checks & kCheckRequired) != 0;
    const bool storeysAbove = (checks & kCheckStoreysAbove) != 0 && forbiddenAbove != 0;
    // The storeys are read from the house's record: only when asked.
    const int32_t top = storeysAbove ? int32_t(std::min<int64_t>(world->GetTopFloor(), kEditMaxWalkTiles)) : 0;
    // The grid's own words, as GetAttribute reads them, without a call per
    // tile: a drag judges the region at every step. The layer of the
    // region's storey is looked up again only when a tile lies on another.
    int32_t layerStorey = m_Region.m_Floor;
    const AttributeLayer* layer = world->GetAttributeLayer(layerStorey);
    const auto word = [&](const Tile& tile) {
        if (tile.m_Floor != layerStorey) {
            layerStorey = tile.m_Floor;
            layer = world->GetAttributeLayer(layerStorey);
        }
        return layer != nullptr ? layer->GetAttributes(tile.m_X, tile.m_Z) : AttributeLayer::kOutside;
    };
    bool occupied = false;
    for (Footprint::TileIterator it(m_Region, Tile(0, 0, 0)); !it.IsDone(); ++it) {
        const Tile tile = it.GetTile();
        const uint32_t bits = word(tile);
        const int64_t occupants = (bits & kEditOccupantCount) >> kEditOccupantShift;
        const int64_t tolerated = std::count(m_ZebTiles.begin(), m_ZebTiles.end(), tile);
        if (occupants > tolerated) {
            occupied = true;
            if (checks == kCheckOccupantsOnly)
                return TILES_OCCUPIED;
        }
        if (ownTiles && ((ownRequired && (bits & required) != required) || (bits & forbidden) != 0))
            return TILES_BLOCKED;
        if (groundBelow && (word(Tile(tile.m_X, tile.m_Z, 0)) & requiredBelow) != requiredBelow)
            return TILES_BLOCKED;
        if (storeysAbove)
            for (int32_t storey = 1; storey <= top; ++storey)
                if ((word(Tile(tile.m_X, tile.m_Z, storey)) & forbiddenAbove) != 0)
                    return TILES_BLOCKED;
    }
    return occupied ? TILES_OCCUPIED : TILES_FREE;
}

bool HouseEditFootprint::CanWallObjectsBeMoved()
{
    if (!m_Wall)
        return true;
    // By index: the filter's questions leave the wall's list as it is, and
    // should one refill it the walk stays within it.
    const std::vector<MapObject*>& carried = m_Wall->GetTrackedObjects(false);
    if (carried.empty())
        return true;
    const BuildMode* buildMode = BuildMode::GetCurrent();
    for (size_t i = 0; i < carried.size(); ++i) {
        MapObject* object = carried[i];
        if (object == nullptr || !MovableByType(*object))
            continue;
        if (RefusedByFilter(buildMode, object) || (object->CotIsBuildingBaby() && m_EditType != EDIT_INNER_WALL)) {
            m_InvalidatingObject = object;
            return false;
        }
    }
    return true;
}

bool HouseEditFootprint::BlocksEdit(const BuildMode* buildMode, MapObject& object) const
{
    // Where the object stands is asked first: it is cheap, and most objects
    // of a lot stand far from the edit. Only near ones ask their type (a
    // look-up of the footprint definition) and the filter.
    const Footprint& f = object.GetFootprint();
    const bool inRegion = FootprintsOverlap(f, m_Region);
    const bool inMargin = FootprintsOverlap(f, m_ExpandedRegion);
    const bool poolside = object.HasObjectFlag(ObjectType::BuildPoolside) &&
                          FootprintHoldsTile(m_ExpandedRegion, BuildMode::GetPoolAnchor(object));
    bool heldInRegion = false;
    for (const OccupiedLock& lock : object.GetOccupants()) {
        const Tile point = WorldToTile(object.GetInterestPoint(lock.m_Slot));
        heldInRegion = heldInRegion || (lock.m_Valid && FootprintHoldsTile(m_Region, point));
    }
    if (!inRegion && !inMargin && !poolside && !heldInRegion)
        return false;
    if (!MovableByType(object))
        return false;
    const bool accepted = !RefusedByFilter(buildMode, &object);
    const bool buildingBaby = object.CotIsBuildingBaby();
    // Only what cannot be moved now stands in the way.
    if (accepted && !buildingBaby)
        return false;
    // A cot preparing a baby may pass wholly into the other room.
    if (inRegion && !(buildingBaby && accepted && m_EditType == EDIT_INNER_WALL && LiesWhollyInside(f, m_Region)))
        return true;
    if (inMargin && object.IsType(SYMBOL_OBJECT_ABSTRACT_DOOR) && DoorCrossingTiles(object, m_Region) >= 1)
        return true;
    return poolside || heldInRegion;
}

bool HouseEditFootprint::CanObjectsBeEdited()
{
    const IPlacedObjectScene* scene = EditScene();
    if (scene == nullptr)
        return true;
    // In the scene's order: the first object in the way is the one shown.
    MapObject* blocker = nullptr;
    // Build mode (a look-up through the engine) is found once an object near
    // the edit asks for its filter.
    const BuildMode* buildMode = nullptr;
    bool buildModeFound = false;
    const EditReach reach(m_Region, m_ExpandedRegion);
    scene->VisitMapObjects([&](MapObject& object) {
        if (blocker != nullptr || !MayBlockEdit(object, reach, m_Region, m_ExpandedRegion))
            return;
        if (!buildModeFound) {
            buildMode = BuildMode::GetCurrent();
            buildModeFound = true;
        }
        if (BlocksEdit(buildMode, object))
            blocker = &object;
    });
    if (blocker == nullptr)
        return true;
    m_InvalidatingObject = blocker;
    return false;
}

// ---- the verdict on each object ----

int HouseEditFootprint::ValidateObject(MapObject* object) const
{
    if (object == nullptr)
        return OBJECT_UNTOUCHED;
    if (!MovableByType(*object)) {
        // Puddles and their cleaner leave a pool or storey that goes.
        const bool puddleKind = m_EditType == EDIT_POOL_ADD || m_EditType == EDIT_POOL_REMOVE ||
                                m_EditType == EDIT_UPPER_ROOM_REMOVE || m_EditType == EDIT_FLOOR_REMOVE;
        if (!puddleKind ||
            !(object->IsType(SYMBOL_OBJECT_ABSTRACT_EFFECT_PEE) || object->IsType(SYMBOL_OBJECT_PEE_CLEANER)))
            return OBJECT_UNTOUCHED;
    }
    if (object->IsBenchtopObject() && object->IsOnBenchtop())
        return OBJECT_UNTOUCHED;
    if (object->HasObjectFlag(ObjectType::BuildPoolside) &&
        FootprintHoldsTile(m_ExpandedRegion, BuildMode::GetPoolAnchor(*object)))
        return OBJECT_READD;
    const Footprint& f = object->GetFootprint();
    if (!FootprintsOverlap(f, m_ExpandedRegion))
        return OBJECT_UNTOUCHED;
    const ObjectType* type = object->GetTypeDefinition();
    const bool altersWall = type != nullptr && type->ObjectAltersWallGeometry();
    if (FootprintsOverlap(f, m_Region)) {
        if (m_EditType >= EDIT_POOL_ADD && m_EditType <= EDIT_FLOOR_ADD)
            return OBJECT_DISPLACED;
        if ((m_EditType == EDIT_GROUND_ROOM_ADD || m_EditType == EDIT_GROUND_ROOM_REMOVE) &&
            !object->HasObjectFlag(ObjectType::BuildAnywhere) && !altersWall) {
            const bool outdoorOnly = object->HasObjectFlag(ObjectType::BuildOutside);
            if (m_EditType == EDIT_GROUND_ROOM_ADD ? outdoorOnly : !outdoorOnly)
                return OBJECT_DISPLACED;
        }
        if (!LiesWhollyInside(f, m_Region))
            return OBJECT_READD;
    }
    if (!IsObjectInEditedSpace(f))
        return OBJECT_UNTOUCHED;
    if (altersWall)
        return DoorCrossingTiles(*object, m_Region) >= 1 ? OBJECT_READD : OBJECT_UNTOUCHED;
    if (GetSpaceEditTypeForObject(f) == SPACE_SHRUNK && !RefusedByFilter(BuildMode::GetCurrent(), object) &&
        !object->CotIsBuildingBaby())
        return OBJECT_READD;
    return OBJECT_UNTOUCHED;
}

bool HouseEditFootprint::IsObjectInEditedSpace(const Footprint& footprint) const
{
    for (const SpaceEdit& space : m_Spaces)
        if (IsSpaceChange(space.m_Type) && FootprintsOverlap(footprint, space.m_NewFootprint))
            return true;
    if (IsSpaceChange(m_Spaces[0].m_Type) && IsSpaceChange(m_Spaces[1].m_Type))
        return false;
    // Otherwise by what its tiles are now: outdoors after a room edit, dry
    // after a pool edit, anywhere after a storey edit.
    const uint32_t mask = IsRoomKind() ? kEditRoomFloor : (IsPoolKind() ? kEditPoolWater : 0u);
    const ZebWorld* world = EditWorld();
    if (world == nullptr)
        return false;
    for (Footprint::TileIterator it(WalkBounded(footprint), Tile(0, 0, 0)); !it.IsDone(); ++it)
        if ((world->GetAttribute(it.GetTile()) & mask) == 0)
            return true;
    return false;
}

unsigned int HouseEditFootprint::GetSpaceEditTypeForObject(const Footprint& footprint) const
{
    // For a moved inner wall an object outside the space that grew lies in
    // the space that shrank, and the reverse.
    for (const SpaceEdit& space : m_Spaces) {
        if (!IsSpaceChange(space.m_Type))
            continue;
        if (FootprintsOverlap(footprint, space.m_NewFootprint))
            return space.m_Type;
        return space.m_Type == SPACE_SHRUNK ? SPACE_GROWN : SPACE_SHRUNK;
    }
    return SPACE_UNCHANGED;
}

} // namespace qf::app
