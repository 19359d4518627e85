// Where objects may stand on a lot and how a dragged object is pulled onto a
// wall or a pool edge: build mode's static rules over the world grid's tile
// bits, the scene's objects and people, and the house's walls and pools.
#include "buildmode/live/BuildMode.h"

#include "buildmode/Footprint.h"
#include "house/live/BaseWall.h"
#include "house/live/House.h"
#include "house/live/Pool.h"
#include "house/live/RoomWall.h"
#include "qf/math/Saturate.h"
#include "savegame/ObjectType.h"
#include "symbols/SymbolConstants.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace qf::app {

namespace {

using Vectormath::Aos::Point3;

// A footprint read from data is walked no further than a lot reaches, so a
// damaged size cannot stall the rules.
constexpr int32_t kMaxFootprintTiles = 64;
// Walls and pool edges longer than any lot are looked along no further.
constexpr int64_t kMaxEdgeTiles = 4096;

// The rules are static, so the world comes from the current scene on each call. It is null without
// a scene, and the helpers below each choose their own answer for that.
ZebWorld* PlacementWorld()
{
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    return scene != nullptr ? scene->GetZebWorld() : nullptr;
}

std::shared_ptr<House> PlacementHouse()
{
    const ZebWorld* world = PlacementWorld();
    return world != nullptr ? world->GetHouse() : nullptr;
}

// A missing world reports every tile as walled in, so nothing is placed.
uint32_t Attribute(const Tile& tile)
{
    const ZebWorld* world = PlacementWorld();
    return world != nullptr ? world->GetAttribute(tile) : BuildMode::kTileWalls;
}

// Null stands for a tile outside every room as well as for a missing world. The callers compare it
// like a room of its own, so two outdoor tiles count as the same place.
std::shared_ptr<Room> RoomAt(const Tile& tile)
{
    const ZebWorld* world = PlacementWorld();
    return world != nullptr ? world->GetRoomAt(tile) : nullptr;
}

bool IsDoorType(const ObjectType* type)
{
    return type != nullptr && type->IsType(SYMBOL_OBJECT_ABSTRACT_DOOR);
}

bool IsWindowType(const ObjectType* type)
{
    return type != nullptr && type->IsType(SYMBOL_OBJECT_ABSTRACT_WINDOW);
}

// Decides which rule set IsPlacedOnWall applies, which way SnapToWall turns the object and which
// neighbours count as openings. A null type alters nothing.
bool AltersWall(const ObjectType* type)
{
    return type != nullptr && type->ObjectAltersWallGeometry();
}

// The object's footprint with its storeys and sizes kept to what a lot holds.
Footprint BoundedFootprint(const MapObject& object)
{
    // Just the upper ends are capped here; a zero or negative size passes through unchanged, so
    // callers cope with a footprint that covers no tile.
    Footprint footprint = object.GetFootprint();
    footprint.m_Width = std::min(footprint.m_Width, kMaxFootprintTiles);
    footprint.m_Depth = std::min(footprint.m_Depth, kMaxFootprintTiles);
    footprint.m_FloorCount = std::min(footprint.m_FloorCount, kMaxFootprintTiles);
    return footprint;
}

// Stops at the first tile the visitor refuses, so anything a visitor gathers on the way is
// complete only when this returns true. A footprint without tiles passes.
template <class Visit>
bool EveryTile(const Footprint& footprint, const Visit& visit)
{
    for (Footprint::TileIterator it(footprint, Tile(0, 0, 0)); !it.IsDone(); ++it)
        if (!visit(it.GetTile()))
            return false;
    return true;
}

// The squared distance from the plan point to the segment between two grid
// corners.
double SegmentDistanceSquared(double px, double pz, const Tile& start, const Tile& end)
{
    // Grid corners lie at whole multiples of the tile size, with no half-tile shift to a tile's
    // centre. Doubles keep the squares of large coordinates from overflowing.
    const double sx = double(start.m_X) * kTileSize;
    const double sz = double(start.m_Z) * kTileSize;
    const double ex = double(end.m_X) * kTileSize;
    const double ez = double(end.m_Z) * kTileSize;
    const double vx = ex - sx;
    const double vz = ez - sz;
    const double wx = px - sx;
    const double wz = pz - sz;
    const double dot = wx * vx + wz * vz;
    const double length = vx * vx + vz * vz;
    // Before the start the nearest point is the start corner. A segment of no length also ends
    // here, since its dot product is 0, and so the division below never sees a zero length.
    if (dot <= 0.0)
        return wx * wx + wz * wz;
    if (dot >= length)
        return (px - ex) * (px - ex) + (pz - ez) * (pz - ez);
    // Pythagoras: the squared distance to the start less the squared part along the segment. From
    // (0, 0) to (64, 0) with the point at (32, 10): 1124 - 2048 x 2048 / 4096 = 100, which is 10
    // squared.
    return wx * wx + wz * wz - dot * dot / length;
}

// The tiles T (positive side of the edge's grid line) and T1 (negative side)
// nearest the point's tile along the edge from corner S to corner E.
struct EdgeTiles {
    Tile m_T;
    Tile m_T1;
    bool m_AlongX = false;
};

// Projects the point's tile onto the run of tiles beside the edge and clamps it to the ends. S
// must be the corner with the smaller coordinates, because the run is shortened by one at E.
EdgeTiles PositionAlongEdge(const Tile& s, const Tile& e, const Tile& point, int32_t storey)
{
    EdgeTiles out;
    out.m_AlongX = s.m_Z == e.m_Z;
    // An edge over n tiles has n + 1 corners, so the last tile starts one before E. From (2, 5) to
    // (6, 5) dx is 3 and the tiles are 2 to 5; a point at column 4 gives t = 6 / 9 and T = (4, 5),
    // with T1 = (4, 4).
    const double dx = double(e.m_X) - s.m_X - (out.m_AlongX ? 1.0 : 0.0);
    const double dz = double(e.m_Z) - s.m_Z - (out.m_AlongX ? 0.0 : 1.0);
    const double length = dx * dx + dz * dz;
    double t = 0.0;
    // An edge one tile long has length 0 after the shortening; t then stays 0 and the start tile
    // is taken without dividing.
    if (length != 0.0)
        t = std::clamp(((double(point.m_X) - s.m_X) * dx + (double(point.m_Z) - s.m_Z) * dz) / length, 0.0, 1.0);
    // std::round takes halves away from zero.
    out.m_T = Tile(SaturateToInt32(int64_t(std::round(s.m_X + t * dx))),
                   SaturateToInt32(int64_t(std::round(s.m_Z + t * dz))), storey);
    out.m_T1 = out.m_AlongX ? Tile(out.m_T.m_X, SaturateToInt32(int64_t(out.m_T.m_Z) - 1), storey)
                            : Tile(SaturateToInt32(int64_t(out.m_T.m_X) - 1), out.m_T.m_Z, storey);
    return out;
}

// The corners of a pool edge: read from corner tiles where the edge keeps
// them, else from its corner coordinates and storey.
template <class Edge>
void PoolEdgeCorners(const Edge& edge, Tile& start, Tile& end)
{
    // Chosen at compile time, so the branch for the other edge layout need not compile for this
    // Edge type.
    if constexpr (requires { edge.m_Start; edge.m_End; }) {
        start = edge.m_Start;
        end = edge.m_End;
    } else {
        start = Tile(edge.m_X0, edge.m_Z0, edge.m_Storey);
        end = Tile(edge.m_X1, edge.m_Z1, edge.m_Storey);
    }
}

// The side of the wall a tile lies on, as the wall numbers its faces.
int WallSideOf(const RoomWall& wall, const Tile& tile)
{
    // A wall along Z has face 1 on the side of the larger X, a wall along X has face 1 on the side
    // of the smaller Z. For a wall along Z at column 4, tile column 4 is on face 1 and column 3 on
    // face 0.
    const Tile from = wall.GetFrom();
    if (from.m_X == wall.GetTo().m_X)
        return tile.m_X >= from.m_X ? 1 : 0;
    return tile.m_Z < from.m_Z ? 1 : 0;
}

float DistanceSquared(const Point3& a, const Point3& b)
{
    const float x = a.getX() - b.getX();
    const float y = a.getY() - b.getY();
    const float z = a.getZ() - b.getZ();
    return x * x + y * y + z * z;
}

} // namespace

// ---- valid tiles and the spiral search ----

namespace {

// The tile bits an object of the type needs and must not find on each of
// its tiles.
void TileMasksOf(const ObjectType& type, uint32_t& required, uint32_t& forbidden)
{
    // The flags are tried in the order pool, outside, anywhere, and the first one set decides.
    // BuildAnywhere keeps the starting masks: no water and no missing floor, indoors or out. A
    // type with none of the three needs a room's floor.
    const uint32_t flags = type.GetFlags();
    required = 0;
    forbidden = BuildMode::kTilePoolWater | BuildMode::kTileNoFloor;
    if ((flags & ObjectType::BuildPool) != 0) {
        required = BuildMode::kTilePoolWater;
        forbidden = BuildMode::kTileNoFloor | BuildMode::kTileRoomFloor;
    } else if ((flags & ObjectType::BuildOutside) != 0) {
        forbidden = BuildMode::kTilePoolWater | BuildMode::kTileNoFloor | BuildMode::kTileRoomFloor;
    } else if ((flags & ObjectType::BuildAnywhere) == 0) {
        required = BuildMode::kTileRoomFloor;
    }
}

bool TileBitsAllow(uint32_t bits, uint32_t required, uint32_t forbidden)
{
    // Walls refuse a tile only when every wall bit is set; a tile with walls on some sides is
    // still allowed. Attribute's answer for a missing world sets them all and is refused here.
    return (bits & required) == required && (bits & forbidden) == 0 &&
           (bits & BuildMode::kTileWalls) != BuildMode::kTileWalls;
}

} // namespace

// Tests the type as it would lie with its own width and height from the tile; no facing takes
// part. The single storey is the tile's own.
bool BuildMode::IsValidPosition(const ObjectType* type, const Tile& tile)
{
    if (type == nullptr)
        return false;
    uint32_t required = 0;
    uint32_t forbidden = 0;
    TileMasksOf(*type, required, forbidden);
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    // Every object covers at least its own tile.
    const Footprint footprint(tile.m_Floor, tile.m_X, tile.m_Z,
                              std::clamp(type->m_FootprintWidth, 1, kMaxFootprintTiles),
                              std::clamp(type->m_FootprintHeight, 1, kMaxFootprintTiles));
    // The tile bits are tested first, which spares the scene's searches for people and objects on
    // tiles already refused. Without a scene there is no world either, so the bits refuse the tile
    // before the scene is needed.
    return EveryTile(footprint, [&](const Tile& at) {
        if (!TileBitsAllow(Attribute(at), required, forbidden))
            return false;
        if (scene != nullptr &&
            (scene->IsZebAt(TileToWorld(at), nullptr) || scene->GetObjectAt(at, false) != nullptr))
            return false;
        return true;
    });
}

// The tile is both the wish and the answer: it is kept if it is valid already, replaced by the
// first valid tile on the spiral, or left as it was when the search fails.
bool BuildMode::FindValidObjectPosition(const ObjectType* type, Tile& tile)
{
    if (IsValidPosition(type, tile))
        return true;
    if (type == nullptr)
        return false;
    // A candidate whose first tile's bits refuse the type is refused by
    // IsValidPosition too, which tests that tile first: the search reads
    // that word alone and asks the full test only of the rest. On a crowded
    // lot most candidates end there.
    uint32_t required = 0;
    uint32_t forbidden = 0;
    TileMasksOf(*type, required, forbidden);
    const ZebWorld* world = PlacementWorld();
    static constexpr int kSteps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const Tile start = tile;
    // Counted in 64 bits and saturated per candidate, so a start near the end of the 32-bit range
    // cannot overflow while the spiral walks past it.
    int64_t x = start.m_X;
    int64_t z = start.m_Z;
    int legLength = 1;
    int direction = 0;
    // The legs run 1, 1, 2, 2, 3, 3 and so on, turning after each. From (0, 0) the candidates are
    // (0, -1), (1, -1), (1, 0), (1, 1), (0, 1), (-1, 1), so the rings nearest the start are tried
    // first. The storey never changes.
    for (int leg = 0; leg < kSpiralLegs; ++leg) {
        for (int step = 0; step < legLength; ++step) {
            x += kSteps[direction][0];
            z += kSteps[direction][1];
            const Tile candidate(SaturateToInt32(x), SaturateToInt32(z), start.m_Floor);
            if (world != nullptr && !TileBitsAllow(world->GetAttribute(candidate), required, forbidden))
                continue;
            if (IsValidPosition(type, candidate)) {
                tile = candidate;
                return true;
            }
        }
        direction = (direction + 1) % 4;
        // The leg grows after every second turn; growing it at every turn would leave gaps between
        // the rings.
        if (leg % 2 == 1)
            ++legLength;
    }
    tile = start;
    return false;
}

// ---- objects on walls ----

bool BuildMode::IsObjectOnWall(const MapObject& object, const Tile& a, const Tile& b, bool rejectInvalid)
{
    // The walls hold the same rule for when no build mode is registered.
    return BaseWall::ObjectStandsOnWall(object, a, b, rejectInvalid);
}

bool BuildMode::IsObjectOnWall(MapObject* object, const Tile& start, const Tile& end, bool rejectInvalid) const
{
    return object != nullptr && IsObjectOnWall(*object, start, end, rejectInvalid);
}

// Returns the first wall in the house's order that the object stands on, not the nearest. A type
// that is not placed on walls has none, even if it happens to stand against one.
std::shared_ptr<RoomWall> BuildMode::FindWallForObject(const MapObject& object, bool rejectInvalid)
{
    const ObjectType* type = object.GetTypeDefinition();
    if (type == nullptr || !type->PlaceObjectOnWall())
        return nullptr;
    const std::shared_ptr<House> house = PlacementHouse();
    if (!house)
        return nullptr;
    for (const std::shared_ptr<RoomWall>& wall : house->GetWalls())
        if (wall && IsObjectOnWall(object, wall->GetFrom(), wall->GetTo(), rejectInvalid))
            return wall;
    return nullptr;
}

// Keeps wall openings at least a tile apart along the wall. The footprint gains one tile at each
// end in the wall's direction and must then meet no other wall-altering object.
bool BuildMode::IsPositionValidForWallModification(const MapObject& object)
{
    Footprint lengthened = BoundedFootprint(object);
    const bool alongZ = object.GetFacing() == Facing::FACING_X_POS || object.GetFacing() == Facing::FACING_X_NEG;
    if (alongZ) {
        // An object facing along X sits in a wall running along Z, so it is lengthened in Z. With
        // m_Z 4 and depth 1 it becomes 3 and 3, covering rows 3 to 5.
        lengthened.m_Z = SaturateToInt32(int64_t(lengthened.m_Z) - 1);
        lengthened.m_Depth += 2;
    } else {
        lengthened.m_X = SaturateToInt32(int64_t(lengthened.m_X) - 1);
        lengthened.m_Width += 2;
    }
    // The door and window bits serve as a quick first test: the scene's objects are walked only
    // when one of the tiles carries such a bit.
    const bool besideOpening =
        !EveryTile(lengthened, [](const Tile& at) { return (Attribute(at) & (kTileDoor | kTileWindow)) == 0; });
    if (!besideOpening)
        return true;
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (scene == nullptr)
        return true;
    // The ranges are half open, so ranges that merely touch do not overlap: 3 with length 3
    // against 6 with length 1 gives 6 - 6 = 0. The 64-bit sums cannot overflow.
    const auto overlaps = [](int64_t a0, int64_t aLength, int64_t b0, int64_t bLength) {
        return std::min(a0 + aLength, b0 + bLength) - std::max(a0, b0) > 0;
    };
    bool valid = true;
    scene->VisitMapObjects([&](MapObject& other) {
        // The visit cannot be broken off, so once an overlap is found the remaining objects return
        // at once. Facings are compared by parity, which leaves out openings in walls of the other
        // direction.
        if (!valid || &other == &object || !AltersWall(other.GetTypeDefinition()) ||
            other.GetFacing() % 2 != object.GetFacing() % 2)
            return;
        const Footprint& theirs = other.GetFootprint();
        if (overlaps(lengthened.m_Floor, lengthened.m_FloorCount, theirs.m_Floor, theirs.m_FloorCount) &&
            overlaps(lengthened.m_X, lengthened.m_Width, theirs.m_X, theirs.m_Width) &&
            overlaps(lengthened.m_Z, lengthened.m_Depth, theirs.m_Z, theirs.m_Depth))
            valid = false;
    });
    return valid;
}

// ---- the site an object stands on ----

bool BuildMode::InValidRoom(const MapObject& object)
{
    // Pointers serve purely as identities to count distinct rooms; null enters the set too and
    // stands for the outdoors.
    std::set<const Room*> rooms;
    bool anyWater = false;
    bool allWater = true;
    const Footprint footprint = BoundedFootprint(object);
    const bool floored = EveryTile(footprint, [&](const Tile& at) {
        rooms.insert(RoomAt(at).get());
        const uint32_t bits = Attribute(at);
        if ((bits & kTileNoFloor) != 0)
            return false;
        const bool water = (bits & kTilePoolWater) != 0;
        anyWater = anyWater || water;
        allWater = allWater && water;
        return true;
    });
    if (!floored)
        return false;
    // One room (or the outdoors) per storey: an object never straddles two.
    if (int64_t(rooms.size()) > int64_t(std::max(footprint.m_FloorCount, 0)))
        return false;
    // Both can be false together, when an object of several storeys has a room on one and the
    // outdoors on another. Such an object passes neither the outside rule nor the room rule at the
    // end.
    const bool outdoors = rooms.size() == 1 && rooms.count(nullptr) == 1;
    const bool inRoom = !rooms.empty() && rooms.count(nullptr) == 0;
    const uint32_t flags = object.GetObjectFlags();
    // The order of these tests matters, as the first matching flag gives the answer. BuildNoPool
    // is the exception: it can only refuse, and an object on dry tiles goes on to the rules below
    // it.
    if ((flags & ObjectType::BuildAnywhere) != 0)
        return !anyWater;
    // allWater starts true and would stay so for a footprint without tiles, hence the test that
    // some tile was seen.
    if ((flags & ObjectType::BuildPool) != 0)
        return allWater && !rooms.empty();
    if ((flags & ObjectType::BuildNoPool) != 0 && anyWater)
        return false;
    if ((flags & ObjectType::BuildPoolside) != 0) {
        if (!outdoors)
            return false;
        // The anchor tile must be dry paving and the next tile in the facing's direction must be
        // water, so the object stands at the rim and faces the pool.
        const uint32_t anchor = Attribute(GetPoolsideAnchor(object));
        return (anchor & (kTilePoolWater | kTilePoolPaving)) == kTilePoolPaving &&
               (Attribute(GetPoolAnchor(object)) & kTilePoolWater) != 0;
    }
    if ((flags & ObjectType::BuildOutside) != 0)
        return outdoors && !anyWater;
    return inRoom;
}

bool BuildMode::InValidRoom(MapObject* object) const
{
    return object != nullptr && InValidRoom(*object);
}

// Objects that leave the wall whole need a valid site and a wall they stand on. Those that alter
// it are judged by the rooms on both sides, their tiles and the neighbouring openings, without
// InValidRoom.
bool BuildMode::IsPlacedOnWall(const MapObject& object)
{
    const ObjectType* type = object.GetTypeDefinition();
    if (!AltersWall(type))
        return InValidRoom(object) && FindWallForObject(object, false) != nullptr;
    const Tile tile = object.GetTilePosition();
    const std::shared_ptr<Room> here = RoomAt(tile);
    const std::shared_ptr<Room> inFront = RoomAt(object.GetTilePositionInFront(1));
    // The wall must part two different places. Two tiles of one room are refused, and so are two
    // outdoor tiles, whose rooms are both null.
    if (here == inFront)
        return false;
    const bool window = IsWindowType(type);
    // Windows belong on outer walls.
    if (window && here && inFront)
        return false;
    const IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    std::vector<MapObject*> wallObjects;
    const bool clear = EveryTile(BoundedFootprint(object), [&](const Tile& at) {
        const uint32_t bits = Attribute(at);
        // On an upper storey a door needs a floor on its tiles. A window may hang where there is
        // none, provided the ground-storey tile below it is not a room's floor.
        if (at.m_Floor > 0 && (bits & kTileNoFloor) != 0) {
            if (!window)
                return false;
            if ((Attribute(Tile(at.m_X, at.m_Z, 0)) & kTileRoomFloor) != 0)
                return false;
        }
        // A room's corner: walls on two sides that meet.
        for (const uint32_t corner : {kTileWallZPos | kTileWallXPos, kTileWallZNeg | kTileWallXPos,
                                      kTileWallZPos | kTileWallXNeg, kTileWallZNeg | kTileWallXNeg})
            if ((bits & corner) == corner)
                return false;
        // Doors are wall objects too: the door being tested, already listed
        // on its own tiles, does not block itself.
        if ((bits & kTileOccupied) != 0 && scene != nullptr) {
            scene->GetObjectsWithFlagsAt(at, ObjectType::BuildWall, 0, wallObjects, false);
            if (std::any_of(wallObjects.begin(), wallObjects.end(),
                            [&object](const MapObject* other) { return other != &object; }))
                return false;
        }
        return true;
    });
    // Left until last because it may walk all the scene's objects.
    return clear && IsPositionValidForWallModification(object);
}

bool BuildMode::IsPlacedOnWall(MapObject* object) const
{
    return object != nullptr && IsPlacedOnWall(*object);
}

// ---- the pool's edge ----

Tile BuildMode::GetPoolsideAnchor(const ObjectType* type, int facing)
{
    // A null type has no offset, so SnapToPoolside then puts the object's first tile itself at the
    // edge.
    if (type == nullptr)
        return Tile(0, 0, 0);
    // The offset is stored for the unturned object and defaults to its first tile. It has to be
    // turned with the facing, within the type's size, to stay on the same part of the object;
    // doors turn as a single tile.
    const Tile offset(type->GetExtraData<int32_t>("poolside_anchor_x", 0),
                      type->GetExtraData<int32_t>("poolside_anchor_z", 0), 0);
    const bool door = IsDoorType(type);
    return Facing::TransformObjectOffset(offset, facing, door ? 1 : type->m_FootprintWidth,
                                         door ? 1 : type->m_FootprintHeight);
}

Tile BuildMode::GetPoolsideAnchor(const MapObject& object)
{
    const Tile tile = WorldToTile(object.GetPos());
    const Tile offset = GetPoolsideAnchor(object.GetTypeDefinition(), object.GetFacing());
    return Tile(SaturateToInt32(int64_t(tile.m_X) + offset.m_X), SaturateToInt32(int64_t(tile.m_Z) + offset.m_Z),
                SaturateToInt32(int64_t(tile.m_Floor) + offset.m_Floor));
}

Tile BuildMode::GetPoolsideAnchor(MapObject* object) const
{
    // A missing object gives NotSet rather than tile (0, 0, 0), which could be a real place on the
    // lot.
    return object != nullptr ? GetPoolsideAnchor(*object) : Tile::NotSet;
}

Tile BuildMode::GetPoolAnchor(const MapObject& object)
{
    // One step from the anchor in the facing's direction, where InValidRoom expects the water.
    const Tile anchor = GetPoolsideAnchor(object);
    return Tile(SaturateToInt32(int64_t(anchor.m_X) + Facing::GetOffsetX(object.GetFacing())),
                SaturateToInt32(int64_t(anchor.m_Z) + Facing::GetOffsetZ(object.GetFacing())), anchor.m_Floor);
}

bool BuildMode::SnapToPoolside(const ObjectType* type, const Point3& point, Tile& tile, int& facing)
{
    // The storey is read from the caller's tile, so it must be set before the call. Pools are
    // snapped to on the ground storey alone, and tile and facing stay untouched whenever this
    // returns false.
    if (tile.m_Floor != 0)
        return false;
    const std::shared_ptr<House> house = PlacementHouse();
    if (!house)
        return false;
    bool found = false;
    double best = 0.0;
    Tile s;
    Tile e;
    for (const std::shared_ptr<Pool>& pool : house->GetPools()) {
        if (!pool)
            continue;
        for (const auto& edge : pool->GetEdges()) {
            Tile start;
            Tile end;
            PoolEdgeCorners(edge, start, end);
            const double distance = SegmentDistanceSquared(point.getX(), point.getZ(), start, end);
            // Strictly nearer, so of two edges equally far away the first one met is kept.
            if (!found || distance < best) {
                found = true;
                best = distance;
                // The edge runs from its corner with the smaller coordinates.
                const bool forward = start.m_X <= end.m_X && start.m_Z <= end.m_Z;
                // PositionAlongEdge shortens the run at its end corner, so an edge stored the
                // other way round must be swapped first or it would pick tiles beyond the edge.
                s = forward ? start : end;
                e = forward ? end : start;
            }
        }
    }
    if (!found)
        return false;
    const EdgeTiles at = PositionAlongEdge(s, e, WorldToTile(point), 0);
    // The water may lie on either side of the edge, and the object stands on the other one. For an
    // edge along X at row 5 with water on row 5, it stands on row 4 and faces Z_POS towards the
    // water.
    const bool onWater = (Attribute(at.m_T) & kTilePoolWater) != 0;
    const Tile stand = onWater ? at.m_T1 : at.m_T;
    facing = onWater ? (at.m_AlongX ? Facing::FACING_Z_POS : Facing::FACING_X_POS)
                     : (at.m_AlongX ? Facing::FACING_Z_NEG : Facing::FACING_X_NEG);
    // The anchor tile, not the first tile, lies at the edge.
    const Tile offset = GetPoolsideAnchor(type, facing);
    tile = Tile(SaturateToInt32(int64_t(stand.m_X) - offset.m_X), SaturateToInt32(int64_t(stand.m_Z) - offset.m_Z), 0);
    return true;
}

// ---- walls ----

bool BuildMode::SnapToWall(const ObjectType* type, const Point3& point, Tile& tile, int& facing)
{
    // Set before any wall is looked for, so when no wall fits the caller still gets the tile under
    // the point, with the facing unchanged.
    tile = WorldToTile(point);
    const int32_t storey = tile.m_Floor;
    const uint32_t flags = type != nullptr ? type->GetFlags() : 0;
    const bool door = IsDoorType(type);
    const bool window = IsWindowType(type);
    // These flags narrow the choice of walls: windows and outside objects take outer walls, and a
    // door above the ground storey takes inner ones. Plain interior objects take any wall with a
    // room on at least one side, and nothing that cuts a wall goes on an attic wall.
    const bool exteriorOnly = (flags & ObjectType::BuildOutside) != 0 || window;
    const bool plainInterior =
        (flags & (ObjectType::BuildOutside | ObjectType::BuildAnywhere)) == 0 && !window && !door;
    const bool cutsWall = AltersWall(type);
    const bool exteriorAllowed = storey == 0 || !door;
    const std::shared_ptr<House> house = PlacementHouse();
    if (!house)
        return false;
    std::shared_ptr<RoomWall> nearest;
    double best = 0.0;
    for (const std::shared_ptr<RoomWall>& wall : house->GetWalls()) {
        if (!wall || wall->GetFloor() != storey)
            continue;
        const bool exterior = wall->IsExterior();
        if ((exteriorOnly && !exterior) || (cutsWall && wall->IsAttic()) || (!exteriorAllowed && exterior) ||
            (plainInterior && !wall->GetRoom(0) && !wall->GetRoom(1)))
            continue;
        // Measured in plan, as the storey was matched above; the point's height plays no part in
        // choosing the wall.
        const double distance = SegmentDistanceSquared(point.getX(), point.getZ(), wall->GetFrom(), wall->GetTo());
        if (!nearest || distance < best) {
            nearest = wall;
            best = distance;
        }
    }
    if (!nearest)
        return false;
    const EdgeTiles at = PositionAlongEdge(nearest->GetFrom(), nearest->GetTo(), tile, storey);
    const int sideT = WallSideOf(*nearest, at.m_T);
    const int sideT1 = WallSideOf(*nearest, at.m_T1);
    // Starts on T, the side of the larger coordinate. On attic walls, and on outer walls for
    // objects bound to one side, the faces and rooms choose the side; elsewhere the tile centre
    // nearer the point does, and a tie stays on T.
    bool onT1 = false;
    if (nearest->IsAttic() || (nearest->IsExterior() && (plainInterior || exteriorOnly))) {
        if (nearest->IsAtticFace(sideT))
            onT1 = true;
        else if (exteriorOnly && nearest->GetRoom(sideT))
            onT1 = true;
        else if (plainInterior && nearest->GetRoom(sideT1))
            onT1 = true;
    } else {
        onT1 = DistanceSquared(TileToWorld(at.m_T1), point) <
               DistanceSquared(TileToWorld(at.m_T), point);
    }
    tile = onT1 ? at.m_T1 : at.m_T;
    // Ordinary wall objects face away from the wall; doors and windows the
    // other way.
    const bool awayFromT = !onT1 != cutsWall;
    facing = at.m_AlongX ? (awayFromT ? Facing::FACING_Z_POS : Facing::FACING_Z_NEG)
                         : (awayFromT ? Facing::FACING_X_POS : Facing::FACING_X_NEG);
    return true;
}

} // namespace qf::app
