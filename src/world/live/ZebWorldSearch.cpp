// The world's walkability tests and location searches over the attribute
// grid, and its doors to the pathfinder.
#include "world/live/ZebWorld.h"

#include "buildmode/Footprint.h"
#include "game/IGameApplication.h"
#include "game/Random.h"
#include "house/live/House.h"
#include "house/live/Pool.h"
#include "house/live/Room.h"
#include "people/IZebObject.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/Pathfinding.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace qf::app {

using Vectormath::Aos::Point3;

namespace {

// Each bit marks a wall on the named side of the tile whose word holds it. The border between two
// neighbours can therefore be marked on either tile: +x on the western one, -x on the eastern one.
constexpr uint32_t kZebWorldWallMinusX = 0x10;
constexpr uint32_t kZebWorldWallPlusX = 0x8;
constexpr uint32_t kZebWorldWallMinusZ = 0x40;
constexpr uint32_t kZebWorldWallPlusZ = 0x20;
// A random pick that keeps landing on the given room gives up after this
// many draws and takes the first other room in order, so that a generator
// that always draws the same number cannot stall the game.
constexpr int kZebWorldRoomDraws = 64;

// The ring search works in 64 bits and checks here before narrowing. With a middle x of INT32_MAX
// and radius 1, the right edge is 2147483648, which is refused instead of wrapping to a negative
// tile.
bool ZebWorldFitsTile(int64_t value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}

} // namespace

// ---- Tests ------------------------------------------------------------------

bool ZebWorld::IsWorldTileWalkableFrom(const Tile& from, const Tile& to, bool ignoreObjects) const
{
    // A step onto the same tile has no direction, so no single wall faces it and the one-tile test
    // decides. ignoreObjects has no effect on this path.
    if (from == to)
        return IsWorldTileWalkable(to);
    if (from.m_Floor != to.m_Floor)
        return false;
    // Only the word of the tile being entered is read; a wall marked on the tile being left does
    // not stop the step.
    const uint32_t word = GetAttribute(to);
    // Widened before subtracting, so that tiles far apart cannot overflow the difference.
    const int64_t dx = int64_t(to.m_X) - from.m_X;
    const int64_t dz = int64_t(to.m_Z) - from.m_Z;
    const int64_t ax = std::llabs(dx);
    const int64_t az = std::llabs(dz);
    // Moving towards +x enters through the tile's -x side, hence the opposite bit. Only the longer
    // axis is tested, and both on an exact diagonal: (0,0) to (2,1) ignores a -z wall, while (1,1)
    // to (2,2) is refused by it.
    if (dx != 0 && ax >= az && (word & (dx > 0 ? kZebWorldWallMinusX : kZebWorldWallPlusX)) != 0)
        return false;
    if (dz != 0 && az >= ax && (word & (dz > 0 ? kZebWorldWallMinusZ : kZebWorldWallPlusZ)) != 0)
        return false;
    return ignoreObjects || (word & kAttributeBlocked) == 0;
}

// The destination comes first here, the reverse of the tile form. Both arguments are points, so
// swapping them still compiles but tests the walls of the wrong tile.
bool ZebWorld::IsWorldPointWalkableFrom(const Point3& to, const Point3& from, bool ignoreObjects) const
{
    return IsWorldTileWalkableFrom(WorldToTile(from), WorldToTile(to), ignoreObjects);
}

// Decides whether somebody may be put on a tile. The person, the current scene and the attribute
// word can each refuse; a null person or an absent scene just drops that test.
bool ZebWorld::IsWalkableLocation(IZebObject* zeb, const Tile& tile, bool outsideOnly) const
{
    const Point3 centre = TileToWorld(tile);
    if (zeb != nullptr && !zeb->ZebCanWalkTo(centre))
        return false;
    if (const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent(); scene && scene->IsZebAt(centre, nullptr))
        return false;
    // A storey without a layer reads walled on every side.
    const uint32_t word = GetAttribute(tile);
    // The wall mask must match in full, so a tile with walls on only some sides passes, while
    // either of the other two bits refuses the tile alone.
    if ((word & kAttributeBlockedMask) == kAttributeBlockedMask || (word & (kAttributeBlocked | kAttributeWalkTap)) != 0)
        return false;
    if (outsideOnly)
        return (word & (kAttributeRoomFloor | kAttributeFootpath)) == 0;
    return true;
}

// Looks for a wall between the standing tile and the object's nearest tile. The facing sides of
// both are tested, since either may carry the mark; tiles lying between them are not read.
bool ZebWorld::IsInterestPointUsable(const Tile& standing, const MapObject* object) const
{
    if (object == nullptr)
        return false;
    // A lake is accepted before its footprint or any wall is looked at.
    if (object->IsType(Symbol(OBJECT_LAKE)))
        return true;
    const Tile closest = object->GetClosestTileInFootprintTo(standing);
    uint32_t standingMask = 0;
    uint32_t closestMask = 0;
    // Standing on (3,2) with the closest tile at (2,2) gives the masks 0x10 and 0x8. From (3,3)
    // both axes add a side, giving 0x50 and 0x28, and one wall among them is enough to refuse.
    if (standing.m_X > closest.m_X) {
        standingMask |= kZebWorldWallMinusX;
        closestMask |= kZebWorldWallPlusX;
    } else if (standing.m_X < closest.m_X) {
        standingMask |= kZebWorldWallPlusX;
        closestMask |= kZebWorldWallMinusX;
    }
    if (standing.m_Z > closest.m_Z) {
        standingMask |= kZebWorldWallMinusZ;
        closestMask |= kZebWorldWallPlusZ;
    } else if (standing.m_Z < closest.m_Z) {
        standingMask |= kZebWorldWallPlusZ;
        closestMask |= kZebWorldWallMinusZ;
    }
    // On the object's own tile both masks stay 0, so the point is usable whatever walls the tile
    // has.
    return (GetAttribute(standing) & standingMask) == 0 && (GetAttribute(closest) & closestMask) == 0;
}

// ---- Searches ---------------------------------------------------------------

bool ZebWorld::FindWalkableLocationNearby(const Point3& centre, int innerRadius, int outerRadius, int required,
                                          int forbidden, Point3& out) const
{
    const Tile middle = WorldToTile(centre);
    const uint32_t requiredBits = uint32_t(required);
    const uint32_t forbiddenBits = uint32_t(forbidden);
    // Every required bit must be set and no forbidden one. The result is written only on success,
    // so a failed search leaves the caller's point as it was.
    const auto passes = [&](int64_t x, int64_t z) {
        if (!ZebWorldFitsTile(x) || !ZebWorldFitsTile(z))
            return false;
        const Tile tile(int32_t(x), int32_t(z), middle.m_Floor);
        const uint32_t word = GetAttribute(tile);
        if ((word & forbiddenBits) != 0 || (word & requiredBits) != requiredBits)
            return false;
        out = TileToWorld(tile);
        return true;
    };
    // A negative inner radius counts as 0, which tests the centre tile alone. An outer radius
    // below the inner one finds nothing.
    for (int64_t radius = std::max(innerRadius, 0); radius <= outerRadius; ++radius) {
        const int64_t top = int64_t(middle.m_Z) - radius;
        const int64_t bottom = int64_t(middle.m_Z) + radius;
        const int64_t left = int64_t(middle.m_X) - radius;
        const int64_t right = int64_t(middle.m_X) + radius;
        // Top and bottom rows are walked whole, the rows between only at their two ends, so each
        // tile of the ring is tried once. Around (2,2) at radius 1 the order is (1,1), (2,1),
        // (3,1), (1,2), (3,2), (1,3), (2,3), (3,3), and the first match wins.
        for (int64_t z = top; z <= bottom; ++z) {
            if (z == top || z == bottom) {
                for (int64_t x = left; x <= right; ++x) {
                    if (passes(x, z))
                        return true;
                }
            } else if (passes(left, z) || passes(right, z)) {
                return true;
            }
        }
    }
    return false;
}

bool ZebWorld::FindClosestWalkableLocation(IZebObject* zeb, Point3& out) const
{
    // The person is a placed object too; its position is the placed object's.
    const MapObject* person = dynamic_cast<const MapObject*>(zeb);
    // The cast gives null both for a null person and for one that is not a placed object.
    if (person == nullptr)
        return false;
    // Starting at radius 1 leaves out the tile the person is on. Walls are not among the forbidden
    // bits, so a walled tile can be returned.
    return FindWalkableLocationNearby(person->GetPos(), 1, 10, 0, int(kAttributeBlocked | kAttributeOccupancyMask), out);
}

bool ZebWorld::FindSuitableLocationInRectangle(const Footprint& footprint, Point3& out,
                                               const std::function<bool(Tile)>& predicate) const
{
    // An empty footprint has no tile to start from, and calling an empty std::function would
    // throw.
    if (footprint.IsEmpty() || !predicate)
        return false;
    // From a random tile of the first storey, every tile once in the
    // iterator's order: to the last tile, then from the first tile up to the
    // random one (the walk itself does not wrap).
    Footprint::TileIterator it = footprint.GetRandomStart();
    const Tile start = *it;
    for (; !it.IsDone(); ++it) {
        if (predicate(*it)) {
            out = TileToWorld(*it);
            return true;
        }
    }
    // Stopping at the start tile keeps any tile from being tried twice. With 12 tiles and a start
    // on the third, the first loop tries 10 and this one the remaining 2.
    for (Footprint::TileIterator rest(footprint, Tile::Zero); !rest.IsDone() && *rest != start; ++rest) {
        if (predicate(*rest)) {
            out = TileToWorld(*rest);
            return true;
        }
    }
    return false;
}

// Asks only the attribute grid; unlike IsWalkableLocation, it does not consult the scene for
// people already standing there.
bool ZebWorld::FindStandableLocationInRectangle(const Footprint& footprint, Point3& out) const
{
    return FindSuitableLocationInRectangle(footprint, out, [this](Tile tile) { return IsWorldTileWalkable(tile); });
}

bool ZebWorld::FindWalkableLocationInFootprint(IZebObject* zeb, const Footprint& footprint, Point3& out,
                                               bool outsideOnly) const
{
    return FindSuitableLocationInRectangle(
        footprint, out, [this, zeb, outsideOnly](Tile tile) { return IsWalkableLocation(zeb, tile, outsideOnly); });
}

bool ZebWorld::FindWalkableLocationInRoom(const std::shared_ptr<Room>& room, IZebObject* zeb, Point3& out) const
{
    if (!room)
        return false;
    if (zeb != nullptr)
        return FindWalkableLocationInFootprint(zeb, room->GetFootprint(), out, false);
    // With no person to walk from, a walkable tile that furniture walls in
    // (between a table, a stove and the wall, say) would keep whoever is
    // placed there from ever walking anywhere: only the tiles of the room's
    // largest walkable area, the one most of the room is reached from, are
    // taken.
    const std::vector<Tile> area = FindLargestWalkableArea(room->GetFootprint());
    // The random start still applies, so the pick varies within the area. An empty area accepts no
    // tile and the search returns false.
    return FindSuitableLocationInRectangle(room->GetFootprint(), out, [&area](Tile tile) {
        return std::find(area.begin(), area.end(), tile) != area.end();
    });
}

// Groups the footprint's walkable tiles by asking the pathfinder about pairs of them. If no tile
// reaches another, 12 tiles cost 66 path searches, so this is dear on large footprints.
std::vector<Tile> ZebWorld::FindLargestWalkableArea(const Footprint& footprint) const
{
    std::vector<Tile> tiles;
    for (Footprint::TileIterator it(footprint, Tile::Zero); !it.IsDone(); ++it) {
        if (IsWalkableLocation(nullptr, *it, false))
            tiles.push_back(*it);
    }
    // Each tile not yet in an area starts one, which takes every later tile
    // that a path joins to it; the first of the largest wins.
    std::vector<bool> placed(tiles.size(), false);
    std::vector<Tile> largest;
    // An area starting here can hold at most the tiles from here on, so the loop ends once that
    // cannot beat the largest. With 10 tiles and a largest area of 6, it stops at index 4.
    for (size_t first = 0; first < tiles.size() && largest.size() < tiles.size() - first; ++first) {
        if (placed[first])
            continue;
        std::vector<Tile> area{tiles[first]};
        for (size_t other = first + 1; other < tiles.size(); ++other) {
            // An empty path means the tiles are not joined.
            if (!placed[other] && !m_Pathfinding->PathFind(tiles[first], tiles[other], 0, nullptr).empty()) {
                placed[other] = true;
                area.push_back(tiles[other]);
            }
        }
        if (area.size() > largest.size())
            largest = std::move(area);
    }
    return largest;
}

// Even with a null person this form goes through IsWalkableLocation and so respects people in the
// scene; the form without a person tests the grid alone.
bool ZebWorld::FindWalkableLocationInPool(const std::shared_ptr<Pool>& pool, IZebObject* zeb, Point3& out) const
{
    return pool && FindWalkableLocationInFootprint(zeb, pool->GetFootprint(), out, false);
}

bool ZebWorld::FindWalkableLocationInPool(const std::shared_ptr<Pool>& pool, Point3& out) const
{
    return pool && FindStandableLocationInRectangle(pool->GetFootprint(), out);
}

std::shared_ptr<Room> ZebWorld::FindRandomOtherRoom(const std::shared_ptr<Room>& current) const
{
    if (!m_House || m_House->GetRooms().empty())
        return nullptr;
    const std::vector<std::shared_ptr<Room>>& rooms = m_House->GetRooms();
    // A single room is returned only when the caller gave none to avoid.
    if (rooms.size() == 1)
        return current ? nullptr : rooms.front();
    const int last = int(rooms.size()) - 1;
    if (IGameApplication* application = GetApplication()) {
        for (int draw = 0; draw < kZebWorldRoomDraws; ++draw) {
            // Both bounds are included, and the index is checked before use. With three rooms and
            // the second one given, draws of 1, 1, 2 return the third.
            const int index = application->Rand(0, last);
            if (index >= 0 && index <= last && rooms[size_t(index)] != current)
                return rooms[size_t(index)];
        }
    }
    // Also reached when there is no application to draw from.
    for (const std::shared_ptr<Room>& room : rooms) {
        if (room != current)
            return room;
    }
    return nullptr;
}

// ---- Lookups ----------------------------------------------------------------

std::shared_ptr<Room> ZebWorld::GetRoomAt(const Tile& tile) const
{
    // Without a house, as on the town map, the lookups return null.
    return m_House ? m_House->GetRoomAt(tile) : nullptr;
}

std::shared_ptr<Pool> ZebWorld::GetPoolAt(const Tile& tile) const
{
    return m_House ? m_House->GetPoolAt(tile) : nullptr;
}

std::shared_ptr<Pool> ZebWorld::GetPoolWithPaversAt(const Tile& tile) const
{
    return m_House ? m_House->GetPoolWithPaversAt(tile) : nullptr;
}

// The answer comes from whichever scene is current at the call, and is null when there is none.
MapObject* ZebWorld::GetBenchtopSupplierAt(const Tile& tile) const
{
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    return scene ? scene->FindObjectWithFlagsAt(tile, MapObject::BuildBenchtopCreate) : nullptr;
}

MapObject* ZebWorld::GetBenchtopSupplierAt(const Point3& point) const
{
    // Any point within a tile gives that tile's answer.
    return GetBenchtopSupplierAt(WorldToTile(point));
}

// ---- The pathfinder ---------------------------------------------------------

std::vector<PathNode> ZebWorld::PathFind(const Point3& from, const Point3& to, int flags, const IZebObject* zeb)
{
    // The pathfinder is used without a null check, so it must exist before any path call,
    // including those made by FindLargestWalkableArea.
    return m_Pathfinding->PathFind(WorldToTile(from), WorldToTile(to), flags, zeb);
}

// This is the pathfinder's own answer; the searches above use IsWorldTileWalkable or the attribute
// word instead.
bool ZebWorld::TileIsWalkable(const Tile& tile) const
{
    return m_Pathfinding->TileIsWalkable(tile);
}

// None of the searches here calls this; FindLargestWalkableArea takes the pathfinder's answers as
// they stand.
void ZebWorld::InvalidatePathCache()
{
    m_Pathfinding->InvalidatePathCache();
}

} // namespace qf::app
