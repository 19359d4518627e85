// Painting the attribute grid, compared cell by cell with ASCII grids: rooms
// and their walls, pools and their paving, the whole-house repaint, build
// mode's edit marking, the wall test, the scene's bounds meshes (the
// lot-scene fixture and a half-turned mesh) and houses on the town map.
#include "world/live/ZebWorld.h"

#include "house/PoolRecord.h"
#include "savegame/HouseRecord.h"
#include "savegame/HouseRecordTestSupport.h"
#include "savegame/RoomRecord.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/model/ModelManager.h"
#include "world/model/ModelTestSupport.h"
#include "world/model/ResourceManager.h"

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/array.h"
#include "microedition/m3g/Group.h"
#include "qf/m3g/Loader.h"
#include "qf/m3g/ObjectCache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

using midp::ReferenceCountedPointer;

// The cells of x0..x1 by z0..z1 (rows z0 first) of a storey, each written
// by `cell`, cells parted by spaces and rows by new lines.
std::string PaintGridOf(const ZebWorld& world, int32_t storey, int32_t x0, int32_t z0, int32_t x1, int32_t z1,
                   const std::function<std::string(uint32_t)>& cell)
{
    std::string grid;
    for (int32_t z = z0; z <= z1; ++z) {
        for (int32_t x = x0; x <= x1; ++x) {
            grid += cell(world.GetAttribute(Tile(x, z, storey)));
            grid += x < x1 ? " " : "\n";
        }
    }
    return grid;
}

// The low twelve bits in hexadecimal: floor, door, walls, object, no-build,
// footpath, road and no-ground.
std::string PaintHex(uint32_t word)
{
    char text[8];
    std::snprintf(text, sizeof(text), "%03X", unsigned(word & 0xFFF));
    return text;
}

// One letter per cell for the bits named.
std::function<std::string(uint32_t)> PaintLetters(std::vector<std::pair<uint32_t, char>> legend)
{
    return [legend](uint32_t word) {
        for (const auto& [bits, letter] : legend)
            if ((word & bits) == bits)
                return std::string(1, letter);
        return std::string(".");
    };
}

// A scene that answers the painting's questions: whether it shows the town
// map, and its road-path object.
class PaintTestScene : public IPlacedObjectScene {
public:
    bool IsTownMapView() const override { return m_TownMap; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    MapObject* FindFirstObjectOfType(const Symbol& type) const override
    {
        return type == Symbol("OBJECT_ROAD_PATH") ? m_RoadPath : nullptr;
    }

    bool m_TownMap = false;
    MapObject* m_RoadPath = nullptr;
};

// The road path's footprint is the scene's bounds painted again; here it
// marks the tile it would paint.
class PaintRoadPath : public MapObject {
public:
    explicit PaintRoadPath(ZebWorld& world) : MapObject(Symbol("OBJECT_ROAD_PATH"), Symbol("ROAD_PATH")), m_World(world) {}
    void ApplyFootprint(bool put) override
    {
        ++m_Applied;
        if (put)
            m_World.SetAttribute(Tile(0, 0, 0), -1, int(ATTRIB_DOOR));
    }
    ZebWorld& m_World;
    int m_Applied = 0;
};

class ZebWorldPaint : public test::HouseRecordTest {
protected:
    void SetUp() override
    {
        HouseRecordTest::SetUp();
        m_Before = IPlacedObjectScene::GetCurrent();
        IPlacedObjectScene::SetCurrent(&m_Scene);
    }
    void TearDown() override
    {
        IPlacedObjectScene::SetCurrent(m_Before);
        HouseRecordTest::TearDown();
    }

    std::shared_ptr<HouseRecord> NewHouseRecord() { return std::make_shared<HouseRecord>(NewHouse()); }
    HouseRecord::RoomPointer AddRoom(HouseRecord& house, const Footprint& footprint)
    {
        return house.AddRoom(footprint, Symbol("SURFACE_FLOOR_WOOD"), Symbol("SURFACE_WALL_WHITE"));
    }
    HouseRecord::PoolPointer AddPool(HouseRecord& house, const Footprint& footprint)
    {
        return house.AddPool(footprint, 0.0f, Symbol("SURFACE_POOL"), Symbol("SURFACE_PAVER"), Symbol("PAVER_1"));
    }

    PaintTestScene m_Scene;
    IPlacedObjectScene* m_Before = nullptr;
};

TEST_F(ZebWorldPaint, ARoomPaintsItsFloorAndEveryWallOnBothSides)
{
    ZebWorld world;
    ASSERT_TRUE(world.SetAttributeLayer(0, 16, 16));
    // Ground that no room covers yet, with a count that painting leaves.
    world.PaintAttributes(Tile(-8, -8, 0), 16, 16, 0, int(ATTRIB_NOGROUND));
    world.SetAttribute(Tile(1, 1, 0), -1, 0x3000);
    auto house = NewHouseRecord();
    world.PaintRoomAttributes(AddRoom(*house, Footprint(0, 0, 0, 3, 2)));
    EXPECT_EQ(PaintGridOf(world, 0, -2, -2, 4, 3, PaintHex),
              "800 800 800 800 800 800 800\n"
              "800 800 820 820 820 800 800\n"
              "800 808 051 041 049 810 800\n"
              "800 808 031 021 029 810 800\n"
              "800 800 840 840 840 800 800\n"
              "800 800 800 800 800 800 800\n");
    EXPECT_EQ(world.GetAttribute(Tile(1, 1, 0)), 0x3021u);

    // A room whose walls come with the lot's model paints its floor only.
    ZebWorld meshWalls;
    ASSERT_TRUE(meshWalls.SetAttributeLayer(0, 8, 8));
    const HouseRecord::RoomPointer room = AddRoom(*house, Footprint(0, 0, 0, 2, 1));
    serialization::Object record = room->GetRecordObject();
    record.GetOrCreateArray("mesh_walls", serialization::FieldType(serialization::TYPE_OBJECT, 0), 1);
    ASSERT_FALSE(room->ShouldPaintWalls());
    meshWalls.PaintRoomAttributes(room);
    EXPECT_EQ(PaintGridOf(meshWalls, 0, -1, -1, 2, 1, PaintHex),
              "000 000 000 000\n"
              "000 001 001 000\n"
              "000 000 000 000\n");
    // A room on a storey without a layer, and no room at all, paint nothing.
    meshWalls.PaintRoomAttributes(AddRoom(*house, Footprint(3, 0, 0, 2, 2)));
    meshWalls.PaintRoomAttributes(nullptr);
    EXPECT_EQ(meshWalls.GetAttributeLayerCount(), 1);
}

TEST_F(ZebWorldPaint, TwoRoomsSharingAnEdgeGiveItsTilesBothWallBits)
{
    ZebWorld world;
    ASSERT_TRUE(world.SetAttributeLayer(0, 16, 16));
    auto house = NewHouseRecord();
    AddRoom(*house, Footprint(0, 0, 0, 2, 2));
    AddRoom(*house, Footprint(0, 2, 0, 2, 2));
    world.PaintHouseAttributes(house);
    EXPECT_EQ(PaintGridOf(world, 0, -1, -1, 4, 2, PaintHex),
              "000 020 020 020 020 000\n"
              "008 051 049 051 049 010\n"
              "008 031 029 031 029 010\n"
              "000 040 040 040 040 000\n");
}

TEST_F(ZebWorldPaint, APoolReplacesItsPavingInsideAndRingsItselfWithIt)
{
    ZebWorld world;
    ASSERT_TRUE(world.SetAttributeLayer(0, 16, 16));
    auto house = NewHouseRecord();
    world.SetAttribute(Tile(0, 0, 0), int(ATTRIB_POOLSIDE), 0);
    world.PaintPoolAttributes(AddPool(*house, Footprint(0, 0, 0, 2, 2)));
    const auto pool = PaintLetters({{ATTRIB_POOL | ATTRIB_POOLSIDE, '?'}, {ATTRIB_POOL, 'P'}, {ATTRIB_POOLSIDE, 's'}});
    EXPECT_EQ(PaintGridOf(world, 0, -2, -2, 3, 3, pool),
              ". . . . . .\n"
              ". s s s s .\n"
              ". s P P s .\n"
              ". s P P s .\n"
              ". s s s s .\n"
              ". . . . . .\n");
}

TEST_F(ZebWorldPaint, BuildEditMarksOnlyTheLatestFootprint)
{
    ZebWorld world;
    ASSERT_TRUE(world.SetAttributeLayer(0, 16, 16));
    ASSERT_TRUE(world.SetAttributeLayer(1, 8, 8));
    // The empty footprint lies on no storey: clearing at first changes nothing.
    world.ClearBuildEdit();
    world.SetBuildEdit(Footprint(0, 0, 0, 3, 3));
    world.SetBuildEdit(Footprint(0, 2, 2, 3, 2));
    const auto edit = PaintLetters({{ATTRIB_BUILD_EDIT, 'E'}});
    EXPECT_EQ(PaintGridOf(world, 0, -1, -1, 5, 4, edit),
              ". . . . . . .\n"
              ". . . . . . .\n"
              ". . . . . . .\n"
              ". . . E E E .\n"
              ". . . E E E .\n"
              ". . . . . . .\n");
    // A footprint over both storeys marks both, and clearing leaves none.
    Footprint twoStoreys(0, -1, -1, 2, 2);
    twoStoreys.m_FloorCount = 2;
    world.SetBuildEdit(twoStoreys);
    EXPECT_EQ(PaintGridOf(world, 1, -1, -1, 0, 0, edit), "E E\nE E\n");
    EXPECT_EQ(world.GetAttribute(Tile(2, 2, 0)) & ATTRIB_BUILD_EDIT, 0u);
    world.ClearBuildEdit();
    EXPECT_EQ(PaintGridOf(world, 1, -1, -1, 0, 0, edit), ". .\n. .\n");
    EXPECT_EQ(PaintGridOf(world, 0, -1, -1, 0, 0, edit), ". .\n. .\n");
    EXPECT_EQ(world.GetBuildEdit().m_Floor, 2147483647);
}

TEST_F(ZebWorldPaint, FootprintsPaintTheirRangeOfStoreys)
{
    struct Case {
        int32_t level, count;
        const char* storeys; // which of the three storeys are painted
    } cases[] = {
        {0, 0, "###"}, {1, 1, ".#."}, {-1, 2, "#.."}, {1, 5, ".##"}, {3, 1, "..."}, {-5, 1, "..."},
        {2147483647, 1, "..."},
    };
    for (const Case& c : cases) {
        ZebWorld world;
        for (int32_t storey = 0; storey < 3; ++storey)
            ASSERT_TRUE(world.SetAttributeLayer(storey, 4, 4));
        Footprint footprint(c.level, 0, 0, 1, 1);
        footprint.m_FloorCount = c.count;
        world.PaintAttributes(footprint, -1, 0x4);
        std::string painted;
        for (int32_t storey = 0; storey < 3; ++storey)
            painted += world.GetAttribute(Tile(0, 0, storey)) == 0x4 ? '#' : '.';
        EXPECT_EQ(painted, c.storeys) << c.level << " " << c.count;
    }
}

TEST_F(ZebWorldPaint, TheWholeRepaintKeepsOnlyTheDynamicBitsAndAddsUpperStoreys)
{
    for (const bool keepDynamic : {true, false}) {
        ZebWorld world;
        ASSERT_TRUE(world.SetAttributeLayer(0, 16, 16));
        PaintRoadPath roadPath(world);
        m_Scene.m_RoadPath = &roadPath;
        auto house = NewHouseRecord();
        house->SetFloors(2);
        AddRoom(*house, Footprint(0, 1, 0, 1, 1));
        // An occupancy count of 3, a traffic count and a reservation on a
        // tile with a room bit and a wall that the house no longer has.
        world.SetAttribute(Tile(-1, -1, 0), 0x3000u | 0x8000u | 0x100000u | ATTRIB_ROOM | ATTRIB_WALL_POS_X);
        world.ClearAndPaintHouseAttributes(house, keepDynamic, true);
        EXPECT_EQ(world.GetAttribute(Tile(-1, -1, 0)), keepDynamic ? 0x10B000u : 0u);
        // The road path painted over the house.
        EXPECT_EQ(roadPath.m_Applied, 1);
        EXPECT_EQ(world.GetAttribute(Tile(0, 0, 0)), ATTRIB_DOOR | ATTRIB_WALL_POS_X);
        // The upper storey is new: 64 x 32, all 0.
        ASSERT_EQ(world.GetAttributeLayerCount(), 2);
        ASSERT_NE(world.GetAttributeLayer(1), nullptr);
        EXPECT_EQ(world.GetAttributeLayer(1)->GetWidth(), 64);
        EXPECT_EQ(world.GetAttributeLayer(1)->GetHeight(), 32);
        EXPECT_EQ(world.GetAttribute(Tile(31, 15, 1)), 0u);

        // Repainted: the upper storey has no ground but under its room; a
        // house of one storey leaves the second layer in place.
        world.SetAttribute(Tile(5, 5, 1), 0x3000u | ATTRIB_OBJECT);
        house->SetFloors(1);
        AddRoom(*house, Footprint(1, 0, 0, 1, 1));
        world.ClearAndPaintHouseAttributes(house, keepDynamic, true);
        ASSERT_EQ(world.GetAttributeLayerCount(), 2);
        EXPECT_EQ(world.GetAttribute(Tile(5, 5, 1)), (keepDynamic ? 0x3000u : 0u) | ATTRIB_NOGROUND);
        EXPECT_EQ(world.GetAttribute(Tile(0, 0, 1)) & (ATTRIB_ROOM | ATTRIB_NOGROUND), ATTRIB_ROOM);
        // Without clear, the words stay and the house paints over them.
        world.SetAttribute(Tile(-3, -3, 0), ATTRIB_OBJECT);
        world.ClearAndPaintHouseAttributes(house, keepDynamic, false);
        EXPECT_EQ(world.GetAttribute(Tile(-3, -3, 0)), ATTRIB_OBJECT);
        m_Scene.m_RoadPath = nullptr;
    }
    // Asked for exactly one storey, the list shrinks; asked for none, it
    // creates no upper layer.
    ZebWorld world;
    ASSERT_TRUE(world.SetAttributeLayer(0, 4, 4));
    world.PrepareUpperAttributeLayers(3, false);
    EXPECT_EQ(world.GetAttributeLayerCount(), 3);
    world.PrepareUpperAttributeLayers(1, true);
    EXPECT_EQ(world.GetAttributeLayerCount(), 1);
    EXPECT_EQ(world.GetAttribute(Tile(0, 0, 1)), 0x78u);
    world.PrepareUpperAttributeLayers(-4, false);
    EXPECT_EQ(world.GetAttributeLayerCount(), 1);
    // A damaged count gets no more layers than a house has storeys.
    world.PrepareUpperAttributeLayers(1000, false);
    EXPECT_EQ(world.GetAttributeLayerCount(), kMaxStoreys);
}

TEST_F(ZebWorldPaint, WallStatusReadsOneCornerPerSideTurnedByTheFacing)
{
    ZebWorld world;
    ASSERT_TRUE(world.SetAttributeLayer(0, 16, 16));
    auto house = NewHouseRecord();
    world.PaintRoomAttributes(AddRoom(*house, Footprint(0, 0, 0, 3, 2)));
    struct Case {
        Footprint footprint;
        int facing;
        const char* walls; // out[0..3]
    } cases[] = {
        // Tile (2, 0) has walls on +x and -z: sides 0 and 3.
        {Footprint(0, 2, 0, 1, 1), 0, "#..#"},
        {Footprint(0, 2, 0, 1, 1), 1, "..##"},
        {Footprint(0, 2, 0, 1, 1), 3, "##.."},
        // The whole room: +x and +z read at (2, 1), -x and -z at (0, 0).
        {Footprint(0, 0, 0, 3, 2), 0, "####"},
        // One corner only: (1, 0) has no -x wall although the footprint
        // reaches the room's +x wall at its far corner (2, 0).
        {Footprint(0, 1, 0, 2, 1), 0, "#..#"},
        // A storey without a layer is walled on every side.
        {Footprint(4, 0, 0, 1, 1), 2, "####"},
    };
    for (const Case& c : cases) {
        midp::array<bool> out(4);
        world.GetWallStatus(c.footprint, c.facing, out);
        std::string walls;
        for (int k = 0; k < 4; ++k)
            walls += out[k] ? '#' : '.';
        EXPECT_EQ(walls, c.walls) << c.footprint.m_X << "," << c.footprint.m_Z << " facing " << c.facing;
    }
    EXPECT_FALSE(world.CheckWallOnSide(Footprint(4, 0, 0, 1, 1), 4));
    EXPECT_TRUE(world.CheckWallOnSide(Footprint(4, 0, 0, 1, 1), 3));
    EXPECT_FALSE(world.CheckWallOnSide(Footprint(0, 2, 0, 1, 1), -1));
    // A short array takes what it holds.
    midp::array<bool> two(2);
    world.GetWallStatus(Footprint(0, 2, 0, 1, 1), 0, two);
    EXPECT_TRUE(two[0]);
    EXPECT_FALSE(two[1]);
}

// The published lot-scene fixture, loaded from its scene file.
ReferenceCountedPointer<::m3g::Group> PaintLoadLotScene()
{
    qf::m3g::ObjectCache cache;
    qf::m3g::Loader loader(cache);
    const qf::m3g::Object3DVector roots = loader.Load("@" ZT_FIXTURES_DIR "/lot-scene/models/lot_scene.m3g", true);
    if (roots.size() != 1)
        return nullptr;
    // Numbered from their names, as the game loads scenes.
    ResourceManager::ApplyUserIDs(roots[0].get());
    return ::m3g::m3g_cast<::m3g::Group>(roots[0].get());
}

TEST_F(ZebWorldPaint, TheLotSceneBoundsPaintWalkableGroundAPondAndThePath)
{
    const ReferenceCountedPointer<::m3g::Group> scene = PaintLoadLotScene();
    ASSERT_NE(scene.get(), nullptr);
    ::m3g::Node* walkable = scene->FindNode(int(Symbol("USERID_NODE_BOUNDING_WALKABLE")));
    ASSERT_NE(walkable, nullptr);
    // Taken out of the scene, the node lives on through this reference.
    const ReferenceCountedPointer<::m3g::Node> held = walkable;

    ZebWorld world;
    ASSERT_TRUE(world.SetAttributeLayer(0, 24, 24));
    world.SetAttribute(Tile(0, 0, 0), 0x3000u);
    world.PaintUserIDAttributes(scene.get(), false, false);
    // x -12..11, z -12..11: the lot is tiles -10..9; the pond 5..6; the
    // path the last row.
    const auto cells = PaintLetters({{ATTRIB_NONWALKABLE, '#'}, {ATTRIB_DOOR, '='}});
    EXPECT_EQ(PaintGridOf(world, 0, -12, -12, 11, 11, cells),
              "# # # # # # # # # # # # # # # # # # # # # # # #\n"
              "# # # # # # # # # # # # # # # # # # # # # # # #\n"
              "# # . . . . . . . . . . . . . . . . . . . . # #\n"
              "# # . . . . . . . . . . . . . . . . . . . . # #\n"
              "# # . . . . . . . . . . . . . . . . . . . . # #\n"
              "# # . . . . . . . . . . . . . . . . . . . . # #\n"
              "# # . . . . . . . . . . . . . . . . . . . . # #\n"
              "# # . . . . . . . . . . . . . . . . . . . . # #\n"
              "# # . . . . . . . . . . . . . . . . . . . . # #\n"
              "# # . . . . . . . . . . . . . . . . . . . . # #\n"
              "# # . . . . . . . . . . . . . . . . . . . . # #\n"
              "# # . . . . . . . . . . . . . . . . . . . . # #\n"
              "# # . . . . . . . . . . . . . . . . . . . . # #\n"
              "# # . . . . . . . . . . . . . . . . . . . . # #\n"
              "# # . . . . . . . . . . . . . . . . . . . . # #\n"
              "# # . . . . . . . . . . . . . . . . . . . . # #\n"
              "# # . . . . . . . . . . . . . . . . . . . . # #\n"
              "# # . . . . . . . . . . . . . . . # # . . . # #\n"
              "# # . . . . . . . . . . . . . . . # # . . . # #\n"
              "# # . . . . . . . . . . . . . . . . . . . . # #\n"
              "# # . . . . . . . . . . . . . . . . . . . . # #\n"
              "# # = = = = = = = = = = = = = = = = = = = = # #\n"
              "# # # # # # # # # # # # # # # # # # # # # # # #\n"
              "# # # # # # # # # # # # # # # # # # # # # # # #\n");
    // Cleared to 0x78 first: the count on (0, 0) is gone; the path's word is
    // exactly the door bit.
    EXPECT_EQ(world.GetAttribute(Tile(0, 0, 0)), 0u);
    EXPECT_EQ(world.GetAttribute(Tile(0, 9, 0)), ATTRIB_DOOR);
    EXPECT_EQ(world.GetAttribute(Tile(5, 5, 0)), ATTRIB_NONWALKABLE);
    // The walkable and not-walkable nodes are hidden and taken out of the
    // scene; the path's stays.
    EXPECT_FALSE(walkable->GetRenderingEnable());
    EXPECT_EQ(scene->FindNode(int(Symbol("USERID_NODE_BOUNDING_WALKABLE"))), nullptr);
    EXPECT_EQ(scene->FindNode(int(Symbol("USERID_NODE_BOUNDING_NOT_WALKABLE"))), nullptr);
    EXPECT_NE(scene->FindNode(int(Symbol("USERID_NODE_BOUNDING_PATH"))), nullptr);
}

TEST_F(ZebWorldPaint, WithoutAWalkableNodeOrOnTheTownMapTheGridIsClearedOnlyWhenAsked)
{
    struct Case {
        bool townMap, withWalkable, clear, keepNodes;
        uint32_t outside; // the word at (-11, -11), outside every mesh
        bool walkableAttached;
    } cases[] = {
        {false, true, false, true, 0x78, true},
        {false, false, true, false, 0, false},
        {false, false, false, false, 0x3000, false},
        {true, true, true, false, 0, false},
        {true, true, false, false, 0x3000, false},
    };
    for (const Case& c : cases) {
        const ReferenceCountedPointer<::m3g::Group> scene = PaintLoadLotScene();
        ASSERT_NE(scene.get(), nullptr);
        ::m3g::Node* walkable = scene->FindNode(int(Symbol("USERID_NODE_BOUNDING_WALKABLE")));
        ASSERT_NE(walkable, nullptr);
        const ReferenceCountedPointer<::m3g::Node> held = walkable;
        if (!c.withWalkable)
            ModelManager::OrphanNode(walkable);
        m_Scene.m_TownMap = c.townMap;
        ZebWorld world;
        ASSERT_TRUE(world.SetAttributeLayer(0, 24, 24));
        world.SetAttribute(Tile(-11, -11, 0), 0x3000u);
        world.PaintUserIDAttributes(scene.get(), c.clear, c.keepNodes);
        EXPECT_EQ(world.GetAttribute(Tile(-11, -11, 0)), c.outside) << c.townMap << c.withWalkable << c.clear;
        EXPECT_EQ(walkable->GetParent() == scene.get(), c.walkableAttached) << c.townMap << c.withWalkable << c.clear;
        // The pond is painted wherever the walkable node is.
        EXPECT_EQ(world.GetAttribute(Tile(6, 6, 0)), ATTRIB_NONWALKABLE);
    }
    m_Scene.m_TownMap = false;
    // No scene at all: only the clear.
    ZebWorld world;
    ASSERT_TRUE(world.SetAttributeLayer(0, 4, 4));
    world.SetAttribute(Tile(0, 0, 0), 0x5u);
    world.PaintUserIDAttributes(nullptr, true, false);
    EXPECT_EQ(world.GetAttribute(Tile(0, 0, 0)), 0u);
}

TEST_F(ZebWorldPaint, AHalfTurnedBoundsMeshPaintsTheTilesItCovers)
{
    // A mesh turned half round about y at (64, 0, 64): its box's smaller
    // corner becomes the larger one. Snapped, the box is x -32..32 and
    // z -32..64 about its node (z -48 rounds to -32, 48 to 64); turned, it
    // covers x 32..96 and z 0..96.
    const ReferenceCountedPointer<::m3g::Group> scene = test::AddGroup(nullptr, "scene");
    ::m3g::Group* bounds = test::AddGroup(scene.get(), "bounds");
    bounds->SetUserID(int(Symbol("USERID_NODE_BOUNDING_NOT_WALKABLE")));
    ::m3g::Group* turned = test::AddGroup(bounds, "turned");
    using Vectormath::Aos::Vector4;
    turned->SetTransformTo(Vectormath::Aos::Matrix4(Vector4(-1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, -1, 0),
                                                    Vector4(64, 0, 64, 1)));
    test::AddMesh(turned, "box", {-32, 0, -48, 32, 0, 48}, {});

    ZebWorld world;
    ASSERT_TRUE(world.SetAttributeLayer(0, 16, 16));
    world.PaintUserIDAttributes(scene.get(), true, true);
    EXPECT_EQ(PaintGridOf(world, 0, 0, -1, 3, 3, PaintLetters({{ATTRIB_NONWALKABLE, '#'}})),
              ". . . .\n"
              ". # # .\n"
              ". # # .\n"
              ". # # .\n"
              ". . . .\n");
}

TEST_F(ZebWorldPaint, DrivingAndDollBoundsPaintTheirBitsAndLeaveTheScene)
{
    // Driving bounds over tiles 0..1 by 0..1, with a path node inside them
    // over -2..-1 (painted as road with the rest of the driving subtree, and
    // gone from the scene with it before the path is looked up), a path node
    // of its own over row 3 and doll bounds over tile (0, 0).
    const ReferenceCountedPointer<::m3g::Group> scene = test::AddGroup(nullptr, "scene");
    ::m3g::Group* driving = test::AddGroup(scene.get(), "driving");
    driving->SetUserID(int(Symbol("USERID_NODE_BOUNDING_DRIVING")));
    test::AddMesh(driving, "road", {0, 0, 0, 64, 0, 64}, {});
    ::m3g::Group* inner = test::AddGroup(driving, "inner path");
    inner->SetUserID(int(Symbol("USERID_NODE_BOUNDING_PATH")));
    test::AddMesh(inner, "inner", {-64, 0, -64, 0, 0, 0}, {});
    ::m3g::Group* path = test::AddGroup(scene.get(), "path");
    path->SetUserID(int(Symbol("USERID_NODE_BOUNDING_PATH")));
    test::AddMesh(path, "row", {0, 0, 96, 32, 0, 128}, {});
    ::m3g::Group* doll = test::AddGroup(scene.get(), "doll");
    doll->SetUserID(int(Symbol("USERID_NODE_BOUNDING_DOLL_WALKABLE")));
    test::AddMesh(doll, "spot", {0, 0, 0, 32, 0, 32}, {});
    const ReferenceCountedPointer<::m3g::Group> heldDriving = driving;
    const ReferenceCountedPointer<::m3g::Group> heldDoll = doll;

    m_Scene.m_TownMap = true;
    ZebWorld world;
    ASSERT_TRUE(world.SetAttributeLayer(0, 8, 8));
    world.PaintUserIDAttributes(scene.get(), true, false);
    m_Scene.m_TownMap = false;
    EXPECT_EQ(PaintGridOf(world, 0, -2, -2, 1, 3,
                          PaintLetters({{ATTRIB_ROAD | ATTRIB_DOLL, 'D'}, {ATTRIB_ROAD, 'R'}, {ATTRIB_DOOR, '='}})),
              "R R . .\n"
              "R R . .\n"
              ". . D R\n"
              ". . R R\n"
              ". . . .\n"
              ". . = .\n");
    EXPECT_EQ(driving->GetParent(), nullptr);
    EXPECT_EQ(doll->GetParent(), nullptr);
    EXPECT_EQ(path->GetParent(), scene.get());
}

TEST_F(ZebWorldPaint, TownHousesPaintAtTheirTownTileTurnedAndRounded)
{
    struct Case {
        int townX, townZ, rotation;
        bool growRooms, growPools;
        const char* grid; // x -4..3, z -1..6: R room, P pool, B both
    } cases[] = {
        // (-40, 70) is tile (-1, 2): the 2 x 3 room at (0, 0) covers x -1..0,
        // z 2..4; the pool at (0, 3) grown by one covers x -2..0, z 4..6.
        {-40, 70, 0, false, true,
         ". . . . . . . .\n"
         ". . . . . . . .\n"
         ". . . . . . . .\n"
         ". . . R R . . .\n"
         ". . . R R . . .\n"
         ". . P B B . . .\n"
         ". . P P P . . .\n"
         ". . P P P . . .\n"},
        // (-31, 0) is tile (0, 0) (the division truncates); the grown room
        // covers x -1..2, z -1..3, the grown pool x -1..1, z 2..4.
        {-31, 0, 0, true, true,
         ". . . R R R R .\n"
         ". . . R R R R .\n"
         ". . . R R R R .\n"
         ". . . B B B R .\n"
         ". . . B B B R .\n"
         ". . . P P P . .\n"
         ". . . . . . . .\n"
         ". . . . . . . .\n"},
        // A quarter turn: the room's corners (0, 0) and (2, 3) turn to
        // (0, 0) and (-3, 2): x -3..-1, z 0..1; the pool's (0, 3) and (1, 4)
        // to (-3, 0) and (-4, 1): tile (-4, 0).
        {0, 0, 90, false, false,
         ". . . . . . . .\n"
         "P R R R . . . .\n"
         ". R R R . . . .\n"
         ". . . . . . . .\n"
         ". . . . . . . .\n"
         ". . . . . . . .\n"
         ". . . . . . . .\n"
         ". . . . . . . .\n"},
    };
    auto rooms = NewHouseRecord();
    AddRoom(*rooms, Footprint(0, 0, 0, 2, 3));
    auto pools = NewHouseRecord();
    AddPool(*pools, Footprint(0, 0, 3, 1, 1));
    for (const Case& c : cases) {
        ZebWorld world;
        ASSERT_TRUE(world.SetAttributeLayer(0, 16, 16));
        for (const auto& house : {rooms, pools}) {
            house->SetTownX(c.townX);
            house->SetTownZ(c.townZ);
            // The record turns the stored rotation back a quarter.
            house->SetTownRot(c.rotation + 90);
            ASSERT_EQ(house->GetTownRot(), c.rotation);
        }
        world.PaintTownmapHouseAttributes(rooms, -1, int(ATTRIB_NOBUILD), c.growRooms, c.growPools);
        world.PaintTownmapHouseAttributes(pools, -1, int(ATTRIB_POOL), c.growRooms, c.growPools);
        EXPECT_EQ(PaintGridOf(world, 0, -4, -1, 3, 6,
                         PaintLetters({{ATTRIB_NOBUILD | ATTRIB_POOL, 'B'}, {ATTRIB_NOBUILD, 'R'}, {ATTRIB_POOL, 'P'}})),
                  c.grid)
            << c.townX << "," << c.townZ << " turned " << c.rotation;
    }
}

} // namespace
} // namespace qf::app
