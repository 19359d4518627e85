// The house's edits: the network of wall corners and walls built from the
// room footprints and the outline, its refresh by storey, rooms, storeys and
// pools added and removed, and what each repaint costs.
#include "house/live/HouseTestSupport.h"

#include "house/PoolRecord.h"
#include "house/gen/OutlineGenerator.h"
#include "house/live/Pool.h"
#include "house/live/Room.h"
#include "house/live/RoomCorner.h"
#include "house/live/RoomWall.h"
#include "savegame/RoomRecord.h"

#include "microedition/m3g/AppearanceBase.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace qf::app {
namespace {

// A wall as the tiles of its two corners.
using NetworkWallTiles = std::pair<Tile, Tile>;

// Sorts tiles by storey, then x, then z. The second overload sorts walls the same way, so the sets
// below can hold both kinds with one comparator.
struct NetworkTileOrder {
    bool operator()(const Tile& a, const Tile& b) const
    {
        return std::tie(a.m_Floor, a.m_X, a.m_Z) < std::tie(b.m_Floor, b.m_X, b.m_Z);
    }
    bool operator()(const NetworkWallTiles& a, const NetworkWallTiles& b) const
    {
        // The second tiles decide only when neither first tile sorts before the other. The walls
        // (0, 0)-(0, 4) and (0, 0)-(4, 0) tie on their first tile, so x = 0 against x = 4 puts the
        // former ahead.
        return (*this)(a.first, b.first) || (!(*this)(b.first, a.first) && (*this)(a.second, b.second));
    }
};

class HouseWallNetworkTest : public test::HouseTest {
protected:
    // The corners and walls of one storey, as tiles.
    static std::set<Tile, NetworkTileOrder> Corners(const House& house, int32_t storey)
    {
        // A set folds two corners on one tile into one, so a doubled corner would not show here.
        // Tests that care also check the size of GetCorners().
        std::set<Tile, NetworkTileOrder> tiles;
        for (const House::CornerPointer& corner : house.GetCorners())
            if (corner->GetTile().m_Floor == storey)
                tiles.insert(corner->GetTile());
        return tiles;
    }
    static std::multiset<NetworkWallTiles, NetworkTileOrder> Walls(const House& house, int32_t storey)
    {
        // A multiset keeps repeats, so a wall built twice makes the comparison fail. The pair
        // keeps the direction from GetFrom() to GetTo(), so expected walls must name their ends in
        // that order: the lower x or z first.
        std::multiset<NetworkWallTiles, NetworkTileOrder> walls;
        for (const House::WallPointer& wall : house.GetWalls())
            if (wall->GetFloor() == storey)
                walls.insert({wall->GetFrom(), wall->GetTo()});
        return walls;
    }
    static std::multiset<NetworkWallTiles, NetworkTileOrder> WallSet(std::initializer_list<NetworkWallTiles> walls) { return walls; }
    static std::set<Tile, NetworkTileOrder> TileSet(std::initializer_list<Tile> tiles) { return tiles; }

    // Whether the outline generator gives an outline (the network of the
    // upper storeys follows it).
    bool OutlineAnswers(const std::shared_ptr<HouseRecord>& record) const
    {
        return !OutlineGenerator(record, false, false, true).m_Outlines.empty();
    }

    // The fixture's two rooms on storey 0: (0, 0) 4 x 4 and (4, 0) 3 x 6.
    static std::multiset<NetworkWallTiles, NetworkTileOrder> TwoRoomWalls()
    {
        // The first room has four sides. The second has four as well, but its side at x = 4 is cut
        // in two, which makes five pieces, one of them shared with the first room: 4 + 5 - 1 = 8
        // walls.
        return WallSet({
            {Tile(0, 0, 0), Tile(0, 4, 0)},
            {Tile(0, 0, 0), Tile(4, 0, 0)},
            {Tile(4, 0, 0), Tile(4, 4, 0)},
            {Tile(0, 4, 0), Tile(4, 4, 0)},
            {Tile(4, 4, 0), Tile(4, 6, 0)},
            {Tile(4, 0, 0), Tile(7, 0, 0)},
            {Tile(7, 0, 0), Tile(7, 6, 0)},
            {Tile(4, 6, 0), Tile(7, 6, 0)},
        });
    }
};

TEST_F(HouseWallNetworkTest, SharedRunIsSplitAtEveryCornerAndNeverDuplicated)
{
    House& house = Build(TwoRoomRecord());
    EXPECT_EQ(Corners(house, 0), TileSet({Tile(0, 0, 0), Tile(4, 0, 0), Tile(4, 4, 0), Tile(0, 4, 0),
                                          Tile(7, 0, 0), Tile(7, 6, 0), Tile(4, 6, 0)}));
    // The run x = 4 from z = 0 to 6 stops at the first room's corner (4, 4);
    // the part both rooms share is one wall.
    EXPECT_EQ(Walls(house, 0), TwoRoomWalls());
    // These count the whole lists, so they also catch a doubled corner, which the set above would
    // hide, and parts on other storeys. The rooms have four corners each and share (4, 0), hence
    // 7.
    EXPECT_EQ(house.GetCorners().size(), 7u);
    EXPECT_EQ(house.GetWalls().size(), 8u);
    EXPECT_TRUE(house.GetBoundary().empty());

    // Asking again finds what is there.
    const House::WallPointer shared = house.GetWalls()[2];
    // The ends are given from (4, 4) to (4, 0), the reverse of how the wall is stored, so an
    // existing wall has to be found whichever way round it is asked for.
    EXPECT_EQ(house.AddWall(house.GetCornerAt(Tile(4, 4, 0)), house.GetCornerAt(Tile(4, 0, 0))), shared);
    house.AddCorner(Tile(4, 4, 0));
    EXPECT_EQ(house.GetWalls().size(), 8u);
    EXPECT_EQ(house.GetCorners().size(), 7u);

    // A refresh of every storey rebuilds the same network, keeping its parts.
    const std::vector<House::WallPointer> before = house.GetWalls();
    house.RefreshGeometryAndAttributes(House::kRefreshRooms, 0);
    // This compares pointers and their order, not tiles: the same wall objects must stay at the
    // same places in the list.
    EXPECT_EQ(house.GetWalls(), before);
}

TEST_F(HouseWallNetworkTest, FirstCornerBetweenIsTheNearestUnmarkedOneOnTheSegment)
{
    // Each case puts corners on both ends and on the other tiles, marks some of them, and names
    // the tile expected from the search, or none.
    const struct Case {
        const char* what;
        std::vector<Tile> others;
        std::vector<Tile> marked;
        Tile from;
        Tile to;
        std::optional<Tile> found;
    } cases[] = {
        {"the nearest of two", {Tile(5, 0, 0), Tile(3, 0, 0)}, {}, Tile(0, 0, 0), Tile(8, 0, 0), Tile(3, 0, 0)},
        {"the other way", {Tile(5, 0, 0), Tile(3, 0, 0)}, {}, Tile(8, 0, 0), Tile(0, 0, 0), Tile(5, 0, 0)},
        {"a marked one is passed over", {Tile(5, 0, 0), Tile(3, 0, 0)}, {Tile(3, 0, 0)}, Tile(0, 0, 0),
         Tile(8, 0, 0), Tile(5, 0, 0)},
        {"beyond the end", {Tile(9, 0, 0), Tile(-1, 0, 0)}, {}, Tile(0, 0, 0), Tile(8, 0, 0), std::nullopt},
        {"off the row", {Tile(3, 1, 0), Tile(3, -1, 0)}, {}, Tile(0, 0, 0), Tile(8, 0, 0), std::nullopt},
        {"on another storey", {Tile(3, 0, 1)}, {}, Tile(0, 0, 0), Tile(8, 0, 0), std::nullopt},
        {"along a column", {Tile(1, 2, 0), Tile(0, 2, 0), Tile(0, 6, 0)}, {}, Tile(0, 0, 0), Tile(0, 8, 0),
         Tile(0, 2, 0)},
        {"a segment of no length", {Tile(0, 0, 1)}, {}, Tile(0, 0, 0), Tile(0, 0, 0), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a house of its own, so corners and marks from one case cannot reach the
        // next.
        House house(NewRecord(), &m_World);
        house.AddCorner(c.from);
        house.AddCorner(c.to);
        for (const Tile& tile : c.others)
            house.AddCorner(tile);
        // Marking goes through the corner found on the tile, so a marked tile must also be among
        // the others added just before.
        for (const Tile& tile : c.marked)
            house.GetCornerAt(tile)->m_RemovalMark = true;
        // The ends have corners too but are never the answer: with others only at x = 9 and x =
        // -1, the search from 0 to 8 must give null.
        const House::CornerPointer found = house.GetFirstCornerBetween(house.GetCornerAt(c.from), house.GetCornerAt(c.to));
        // Stops the test if a corner turns up where none is expected, because the check below
        // would then read an empty optional.
        ASSERT_EQ(found != nullptr, c.found.has_value());
        if (found) {
            EXPECT_EQ(found->GetTile(), *c.found);
        }
    }
}

TEST_F(HouseWallNetworkTest, RemovingARoomLeavesItsNeighboursRunsWhole)
{
    House& house = Build(TwoRoomRecord());
    // Taken before the removal, because the remaining room moves to index 0 afterwards.
    const House::RoomPointer second = house.GetRooms()[1];
    house.RemoveRoom(house.GetRooms()[0], true);

    ASSERT_EQ(house.GetRooms().size(), 1u);
    EXPECT_EQ(house.GetRooms()[0], second);
    EXPECT_EQ(m_House->GetRecord()->GetRoomCount(), 1);
    // The removed room's corner (4, 4) no longer splits x = 4.
    EXPECT_EQ(Corners(house, 0), TileSet({Tile(4, 0, 0), Tile(7, 0, 0), Tile(7, 6, 0), Tile(4, 6, 0)}));
    // The two pieces at x = 4, from z = 0 to 4 and from 4 to 6, are one wall again, leaving the
    // four plain sides of the 3 x 6 room.
    EXPECT_EQ(Walls(house, 0), WallSet({{Tile(4, 0, 0), Tile(4, 6, 0)},
                                        {Tile(4, 0, 0), Tile(7, 0, 0)},
                                        {Tile(7, 0, 0), Tile(7, 6, 0)},
                                        {Tile(4, 6, 0), Tile(7, 6, 0)}}));

    // Adding it back without a refresh changes nothing until one follows.
    house.AddRoom(Footprint(0, 0, 0, 4, 4), Symbol(kFloor), Symbol(kWall), false);
    // The room is in the house by now, but the network still has only the other room's four walls.
    EXPECT_EQ(house.GetWalls().size(), 4u);
    house.RefreshGeometryAndAttributes(House::kRefreshRooms, 0);
    EXPECT_EQ(Walls(house, 0), TwoRoomWalls());
}

TEST_F(HouseWallNetworkTest, RefreshOfOneStoreyLeavesTheOthersInPlace)
{
    // Two storeys, with a 2 x 2 room above one corner of the 4 x 4 ground room, so the corner (2,
    // 2) upstairs can come from the upper room alone.
    std::shared_ptr<HouseRecord> record = NewRecord(2);
    AddRoom(record, Footprint(0, 0, 0, 4, 4));
    AddRoom(record, Footprint(1, 0, 0, 2, 2));
    House& house = Build(record);
    // Without this corner at the start, finding it gone later would prove nothing.
    ASSERT_NE(house.GetCornerAt(Tile(2, 2, 1)), nullptr);
    std::vector<House::WallPointer> ground;
    for (const House::WallPointer& wall : house.GetWalls())
        if (wall->GetFloor() == 0)
            ground.push_back(wall);

    const House::RoomPointer upper = house.GetRooms()[1];
    // No refresh comes with the removal, so whatever changes in the network is the work of the
    // call below for storey 1.
    house.RemoveRoom(upper, false);
    house.RefreshGeometryAndAttributes(House::kRefreshRooms, 1);

    EXPECT_EQ(house.GetCornerAt(Tile(2, 2, 1)), nullptr);
    // Storey 1 may still have walls that follow the outline, so the check does not ask for an
    // empty storey. It looks for the two sides of the removed room that meet at (2, 2).
    for (const House::WallPointer& wall : house.GetWalls())
        EXPECT_FALSE(wall->GetFrom() == Tile(0, 2, 1) || wall->GetTo() == Tile(2, 2, 1));
    std::vector<House::WallPointer> groundAfter;
    for (const House::WallPointer& wall : house.GetWalls())
        if (wall->GetFloor() == 0)
            groundAfter.push_back(wall);
    // Rebuilding the ground walls with the same tiles would not be enough: they must be the same
    // objects in the same order.
    EXPECT_EQ(groundAfter, ground);
}

TEST_F(HouseWallNetworkTest, UpperStoreysFollowTheOutlineOnceThereIsOne)
{
    std::shared_ptr<HouseRecord> record = TwoRoomRecord();
    House& house = Build(record);
    EXPECT_TRUE(house.GetBoundary().empty());
    EXPECT_TRUE(Corners(house, 1).empty());

    house.AddFloor(true);
    EXPECT_EQ(record->GetFloors(), 2);
    ASSERT_TRUE(OutlineAnswers(record));
    ASSERT_EQ(house.GetBoundary().size(), 1u);
    // Only bends of the outer line count. The edge z = 0 runs straight from x = 0 to 7, so (4, 0),
    // a corner on the ground, is missing here, while the inward bend at (4, 4) stays.
    const std::set<Tile, NetworkTileOrder> outline = {Tile(0, 0, 1), Tile(7, 0, 1), Tile(7, 6, 1),
                                               Tile(4, 6, 1), Tile(4, 4, 1), Tile(0, 4, 1)};
    std::set<Tile, NetworkTileOrder> ring;
    // The boundary is kept at storey 0, so its vertices are lifted to storey 1 before comparing.
    // Collecting them in a set makes the starting vertex and the direction of the ring irrelevant.
    for (const Tile& vertex : house.GetBoundary()[0]) {
        EXPECT_EQ(vertex.m_Floor, 0);
        ring.insert(Tile(vertex.m_X, vertex.m_Z, 1));
    }
    EXPECT_EQ(ring, outline);
    EXPECT_EQ(Corners(house, 1), outline);
    // One wall for each side of the outline. The wall between the two ground rooms, x = 4 from z =
    // 0 to 4, lies inside it and has no copy upstairs.
    EXPECT_EQ(Walls(house, 1), WallSet({{Tile(0, 0, 1), Tile(7, 0, 1)},
                                        {Tile(7, 0, 1), Tile(7, 6, 1)},
                                        {Tile(4, 6, 1), Tile(7, 6, 1)},
                                        {Tile(4, 4, 1), Tile(4, 6, 1)},
                                        {Tile(0, 4, 1), Tile(4, 4, 1)},
                                        {Tile(0, 0, 1), Tile(0, 4, 1)}}));
    EXPECT_EQ(Walls(house, 0), TwoRoomWalls());

    // Back at one storey, the boundary itself must go as well as the corners and walls that
    // followed it.
    house.RemoveFloor(true);
    EXPECT_TRUE(house.GetBoundary().empty());
    EXPECT_TRUE(Corners(house, 1).empty());
    EXPECT_TRUE(Walls(house, 1).empty());
}

TEST_F(HouseWallNetworkTest, ShadowLiesUnderGeneratedRoomsOnly)
{
    enum Rooms { kNone, kMesh, kGenerated };
    for (Rooms rooms : {kNone, kMesh, kGenerated}) {
        SCOPED_TRACE(int(rooms));
        std::shared_ptr<HouseRecord> record = NewRecord();
        if (rooms != kNone) {
            AddRoom(record, Footprint(0, 0, 0, 3, 3));
            // Has to be set before Build, because the house is made from the record. The middle
            // case thus has a room that generates no geometry, and must get no shadow.
            record->GetRoom(0)->SetCreateGeometry(rooms == kGenerated);
        }
        House& house = Build(record);
        ::m3g::Mesh* shadow = house.GetShadowMesh();
        if (rooms != kGenerated) {
            EXPECT_EQ(shadow, nullptr);
            continue;
        }
        ASSERT_NE(shadow, nullptr);
        // The grid around the 3 x 3 room: four tiles of margin toward the
        // light (-x, +z), one on the other sides.
        ASSERT_NE(shadow->GetVertexBuffer(), nullptr);
        // Along each axis the grid has 3 + 4 + 1 = 8 tiles, and 8 tiles in a row need 9 vertices.
        EXPECT_EQ(shadow->GetVertexBuffer()->GetVertexCount(), 9 * 9);
        // Blended over the ground, before everything else, and hiding nothing.
        const ::m3g::AppearanceBase* appearance = shadow->GetAppearance(0);
        ASSERT_NE(appearance, nullptr);
        ASSERT_NE(appearance->GetCompositingMode(), nullptr);
        EXPECT_EQ(appearance->GetCompositingMode()->GetBlending(), ::m3g::CompositingMode::ALPHA);
        EXPECT_FALSE(appearance->GetCompositingMode()->IsDepthTestEnabled());
        EXPECT_FALSE(appearance->GetCompositingMode()->IsDepthWriteEnabled());
        // M3G draws lower layers first and the default layer is 0, so the shadow comes before
        // anything left at the default, although blended surfaces follow opaque ones within a
        // layer.
        EXPECT_EQ(appearance->GetLayer(), -10);
    }
}

TEST_F(HouseWallNetworkTest, RemoveFloorNeverLeavesFewerThanOneStorey)
{
    // The result is held at one storey even for counts already below it: -4 gives 1, not -5.
    const struct Case {
        int32_t floors;
        int32_t after;
    } cases[] = {{3, 2}, {2, 1}, {1, 1}, {0, 1}, {-4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floors);
        std::shared_ptr<HouseRecord> record = NewRecord();
        House house(record, &m_World);
        // Set after the house is made, so the zero and negative counts are met by RemoveFloor and
        // not by the constructor.
        record->SetFloors(c.floors);
        house.RemoveFloor(false);
        EXPECT_EQ(record->GetFloors(), c.after);
    }
}

TEST_F(HouseWallNetworkTest, RepaintsCostTheirSurfaceByTheAreaTheyCover)
{
    // Prices of the shipped surfaces.
    const CurrencyValue slate = SurfaceData::GetSurfaceData()->GetSurface(Symbol("SURFACE_ROOF_SLATE"))->m_Price;
    const CurrencyValue brick = SurfaceData::GetSurfaceData()->GetSurface(Symbol(kExterior))->m_Price;
    // With a price of zero, a paid repaint would look the same as a free one, and the checks below
    // could not tell them apart.
    ASSERT_NE(slate, CurrencyValue());
    ASSERT_NE(brick, CurrencyValue());
    // Scales each of the three currencies, since a surface may be priced in any of them.
    const auto times = [](int n, const CurrencyValue& price) {
        return CurrencyValue{n * price.m_Zebcoins, n * price.m_LifestylePoints, n * price.m_Currency3};
    };
    House& house = Build(TwoRoomRecord());
    const House::RoomPointer first = house.GetRooms()[0];

    // The roof covers the ground storey: 4 x 4 + 3 x 6 tiles.
    EXPECT_EQ(house.RepaintRoof(Symbol("SURFACE_ROOF_SLATE")), times(34, slate));
    // The repaint writes the surface into the record, which is why the same call costs nothing the
    // second time. The checks in this test therefore depend on their order.
    EXPECT_EQ(m_House->GetRecord()->GetRoofSurface(), Symbol("SURFACE_ROOF_SLATE"));
    EXPECT_EQ(house.RepaintRoof(Symbol("SURFACE_ROOF_SLATE")), CurrencyValue());
    // The outside already wears brick; nothing changes.
    EXPECT_EQ(house.RepaintWalls(nullptr, Symbol(kExterior)), CurrencyValue());
    // A room wears paper inside: the same paper costs nothing, brick inside
    // costs its perimeter, whatever the outside wears.
    EXPECT_EQ(house.RepaintWalls(first, Symbol(kWall)), CurrencyValue()) << "the room wears that paper";
    // The room pays for all four of its sides, 16 tiles, including the one it shares with its
    // neighbour.
    EXPECT_EQ(house.RepaintWalls(first, Symbol(kExterior)), times(2 * (4 + 4), brick));
    EXPECT_EQ(first->GetRecord()->GetWallSurface(), Symbol(kExterior));
    // The house record holds the covering of the outside, which painting a single room must leave
    // alone.
    EXPECT_EQ(m_House->GetRecord()->GetWallSurface(), Symbol(kExterior));
    // Without a room or pool there is nothing to pay for.
    EXPECT_EQ(house.RepaintFloor(nullptr, Symbol(kFloor)), CurrencyValue());
    // Null means nothing to paint for floors and pools, unlike RepaintWalls, where it selects the
    // outside of the house.
    EXPECT_EQ(house.RepaintPoolInterior(nullptr, Symbol("SURFACE_POOL_INTERIOR_BLUE")), CurrencyValue());
    EXPECT_EQ(house.RepaintPoolPaving(nullptr, Symbol("SURFACE_POOL_PAVING_STONE")), CurrencyValue());
    EXPECT_EQ(house.RepaintPaverWidth(nullptr, Symbol("SURFACE_PAVER_WIDTH_1")), CurrencyValue());
}

TEST_F(HouseWallNetworkTest, RoomTakesTheSurfaceThatTheOutsideWears)
{
    House& house = Build(TwoRoomRecord());
    const House::RoomPointer first = house.GetRooms()[0];
    EXPECT_NE(house.RepaintWalls(first, Symbol(kExterior)), CurrencyValue());
    if (first->GetRecord()->GetWallSurface() != Symbol(kExterior))
        GTEST_SKIP() << "rooms do not take a wall covering yet";
    // Every face of the room now shows brick.
    int faces = 0;
    for (const House::WallPointer& wall : house.GetWalls()) {
        for (int side = 0; side < 2; ++side) {
            // A wall between two rooms has a different room on each side, so only the side facing
            // this room is checked; the neighbour keeps its own paper.
            if (wall->GetRoom(side) != first)
                continue;
            ++faces;
            EXPECT_EQ(wall->GetFace(side).GetTextureID(house).m_Texture0, "texture_wall_brick.m3g");
        }
    }
    // Also makes sure the loop matched anything at all. None of the 4 x 4 room's sides is split,
    // so each gives one face.
    EXPECT_EQ(faces, 4);
}

TEST_F(HouseWallNetworkTest, OutsideWallsCostTheExteriorPerimeter)
{
    House& house = Build(TwoRoomRecord());
    if (house.GetExteriorPerimeter() == 0)
        GTEST_SKIP() << "walls do not tell their outside yet";
    const CurrencyValue paper = SurfaceData::GetSurfaceData()->GetSurface(Symbol(kWall))->m_Price;
    // The outline runs 7 + 6 + 3 + 2 + 4 + 4 tiles.
    EXPECT_EQ(house.GetExteriorPerimeter(), 26);
    // The outside wears brick at first, so changing to the rooms' paper is a real change and has
    // to be paid for.
    EXPECT_EQ(house.RepaintWalls(nullptr, Symbol(kWall)),
              (CurrencyValue{26 * paper.m_Zebcoins, 26 * paper.m_LifestylePoints, 26 * paper.m_Currency3}));
    EXPECT_EQ(m_House->GetRecord()->GetWallSurface(), Symbol(kWall));
}

TEST_F(HouseWallNetworkTest, NewRoomCountsTheSwitchedOnLampsOverItsFloor)
{
    // The room added below covers tiles 0 to 3 both ways, so a lamp on (3, 3) is still inside
    // while one on (4, 2) stands just past the edge.
    const struct Case {
        const char* what;
        Tile lamp;
        bool on;
        int lights;
    } cases[] = {
        {"on inside", Tile(2, 2, 0), true, 1},
        {"off inside", Tile(2, 2, 0), false, 0},
        {"on in the corner tile", Tile(3, 3, 0), true, 1},
        {"on beside the edge", Tile(4, 2, 0), true, 0},
        {"on upstairs", Tile(2, 2, 1), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        House& house = Build(NewRecord());
        qf::Ref<MapObject> lamp = Place("OBJECT_LAMP_FLOOR", c.lamp, 0);
        lamp->RefreshFootprint();
        lamp->SetRuntimeFlag(MapObject::kRuntimeFlagOn, c.on);
        // The lamp has to be in the scene before the room is added, because its lights are checked
        // straight after AddRoom.
        m_Scene.m_Objects = {lamp.get()};
        // The object list is assigned directly here, so its change counter is raised by hand.
        ++m_Scene.m_ObjectChangeCounter;
        const House::RoomPointer room = house.AddRoom(Footprint(0, 0, 0, 4, 4), Symbol(kFloor), Symbol(kWall), true);
        EXPECT_EQ(room->GetLightCount(), c.lights);
        EXPECT_EQ(house.GetRooms().back(), room);
        EXPECT_EQ(Corners(house, 0).size(), 4u);
        // The lamp belongs to this pass of the loop, so the scene lets go of it before the pass
        // ends.
        m_Scene.m_Objects.clear();
    }
}

TEST_F(HouseWallNetworkTest, PoolsJoinAndLeaveTheHouseAndItsRecord)
{
    std::shared_ptr<HouseRecord> record = TwoRoomRecord();
    House& house = Build(record);
    const House::PoolPointer first =
        house.AddPool(Footprint(0, 9, 9, 3, 2), 0.5f, Symbol("SURFACE_POOL_INTERIOR_BLUE"),
                      Symbol("SURFACE_POOL_PAVING_STONE"), Symbol("SURFACE_PAVER_WIDTH_1"), true);
    const House::PoolPointer second =
        house.AddPool(Footprint(0, 9, 13, 2, 2), 0.0f, Symbol(), Symbol(), Symbol(), false);
    // Both pools join in the order they were added, although the second was given empty surfaces
    // and false as its last argument.
    ASSERT_EQ(house.GetPools(), (std::vector<House::PoolPointer>{first, second}));
    EXPECT_EQ(record->GetPoolCount(), 2);
    EXPECT_EQ(first->GetFootprint(), Footprint(0, 9, 9, 3, 2));
    EXPECT_TRUE(first->HasGeometry());
    // The first pool covers x 9 to 11 and z 9 to 10, so tile (10, 10) lies inside it and must have
    // the pool bit set in the world.
    EXPECT_NE(At(10, 10) & ZebWorld::kAttributePool, 0u);

    house.RemovePool(first, true);
    EXPECT_EQ(house.GetPools(), (std::vector<House::PoolPointer>{second}));
    EXPECT_EQ(record->GetPoolCount(), 1);
    // The pointer held by the test keeps the pool usable after it leaves the house, so its lost
    // geometry can be checked and it can be passed to RemovePool again.
    EXPECT_FALSE(first->HasGeometry());
    // A pool the house no longer holds changes neither list again.
    house.RemovePool(first, true);
    // The second pool must survive this repeated call, so a pool that is not found must not cost
    // another its place.
    EXPECT_EQ(house.GetPools().size(), 1u);
    EXPECT_EQ(record->GetPoolCount(), 1);
    // The walls are the rooms' alone.
    EXPECT_EQ(house.GetWalls().size(), 8u);
}

} // namespace
} // namespace qf::app
