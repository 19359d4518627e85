// The town's roads on the small town fixture and on towns painted here: the
// lanes and intersection blocks, exit masks, the lights' cycle with the car
// position values at the stop tiles, spawning, and the cars' routes and
// speed rules.
#include "world/live/TownmapRoadHelper.h"

#include "game/Random.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Group.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/RefCounted.h"
#include "qf/VFS.h"
#include "qf/m3g/Loader.h"
#include "qf/m3g/ObjectCache.h"
#include "symbols/Tweaks.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/QuietSceneTestSupport.h"
#include "world/live/TownCarObject.h"
#include "world/live/TrafficLightObject.h"
#include "world/model/ResourceManager.h"
#include "worldgrid/AttributeLayer.h"
#include "worldgrid/Facing.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/IconLayer.h"
#include "worldview/ui/Moodgem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using midp::ReferenceCountedPointer;
using Vectormath::Aos::Point3;

constexpr int kTownTiles = 512;

// A rectangle of road tiles: first column and row, columns and rows.
struct RoadRect {
    int x, z, width, depth;
};

// The town-map scene: it shows the world, makes the town's cars and lights
// and keeps them, and answers the clock, the population and the player.
class TownTestScene final : public IPlacedObjectScene {
public:
    bool IsTownMapView() const override { return m_TownMap; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    ZebWorld* GetZebWorld() const override { return m_World; }
    IconLayer* GetIconLayer() const override { return m_Icons.get(); }
    MapObject* CreateObject(const Symbol& type, const Point3& position, int32_t facing, Symbol id, ObjectRecord,
                            bool) override
    {
        const std::string name = type.c_str();
        qf::Ref<MapObject> object;
        if (name == "OBJECT_TRAFFICLIGHT")
            object = qf::Ref<MapObject>(new TrafficLightObject(nullptr, type));
        else if (name.rfind("OBJECT_TOWNMAP_CAR", 0) == 0)
            object = qf::Ref<MapObject>(new TownCarObject(nullptr, type));
        else
            return nullptr;
        object->Init(type, position, facing, id);
        m_Objects.push_back(object);
        return object.get();
    }
    void RemoveObject(MapObject* object) override
    {
        std::erase_if(m_Objects, [object](const qf::Ref<MapObject>& held) { return held.get() == object; });
    }
    int32_t GetTownmapZebCount() const override { return m_Population; }
    std::vector<DrivingZeb> GetZebsWithAction(const Symbol&) const override { return m_Drivers; }
    ZebObject* GetPlayerZebObject() const override { return m_Player; }
    int32_t GetGameTime() const override { return m_Minute; }

    ZebWorld* m_World = nullptr;
    bool m_TownMap = true;
    int32_t m_Population = 0;
    int32_t m_Minute = 720;
    ZebObject* m_Player = nullptr;
    std::vector<DrivingZeb> m_Drivers;
    std::unique_ptr<IconLayer> m_Icons = std::make_unique<IconLayer>();
    std::vector<qf::Ref<MapObject>> m_Objects;
};

class TownRoads : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_SpeedBefore = Tweaks::MOVE_SPEED_CAR;
        Tweaks::MOVE_SPEED_CAR = 6.0f;
        Random::Seed(47);
        ASSERT_TRUE(m_World.SetAttributeLayer(0, kTownTiles, kTownTiles));
        m_Scene.m_World = &m_World;
        m_SceneBefore = IPlacedObjectScene::GetCurrent();
        IPlacedObjectScene::SetCurrent(&m_Scene);
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_FIXTURES_DIR "/town-small", "/published");
    }
    void TearDown() override
    {
        VFS::GetVFS()->Clear();
        IPlacedObjectScene::SetCurrent(m_SceneBefore);
        Tweaks::MOVE_SPEED_CAR = m_SpeedBefore;
    }

    TownmapRoadHelper& Roads() { return m_World.GetRoadHelper(); }
    AttributeLayer& Layer() { return *m_World.GetAttributeLayer(0); }

    // The fixture's scene, numbered from its names as the game loads it.
    ReferenceCountedPointer<::m3g::Group> LoadTown()
    {
        qf::m3g::ObjectCache cache;
        qf::m3g::Loader loader(cache);
        const qf::m3g::Object3DVector roots =
            loader.Load("@" ZT_FIXTURES_DIR "/town-small/models/town_small.m3g", true);
        if (roots.size() != 1)
            return nullptr;
        ResourceManager::ApplyUserIDs(roots[0].get());
        return ::m3g::m3g_cast<::m3g::Group>(roots[0].get());
    }

    // Paints the fixture's driving area and computes its roads.
    ReferenceCountedPointer<::m3g::Group> PrepareTown()
    {
        ReferenceCountedPointer<::m3g::Group> town = LoadTown();
        if (town)
            m_World.PaintUserIDAttributes(town.get(), true, false);
        return town;
    }

    // Road rectangles on a cleared layer, then the road calculation.
    void PaintRoads(const std::vector<RoadRect>& rectangles)
    {
        Layer().Clear(0);
        for (const RoadRect& r : rectangles)
            Layer().PaintAttributes(r.x, r.z, r.width, r.depth, ATTRIB_KEEP_ALL, ATTRIB_ROAD);
        Roads().CalculateRoad(&Layer());
    }

    // A car of the scene on the tile, facing as given.
    TownCarObject* PlaceCar(const Tile& tile, int facing)
    {
        return static_cast<TownCarObject*>(m_Scene.CreateObject(Symbol("OBJECT_TOWNMAP_CAR_RED"),
                                                                 TileToWorld(tile), facing, Symbol(),
                                                                 ObjectRecord(), false));
    }

    // The rows z0..z1 of columns x0..x1: '#' an intersection cell (exactly
    // 0x600), 'o'/'+' a lane centre running toward -/+, '-'/'.' the rest of
    // such a lane's road, ' ' no road, '?' anything else.
    std::string Map(int x0, int x1, int z0, int z1)
    {
        std::string out;
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                const uint32_t word = Layer().GetAttributes(x, z) & 0xFFFu;
                char c = '?';
                if (word == (ATTRIB_ROAD | ATTRIB_FOOTPATH))
                    c = '#';
                else if (word == 0)
                    c = ' ';
                else if ((word & ~(ROAD_CENTRE | ROAD_LEFT)) == ATTRIB_ROAD)
                    c = (word & ROAD_CENTRE) ? ((word & ROAD_LEFT) ? 'o' : '+') : ((word & ROAD_LEFT) ? '-' : '.');
                out += c;
            }
            out += '\n';
        }
        return out;
    }

    ZebWorld m_World;
    TownTestScene m_Scene;
    IPlacedObjectScene* m_SceneBefore = nullptr;
    float m_SpeedBefore = 0.0f;
};

// ---- Roads --------------------------------------------------------------------

TEST_F(TownRoads, TheSmallTownsLanesAndIntersectionsMatchItsMap)
{
    ASSERT_NE(PrepareTown().get(), nullptr);
    // Columns -20..17, rows -7..18: two roads along x cross three along z;
    // each lane's centre line runs through its 3 x 3 nodes, a lane toward
    // -x or -z carries the left bit.
    const std::string expected =
        "                                      \n"
        "    ...---      ...---      ...---    \n"
        "    .+.-o-      .+.-o-      .+.-o-    \n"
        "    .+.-o-      .+.-o-      .+.-o-    \n"
        " ...######------######------######--- \n"
        " .++######oooooo######oooooo######oo- \n"
        " .+.######------######------######--- \n"
        " .+.######......######......######... \n"
        " .++######++++++######++++++######++. \n"
        " ...######......######......######... \n"
        "    .+.-o-      .+.-o-      .+.-o-    \n"
        "    .+.-o-      .+.-o-      .+.-o-    \n"
        "    .+.-o-      .+.-o-      .+.-o-    \n"
        "    .+.-o-      .+.-o-      .+.-o-    \n"
        "    .+.-o-      .+.-o-      .+.-o-    \n"
        "    .+.-o-      .+.-o-      .+.-o-    \n"
        " ...######------######------######--- \n"
        " .++######oooooo######oooooo######oo- \n"
        " .+.######------######------######--- \n"
        " .+.######......######......######... \n"
        " .++######++++++######++++++######++. \n"
        " ...######......######......######... \n"
        "    .+..+.      .+..+.      .+..+.    \n"
        "    .++++.      .++++.      .++++.    \n"
        "    ......      ......      ......    \n"
        "                                      \n";
    EXPECT_EQ(Map(-20, 17, -7, 18), expected) << Map(-20, 17, -7, 18);
}

TEST_F(TownRoads, TheSmallTownsExitMasksLeadToTheNeighbouringIntersections)
{
    ASSERT_NE(PrepareTown().get(), nullptr);
    struct Row {
        float x, z;
        int exits;
        int count;
    };
    // In creation order (row by row): the lower road's three, then the
    // upper road's; the middle two have three exits, the corners two.
    const Row rows[] = {
        {-15, -2, 1 | 4, 2}, {-3, -2, 1 | 4 | 8, 3}, {9, -2, 1 | 8, 2},
        {-15, 10, 2 | 4, 2}, {-3, 10, 2 | 4 | 8, 3}, {9, 10, 2 | 8, 2},
    };
    ASSERT_EQ(Roads().GetIntersections().size(), std::size(rows));
    for (size_t k = 0; k < std::size(rows); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Roads().GetIntersectionCentres()[k].getX(), rows[k].x);
        EXPECT_EQ(Roads().GetIntersectionCentres()[k].getZ(), rows[k].z);
        EXPECT_EQ(Roads().GetIntersectionExits()[k], rows[k].exits);
        EXPECT_EQ(Roads().GetIntersections()[k].m_ExitCount, rows[k].count);
    }
}

TEST_F(TownRoads, GeneratedTownsKeepTheExitTableAndTheirCarsKeepDirectionWithoutIntersections)
{
    // A 7 x 7 grid of two-lane roads crosses 49 times; the exit table holds 35.
    // Roads along x start on a row 0 (mod 3), along z on a column 2 (mod 3),
    // so that their lanes' nodes lie on the lattice.
    std::vector<RoadRect> grid;
    for (int k = 0; k < 7; ++k) {
        grid.push_back({-64, -66 + 18 * k, 120, 6});
        grid.push_back({-64 + 18 * k, -66, 6, 120});
    }
    PaintRoads(grid);
    EXPECT_EQ(Roads().GetIntersections().size(), size_t(TownmapRoadHelper::kMaxIntersections));
    EXPECT_EQ(Roads().GetIntersectionCentres().size(), size_t(TownmapRoadHelper::kMaxIntersections));
    for (const TownmapRoadHelper::Intersection& crossing : Roads().GetIntersections())
        EXPECT_LE(crossing.m_ExitCount, 4);

    // One straight road: no intersection, and a car asked to turn goes on.
    PaintRoads({{-30, -3, 60, 6}});
    EXPECT_TRUE(Roads().GetIntersections().empty());
    TownCarObject* car = PlaceCar(Tile(0, 1, 0), Facing::FACING_X_POS);
    car->GetNewDest(false);
    ASSERT_EQ(car->GetRoute().size(), size_t(TownCarObject::kRouteLength));
    EXPECT_EQ(car->GetRoute()[0].getX(), TileToWorld(Tile(1, 1, 0)).getX());
    EXPECT_EQ(car->GetRoute()[5].getX(), TileToWorld(Tile(6, 1, 0)).getX());
    EXPECT_EQ(car->GetRoute()[5].getZ(), car->GetRoute()[0].getZ());
}

// ---- Position values ------------------------------------------------------------

TEST_F(TownRoads, PositionValuesLiveInBits15To19WithinTheirBounds)
{
    Roads().InitTownCars();
    struct Row {
        int x, z, add, expected;
    };
    const Row rows[] = {
        {0, 0, 1, 1},        // a car
        {0, 0, 15, 16},      // and a red light
        {0, 0, 40, 16},      // the stored count stops at 31
        {85, 109, 2, 2},     // the last tile of the range (44000)
        {86, 109, 2, 0},     // past it: reads 0, adds nothing
        {-115, -110, 3, 3},  // the first (0)
        {-116, -110, 3, 0},  // before it
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.z << " +" << r.add);
        Roads().IncrementTownCarPositionValue(r.x, r.z, r.add);
        EXPECT_EQ(Roads().GetTownCarPositionValue(r.x, r.z), r.expected);
        // A car's reads through the layer it looked up give the same.
        EXPECT_EQ(TownmapRoadHelper::PositionValueOf(Roads().GetLayer(), r.x, r.z), r.expected);
        EXPECT_EQ(TownmapRoadHelper::AttributeOf(Roads().GetLayer(), r.x, r.z), Roads().GetAttribute(r.x, r.z));
    }
    EXPECT_EQ(Roads().GetAttribute(0, 0) & ~ATTRIB_TRAFFIC_COUNT, 0u);
    // The decrement has no range test; it stops at the stored 0.
    Roads().DecrementTownCarPositionValue(86, 109, 20);
    EXPECT_EQ((Roads().GetAttribute(86, 109) & ATTRIB_TRAFFIC_COUNT), 0u);
    // Past the range a stored count is never read, through the layer either.
    Layer().SetAttributes(86, 109, ~ATTRIB_TRAFFIC_COUNT, 3u << 15);
    EXPECT_EQ(Roads().GetTownCarPositionValue(86, 109), 0);
    EXPECT_EQ(TownmapRoadHelper::PositionValueOf(Roads().GetLayer(), 86, 109), 0);
    // Outside the layer: -15 in range, and writes are ignored.
    ZebWorld small;
    ASSERT_TRUE(small.SetAttributeLayer(0, 8, 8));
    TownmapRoadHelper helper(&small);
    EXPECT_EQ(helper.GetTownCarPositionValue(20, 0), -15);
    helper.IncrementTownCarPositionValue(20, 0, 3);
    EXPECT_EQ(helper.GetTownCarPositionValue(20, 0), -15);
    EXPECT_EQ(TownmapRoadHelper::PositionValueOf(helper.GetLayer(), 20, 0), -15);
    // Without a world there is no layer: every tile reads as outside.
    TownmapRoadHelper alone;
    EXPECT_EQ(alone.GetLayer(), nullptr);
    EXPECT_EQ(TownmapRoadHelper::PositionValueOf(nullptr, 0, 0), alone.GetTownCarPositionValue(0, 0));
    EXPECT_EQ(TownmapRoadHelper::AttributeOf(nullptr, 0, 0), alone.GetAttribute(0, 0));
}

// ---- Lights ---------------------------------------------------------------------

TEST_F(TownRoads, ALightCycleMarksAndFreesEachDirectionsStopTiles)
{
    const ReferenceCountedPointer<::m3g::Group> town = PrepareTown();
    ASSERT_NE(town.get(), nullptr);
    Roads().InitTownCars();
    // The lower middle crossing starts green along x with 100 ms left.
    TownmapRoadHelper::Intersection& crossing = Roads().GetIntersections()[1];
    crossing.m_Phase = 0;
    crossing.m_Timer = 100.0f;
    TownmapRoadHelper::Intersection& corner = Roads().GetIntersections()[0];
    const int cornerPhase = corner.m_Phase;
    const float cornerTimer = corner.m_Timer;
    Roads().SpawnTrafficLights(town.get());
    ASSERT_NE(crossing.m_LightA1, nullptr);
    ASSERT_NE(crossing.m_LightB1, nullptr);
    EXPECT_EQ(crossing.m_LightA2, nullptr);
    EXPECT_EQ(crossing.m_LightB2, nullptr);
    EXPECT_NE(Roads().GetIntersections()[4].m_LightA1, nullptr);
    EXPECT_NE(Roads().GetIntersections()[4].m_LightB1, nullptr);

    const auto value = [&](const Point3& stop) { return Roads().GetTownCarPositionValue(int(stop.getX()), int(stop.getZ())); };
    struct Row {
        int ms;
        int phase;
        float timer;
        int lightA, lightB;
        int stopsA, stopsB;
    };
    // -1: not yet set. The direction that starts red holds its mark from
    // the start; a late step still sets the full time.
    const Row rows[] = {
        {0, 0, 100.0f, -1, -1, 0, 15},
        {101, 1, 600.0f, 2, 0, 15, 15},
        {1000, 2, 2400.0f, 0, 1, 15, 0},
        {2401, 3, 600.0f, 0, 2, 15, 15},
        {601, 0, 2400.0f, 1, 0, 0, 15},
        {2401, 1, 600.0f, 2, 0, 15, 15},
        {601, 2, 2400.0f, 0, 1, 15, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "after " << r.ms << " ms, phase " << r.phase);
        Roads().UpdateTrafficLights(r.ms);
        EXPECT_EQ(crossing.m_Phase, r.phase);
        EXPECT_EQ(crossing.m_Timer, r.timer);
        EXPECT_EQ(crossing.m_LightA1->GetLightState(), r.lightA);
        EXPECT_EQ(crossing.m_LightB1->GetLightState(), r.lightB);
        EXPECT_EQ(value(crossing.m_StopA1), r.stopsA);
        EXPECT_EQ(value(crossing.m_StopA2), r.stopsA);
        EXPECT_EQ(value(crossing.m_StopB1), r.stopsB);
        EXPECT_EQ(value(crossing.m_StopB2), r.stopsB);
    }
    // A corner (two exits) never changes, nor are its stop tiles marked.
    EXPECT_EQ(corner.m_Phase, cornerPhase);
    EXPECT_EQ(corner.m_Timer, cornerTimer);
    EXPECT_EQ(value(corner.m_StopA1), 0);
    EXPECT_EQ(value(corner.m_StopB1), 0);
}

// ---- Spawning -------------------------------------------------------------------

TEST_F(TownRoads, TheTrafficDatabaseGivesTheDensityOfThePopulation)
{
    const std::pair<int, int> rows[] = {{-1, 0}, {0, 1}, {3, 1}, {4, 2}, {9, 2}, {10, 4}, {500, 4}};
    for (const auto& [zebs, density] : rows)
        EXPECT_EQ(Roads().GetTownCarCount(zebs), density) << zebs;
    VFS::GetVFS()->Clear();
    EXPECT_EQ(Roads().GetTownCarCount(10), 0);
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_FIXTURES_DIR "/town-small", "/published");
}

TEST_F(TownRoads, SpawningFillsUpToTwentyCarsOnLaneTilesAwayFromIntersections)
{
    ASSERT_NE(PrepareTown().get(), nullptr);
    Roads().InitTownCars();
    m_Scene.m_Population = 10;
    Roads().SpawnTownCars();
    ASSERT_EQ(Roads().GetCars().size(), 4u);
    for (const TownCarObject* car : Roads().GetCars()) {
        const Tile tile = car->GetTilePosition();
        EXPECT_NE(Roads().GetAttribute(tile.m_X, tile.m_Z) & ROAD_CENTRE, 0u);
        EXPECT_EQ(Roads().GetAttribute(tile.m_X, tile.m_Z) & ATTRIB_FOOTPATH, 0u);
        EXPECT_GE(Roads().GetTownCarPositionValue(tile.m_X, tile.m_Z), 1);
    }
    // Eighteen cars already out: two more of a density of four.
    Roads().InitTownCars();
    for (int k = 0; k < 18; ++k)
        Roads().AddCar(PlaceCar(Tile(0, 0, 0), 0));
    Roads().SpawnTownCars();
    EXPECT_EQ(Roads().GetCars().size(), 20u);
    // A town without lanes places none.
    Layer().Clear(0);
    Roads().InitTownCars();
    Roads().SpawnTownCars();
    EXPECT_TRUE(Roads().GetCars().empty());
    int facing = 5;
    Point3 position(1.0f, 2.0f, 3.0f);
    EXPECT_FALSE(Roads().FindRandomRoadPositionOnMap(facing, position));
    EXPECT_EQ(facing, 0);
    EXPECT_EQ(position.getX(), 0.0f);
}

// ---- Cars -----------------------------------------------------------------------

TEST_F(TownRoads, ACarStopsForCarsAheadAndForAnyMarkTwoToFiveTilesAhead)
{
    // A long road along x without crossings; the car drives toward +x.
    struct Row {
        int ahead;
        int value;
        bool stops;
    };
    const Row rows[] = {
        {0, 1, true},    // a car on the next waypoint
        {1, 1, true},    // or on the one after
        {1, 15, false},  // a red light one tile ahead does not stop it
        {2, 15, true},   // but any mark two to five ahead does
        {5, 1, true},
        {6, 1, false},   // further ahead only slows a fast car
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.value << " at " << r.ahead);
        PaintRoads({{-60, -3, 120, 6}});
        Roads().InitTownCars();
        TownCarObject* car = PlaceCar(Tile(0, 1, 0), Facing::FACING_X_POS);
        car->GetNewDest(true);
        const Tile tile = WorldToTile(car->GetRoute()[size_t(r.ahead)]);
        Roads().IncrementTownCarPositionValue(tile.m_X, tile.m_Z, r.value);
        car->UpdateMoving(16);
        EXPECT_EQ(car->GetSpeed() == 0.0f, r.stops);
        m_Scene.RemoveObject(car);
    }
}

TEST_F(TownRoads, ACarWhoseRouteLeavesTheRoadOrRunsShortReappearsOnALane)
{
    PaintRoads({{-150, -3, 300, 6}});
    Roads().InitTownCars();
    struct Row {
        const char* name;
        Tile start;
        int skip;  // waypoints already driven
    };
    const Row rows[] = {
        {"off the road", Tile(149, 1, 0), 0},  // the next waypoint lies past the road's end
        {"short", Tile(-20, 1, 0), 122},        // eight waypoints left
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TownCarObject* car = PlaceCar(r.start, Facing::FACING_X_POS);
        car->GetNewDest(true);
        for (int k = 0; k < r.skip; ++k) {
            car->Reposition(car->GetTarget(), Facing::FACING_X_POS);
            car->UpdateMoving(16);
        }
        car->Reposition(TileToWorld(r.start), Facing::FACING_X_POS);
        car->UpdateMoving(16);
        const Tile tile = car->GetTilePosition();
        EXPECT_NE(Roads().GetAttribute(tile.m_X, tile.m_Z) & ROAD_CENTRE, 0u);
        EXPECT_EQ(car->GetRouteIndex(), 0);
        EXPECT_TRUE(car->IsMoving());
        m_Scene.RemoveObject(car);
    }
}

TEST_F(TownRoads, AtADeadEndTheCarTurnsBack)
{
    // Two crossings along x; the right one's only exit is back (-x).
    PaintRoads({{-40, -3, 70, 6}, {-31, -20, 6, 40}, {5, -20, 6, 40}});
    ASSERT_EQ(Roads().GetIntersections().size(), 2u);
    ASSERT_EQ(Roads().GetIntersectionExits()[1], 8);
    const Point3 centre = Roads().GetIntersectionCentres()[1];
    TownCarObject* car = PlaceCar(Tile(int(centre.getX()) - 6, int(centre.getZ()), 0), Facing::FACING_X_POS);
    car->GetNewDest(false);
    const std::vector<Point3>& route = car->GetRoute();
    // Waypoint 0 ahead, then 120 straight steps back the other way.
    EXPECT_EQ(route[120].getX() - route[119].getX(), -kTileSize);
    EXPECT_EQ(route[120].getZ(), route[119].getZ());
}

TEST_F(TownRoads, ACutThroughTouchingBlocksStopsAtNineStepsAndTheRouteEndsOnItsLastWaypoint)
{
    // A square of road: its crossings' blocks touch, covering columns and
    // rows -13..10 with 24 intersection tiles in a row.
    PaintRoads({{-15, -14, 30, 30}});
    ASSERT_EQ(Roads().GetIntersections().size(), 16u);
    TownCarObject* car = PlaceCar(Tile(-15, 1, 0), Facing::FACING_X_POS);
    car->GetNewDest(true);
    const std::vector<Point3>& route = car->GetRoute();
    ASSERT_EQ(route.size(), size_t(TownCarObject::kRouteLength));
    for (size_t k = 0; k < route.size(); ++k)
        EXPECT_EQ(route[k].getX(), TileToWorld(Tile(-14 + int(k), 1, 0)).getX()) << k;
    // A car turned diagonally has no direction: on an intersection tile its
    // cut would never leave the tile; it stays there.
    car->Reposition(TileToWorld(Tile(0, 0, 0)), 5);
    car->GetNewDest(true);
    for (size_t k = 0; k < route.size(); ++k)
        EXPECT_EQ(WorldToTile(route[k]), Tile(0, 0, 0)) << k;
    // Off the blocks no cut is made: the entries after the 121 written
    // repeat the last, whatever an older route held.
    car->Reposition(TileToWorld(Tile(-100, 1, 0)), Facing::FACING_Z_POS);
    car->GetNewDest(true);
    for (size_t k = 121; k < route.size(); ++k) {
        EXPECT_EQ(route[k].getX(), route[120].getX()) << k;
        EXPECT_EQ(route[k].getZ(), route[120].getZ()) << k;
    }
}

TEST_F(TownRoads, AZebsCarShowsItsGemOnlyWhileItsZebIsThePlayers)
{
    ASSERT_NE(PrepareTown().get(), nullptr);
    TownCarObject* car = PlaceCar(Tile(0, 1, 0), Facing::FACING_X_POS);
    auto* zeb = reinterpret_cast<ZebObject*>(car);  // only compared, never used
    car->SetZebInside(zeb);
    EXPECT_EQ(m_World.GetTownCarWithZebIn(zeb), nullptr);
    Roads().AddCar(car);
    EXPECT_EQ(m_World.GetTownCarWithZebIn(zeb), car);
    ASSERT_NE(car->GetMoodgem(), nullptr);
    car->UpdateGameTick(1000);
    EXPECT_FALSE(car->GetMoodgem()->IsVisible());
    m_Scene.m_Player = zeb;
    car->UpdateGameTick(1000);
    EXPECT_TRUE(car->GetMoodgem()->IsVisible());
    m_World.RemoveTownCarWithZebInside(zeb);
    EXPECT_EQ(m_World.GetTownCarWithZebIn(zeb), nullptr);
    EXPECT_TRUE(m_Scene.m_Objects.empty());
}

// A scene of both faces that makes a car of its own: the car asks it, not
// the registered scene, whose player rides in it.
class OwnCarScene final : public test::QuietScene {
public:
    ZebObject* GetPlayerZebObject() const override { return m_Player; }
    ZebObject* m_Player = nullptr;
};

TEST_F(TownRoads, ACarAsksItsOwnSceneWhetherItsZebIsThePlayers)
{
    ASSERT_NE(PrepareTown().get(), nullptr);
    OwnCarScene own;
    const qf::Ref<TownCarObject> car(new TownCarObject(&own, Symbol("OBJECT_TOWNMAP_CAR_RED")));
    car->Init(Symbol("OBJECT_TOWNMAP_CAR_RED"), TileToWorld(Tile(0, 1, 0)), Facing::FACING_X_POS, Symbol());
    auto* zeb = reinterpret_cast<ZebObject*>(car.get());  // only compared, never used
    car->SetZebInside(zeb);
    ASSERT_NE(car->GetMoodgem(), nullptr);
    m_Scene.m_Player = zeb;
    car->UpdateGameTick(1000);
    EXPECT_FALSE(car->GetMoodgem()->IsVisible()) << "the registered scene's player is not its own scene's";
    own.m_Player = zeb;
    car->UpdateGameTick(1000);
    EXPECT_TRUE(car->GetMoodgem()->IsVisible());
}

} // namespace
} // namespace qf::app
