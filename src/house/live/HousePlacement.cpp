// The house's tile attributes, its placement rules for objects, and which
// room, pool or wall is at a place.
#include "house/live/House.h"

#include "buildmode/IBuildMode.h"
#include "game/Time.h"
#include "house/PoolRecord.h"
#include "house/live/HouseFootPathMesh.h"
#include "house/live/Pool.h"
#include "house/live/Room.h"
#include "house/live/RoomWall.h"
#include "people/IZebObject.h"
#include "qf/math/Saturate.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectType.h"
#include "symbols/SymbolConstants.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "worldgrid/AttributeLayer.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace qf::app {

namespace {

// The runtime flags build mode marks a placement with.
constexpr uint32_t kPlacementValid = 0x200000;
// Objects carrying this flag are left out when footprints are repainted, and RemoveObject returns
// at once for them.
constexpr uint32_t kPlacementInvalid = 0x100000;

// Masks of the attribute bits that keep an object off a tile.
constexpr uint32_t kPlacementWallWindowMask = 0x106;
// This is the window's 0x106 plus bit 0x80, so that bit stops a door or another wall object but
// not a window.
constexpr uint32_t kPlacementWallMask = 0x186;
// Against the ghost mask below, this adds bits 0x100000 and 0x2, which therefore block ordinary
// tiles but not ghost tiles. These are tile attributes; the runtime flags above share some of the
// same values but belong to objects, not tiles.
constexpr uint32_t kPlacementFloorMask = 0x300982;
constexpr uint32_t kPlacementFloorGhostMask = 0x200980;

// Whether the tile lies in the rectangle grown by `margin` on every side,
// on the rectangle's storeys (any storey when `anyStorey`); in 64 bits, so
// that nothing at the edge of the grid wraps.
bool HouseFootprintHolds(const Footprint& footprint, const Tile& tile, int64_t margin, bool anyStorey = false)
{
    // The range is half open. With start 4, count 3 and grow 1 it takes the values 3 to 7, since 8
    // is the first one past the end.
    const auto inside = [](int32_t value, int32_t start, int32_t count, int64_t grow) {
        return int64_t(value) >= int64_t(start) - grow && int64_t(value) < int64_t(start) + count + grow;
    };
    // The margin widens x and z but not the storeys, which are tested with 0.
    return inside(tile.m_X, footprint.m_X, footprint.m_Width, margin) &&
           inside(tile.m_Z, footprint.m_Z, footprint.m_Depth, margin) &&
           (anyStorey || inside(tile.m_Floor, footprint.m_Floor, footprint.m_FloorCount, 0));
}

// Whether the pool's edges are walls on the grid: the record asks for the
// pool's geometry, which is what its painted walls follow.
bool PlacementPoolPaintsWalls(const Pool& pool)
{
    return pool.GetRecord() && pool.GetRecord()->CreateGeometry();
}

// The type's symbol of that key in its data; empty without one.
Symbol PlacementTypeSymbol(const ObjectType* type, const char* key)
{
    return type ? type->GetExtraData<Symbol>(key, Symbol()) : Symbol();
}

// Lays a baby in the cot that supplies the benchtop under it, when the cot
// is free and not building a baby; true when the cot holds the baby now.
bool PlacementLayBabyInCot(MapObject& baby, MapObject& supplier)
{
    IZebObject* person = dynamic_cast<IZebObject*>(&baby);
    if (!person)
        return false;
    if (supplier.IsType(SYMBOL_OBJECT_ABSTRACT_COT)) {
        // The baby is moved to the cot's benchtop and turned to face its way before the cot is
        // asked whether it can take it, so a refusal leaves the baby at that spot.
        baby.SetPos(supplier.GetBenchtopPosition(0));
        baby.SetFacingDir(Facing::RotationToFacing(int(supplier.GetFacingAngle())));
        MapObject* previous = dynamic_cast<MapObject*>(person->GetPostureObject());
        if (previous != &supplier && supplier.CanOccupy() && !supplier.CotIsBuildingBaby()) {
            // The old place is released before the new one is taken. Both ends then have their
            // state repaired: the object the baby left, if there was one, and the cot.
            person->ReleasePostureObject();
            person->OccupyPostureObject(&supplier, false);
            if (previous)
                previous->CheckAndRepairState();
            supplier.CheckAndRepairState();
        }
    }
    // Judged by where the baby is now, not by whether it was moved above, so a baby already lying
    // in this cot counts as placed.
    return person->GetPostureObject() == static_cast<IMapObject*>(&supplier);
}

// The optional benchtop objects a supplier took as children while its
// placement was tried, with where each stood, so that a refusal hands them
// back.
class PlacementAdoptions {
public:
    explicit PlacementAdoptions(MapObject& supplier) : m_Supplier(supplier) {}
    // A copy would hold the same children and could hand them back a second time.
    PlacementAdoptions(const PlacementAdoptions&) = delete;
    PlacementAdoptions& operator=(const PlacementAdoptions&) = delete;

    bool Adopt(MapObject& child, const Tile& tile)
    {
        // Read before the child is handed over, so that Undo has the old position even if the
        // adoption moves the child.
        const Vectormath::Aos::Point3 before = child.GetPos();
        if (!m_Supplier.AddBenchtopChild(&child, tile))
            return false;
        m_Adopted.push_back({&child, before});
        return true;
    }

    // Must be called to take effect, as there is no destructor that does it. A placement that
    // succeeds simply lets the list go and the supplier keeps the children.
    void Undo()
    {
        // Works backwards through the adoptions. Each child is detached first and then put back,
        // so its old position is the last one set.
        for (auto it = m_Adopted.rbegin(); it != m_Adopted.rend(); ++it) {
            m_Supplier.RemoveBenchtopChild(it->m_Child);
            it->m_Child->SetPos(it->m_Before);
        }
        m_Adopted.clear();
    }

private:
    struct Adopted {
        MapObject* m_Child;
        Vectormath::Aos::Point3 m_Before;
    };
    MapObject& m_Supplier;
    std::vector<Adopted> m_Adopted;
};

} // namespace

// Rebuilds the whole layer and then refreshes the geometry that the given object affects. With a
// null object it stops after the repaint.
void House::RefreshAttributeLayer(MapObject* object)
{
    if (!m_World)
        return;
    // This clears the layer, so it has to come first; pools, the footpath and the placed objects'
    // footprints are painted over it in turn.
    m_World->ClearAndPaintHouseAttributes(m_Record, true, true);
    PaintPoolAttributes();
    if (m_FootPath)
        m_FootPath->PaintAttributes(*m_World);
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (scene) {
        scene->VisitMapObjects([](MapObject& placed) {
            if (!placed.GetRuntimeFlag(kPlacementInvalid))
                placed.ApplyFootprint(true);
        });
        // Paths worked out on the old attributes are dropped once the new ones are complete.
        scene->InvalidatePathfinding();
    } else {
        m_World->InvalidatePathCache();
    }
    if (!object)
        return;

    // The footpath runs up to the front door and around what stands on it.
    bool footPath = (m_FootPath && !m_FootPath->HasGeometry()) || object->IsType(SYMBOL_OBJECT_ABSTRACT_DOOR);
    // Looks for a footpath tile under the object and stops at the first. The loop does not run
    // when the footpath is already due for a refresh.
    for (Footprint::TileIterator it(object->GetFootprint(), Tile::Zero); !footPath && !it.IsDone(); ++it)
        footPath = (m_World->GetAttribute(*it) & ATTRIB_FOOTPATH) != 0;
    if (footPath)
        RefreshFootPathGeometry();

    const ObjectType* type = object->GetTypeDefinition();
    IBuildMode* buildMode = IBuildMode::GetCurrent();
    // Only types that alter walls cost a rebuild, and the search ends at the first wall the object
    // is on.
    if (type && type->ObjectAltersWallGeometry() && buildMode) {
        for (const WallPointer& wall : m_Walls) {
            if (wall && buildMode->IsObjectOnWall(object, wall->GetFrom(), wall->GetTo(), false)) {
                wall->RefreshGeometry();
                break;
            }
        }
    }

    if (object->IsType(SYMBOL_OBJECT_ABSTRACT_STAIRS)) {
        for (const RoomPointer& room : m_Rooms) {
            if (!room)
                continue;
            // Stairs that cut through a room change its shape, so its geometry is built anew; a
            // room that merely has the stairs within it gets new textures.
            if (room->IsObjectCuttingThough(object, false)) {
                room->DestroyGeometry();
                room->CreateGeometry();
            } else if (room->IsStairsWithin(object, true)) {
                room->ReplaceTextures(object);
            }
        }
    }
}

void House::PaintPoolAttributes()
{
    if (!m_World)
        return;
    for (const PoolPointer& pool : m_Pools) {
        if (!pool || !PlacementPoolPaintsWalls(*pool))
            continue;
        // The edges are brought up to date before the loop reads them.
        pool->RefreshPoolEdges();
        for (const Pool::PoolEdge& edge : pool->GetEdges()) {
            // In 64 bits: an edge from a damaged record neither wraps nor
            // paints a run longer than a layer holds.
            const int64_t x = std::min(edge.m_Start.m_X, edge.m_End.m_X);
            const int64_t z = std::min(edge.m_Start.m_Z, edge.m_End.m_Z);
            const auto length = [](int64_t a, int64_t b) {
                return SaturateToInt32(a > b ? a - b : b - a);
            };
            const auto tile = [&edge](int64_t column, int64_t row) {
                return Tile(SaturateToInt32(column), SaturateToInt32(row), edge.m_Start.m_Floor);
            };
            // Both tiles the edge parts take a wall, so that path finding
            // treats the edge as a wall from either side.
            if (edge.m_Start.m_X == edge.m_End.m_X) {
                // An edge from (4, 2) to (4, 7) gives n = 5: column 4, rows 2 to 6, is walled on
                // its negative x side and column 3 on its positive x side. An edge whose ends are
                // equal also comes here, with n = 0.
                const int32_t n = length(edge.m_Start.m_Z, edge.m_End.m_Z);
                m_World->PaintAttributes(tile(x, z), 1, n, int(ATTRIB_KEEP_ALL), int(ATTRIB_WALL_NEG_X));
                m_World->PaintAttributes(tile(x - 1, z), 1, n, int(ATTRIB_KEEP_ALL), int(ATTRIB_WALL_POS_X));
            } else {
                // The same along x: an edge from (2, 5) to (6, 5) gives n = 4 and marks columns 2
                // to 5 in rows 5 and 4.
                const int32_t n = length(edge.m_Start.m_X, edge.m_End.m_X);
                m_World->PaintAttributes(tile(x, z), n, 1, int(ATTRIB_KEEP_ALL), int(ATTRIB_WALL_NEG_Z));
                m_World->PaintAttributes(tile(x, z - 1), n, 1, int(ATTRIB_KEEP_ALL), int(ATTRIB_WALL_POS_Z));
            }
        }
    }
}

// Tries the object where it stands and says whether it may stay. Benchtop objects go to their
// supplier first; others pass the wall or room and bounds checks, then a test of each footprint
// tile. Build mode's state, the attribute layer and the haunted level change after the last tile
// has passed.
bool House::AddObject(MapObject* object)
{
    if (!object || !m_World)
        return false;
    const ObjectType* type = object->GetTypeDefinition();
    IBuildMode* buildMode = IBuildMode::GetCurrent();
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();

    // Benchtop objects stand on what supplies a benchtop under them.
    if (object->HasObjectFlag(ObjectType::BuildBenchtop)) {
        MapObject* supplier = m_World->GetBenchtopSupplierAt(object->GetPos());
        if (supplier && supplier != object) {
            if (object->IsType(SYMBOL_OBJECT_INFANT))
                return PlacementLayBabyInCot(*object, *supplier);
            // An object taken by a supplier is finished here: it becomes the supplier's child and
            // skips the tile checks, the repaint and the haunted level below.
            if (supplier->AddBenchtopChild(object))
                return true;
            // Refused, but still moved to the supplier's benchtop position, so the object may not
            // be where the caller left it.
            object->SetPos(supplier->GetBenchtopPosition(object->GetPos()));
            return false;
        }
        // Without a supplier only an object that may stand on the floor goes on.
        if (!object->HasObjectFlag(ObjectType::BuildBenchtopOptional))
            return false;
    }

    const Footprint footprint = object->GetFootprint();
    // A wall object needs build mode to confirm its wall, so it is refused without one. For other
    // objects a missing build mode just skips the room check.
    if (type && type->PlaceObjectOnWall()) {
        if (!buildMode || !buildMode->IsPlacedOnWall(object))
            return false;
    } else {
        if (buildMode && !buildMode->InValidRoom(object))
            return false;
        // The last tile is inside the footprint: x = 4 with width 3 ends at 6. Together with the
        // first tile it gives the opposite corners, which stand for the whole rectangle in the
        // bounds test.
        const Tile last(SaturateToInt32(int64_t(footprint.m_X) + footprint.m_Width - 1),
                        SaturateToInt32(int64_t(footprint.m_Z) + footprint.m_Depth - 1), footprint.m_Floor);
        if (!m_World->IsPointInBounds(Tile(footprint.m_X, footprint.m_Z, footprint.m_Floor)) ||
            !m_World->IsPointInBounds(last))
            return false;
    }

    const bool door = object->IsType(SYMBOL_OBJECT_ABSTRACT_DOOR);
    const bool window = object->IsType(SYMBOL_OBJECT_ABSTRACT_WINDOW);
    // A door uses the wall masks even when its type is not one that is placed on walls.
    const bool onWall = (type && type->PlaceObjectOnWall()) || door;
    uint32_t normalMask = kPlacementFloorMask;
    uint32_t ghostMask = kPlacementFloorGhostMask;
    if (onWall)
        normalMask = ghostMask = window ? kPlacementWallWindowMask : kPlacementWallMask;
    const Symbol over = PlacementTypeSymbol(type, "placeable_over");
    const Symbol under = PlacementTypeSymbol(type, "placeable_under");
    // Added to the ghost tiles alone. Nothing below forgives this bit, so a door attribute under a
    // ghost tile refuses the object.
    if (over != Symbol())
        ghostMask |= ATTRIB_DOOR;

    // The person who may stand where the object goes: a cot's baby, the
    // pool cleaner itself, a pee-cleaner station's cleaner.
    IZebObject* ignored = nullptr;
    if (object->IsType(SYMBOL_OBJECT_ABSTRACT_COT))
        ignored = object->GetFirstOccupant();
    else if (object->IsType(SYMBOL_OBJECT_POOL_CLEANER))
        ignored = dynamic_cast<IZebObject*>(object);
    else if (object->IsType(SYMBOL_OBJECT_PEE_CLEANER_STATION))
        ignored = object->GetPeeCleaner();
    const ZebObject* ignoredZeb = ignored ? ignored->ToZebObject() : nullptr;

    PlacementAdoptions adoptions(*object);
    // From here on a refusal has to go through this, or the children adopted on earlier tiles
    // would stay with an object that was not placed.
    const auto refuse = [&adoptions] {
        adoptions.Undo();
        return false;
    };
    std::vector<MapObject*> found;
    // On each tile the mask picks the attribute bits that matter, and what they share with the
    // tile is the conflict. The steps below strike out the bits that have an accepted cause;
    // whatever is left refuses the placement.
    for (Footprint::TileIterator it(footprint, Tile::Zero); !it.IsDone(); ++it) {
        const Tile tile = *it;
        const bool ghost = object->IsGhostTile(tile);
        uint32_t mask = ghost ? ghostMask : normalMask;
        // An empty mask gives no conflict on this tile, but the check for a person standing there
        // still applies.
        if (object->GetFootprintFlag(ObjectType::NoFootprintSpecial) && object->IsNoFootprintTile(tile))
            mask = 0;
        uint32_t conflict = mask & m_World->GetAttribute(tile);
        if (conflict != 0) {
            m_World->DumpAttribute(tile);
            // An interest point blocks an ordinary tile while someone uses it. When it is free, or
            // the tile is a ghost one, the bit is dropped.
            if ((conflict & ATTRIB_OBJECT_INTEREST_POINT) != 0) {
                if (!ghost && IsInterestPointInUseAt(tile))
                    return refuse();
                conflict &= ~ATTRIB_OBJECT_INTEREST_POINT;
            }
            if (object->HasObjectFlag(ObjectType::BuildBenchtopCreate) && (conflict & ATTRIB_OBJECT) != 0) {
                // A supplier takes the optional benchtop objects under it.
                found.clear();
                if (scene)
                    scene->GetObjectsWithFlagsAt(tile, ObjectType::BuildBenchtopOptional | ObjectType::BuildSelectable,
                                                 0, found, false);
                // Counts the objects on the tile that are neither this one nor optional benchtop
                // objects. The object bit is dropped only when there are none.
                int blocking = 0;
                for (MapObject* other : found) {
                    if (other->HasObjectFlag(ObjectType::BuildBenchtopOptional)) {
                        // A child of this object is fine and a child of another supplier refuses.
                        // One without a parent must be out of use and must accept being adopted.
                        if (MapObject* parent = other->GetBenchtopParent()) {
                            if (parent != object)
                                return refuse();
                        } else if (other->BuildInUse(true) || !adoptions.Adopt(*other, tile)) {
                            return refuse();
                        }
                    } else if (other != object) {
                        ++blocking;
                    }
                }
                if (blocking == 0)
                    conflict &= ~ATTRIB_OBJECT;
            }
            // For a door or window this bit is forgiven unless the query finds another object on
            // the tile.
            if ((door || window) && (conflict & ATTRIB_NOBUILD) != 0) {
                found.clear();
                if (scene)
                    scene->GetObjectsWithFlagsAt(tile, ObjectType::BuildWall | ObjectType::WallFadable,
                                                 int32_t(ObjectType::GhostFootprint), found, false);
                for (MapObject* other : found)
                    if (other != object)
                        return refuse();
                conflict &= ~ATTRIB_NOBUILD;
            }
            // The two keys forgive different bits: an object of the "placeable_over" type clears
            // the object bit, one of the "placeable_under" type clears the no-build bit.
            if (over != Symbol() && (conflict & ATTRIB_OBJECT) != 0 && scene &&
                scene->GetObjectAtByType(over, tile, false))
                conflict &= ~ATTRIB_OBJECT;
            if (under != Symbol() && (conflict & ATTRIB_NOBUILD) != 0 && scene &&
                scene->GetObjectAtByType(under, tile, false))
                conflict &= ~ATTRIB_NOBUILD;
            if (conflict != 0)
                return refuse();
        }
        // Outside the conflict block, so a tile with no attribute conflict is tested too. Ghost
        // tiles, doors and windows may go where a person stands, and ignoredZeb exempts the
        // object's own occupant or cleaner.
        if (!ghost && !door && !window && scene && scene->IsZebAt(TileToWorld(tile), ignoredZeb))
            return refuse();
    }

    // Set before the repaint, which passes over objects flagged as invalid.
    if (buildMode)
        buildMode->SetValidState(object, true);
    RefreshAttributeLayer(object);
    if (type)
        m_HauntedLevel += type->GetHauntedLevel();
    return true;
}

void House::RemoveObject(MapObject* object)
{
    if (!object || object->GetRuntimeFlag(kPlacementInvalid))
        return;
    // Matches the early return in AddObject: a benchtop child was added without a repaint or
    // haunted level, so leaving its supplier is all there is to undo.
    if (object->HasObjectFlag(ObjectType::BuildBenchtop) && object->IsOnBenchtop()) {
        object->GetBenchtopParent()->RemoveBenchtopChild(object);
        return;
    }
    if (IBuildMode* buildMode = IBuildMode::GetCurrent())
        buildMode->SetValidState(object, false);
    RefreshAttributeLayer(object);
    if (const ObjectType* type = object->GetTypeDefinition())
        m_HauntedLevel -= type->GetHauntedLevel();
}

// Tries the present place first, then each tile of each room in the house's order with facings 0
// to 3, and keeps the first that AddObject accepts. The result is the first fit, not the nearest
// one.
bool House::RelocateToValidPosition(MapObject* object)
{
    if (!object)
        return false;
    if (AddObject(object)) {
        object->SetInView(true);
        object->UpdateModel();
        object->SetRuntimeFlag(kPlacementValid | kPlacementInvalid, false);
        return true;
    }
    for (const RoomPointer& room : m_Rooms) {
        if (!room)
            continue;
        for (Footprint::TileIterator it(room->GetFootprint(), Tile::Zero); !it.IsDone(); ++it) {
            const Tile tile = *it;
            for (int facing = 0; facing < 4; ++facing) {
                object->SetRuntimeFlag(kPlacementValid | kPlacementInvalid, false);
                RemoveObject(object);
                // The object has to be moved, turned and centred before AddObject, which tests the
                // footprint and position it has at that moment.
                object->Reposition(TileToWorld(tile), facing);
                object->CenterObject();
                object->SetInView(true);
                object->UpdateModel();
                object->UpdateModelShadows();
                if (AddObject(object)) {
                    object->SetRuntimeFlag(kPlacementValid | kPlacementInvalid, false);
                    // The record is written for the accepted place alone, so failed tries do not
                    // leave their tile or facing in it.
                    object->GetRecord().SetPosition(tile);
                    object->GetRecord().SetFacingDir(facing);
                    object->SetInView(true);
                    return true;
                }
            }
        }
    }
    // Once any tile has been tried, the object is not moved back to where it stood before the
    // search.
    return false;
}

House::WallPointer House::FindWall(const MapObject* object) const
{
    if (!object)
        return nullptr;
    for (const WallPointer& wall : m_Walls)
        if (wall && wall->IsObjectOnWall(*object))
            return wall;
    return nullptr;
}

// The first interest point found on the tile settles the answer, even if a later object has
// another one there. With no scene or no such point the tile counts as free.
bool House::IsInterestPointInUseAt(const Tile& tile) const
{
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (!scene)
        return false;
    bool decided = false;
    bool inUse = false;
    scene->VisitMapObjects([&](MapObject& placed) {
        // The visitor has no way to end the visit, so `decided` makes the remaining objects pass
        // without a test.
        for (int index = 0; !decided && index < placed.GetInterestPointCount(); ++index) {
            if (WorldToTile(placed.GetInterestPoint(index)) == tile) {
                decided = true;
                inUse = placed.IsOccupied(index);
            }
        }
    });
    return inUse;
}

// The storey has to match as well. Where footprints overlap, the room that comes first in the
// house's list is returned.
House::RoomPointer House::GetRoomAt(const Tile& tile) const
{
    for (const RoomPointer& room : m_Rooms)
        if (room && HouseFootprintHolds(room->GetFootprint(), tile, 0))
            return room;
    return nullptr;
}

House::PoolPointer House::GetPoolAt(const Tile& tile) const
{
    for (const PoolPointer& pool : m_Pools)
        if (pool && HouseFootprintHolds(pool->GetFootprint(), tile, 0))
            return pool;
    return nullptr;
}

House::PoolPointer House::GetPoolWithPaversAt(const Tile& tile) const
{
    if (!m_World)
        return nullptr;
    const uint32_t word = m_World->GetAttribute(tile);
    // The tile must be marked as poolside or surround and must not be water, which settles most of
    // the question before the pools are searched.
    if ((word & (ATTRIB_POOLSIDE | ATTRIB_POOL_SURROUND)) == 0 || (word & ATTRIB_POOL) != 0)
        return nullptr;
    // The footprint is grown by the paver width, a negative width counting as 0, and the storey is
    // not compared. A pool at x = 10, 4 wide with pavers of 2, reaches from 8 to 15.
    for (const PoolPointer& pool : m_Pools)
        if (pool && HouseFootprintHolds(pool->GetFootprint(), tile, std::max(0, pool->GetPaverWidth()), true))
            return pool;
    return nullptr;
}

bool House::IsConnectedToPoolGroup(const PoolPointer& pool, const MapObject* object) const
{
    const PoolPointer group = pool ? pool->GetMasterPool() : nullptr;
    if (!group || !object)
        return false;
    // Pools belong together when they share a master pool, so an object in any of them counts, not
    // just one in the pool given.
    for (const PoolPointer& other : m_Pools)
        if (other && other->GetMasterPool() == group && other->Contains(object))
            return true;
    return false;
}

void House::UpdatePoolDirtiness()
{
    if (!m_Record || m_Record->IsCommunityLot())
        return;
    // Returns before the update time is stored, so the time spent with the arc tool is charged by
    // the next update that runs.
    if (const IBuildMode* buildMode = IBuildMode::GetCurrent(); buildMode && buildMode->IsArcToolActive())
        return;
    const int64_t now = Time::Get().NowUTC();
    // A last update time from a damaged save must not overflow the span.
    const int64_t last = m_Record->GetLastUpdateTime();
    int64_t elapsed = 0;
    // The span is held at the limit on the side it overflowed. With now = 5 and the smallest
    // 64-bit value as the last time, the true span is too large and becomes the maximum.
    if (__builtin_sub_overflow(now, last, &elapsed))
        elapsed = last < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    m_Record->SetLastUpdateTime(now);

    // The pools by the leader of their group, leaders in the house's order.
    std::vector<std::pair<Pool*, std::vector<Pool*>>> groups;
    for (const PoolPointer& pool : m_Pools) {
        if (!pool)
            continue;
        if (m_PoolGroupsDirty)
            pool->FindNewMasterPool();
        const PoolPointer leader = pool->GetMasterPool();
        if (!leader)
            continue;
        // A linear search over a vector keeps the leaders in the order they were met; a map keyed
        // by pointer would order them by address.
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&leader](const auto& group) { return group.first == leader.get(); });
        if (found == groups.end()) {
            groups.push_back({leader.get(), {}});
            // Taken anew because push_back may move the vector's storage and leave the old
            // iterator invalid.
            found = groups.end() - 1;
        }
        found->second.push_back(pool.get());
    }

    if (const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent()) {
        for (IZebObject* zeb : scene->GetActiveZebObjects()) {
            const MapObject* swimmer = dynamic_cast<const MapObject*>(zeb);
            if (!swimmer || swimmer->IsType(SYMBOL_OBJECT_POOL_CLEANER) || !swimmer->IsInPool())
                continue;
            // Called once for each swimmer, so two people in one pool add the elapsed time twice.
            // The pool cleaner is passed over above and adds nothing.
            if (const PoolPointer pool = GetPoolAt(swimmer->GetTilePosition()))
                pool->IncreaseDirtinessByZeb(elapsed);
        }
    }
    // One call for each group, made on its leader with the group's pools. A pool without a leader
    // is in no group and gets no base dirt.
    for (auto& [leader, pools] : groups)
        leader->IncreaseDirtinessByBase(elapsed, pools);
    if (m_PoolGroupsDirty) {
        for (const PoolPointer& pool : m_Pools)
            if (pool)
                pool->UpdateWaterTint();
    }
    // Cleared last because both the grouping and the tint step read it. The early returns above
    // leave it set for the next update.
    m_PoolGroupsDirty = false;
}

// Appends to `out` without clearing it and returns its full size, so entries the caller had there
// are counted too.
int House::GetAdjacentRooms(const RoomPointer& room, std::vector<RoomPointer>& out) const
{
    if (!room)
        return int(out.size());
    // Growing by one tile makes touching rooms overlap. A room at x = 0, 4 wide, becomes -1 to 4:
    // a neighbour starting at 4 overlaps by 1, one starting at 5 by 0. Rooms that meet just at a
    // corner count as well.
    Footprint grown = room->GetFootprint().GetExpanded(1);
    // Limits the search to the room's first storey, so rooms beside its upper storeys alone are
    // not reported.
    grown.m_FloorCount = 1;
    // In 64 bits: rooms at the edge of the grid do not wrap.
    const auto overlap = [](int64_t startA, int64_t countA, int64_t startB, int64_t countB) {
        // The length two ranges share: 0 when they just touch and negative when there is a gap, so
        // the callers test for more than 0.
        return std::min(startA + countA, startB + countB) - std::max(startA, startB);
    };
    for (const RoomPointer& other : m_Rooms) {
        if (!other || other == room)
            continue;
        const Footprint& f = other->GetFootprint();
        const bool storeys = overlap(grown.m_Floor, grown.m_FloorCount, f.m_Floor, f.m_FloorCount) > 0;
        if (storeys && overlap(grown.m_X, grown.m_Width, f.m_X, f.m_Width) > 0 &&
            overlap(grown.m_Z, grown.m_Depth, f.m_Z, f.m_Depth) > 0)
            out.push_back(other);
    }
    return int(out.size());
}

} // namespace qf::app
