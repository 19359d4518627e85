// The world's walkability tests and location searches: stepping masks,
// placing a person, interest points across walls, ring and rectangle
// searches, the other-room pick, and the room, pool and benchtop lookups.
#include "world/live/CornerGridTestSupport.h"
#include "world/live/ZebWorld.h"

#include "buildmode/Footprint.h"
#include "definitions/ZebObjectTestSupport.h"
#include "game/IGameApplication.h"
#include "game/Random.h"
#include "house/live/House.h"
#include "house/live/Pool.h"
#include "house/live/Room.h"
#include "world/live/LotHouseTestSupport.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace qf::app::world_search_test {
namespace {

using Vectormath::Aos::Point3;

Point3 Centre(const Tile& tile)
{
    return TileToWorld(tile);
}

TEST(ZebWorldSearch, StepsTestTheWallsFacingBackAndTheObjectBit)
{
    struct Case {
        const char* what;
        Tile from;
        Tile to;
        uint32_t word; // of `to`
        bool ignoreObjects;
        bool allowed;
    } cases[] = {
        {"east into a tile walled on its +x side", Tile(1, 1, 0), Tile(2, 1, 0), 0x08, false, true},
        {"east into a tile walled on its -x side", Tile(1, 1, 0), Tile(2, 1, 0), 0x10, false, false},
        {"west into a tile walled on its +x side", Tile(1, 1, 0), Tile(0, 1, 0), 0x08, false, false},
        {"south (+z) into a tile walled on its -z side", Tile(1, 1, 0), Tile(1, 2, 0), 0x40, false, false},
        {"north (-z) into a tile walled on its +z side", Tile(1, 1, 0), Tile(1, 0, 0), 0x20, false, false},
        {"diagonal into a tile walled on its -z side", Tile(1, 1, 0), Tile(2, 2, 0), 0x40, false, false},
        {"diagonal into a tile walled on its -x side", Tile(1, 1, 0), Tile(2, 2, 0), 0x10, false, false},
        {"diagonal into a tile walled on its far sides", Tile(1, 1, 0), Tile(2, 2, 0), 0x28, false, true},
        {"diagonal onto an object", Tile(1, 1, 0), Tile(2, 2, 0), 0x80, false, false},
        {"diagonal onto an object, objects ignored", Tile(1, 1, 0), Tile(2, 2, 0), 0x80, true, true},
        // Neither the no-floor bit nor the all-walls value is tested between
        // two tiles: only the walls facing back.
        {"onto a tile without floor", Tile(1, 1, 0), Tile(2, 1, 0), 0x800, false, true},
        {"onto a tile walled all round from the east", Tile(3, 1, 0), Tile(2, 1, 0), 0x78, false, false},
        {"the same tile walled on three sides", Tile(2, 1, 0), Tile(2, 1, 0), 0x38, false, true},
        {"the same tile walled on four sides", Tile(2, 1, 0), Tile(2, 1, 0), 0x78, false, false},
        {"another storey", Tile(2, 1, 1), Tile(2, 1, 0), 0x0, false, false},
        // A longer step along x tests the x walls only.
        {"two east one south, -z wall", Tile(0, 0, 0), Tile(2, 1, 0), 0x40, false, true},
    };
    for (const Case& c : cases) {
        ZebWorld world;
        qf::app::test::SetCornerAttributeLayer(world, 0, 4, 4);
        qf::app::test::SetCornerAttributeLayer(world, 1, 4, 4);
        world.SetAttribute(c.to, c.word);
        EXPECT_EQ(world.IsWorldTileWalkableFrom(c.from, c.to, c.ignoreObjects), c.allowed) << c.what;
        // The point form takes the destination first.
        EXPECT_EQ(world.IsWorldPointWalkableFrom(Centre(c.to), Centre(c.from), c.ignoreObjects), c.allowed) << c.what;
    }
}

TEST(ZebWorldSearch, TileWalkabilityReadsTheStoreysLayer)
{
    ZebWorld world;
    qf::app::test::SetCornerAttributeLayer(world, 0, 2, 1);
    world.SetAttribute(Tile(1, 0, 0), 0x38);
    EXPECT_TRUE(world.IsWorldTileWalkable(Tile(1, 0, 0)));
    EXPECT_FALSE(world.IsWorldTileWalkable(Tile(0, 0, 1))); // no layer on storey 1
    EXPECT_FALSE(world.IsWorldPointWalkable(Centre(Tile(0, 0, 1))));
}

// A scene with one person standing on a tile.
class OnePersonScene : public IPlacedObjectScene {
public:
    OnePersonScene() { SetCurrent(this); }
    ~OnePersonScene() { SetCurrent(nullptr); }
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    bool IsZebAt(const Point3& point, const ZebObject*) const override
    {
        return WorldToTile(point) == m_Standing;
    }
    Tile m_Standing = Tile::NotSet;
};

// A scripted person: a placed object the world can ask where it may walk.
class ScriptedPerson : public MapObject, public test::FakeZebObject {
public:
    bool ZebCanWalkTo(const Point3& point) const override { return WorldToTile(point) != m_Forbidden; }
    Tile m_Forbidden = Tile::NotSet;
};

TEST(ZebWorldSearch, APersonIsPlacedOnlyOnAFreeWalkableTile)
{
    OnePersonScene scene;
    scene.m_Standing = Tile(3, 0, 0);
    ScriptedPerson person;
    person.m_Forbidden = Tile(4, 0, 0);
    ZebWorld world;
    qf::app::test::SetCornerAttributeLayer(world, 0, 8, 1);
    const uint32_t words[] = {0x0, 0x1, 0x200, 0x2000000, 0x0, 0x0, 0x78, 0x80};
    for (int x = 0; x < 8; ++x)
        world.SetAttribute(Tile(x, 0, 0), words[x]);
    struct Case {
        const char* what;
        Tile tile;
        bool outsideOnly;
        bool placed;
    } cases[] = {
        {"plain ground", Tile(0, 0, 0), true, true},
        {"a room floor", Tile(1, 0, 0), false, true},
        {"a room floor, outside only", Tile(1, 0, 0), true, false},
        {"a footpath, outside only", Tile(2, 0, 0), true, false},
        {"where another person stands", Tile(3, 0, 0), true, false},
        {"where the person may not walk", Tile(4, 0, 0), false, false},
        {"free ground", Tile(5, 0, 0), false, true},
        {"walled on every side", Tile(6, 0, 0), false, false},
        {"an object", Tile(7, 0, 0), false, false},
        {"a storey without a layer", Tile(0, 0, 1), false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(world.IsWalkableLocation(&person, c.tile, c.outsideOnly), c.placed) << c.what;
    // The poolside itself is outside: with nobody on it, it is accepted.
    scene.m_Standing = Tile::NotSet;
    EXPECT_TRUE(world.IsWalkableLocation(&person, Tile(3, 0, 0), true));
    EXPECT_TRUE(world.IsWalkableLocation(nullptr, Tile(4, 0, 0), false));
}

// An object whose footprint's nearest tile is fixed.
class FootprintObject : public MapObject {
public:
    explicit FootprintObject(const Tile& nearest, const char* type = "OBJECT_TEST")
        : MapObject(Symbol(type), Symbol("test_1")), m_Nearest(nearest)
    {
    }
    Tile GetClosestTileInFootprintTo(const Tile&) const override { return m_Nearest; }
    Tile m_Nearest;
};

TEST(ZebWorldSearch, AnInterestPointIsUsableWhenNoWallLiesBetween)
{
    struct Case {
        const char* what;
        Tile standing;
        uint32_t standingWord;
        uint32_t objectWord;
        bool usable;
    } cases[] = {
        {"east of the object, open", Tile(3, 2, 0), 0x0, 0x0, true},
        {"east of the object, own -x wall", Tile(3, 2, 0), 0x10, 0x0, false},
        {"east of the object, object's +x wall", Tile(3, 2, 0), 0x0, 0x08, false},
        {"east of the object, walls on the far sides", Tile(3, 2, 0), 0x08, 0x10, true},
        {"north of the object, own +z wall", Tile(2, 1, 0), 0x20, 0x0, false},
        {"diagonal, own -x wall", Tile(3, 3, 0), 0x10, 0x0, false},
        {"diagonal, own -z wall", Tile(3, 3, 0), 0x40, 0x0, false},
        {"diagonal, object's +x wall", Tile(3, 3, 0), 0x0, 0x08, false},
        {"diagonal, object's +z wall", Tile(3, 3, 0), 0x0, 0x20, false},
        {"diagonal, walls elsewhere", Tile(3, 3, 0), 0x28, 0x50, true},
        {"on the object's own tile", Tile(2, 2, 0), 0x78, 0x78, true},
    };
    const Tile nearest(2, 2, 0);
    FootprintObject object(nearest);
    for (const Case& c : cases) {
        ZebWorld world;
        qf::app::test::SetCornerAttributeLayer(world, 0, 5, 5);
        world.SetAttribute(c.standing, c.standingWord);
        if (c.standing != nearest)
            world.SetAttribute(nearest, c.objectWord);
        EXPECT_EQ(world.IsInterestPointUsable(c.standing, &object), c.usable) << c.what;
    }
    // A lake is reached from anywhere; no object, from nowhere.
    ZebWorld world;
    qf::app::test::SetCornerAttributeLayer(world, 0, 5, 5);
    world.SetAttribute(Tile(3, 2, 0), 0x78);
    FootprintObject lake(nearest, "OBJECT_LAKE");
    EXPECT_TRUE(world.IsInterestPointUsable(Tile(3, 2, 0), &lake));
    EXPECT_FALSE(world.IsInterestPointUsable(Tile(3, 2, 0), &object));
    EXPECT_FALSE(world.IsInterestPointUsable(Tile(3, 2, 0), nullptr));
}

TEST(ZebWorldSearch, RingSearchOrderAndRadii)
{
    // Radius 1 around (2, 2): the eight tiles in ring order; each case frees
    // exactly one of them and the search must name it, then frees two and
    // expects the earlier one.
    const Tile ring[] = {Tile(1, 1, 0), Tile(2, 1, 0), Tile(3, 1, 0), Tile(1, 2, 0),
                         Tile(3, 2, 0), Tile(1, 3, 0), Tile(2, 3, 0), Tile(3, 3, 0)};
    for (size_t first = 0; first < 8; ++first) {
        for (size_t second = first; second < 8; ++second) {
            ZebWorld world;
            qf::app::test::SetCornerAttributeLayer(world, 0, 5, 5);
            for (int z = 0; z < 5; ++z) {
                for (int x = 0; x < 5; ++x)
                    world.SetAttribute(Tile(x, z, 0), 0x80);
            }
            world.SetAttribute(ring[first], 0);
            world.SetAttribute(ring[second], 0);
            Point3 out(-1.0f, -1.0f, -1.0f);
            ASSERT_TRUE(world.FindWalkableLocationNearby(Centre(Tile(2, 2, 0)), 1, 1, 0, 0x80, out));
            EXPECT_EQ(WorldToTile(out), ring[first]) << first << "," << second;
        }
    }
    ZebWorld world;
    qf::app::test::SetCornerAttributeLayer(world, 0, 5, 5);
    world.SetAttribute(Tile(2, 2, 0), 0x1);
    Point3 out(-1.0f, -1.0f, -1.0f);
    // Radius 0 tests the centre alone; required bits must all be there.
    EXPECT_TRUE(world.FindWalkableLocationNearby(Centre(Tile(2, 2, 0)), 0, 0, 0x1, 0, out));
    EXPECT_EQ(WorldToTile(out), Tile(2, 2, 0));
    EXPECT_FALSE(world.FindWalkableLocationNearby(Centre(Tile(1, 1, 0)), 0, 0, 0x1, 0, out));
    EXPECT_EQ(WorldToTile(out), Tile(2, 2, 0)); // unchanged
    // Outside the layer reads 0x78.
    EXPECT_FALSE(world.FindWalkableLocationNearby(Centre(Tile(2, 2, 1)), 0, 3, 0, 0x78, out));
    // The ring of radius 2 is reached after radius 1 has nothing.
    EXPECT_TRUE(world.FindWalkableLocationNearby(Centre(Tile(2, 2, 0)), 2, 2, 0, 0x1, out));
    EXPECT_EQ(WorldToTile(out), Tile(0, 0, 0));
}

TEST(ZebWorldSearch, TheClosestWalkableLocationSkipsObjectsAndOccupancyButNotWalls)
{
    ScriptedPerson person;
    person.SetPos(Centre(Tile(2, 2, 0)));
    ZebWorld world;
    qf::app::test::SetCornerAttributeLayer(world, 0, 5, 5);
    for (int z = 0; z < 5; ++z) {
        for (int x = 0; x < 5; ++x)
            world.SetAttribute(Tile(x, z, 0), 0x80);
    }
    world.SetAttribute(Tile(2, 1, 0), 0x1000);  // occupied
    world.SetAttribute(Tile(3, 2, 0), 0x78);    // walled all round, free
    Point3 out;
    ASSERT_TRUE(world.FindClosestWalkableLocation(&person, out));
    EXPECT_EQ(WorldToTile(out), Tile(3, 2, 0));
    test::FakeZebObject notPlaced;
    EXPECT_FALSE(world.FindClosestWalkableLocation(&notPlaced, out));
    EXPECT_FALSE(world.FindClosestWalkableLocation(nullptr, out));
}

TEST(ZebWorldSearch, TheRectangleSearchTriesEveryTileOnceFromARandomStart)
{
    ZebWorld world;
    qf::app::test::SetCornerAttributeLayer(world, 0, 6, 6);
    qf::app::test::SetCornerAttributeLayer(world, 1, 6, 6);
    const Footprint footprint(0, 1, 1, 3, 2);
    Footprint twoStoreys = footprint;
    twoStoreys.m_FloorCount = 2;
    std::set<std::pair<int, int>> starts;
    Random::Seed(20261215);
    for (int round = 0; round < 40; ++round) {
        std::vector<Tile> tried;
        Point3 out;
        EXPECT_FALSE(world.FindSuitableLocationInRectangle(twoStoreys, out, [&tried](Tile tile) {
            tried.push_back(tile);
            return false;
        }));
        ASSERT_EQ(tried.size(), 12u);
        std::set<std::tuple<int, int, int>> distinct;
        for (const Tile& t : tried)
            distinct.insert({t.m_X, t.m_Z, t.m_Floor});
        EXPECT_EQ(distinct.size(), 12u);
        // It starts on the first storey and walks the rows of a column, then
        // column by column, then storey by storey; after the last tile it
        // begins again at the first.
        EXPECT_EQ(tried.front().m_Floor, 0);
        for (size_t i = 1; i < tried.size(); ++i) {
            const Tile& a = tried[i - 1];
            const Tile& b = tried[i];
            const bool nextRow = b.m_Z == a.m_Z + 1 && b.m_X == a.m_X && b.m_Floor == a.m_Floor;
            const bool nextColumn = a.m_Z == 2 && b.m_Z == 1 && b.m_X == a.m_X + 1 && b.m_Floor == a.m_Floor;
            const bool nextStorey = a == Tile(3, 2, 0) && b == Tile(1, 1, 1);
            const bool restart = a == Tile(3, 2, 1) && b == Tile(1, 1, 0);
            EXPECT_TRUE(nextRow || nextColumn || nextStorey || restart) << i;
        }
        starts.insert({tried.front().m_X, tried.front().m_Z});
    }
    // Every tile of the first storey can be the start.
    EXPECT_EQ(starts.size(), 6u);
    Point3 out;
    EXPECT_FALSE(world.FindStandableLocationInRectangle(Footprint(0, 1, 1, 0, 2), out));
}

// An application whose draws the test scripts.
class ScriptedDraws : public IGameApplication {
public:
    ScriptedDraws() { RegisterApplication(this); }
    ~ScriptedDraws() { DeregisterApplication(this); }
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    int Rand(int low, int high) override
    {
        m_Ranges.push_back({low, high});
        if (m_Draws.empty())
            return low;
        const int draw = m_Draws.front();
        m_Draws.erase(m_Draws.begin());
        return draw;
    }
    std::vector<int> m_Draws;
    std::vector<std::pair<int, int>> m_Ranges;
};

TEST(ZebWorldSearch, ARandomOtherRoomIsNeverTheGivenOne)
{
    ScriptedDraws draws;
    test::LotHouseRecords records;
    ZebWorld world;
    // Without a house or without rooms: no room.
    EXPECT_EQ(world.FindRandomOtherRoom(nullptr), nullptr);
    const std::shared_ptr<House> house = records.NewHouse(world, "HOUSE_TEST");
    world.AddTownHouse({Symbol("HOUSE_TEST"), Symbol(), nullptr, house});
    world.PrepareWorldHouse(Symbol("HOUSE_TEST"));
    EXPECT_EQ(world.FindRandomOtherRoom(nullptr), nullptr);

    const std::shared_ptr<Room> first = test::AddLotRoom(*house, Footprint(0, 0, 0, 2, 2));
    EXPECT_EQ(world.FindRandomOtherRoom(first), nullptr);
    EXPECT_EQ(world.FindRandomOtherRoom(nullptr), first);

    const std::shared_ptr<Room> second = test::AddLotRoom(*house, Footprint(0, 4, 0, 2, 2));
    const std::shared_ptr<Room> third = test::AddLotRoom(*house, Footprint(0, 8, 0, 2, 2));
    // Draws of the given room are drawn again, over both bounds included.
    draws.m_Draws = {1, 1, 2};
    EXPECT_EQ(world.FindRandomOtherRoom(second), third);
    EXPECT_EQ(draws.m_Ranges, (std::vector<std::pair<int, int>>{{0, 2}, {0, 2}, {0, 2}}));
    // A generator stuck on the given room still ends, with another room.
    draws.m_Draws.clear();
    EXPECT_EQ(world.FindRandomOtherRoom(first), second);
}

// The scene as the benchtop lookup sees it: one object at one tile, found
// only when the flags asked include one of the object's.
class BenchtopScene final : public IPlacedObjectScene {
public:
    BenchtopScene() { SetCurrent(this); }
    ~BenchtopScene() { SetCurrent(nullptr); }
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    MapObject* FindObjectWithFlagsAt(const Tile& tile, uint32_t flags) const override
    {
        return tile == m_Tile && (flags & m_Flags) != 0 ? m_Object : nullptr;
    }
    MapObject* m_Object = nullptr;
    Tile m_Tile;
    uint32_t m_Flags = 0;
};

TEST(ZebWorldSearch, RoomPoolAndBenchtopLookupsAskTheHouseAndTheScene)
{
    test::LotHouseRecords records;
    ZebWorld world;
    // Without a house (the town map) and without a scene: nothing.
    EXPECT_EQ(world.GetRoomAt(Tile(1, 1, 0)), nullptr);
    EXPECT_EQ(world.GetPoolAt(Tile(1, 1, 0)), nullptr);
    EXPECT_EQ(world.GetPoolWithPaversAt(Tile(1, 1, 0)), nullptr);
    EXPECT_EQ(world.GetBenchtopSupplierAt(Tile(1, 1, 0)), nullptr);

    const std::shared_ptr<House> house = records.NewHouse(world, "HOUSE_TEST");
    world.AddTownHouse({Symbol("HOUSE_TEST"), Symbol(), nullptr, house});
    world.PrepareWorldHouse(Symbol("HOUSE_TEST"));
    const std::shared_ptr<Room> room = test::AddLotRoom(*house, Footprint(0, 0, 0, 3, 2));
    const std::shared_ptr<Pool> pool = test::AddLotPool(*house, Footprint(0, 6, 0, 2, 2));
    // The water and its paving ring as the house paints them.
    world.PaintPoolAttributes(pool->GetRecord());
    struct Case {
        Tile tile;
        bool room;
        bool pool;
        bool pavers;
    } cases[] = {
        {Tile(0, 0, 0), true, false, false},  {Tile(2, 1, 0), true, false, false},
        {Tile(3, 1, 0), false, false, false}, {Tile(2, 1, 1), false, false, false},
        // The paving ring is the tile around the water, corners included;
        // the water itself is no paving.
        {Tile(5, 0, 0), false, false, true},  {Tile(8, 2, 0), false, false, true},
        {Tile(6, 1, 0), false, true, false},  {Tile(9, 0, 0), false, false, false},
        {Tile(7, 1, 1), false, false, false},
    };
    for (const Case& c : cases) {
        const std::string at = std::to_string(c.tile.m_X) + "," + std::to_string(c.tile.m_Z) + "," +
                               std::to_string(c.tile.m_Floor);
        EXPECT_EQ(world.GetRoomAt(c.tile), c.room ? room : nullptr) << at;
        EXPECT_EQ(world.GetPoolAt(c.tile), c.pool ? pool : nullptr) << at;
        EXPECT_EQ(world.GetPoolWithPaversAt(c.tile), c.pavers ? pool : nullptr) << at;
    }

    BenchtopScene scene;
    MapObject counter(Symbol("OBJECT_COUNTER"), Symbol());
    scene.m_Object = &counter;
    scene.m_Tile = Tile(4, 5, 0);
    // Found by the benchtop-making flag 0x40000 alone, by tile or by point.
    scene.m_Flags = 0x40000;
    EXPECT_EQ(world.GetBenchtopSupplierAt(Tile(4, 5, 0)), &counter);
    EXPECT_EQ(world.GetBenchtopSupplierAt(Point3(4 * 32 + 3, 0, 5 * 32 + 30)), &counter);
    EXPECT_EQ(world.GetBenchtopSupplierAt(Tile(4, 6, 0)), nullptr);
    scene.m_Flags = 0x80000;
    EXPECT_EQ(world.GetBenchtopSupplierAt(Tile(4, 5, 0)), nullptr);
}

} // namespace
} // namespace qf::app::world_search_test
