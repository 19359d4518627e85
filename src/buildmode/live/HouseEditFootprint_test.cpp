// Proposed house edits over small lots: the house's rooms and pools built for
// real, the grid drawn as rows of characters where a rule reads tile bits,
// objects and people of test types listed in a scene in a chosen order, and
// a build mode whose top state filters the objects.
#include "buildmode/live/HouseEditFootprint.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeState.h"
#include "definitions/ZebObjectTestSupport.h"
#include "house/live/HouseTestSupport.h"
#include "house/live/Pool.h"
#include "house/live/Room.h"
#include "house/live/RoomWall.h"
#include "people/OccupiedLock.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Vectormath::Aos::Point3;
using Edit = HouseEditFootprint;

// The scene the edit reads: its placed objects in order (people among them)
// and its active people in order.
class EditScene final : public IPlacedObjectScene {
public:
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    ZebWorld* GetZebWorld() const override { return m_World; }
    void VisitMapObjects(const std::function<void(MapObject&)>& visit) const override
    {
        for (MapObject* object : m_Objects)
            visit(*object);
    }
    std::vector<IZebObject*> GetActiveZebObjects() const override { return m_People; }
    // Moved by the test whenever it changes the list, as the scene does.
    uint32_t GetObjectChangeCounter() const override { return m_Changes; }

    ZebWorld* m_World = nullptr;
    uint32_t m_Changes = 0;
    std::vector<MapObject*> m_Objects;
    std::vector<IZebObject*> m_People;
};

// A person of the scene: a placed object that answers as a live person.
class EditPerson final : public MapObject, public test::FakeZebObject {
public:
    EditPerson(const char* type, const ObjectType* definition, const Tile& tile) : MapObject(Symbol(type), Symbol())
    {
        SetObjectType(definition);
        SetObjectFlags(definition ? definition->GetFlags() : 0);
        SetPos(TileToWorld(tile));
        CenterObject();
    }
};

// The top state of the test's build mode: the standard filter (objects in
// use, burning, flying or not selectable are refused).
class FilterState final : public BuildModeState {
public:
    explicit FilterState(BuildMode* buildMode) : BuildModeState(buildMode, "filter") {}
    bool DisplayMainUI() const override { return false; }
    bool DisplayMainUiIphone() const override { return false; }
    bool DisplayOverlay() const override { return false; }
    bool CategoriesControlFloorSelect() const override { return false; }
};

std::string Describe(const Footprint& f)
{
    return "(" + std::to_string(f.m_Floor) + ": " + std::to_string(f.m_X) + "," + std::to_string(f.m_Z) + " " +
           std::to_string(f.m_Width) + "x" + std::to_string(f.m_Depth) + " levels " + std::to_string(f.m_FloorCount) +
           ")";
}

class HouseEditFootprintTest : public test::HouseTest {
protected:
    void SetUp() override
    {
        HouseTest::SetUp();
        ASSERT_TRUE(LoadTypes());
        m_Edit.m_World = &m_World;
        IPlacedObjectScene::SetCurrent(&m_Edit);
        m_Mode = std::make_unique<BuildMode>();
        m_Mode->Init(nullptr, &m_World);
        m_Mode->PushState(new FilterState(m_Mode.get()));
    }
    void TearDown() override
    {
        m_Mode.reset();
        m_Edit.m_Objects.clear();
        m_Edit.m_People.clear();
        m_Kept.clear();
        HouseTest::TearDown();
    }

    // A house of the rooms and pools, with its walls, painted into the grid.
    House& BuildHouse(std::initializer_list<Footprint> rooms, std::initializer_list<Footprint> pools = {},
                      int32_t floors = 1)
    {
        std::shared_ptr<HouseRecord> record = NewRecord(floors);
        for (const Footprint& room : rooms)
            AddRoom(record, room);
        for (const Footprint& pool : pools)
            record->AddPool(pool, 0.0f, Symbol(), Symbol(), Symbol());
        return Build(record);
    }

    // Repaints the storey from rows of characters (row = z, column = x,
    // from tile (0, 0)); every other tile of the layer is 0. '.' grass, 'r'
    // room floor, 'w' pool water, 'p' pool paving, '1' to '7' grass with
    // that many occupants, 'o' room floor with one occupant.
    void Paint(int32_t storey, std::initializer_list<const char*> rows)
    {
        for (int32_t z = 0; z < kLotTiles; ++z)
            for (int32_t x = 0; x < kLotTiles; ++x)
                m_World.SetAttribute(Tile(x, z, storey), 0u);
        int32_t z = 0;
        for (const char* row : rows) {
            for (int32_t x = 0; row[x] != '\0'; ++x) {
                const char c = row[x];
                uint32_t bits = 0;
                if (c == 'r')
                    bits = BuildMode::kTileRoomFloor;
                else if (c == 'w')
                    bits = BuildMode::kTilePoolWater;
                else if (c == 'p')
                    bits = BuildMode::kTilePoolPaving;
                else if (c == 'o')
                    bits = BuildMode::kTileRoomFloor | 0x1000u;
                else if (c >= '1' && c <= '7')
                    bits = uint32_t(c - '0') << 12;
                m_World.SetAttribute(Tile(x, z, storey), bits);
            }
            ++z;
        }
    }

    // An object of a test type on the tile, facing as given, listed in the
    // scene after the others.
    MapObject& Object(const char* type, const Tile& tile, int facing = 0)
    {
        qf::Ref<MapObject> object = Place(type, tile, facing);
        m_Kept.push_back(object);
        m_Edit.m_Objects.push_back(object.get());
        ++m_Edit.m_Changes;
        return *object;
    }

    // A person of a test type standing on the tile, listed among the
    // objects and the active people.
    MapObject& Person(const char* type, const Tile& tile)
    {
        qf::Ref<MapObject> person(new EditPerson(type, Type(type), tile));
        m_Kept.push_back(person);
        m_Edit.m_Objects.push_back(person.get());
        m_Edit.m_People.push_back(static_cast<EditPerson*>(person.get()));
        ++m_Edit.m_Changes;
        return *person;
    }

    void ClearObjects()
    {
        m_Edit.m_Objects.clear();
        ++m_Edit.m_Changes;
    }

    // Someone holds the object's first slot, whose point is on the tile.
    void Occupy(MapObject& object, const Tile& tile)
    {
        object.AddInterestPoint({TileToWorld(tile), 0, true});
        OccupiedLock lock;
        ASSERT_TRUE(object.OccupiedCapture(0, &m_Holder, lock));
    }

    // The wall of the storey that runs along the line through both tiles.
    std::shared_ptr<RoomWall> WallBetween(const Tile& a, const Tile& b) const
    {
        for (const std::shared_ptr<RoomWall>& wall : m_House->GetWalls()) {
            const Tile from = wall->GetFrom();
            const Tile to = wall->GetTo();
            const bool alongZ = a.m_X == b.m_X;
            if (from.m_Floor != a.m_Floor || (alongZ ? from.m_X != a.m_X || to.m_X != a.m_X
                                                    : from.m_Z != a.m_Z || to.m_Z != a.m_Z))
                continue;
            const int32_t lo = alongZ ? std::min(from.m_Z, to.m_Z) : std::min(from.m_X, to.m_X);
            const int32_t hi = alongZ ? std::max(from.m_Z, to.m_Z) : std::max(from.m_X, to.m_X);
            const int32_t start = alongZ ? std::min(a.m_Z, b.m_Z) : std::min(a.m_X, b.m_X);
            const int32_t end = alongZ ? std::max(a.m_Z, b.m_Z) : std::max(a.m_X, b.m_X);
            if (lo <= start && end <= hi)
                return wall;
        }
        return nullptr;
    }

    std::shared_ptr<Room> RoomAt(const Footprint& footprint) const
    {
        for (const std::shared_ptr<Room>& room : m_House->GetRooms())
            if (room->GetFootprint() == footprint)
                return room;
        return nullptr;
    }

    bool LoadTypes()
    {
        static const std::string s_Folder = [] {
            const std::string folder = zt::MakeTempDir("house-edit-types");
            zt::WriteFile(folder + "/objects.sb", BuildTypes());
            return folder;
        }();
        static const std::shared_ptr<PosixFileSystem> s_Files = std::make_shared<PosixFileSystem>();
        VFS::GetVFS()->Mount(s_Files, CString(s_Folder.c_str()), "/house_edit_types");
        return m_Factory->GetObjectsDatabase().Reload(CString("/house_edit_types/objects.sb")) &&
               m_Factory->GetObjectType(Symbol("OBJECT_EDITTEST_BED")) != nullptr;
    }

    static std::string BuildTypes()
    {
        test::DefinitionsDatabaseBuilder types;
        types.DeclareEnum("ObjectFlags", {"Object", "ObjectZeb", "BuildSelectable", "BuildWall", "BuildWallIntersect",
                                          "BuildPoolside", "BuildAnywhere", "BuildOutside", "BuildBenchtop"});
        types.DeclareEnum("FootprintFlags", {"Static", "None"});
        // The kinds the rules ask for by name, parents before children.
        types.AddObjectType("OBJECT_ABSTRACT_DOOR", nullptr, {"Object"});
        types.AddObjectType("OBJECT_ABSTRACT_WINDOW", nullptr, {"Object"});
        types.AddObjectType("OBJECT_ABSTRACT_COT", nullptr, {"Object"});
        types.AddObjectType("OBJECT_ABSTRACT_EFFECT_PEE", nullptr, {"Object"});
        types.AddObjectType("OBJECT_POOL_CLEANER", nullptr, {"ObjectZeb"});
        types.AddObjectType("OBJECT_PEE_CLEANER", nullptr, {"ObjectZeb"});
        types.AddObjectType("OBJECT_EDITTEST_ADULT", nullptr, {"ObjectZeb"});
        types.AddObjectType("OBJECT_EDITTEST_BED", nullptr, {"Object", "BuildSelectable"});
        types.AddObjectType("OBJECT_EDITTEST_SOFA", nullptr, {"Object", "BuildSelectable"}, 2, 1);
        types.AddObjectType("OBJECT_EDITTEST_BENCH", nullptr, {"Object", "BuildSelectable", "BuildOutside"});
        types.AddObjectType("OBJECT_EDITTEST_LAMP", nullptr, {"Object", "BuildSelectable", "BuildAnywhere"});
        types.AddObjectType("OBJECT_EDITTEST_PAINTING", nullptr, {"Object", "BuildSelectable", "BuildWall"});
        types.AddObjectType("OBJECT_EDITTEST_KETTLE", nullptr, {"Object", "BuildSelectable", "BuildBenchtop"});
        types.AddObjectType("OBJECT_EDITTEST_DOOR", "OBJECT_ABSTRACT_DOOR", {"Object", "BuildSelectable", "BuildWall"},
                            2, 1);
        types.AddObjectType("OBJECT_EDITTEST_WINDOW", "OBJECT_ABSTRACT_WINDOW",
                            {"Object", "BuildSelectable", "BuildWallIntersect"}, 2, 1);
        types.AddObjectType("OBJECT_EDITTEST_COT", "OBJECT_ABSTRACT_COT", {"Object", "BuildSelectable"});
        types.AddObjectType("OBJECT_EDITTEST_PUDDLE", "OBJECT_ABSTRACT_EFFECT_PEE", {"Object"});
        // Fixed in place: not selectable, but a static footprint.
        serialization::Object fixture = types.AddObjectType("OBJECT_EDITTEST_FIXTURE", nullptr, {"Object"});
        fixture.Set<int32_t>("footprint_flags", types.Bits("FootprintFlags", {"Static"}));
        // A light at the pool's rim, facing the water: turned about, it faces
        // away from the rim as objects on walls do.
        serialization::Object light
            = types.AddObjectType("OBJECT_EDITTEST_POOLLIGHT", nullptr, {"Object", "BuildSelectable", "BuildPoolside"});
        light.GetOrCreateObject("extra")
            .GetOrCreateArray("additional_rotations", serialization::FieldType(serialization::TYPE_INT32, 0), 1)
            .Set<int32_t>(0, 180);
        return types.Image("object_types", 1);
    }

    EditScene m_Edit;
    std::unique_ptr<BuildMode> m_Mode;
    test::FakeZebObject m_Holder;
    std::vector<qf::Ref<MapObject>> m_Kept;
};

// ---- new spaces ----

// Room A over x 0-2, z 0-2; a pool over x 7-8, z 0-1.
TEST_F(HouseEditFootprintTest, NewRoomsNeedSizeTheLotAndKeepClearOfRoomsAndPools)
{
    BuildHouse({Footprint(0, 0, 0, 3, 3)}, {Footprint(0, 7, 0, 2, 2)});
    struct Case {
        const char* what;
        Footprint room;
        bool valid;
    } cases[] = {
        {"3 x 3 on free ground, sharing A's wall line", Footprint(0, 0, 3, 3, 3), true},
        {"overlapping A by one row", Footprint(0, 0, 2, 3, 3), false},
        {"two tiles deep", Footprint(0, 0, 3, 3, 2), false},
        {"two tiles wide", Footprint(0, 0, 3, 2, 3), false},
        {"one free tile to the pool", Footprint(0, 3, 0, 3, 3), true},
        {"touching the pool", Footprint(0, 4, 0, 3, 3), false},
        {"reaching off the lot", Footprint(0, 7, 4, 3, 3), false},
    };
    for (const Case& c : cases) {
        Edit edit;
        edit.AddRoomFootprint(c.room);
        EXPECT_EQ(edit.m_Valid, c.valid) << c.what;
        EXPECT_EQ(edit.m_EditType, Edit::EDIT_GROUND_ROOM_ADD) << c.what;
        EXPECT_EQ(edit.m_InvalidatingObject, nullptr) << c.what;
        EXPECT_EQ(edit.m_Region, c.room) << c.what;
    }
    // The margin of a new ground room: one tile round it, on every storey.
    Edit edit;
    edit.AddRoomFootprint(Footprint(0, 0, 3, 3, 3));
    EXPECT_EQ(edit.m_Spaces[0].m_Type, Edit::SPACE_NEW);
    EXPECT_EQ(edit.m_ExpandedRegion, Footprint(0, -1, 2, 5, 5)) << Describe(edit.m_ExpandedRegion);
}

// Pool P, then room R, over x 0-2, z 0-2.
TEST_F(HouseEditFootprintTest, PoolsTouchOrStandTwoTilesApartAndKeepATileToRoomsAndTheLotsEdge)
{
    struct Case {
        const char* what;
        Footprint pool;
        bool valid;
    };
    const auto judge = [](const Case& c) {
        Edit edit;
        edit.AddPoolFootprint(c.pool);
        EXPECT_EQ(edit.m_Valid, c.valid) << c.what;
        EXPECT_EQ(edit.m_EditType, Edit::EDIT_POOL_ADD) << c.what;
        EXPECT_EQ(edit.m_Region.m_Floor, 0) << c.what;
    };
    BuildHouse({}, {Footprint(0, 0, 0, 3, 3)});
    const Case besidePool[] = {
        {"touching P", Footprint(0, 3, 0, 3, 3), true},
        {"one tile from P", Footprint(0, 4, 0, 3, 3), false},
        {"two tiles from P", Footprint(0, 5, 0, 3, 3), true},
        {"corner to corner with P", Footprint(0, 3, 3, 3, 3), true},
        {"a tile from P's corner", Footprint(0, 4, 3, 3, 3), false},
        {"its rim off the lot", Footprint(0, 6, 0, 3, 3), false},
        {"on storey 1, put on the ground", Footprint(1, 5, 0, 3, 3), true},
    };
    for (const Case& c : besidePool)
        judge(c);
    BuildHouse({Footprint(0, 0, 0, 3, 3)});
    const Case besideRoom[] = {
        {"touching R", Footprint(0, 3, 0, 3, 3), false},
        {"one free tile to R", Footprint(0, 4, 0, 3, 3), true},
    };
    for (const Case& c : besideRoom)
        judge(c);
}

// ---- storeys ----

// Ground rooms A (x 0-2) and B (x 3-5) over z 0-2; upstairs a room over A.
TEST_F(HouseEditFootprintTest, StoreyRulesKeepRoomsOnRoomsAndStoreysOnTop)
{
    BuildHouse({Footprint(0, 0, 0, 3, 3), Footprint(0, 3, 0, 3, 3), Footprint(1, 0, 0, 3, 3)}, {}, 2);
    Edit edit;
    // A carries the room above: blocked by the tiles, by nobody.
    edit.DeleteRoomFootprint(RoomAt(Footprint(0, 0, 0, 3, 3)));
    EXPECT_EQ(edit.m_EditType, Edit::EDIT_GROUND_ROOM_REMOVE);
    EXPECT_FALSE(edit.m_Valid);
    EXPECT_EQ(edit.m_TileCheck, Edit::TILES_BLOCKED);
    EXPECT_EQ(edit.m_InvalidatingObject, nullptr);
    edit.DeleteRoomFootprint(RoomAt(Footprint(0, 3, 0, 3, 3)));
    EXPECT_TRUE(edit.m_Valid);
    EXPECT_EQ(edit.m_TileCheck, Edit::TILES_FREE);
    edit.DeleteRoomFootprint(RoomAt(Footprint(1, 0, 0, 3, 3)));
    EXPECT_EQ(edit.m_EditType, Edit::EDIT_UPPER_ROOM_REMOVE);
    EXPECT_TRUE(edit.m_Valid);

    // Upstairs only over room floor of the ground storey.
    edit.AddRoomFootprint(Footprint(1, 3, 0, 3, 3));
    EXPECT_EQ(edit.m_EditType, Edit::EDIT_UPPER_ROOM_ADD);
    EXPECT_TRUE(edit.m_Valid);
    edit.AddRoomFootprint(Footprint(1, 4, 0, 3, 3));
    EXPECT_FALSE(edit.m_Valid);
    EXPECT_EQ(edit.m_TileCheck, Edit::TILES_BLOCKED);
    // Mended: a storey the house does not have lies outside the world.
    for (const int32_t storey : {2, -1}) {
        edit.AddRoomFootprint(Footprint(storey, 3, 0, 3, 3));
        EXPECT_FALSE(edit.m_Valid) << storey;
    }

    // A storey only on top, and only the top one taken away; the rectangle
    // is the ground rooms' bounds.
    edit.AddFloorFootprint(2);
    EXPECT_EQ(edit.m_EditType, Edit::EDIT_FLOOR_ADD);
    EXPECT_EQ(edit.m_Region, Footprint(2, 0, 0, 6, 3)) << Describe(edit.m_Region);
    EXPECT_TRUE(edit.m_Valid);
    edit.AddFloorFootprint(1);
    EXPECT_EQ(edit.m_EditType, Edit::EDIT_NONE);
    EXPECT_FALSE(edit.m_Valid);
    edit.DeleteFloorFootprint(1);
    EXPECT_EQ(edit.m_EditType, Edit::EDIT_FLOOR_REMOVE);
    EXPECT_TRUE(edit.m_Valid);
    edit.DeleteFloorFootprint(0);
    EXPECT_EQ(edit.m_EditType, Edit::EDIT_NONE);
    EXPECT_FALSE(edit.m_Valid);
}

// ---- resizes ----

// Room A over x 0-3, z 0-2; its outer wall x = 4 is dragged.
TEST_F(HouseEditFootprintTest, AResizeThroughAnOuterWallSetsItsStripAndMargins)
{
    BuildHouse({Footprint(0, 0, 0, 4, 3)});
    const std::shared_ptr<RoomWall> wall = WallBetween(Tile(4, 0, 0), Tile(4, 3, 0));
    ASSERT_NE(wall, nullptr);
    ASSERT_TRUE(wall->IsExterior());
    struct Case {
        const char* what;
        Footprint room;
        unsigned int kind;
        Footprint region;
        Footprint expanded;
        bool valid;
    } cases[] = {
        // Grown by a column: the strip, a column beyond it and a row at
        // either end of it (on every storey: here the one).
        {"grown", Footprint(0, 0, 0, 5, 3), Edit::EDIT_GROUND_ROOM_ADD, Footprint(0, 4, 0, 1, 3),
         Footprint(0, 4, -1, 2, 5), true},
        // Shrunk by a column: the strip and the column inside the new wall.
        {"shrunk", Footprint(0, 0, 0, 3, 3), Edit::EDIT_GROUND_ROOM_REMOVE, Footprint(0, 3, 0, 1, 3),
         Footprint(0, 2, 0, 2, 3), true},
        {"shrunk to two wide", Footprint(0, 0, 0, 2, 3), Edit::EDIT_GROUND_ROOM_REMOVE, Footprint(0, 2, 0, 2, 3),
         Footprint(0, 1, 0, 3, 3), false},
        // Past the opposite wall: a shape that can never be valid.
        {"dragged past the other wall", Footprint(0, 4, 0, 2, 3), Edit::EDIT_NONE, Footprint::Empty,
         Footprint::Empty, false},
    };
    for (const Case& c : cases) {
        const Footprint both[2] = {c.room, c.room};
        Edit edit;
        edit.ResizeRoomFootprint(wall, both);
        EXPECT_EQ(edit.m_EditType, c.kind) << c.what;
        EXPECT_EQ(edit.m_Region, c.region) << c.what << " " << Describe(edit.m_Region);
        EXPECT_EQ(edit.m_ExpandedRegion, c.expanded) << c.what << " " << Describe(edit.m_ExpandedRegion);
        EXPECT_EQ(edit.m_Valid, c.valid) << c.what;
        EXPECT_EQ(edit.m_Wall, wall) << c.what;
    }
    // Nothing is built from a missing wall or missing footprints.
    Edit edit;
    edit.ResizeRoomFootprint(nullptr, nullptr);
    EXPECT_EQ(edit.m_EditType, Edit::EDIT_NONE);
    EXPECT_EQ(edit.m_Region, Footprint::Empty);
    edit.DeleteRoomFootprint(nullptr);
    edit.DeletePoolFootprint(nullptr);
    edit.ResizePoolFootprint(PoolWall(), Footprint(0, 0, 0, 3, 3));
    EXPECT_EQ(edit.m_EditType, Edit::EDIT_NONE);
    EXPECT_FALSE(edit.m_Valid);
}

// Rooms A (x 0-2) and B (x 3-6) over z 0-2 share the wall x = 3, moved to
// x = 4: the strip is column 3, its margin column 4.
class HouseEditFootprintInnerWallTest : public HouseEditFootprintTest {
protected:
    void SetUp() override
    {
        HouseEditFootprintTest::SetUp();
        BuildHouse({Footprint(0, 0, 0, 3, 3), Footprint(0, 3, 0, 4, 3)});
        m_Wall = WallBetween(Tile(3, 0, 0), Tile(3, 3, 0));
        ASSERT_NE(m_Wall, nullptr);
        ASSERT_FALSE(m_Wall->IsExterior());
        const bool aFirst = m_Wall->GetRoom(0) == RoomAt(Footprint(0, 0, 0, 3, 3));
        m_Footprints[aFirst ? 0 : 1] = Footprint(0, 0, 0, 4, 3);
        m_Footprints[aFirst ? 1 : 0] = Footprint(0, 4, 0, 3, 3);
    }
    Edit Resize()
    {
        Edit edit;
        edit.ResizeRoomFootprint(m_Wall, m_Footprints);
        return edit;
    }

    std::shared_ptr<RoomWall> m_Wall;
    Footprint m_Footprints[2];
};

TEST_F(HouseEditFootprintInnerWallTest, TheStripPassesBetweenTheRoomsOnRoomFloor)
{
    Edit edit = Resize();
    EXPECT_EQ(edit.m_EditType, Edit::EDIT_INNER_WALL);
    EXPECT_EQ(edit.m_Region, Footprint(0, 3, 0, 1, 3)) << Describe(edit.m_Region);
    EXPECT_EQ(edit.m_ExpandedRegion, Footprint(0, 3, 0, 2, 3)) << Describe(edit.m_ExpandedRegion);
    EXPECT_TRUE(edit.m_Valid);
    unsigned int grown = 0;
    unsigned int shrunk = 0;
    for (const Edit::SpaceEdit& space : edit.m_Spaces) {
        grown += space.m_Type == Edit::SPACE_GROWN;
        shrunk += space.m_Type == Edit::SPACE_SHRUNK;
    }
    EXPECT_EQ(grown, 1u);
    EXPECT_EQ(shrunk, 1u);
    // The strip must be room floor.
    m_World.SetAttribute(Tile(3, 1, 0), 0u);
    edit.Validate();
    EXPECT_FALSE(edit.m_Valid);
    EXPECT_EQ(edit.m_TileCheck, Edit::TILES_BLOCKED);
}

TEST_F(HouseEditFootprintInnerWallTest, ADoorInUseBlocksTheMoveOnlyWhenItReachesIntoTheStrip)
{
    struct Case {
        const char* what;
        Tile tile;
        int facing;
        bool inUse;
        bool blocks;
    } cases[] = {
        // Covering columns 2 and 3: in the moved wall.
        {"in the moved wall, in use", Tile(3, 1, 0), 2, true, true},
        {"in the moved wall, idle", Tile(3, 1, 0), 2, false, false},
        // Covering columns 4 and 5: beside the strip, in its margin.
        {"beside the strip, in use", Tile(4, 1, 0), 0, true, false},
    };
    for (const Case& c : cases) {
        ClearObjects();
        MapObject& door = Object("OBJECT_EDITTEST_DOOR", c.tile, c.facing);
        door.SetStateNumber(c.inUse ? 1 : 0);
        const Edit edit = Resize();
        EXPECT_EQ(edit.m_Valid, !c.blocks) << c.what << " " << Describe(door.GetFootprint());
        EXPECT_EQ(edit.m_InvalidatingObject, c.blocks ? &door : nullptr) << c.what;
    }
    // A door across the strip's rows, in its margin column, crosses into it.
    ClearObjects();
    MapObject& across = Object("OBJECT_EDITTEST_DOOR", Tile(4, 1, 0), 1);
    across.SetStateNumber(1);
    ASSERT_EQ(across.GetFootprint().m_X, 4) << Describe(across.GetFootprint());
    EXPECT_EQ(Resize().m_InvalidatingObject, &across) << Describe(across.GetFootprint());
}

// ---- people and occupied tiles ----

// A 3 x 3 pool over x 2-4, z 2-4 being removed; a person standing on a
// tile counts as its occupant.
TEST_F(HouseEditFootprintTest, CleanersInARemovedPoolAreToleratedAndOthersBlockIt)
{
    BuildHouse({}, {Footprint(0, 2, 2, 3, 3)});
    const std::shared_ptr<Pool> pool = m_House->GetPools().front();
    MapObject& cleaner = Person("OBJECT_POOL_CLEANER", Tile(3, 3, 0));
    ASSERT_EQ(m_World.GetAttribute(Tile(3, 3, 0)) & 0x7000u, 0x1000u);
    Edit edit;
    for (int round = 0; round < 3; ++round) {
        edit.DeletePoolFootprint(pool);
        EXPECT_TRUE(edit.m_Valid) << round;
        EXPECT_EQ(edit.m_TileCheck, Edit::TILES_FREE) << round;
        ASSERT_EQ(edit.m_ZebTiles.size(), 1u) << round;
        EXPECT_EQ(edit.m_ZebTiles[0], Tile(3, 3, 0));
    }
    // Another person in it blocks it and is named, however often the edit
    // is judged.
    const uint32_t before = m_World.GetAttribute(Tile(2, 4, 0));
    MapObject& swimmer = Person("OBJECT_EDITTEST_ADULT", Tile(2, 4, 0));
    for (int round = 0; round < 3; ++round) {
        edit.Validate();
        EXPECT_FALSE(edit.m_Valid) << round;
        EXPECT_EQ(edit.m_InvalidatingObject, &swimmer) << round;
        EXPECT_EQ(edit.m_TileCheck, Edit::TILES_OCCUPIED) << round;
    }
    // Without the swimmer, an occupant of the cleaner's tile that the
    // cleaner does not account for still blocks it, with nobody named.
    m_Edit.m_People = {static_cast<EditPerson*>(&cleaner)};
    m_World.SetAttribute(Tile(2, 4, 0), before);
    edit.Validate();
    EXPECT_TRUE(edit.m_Valid);
    m_World.SetAttribute(Tile(3, 3, 0), m_World.GetAttribute(Tile(3, 3, 0)) + 0x1000u);
    edit.Validate();
    EXPECT_FALSE(edit.m_Valid);
    EXPECT_EQ(edit.m_InvalidatingObject, nullptr);
    EXPECT_EQ(edit.m_TileCheck, Edit::TILES_OCCUPIED);
}

// Chosen: of several blockers, the first in the scene's order of people and
// of objects is the one reported.
TEST_F(HouseEditFootprintTest, TheFirstBlockerInTheScenesOrderIsReported)
{
    BuildHouse({Footprint(0, 0, 0, 3, 3)});
    const std::shared_ptr<Room> room = m_House->GetRooms().front();
    MapObject& fixture = Object("OBJECT_EDITTEST_FIXTURE", Tile(0, 0, 0));
    MapObject& bed = Object("OBJECT_EDITTEST_BED", Tile(1, 0, 0));
    Occupy(bed, Tile(1, 0, 0));
    Edit edit;
    edit.DeleteRoomFootprint(room);
    EXPECT_EQ(edit.m_InvalidatingObject, &fixture);
    m_Edit.m_Objects = {&bed, &fixture};
    ++m_Edit.m_Changes;
    edit.Validate();
    EXPECT_EQ(edit.m_InvalidatingObject, &bed);

    // People are asked before objects.
    MapObject& first = Person("OBJECT_EDITTEST_ADULT", Tile(1, 1, 0));
    MapObject& second = Person("OBJECT_EDITTEST_ADULT", Tile(2, 2, 0));
    edit.Validate();
    EXPECT_EQ(edit.m_InvalidatingObject, &first);
    std::swap(m_Edit.m_People[0], m_Edit.m_People[1]);
    edit.Validate();
    EXPECT_EQ(edit.m_InvalidatingObject, &second);
}

// ---- objects that cannot move now ----

// Room A over x 0-2, z 0-2, grown through its outer wall x = 3 to x = 4:
// the strip is column 3, the margin columns 3-4 over rows -1 to 3.
TEST_F(HouseEditFootprintTest, ObjectsThatCannotMoveBlockByFootprintAnchorAndHeldSlot)
{
    BuildHouse({Footprint(0, 0, 0, 3, 3)});
    const std::shared_ptr<RoomWall> wall = WallBetween(Tile(3, 0, 0), Tile(3, 3, 0));
    ASSERT_NE(wall, nullptr);
    const Footprint grown[2] = {Footprint(0, 0, 0, 4, 3), Footprint(0, 0, 0, 4, 3)};
    struct Case {
        const char* what;
        const char* type;
        Tile tile;
        int facing;
        // The slot held is on this tile; Tile::NotSet for none.
        Tile held;
        bool blocks;
    } cases[] = {
        {"an idle bed in the strip (it moves)", "OBJECT_EDITTEST_BED", Tile(3, 1, 0), 0, Tile::NotSet, false},
        {"a bed in use in the strip", "OBJECT_EDITTEST_BED", Tile(3, 1, 0), 0, Tile(3, 1, 0), true},
        {"a bed in use beyond the margin", "OBJECT_EDITTEST_BED", Tile(5, 1, 0), 0, Tile(5, 1, 0), false},
        {"a fixture in the strip", "OBJECT_EDITTEST_FIXTURE", Tile(3, 2, 0), 0, Tile::NotSet, true},
        {"a fixture in the margin", "OBJECT_EDITTEST_FIXTURE", Tile(4, 2, 0), 0, Tile::NotSet, false},
        {"a bed in use whose held slot is in the strip", "OBJECT_EDITTEST_BED", Tile(5, 1, 0), 0, Tile(3, 1, 0),
         true},
        // The pool tile in front of a poolside light: (4, 6), then (4, 3) in
        // the margin.
        {"a pool light in use by a pool off the margin", "OBJECT_EDITTEST_POOLLIGHT", Tile(4, 5, 0), 1,
         Tile(4, 5, 0), false},
        {"a pool light in use by a pool in the margin", "OBJECT_EDITTEST_POOLLIGHT", Tile(4, 4, 0), 3,
         Tile(4, 4, 0), true},
    };
    for (const Case& c : cases) {
        ClearObjects();
        MapObject& object = Object(c.type, c.tile, c.facing);
        if (c.held != Tile::NotSet)
            Occupy(object, c.held);
        Edit edit;
        edit.ResizeRoomFootprint(wall, grown);
        EXPECT_EQ(edit.m_Valid, !c.blocks) << c.what << " " << Describe(object.GetFootprint());
        EXPECT_EQ(edit.m_InvalidatingObject, c.blocks ? &object : nullptr) << c.what;
    }
}

// A cot preparing a baby may pass wholly into the other room with a moved
// inner wall, but stops every other edit over it.
TEST_F(HouseEditFootprintInnerWallTest, ACotPreparingABabyPassesOnlyWithAnInnerWall)
{
    MapObject& cot = Object("OBJECT_EDITTEST_COT", Tile(3, 1, 0));
    cot.SetRecord(ObjectRecord(m_SaveDatabase.CreateObject()));
    cot.SetPersistentValue("infant_ready_for_maz", true);
    ASSERT_TRUE(cot.CotIsBuildingBaby());
    EXPECT_TRUE(Resize().m_Valid);
    Edit edit;
    edit.DeleteRoomFootprint(RoomAt(Footprint(0, 3, 0, 4, 3)));
    EXPECT_FALSE(edit.m_Valid);
    EXPECT_EQ(edit.m_InvalidatingObject, &cot);
}

// A painting hangs inside A on its outer wall x = 3 (A over x 0-2, z 0-2).
TEST_F(HouseEditFootprintTest, ObjectsOnAMovedWallMustBeFreeToMoveWithIt)
{
    BuildHouse({Footprint(0, 0, 0, 3, 3)});
    const std::shared_ptr<RoomWall> wall = WallBetween(Tile(3, 0, 0), Tile(3, 3, 0));
    ASSERT_NE(wall, nullptr);
    MapObject& painting = Object("OBJECT_EDITTEST_PAINTING", Tile(2, 1, 0), 2);
    ASSERT_TRUE(BuildMode::IsObjectOnWall(painting, wall->GetFrom(), wall->GetTo(), true));
    const Footprint grown[2] = {Footprint(0, 0, 0, 4, 3), Footprint(0, 0, 0, 4, 3)};
    Edit edit;
    edit.ResizeRoomFootprint(wall, grown);
    EXPECT_TRUE(edit.m_Valid);
    Occupy(painting, Tile(1, 1, 0));
    edit.Validate();
    EXPECT_FALSE(edit.m_Valid);
    EXPECT_EQ(edit.m_InvalidatingObject, &painting);
}

// ---- the verdict on each object ----

TEST_F(HouseEditFootprintTest, ValidateObjectAfterAddingAndRemovingGroundRooms)
{
    // A new room over x 2-4, z 2-4 on open ground; the grid shows it added.
    BuildHouse({});
    Edit added;
    added.AddRoomFootprint(Footprint(0, 2, 2, 3, 3));
    ASSERT_TRUE(added.m_Valid);
    Paint(0, {"",
              "",
              "..rrr",
              "..rrr",
              "..rrr"});
    struct Case {
        const char* what;
        const char* type;
        Tile tile;
        int facing;
        int verdict;
    } cases[] = {
        {"an outdoor bench now inside", "OBJECT_EDITTEST_BENCH", Tile(3, 3, 0), 0, Edit::OBJECT_DISPLACED},
        {"a lamp that stands anywhere", "OBJECT_EDITTEST_LAMP", Tile(3, 3, 0), 0, Edit::OBJECT_UNTOUCHED},
        {"a bed now inside", "OBJECT_EDITTEST_BED", Tile(3, 3, 0), 0, Edit::OBJECT_UNTOUCHED},
        {"a sofa across the new wall", "OBJECT_EDITTEST_SOFA", Tile(1, 3, 0), 0, Edit::OBJECT_READD},
        // Outside the room, in its margin: the room it stands by changed.
        {"a bench beside the new room", "OBJECT_EDITTEST_BENCH", Tile(1, 3, 0), 0, Edit::OBJECT_READD},
        {"a bench far off", "OBJECT_EDITTEST_BENCH", Tile(7, 7, 0), 0, Edit::OBJECT_UNTOUCHED},
        {"a puddle (not selectable)", "OBJECT_EDITTEST_PUDDLE", Tile(3, 3, 0), 0, Edit::OBJECT_UNTOUCHED},
    };
    for (const Case& c : cases) {
        MapObject& object = Object(c.type, c.tile, c.facing);
        EXPECT_EQ(added.ValidateObject(&object), c.verdict) << c.what << " " << Describe(object.GetFootprint());
    }
    MapObject& kettle = Object("OBJECT_EDITTEST_KETTLE", Tile(3, 3, 0));
    MapObject& bench = Object("OBJECT_EDITTEST_BENCH", Tile(3, 3, 0));
    kettle.SetBenchtopParent(&bench);
    EXPECT_EQ(added.ValidateObject(&kettle), Edit::OBJECT_UNTOUCHED);
    kettle.SetBenchtopParent(nullptr);
    EXPECT_EQ(added.ValidateObject(nullptr), Edit::OBJECT_UNTOUCHED);

    // The same room removed again: what needs a room must go.
    BuildHouse({Footprint(0, 2, 2, 3, 3)});
    Edit removed;
    removed.DeleteRoomFootprint(m_House->GetRooms().front());
    ASSERT_TRUE(removed.m_Valid);
    Paint(0, {});
    EXPECT_EQ(removed.ValidateObject(&Object("OBJECT_EDITTEST_BED", Tile(3, 3, 0))), Edit::OBJECT_DISPLACED);
    EXPECT_EQ(removed.ValidateObject(&Object("OBJECT_EDITTEST_BENCH", Tile(3, 3, 0))), Edit::OBJECT_UNTOUCHED);
    EXPECT_EQ(removed.ValidateObject(&Object("OBJECT_EDITTEST_LAMP", Tile(3, 3, 0))), Edit::OBJECT_UNTOUCHED);
}

TEST_F(HouseEditFootprintInnerWallTest, ValidateObjectAfterMovingTheInnerWall)
{
    const Edit edit = Resize();
    ASSERT_TRUE(edit.m_Valid);
    // Column 3 now belongs to A; the grid stays room floor throughout.
    struct Case {
        const char* what;
        const char* type;
        Tile tile;
        int facing;
        bool inUse;
        int verdict;
    } cases[] = {
        {"a bed that passed to A", "OBJECT_EDITTEST_BED", Tile(3, 1, 0), 0, false, Edit::OBJECT_UNTOUCHED},
        {"a bed in B beside the wall", "OBJECT_EDITTEST_BED", Tile(4, 1, 0), 0, false, Edit::OBJECT_READD},
        {"a bed in use in B beside the wall", "OBJECT_EDITTEST_BED", Tile(4, 1, 0), 0, true,
         Edit::OBJECT_UNTOUCHED},
        {"a bed deeper in B", "OBJECT_EDITTEST_BED", Tile(5, 1, 0), 0, false, Edit::OBJECT_UNTOUCHED},
        {"a bed in A", "OBJECT_EDITTEST_BED", Tile(2, 1, 0), 0, false, Edit::OBJECT_UNTOUCHED},
        // A door over columns 3 and 4, in the wall's new line.
        {"a door in the new wall", "OBJECT_EDITTEST_DOOR", Tile(4, 1, 0), 2, false, Edit::OBJECT_READD},
        // A window over columns 4 and 5 reaches no column of the strip; one
        // across the rows in column 4 reaches into its rows.
        {"a window beside the strip", "OBJECT_EDITTEST_WINDOW", Tile(4, 1, 0), 0, false, Edit::OBJECT_UNTOUCHED},
        {"a window across the rows", "OBJECT_EDITTEST_WINDOW", Tile(4, 1, 0), 1, false, Edit::OBJECT_READD},
    };
    for (const Case& c : cases) {
        MapObject& object = Object(c.type, c.tile, c.facing);
        if (c.inUse)
            Occupy(object, c.tile);
        EXPECT_EQ(edit.ValidateObject(&object), c.verdict) << c.what << " " << Describe(object.GetFootprint());
    }
}

// A pool over x 2-4, z 2-4.
TEST_F(HouseEditFootprintTest, ValidateObjectAfterPoolEdits)
{
    BuildHouse({}, {Footprint(0, 2, 2, 3, 3)});
    Edit removed;
    removed.DeletePoolFootprint(m_House->GetPools().front());
    ASSERT_TRUE(removed.m_Valid);
    // Puddles and their cleaner go with the pool; a light at its rim stays
    // and is added again.
    EXPECT_EQ(removed.ValidateObject(&Object("OBJECT_EDITTEST_PUDDLE", Tile(3, 3, 0))), Edit::OBJECT_DISPLACED);
    EXPECT_EQ(removed.ValidateObject(&Person("OBJECT_PEE_CLEANER", Tile(2, 2, 0))), Edit::OBJECT_DISPLACED);
    EXPECT_EQ(removed.ValidateObject(&Object("OBJECT_EDITTEST_POOLLIGHT", Tile(3, 1, 0), 1)), Edit::OBJECT_READD);
    EXPECT_EQ(removed.ValidateObject(&Object("OBJECT_EDITTEST_PUDDLE", Tile(6, 6, 0))), Edit::OBJECT_UNTOUCHED);

    // A pool added beside it (x 5-7): what stands in it leaves, what stands
    // at its rim is added again, what stands further off stays.
    Edit added;
    added.AddPoolFootprint(Footprint(0, 5, 2, 3, 3));
    ASSERT_TRUE(added.m_Valid);
    EXPECT_EQ(added.ValidateObject(&Object("OBJECT_EDITTEST_BENCH", Tile(6, 3, 0))), Edit::OBJECT_DISPLACED);
    EXPECT_EQ(added.ValidateObject(&Object("OBJECT_EDITTEST_BENCH", Tile(8, 3, 0))), Edit::OBJECT_READD);
    EXPECT_EQ(added.ValidateObject(&Object("OBJECT_EDITTEST_BENCH", Tile(8, 8, 0))), Edit::OBJECT_UNTOUCHED);
}

// ---- the pool's rim ----

// A 3 x 3 pool over x 4-6, z 2-4.
TEST_F(HouseEditFootprintTest, APoolWallCollectsThePoolsideObjectsAlongItsStretch)
{
    BuildHouse({}, {Footprint(0, 4, 2, 3, 3)});
    const std::shared_ptr<Pool> pool = m_House->GetPools().front();
    // The stretch along z = 2, the pool's low rows.
    int32_t index = -1;
    for (size_t i = 0; i < pool->GetEdges().size(); ++i) {
        const Pool::PoolEdge& edge = pool->GetEdges()[i];
        if (edge.m_Start.m_Z == 2 && edge.m_End.m_Z == 2)
            index = int32_t(i);
    }
    ASSERT_GE(index, 0);
    // Lights at the rim (z = 1) facing the water, in the scene's order; one
    // by no stretch of this pool, and a bed on the rim that is no poolside
    // object.
    MapObject& first = Object("OBJECT_EDITTEST_POOLLIGHT", Tile(6, 1, 0), 1);
    Object("OBJECT_EDITTEST_POOLLIGHT", Tile(1, 1, 0), 1);
    Object("OBJECT_EDITTEST_BED", Tile(5, 1, 0), 3);
    MapObject& second = Object("OBJECT_EDITTEST_POOLLIGHT", Tile(4, 1, 0), 1);
    ASSERT_TRUE(BuildMode::InValidRoom(first));
    const PoolWall wall{pool, index};
    EXPECT_TRUE(bool(wall));
    std::vector<MapObject*> out = {&first};
    wall.CollectObjects(out);
    EXPECT_EQ(out, (std::vector<MapObject*>{&first, &second}));
    // A stretch the pool no longer has, and no pool: nothing.
    PoolWall{pool, int32_t(pool->GetEdges().size())}.CollectObjects(out);
    EXPECT_TRUE(out.empty());
    const PoolWall none;
    EXPECT_FALSE(bool(none));
    out = {&first};
    none.CollectObjects(out);
    EXPECT_TRUE(out.empty());

    // The pool grown by that stretch, a row towards the lights: its strip,
    // with the row beyond and the columns at its ends kept clear.
    Edit edit;
    edit.ResizePoolFootprint(wall, Footprint(1, 4, 1, 3, 4));
    EXPECT_EQ(edit.m_EditType, Edit::EDIT_POOL_ADD);
    EXPECT_EQ(edit.m_PoolWall.m_EdgeIndex, index);
    EXPECT_EQ(edit.m_Spaces[0].m_NewFootprint, Footprint(0, 4, 1, 3, 4));
    EXPECT_EQ(edit.m_Region, Footprint(0, 4, 1, 3, 1)) << Describe(edit.m_Region);
    EXPECT_EQ(edit.m_ExpandedRegion, Footprint(0, 3, 0, 5, 2)) << Describe(edit.m_ExpandedRegion);
    EXPECT_TRUE(edit.m_Valid);
    // A light in use stops it.
    Occupy(first, Tile(6, 0, 0));
    edit.Validate();
    EXPECT_FALSE(edit.m_Valid);
    EXPECT_EQ(edit.m_InvalidatingObject, &first);
}

// ---- bad input ----

TEST_F(HouseEditFootprintTest, ExtremeFootprintsAreRefusedWithoutWrappingOrStalling)
{
    BuildHouse({Footprint(0, 0, 0, 3, 3)}, {Footprint(0, 5, 0, 3, 3)});
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const Footprint extremes[] = {
        Footprint(0, kMin, kMin, kMax, kMax),
        Footprint(0, kMax, kMax, kMax, kMax),
        Footprint(0, 0, 0, kMax, kMax),
        Footprint(kMax, 0, 0, 3, 3),
        Footprint(0, 0, 0, -5, 3),
        Footprint::Empty,
    };
    MapObject& bed = Object("OBJECT_EDITTEST_BED", Tile(1, 1, 0));
    for (const Footprint& extreme : extremes) {
        Edit edit;
        edit.AddRoomFootprint(extreme);
        EXPECT_FALSE(edit.m_Valid) << Describe(extreme);
        edit.AddPoolFootprint(extreme);
        EXPECT_FALSE(edit.m_Valid) << Describe(extreme);
        const Footprint both[2] = {extreme, extreme};
        edit.ResizeRoomFootprint(WallBetween(Tile(3, 0, 0), Tile(3, 3, 0)), both);
        EXPECT_FALSE(edit.m_Valid) << Describe(extreme);
        // Judging objects against it, or a footprint against the edit,
        // stays within a lot's reach.
        EXPECT_GE(edit.ValidateObject(&bed), 0);
        edit.AddRoomFootprint(Footprint(0, 0, 4, 3, 3));
        (void)edit.IsObjectInEditedSpace(extreme);
        (void)edit.GetSpaceEditTypeForObject(extreme);
    }
}

// ---- the edit as a value ----

TEST_F(HouseEditFootprintTest, ACopyKeepsTheVerdictAndSharesTheSpaces)
{
    BuildHouse({Footprint(0, 0, 0, 3, 3)});
    const std::shared_ptr<Room> room = m_House->GetRooms().front();
    MapObject& person = Person("OBJECT_EDITTEST_ADULT", Tile(1, 1, 0));
    Edit edit;
    edit.DeleteRoomFootprint(room);
    const Edit copy = edit;
    EXPECT_EQ(copy.m_Spaces[0].m_Room, room);
    EXPECT_EQ(copy.m_InvalidatingObject, &person);
    EXPECT_EQ(copy.m_Valid, edit.m_Valid);
    EXPECT_EQ(copy.m_Region, edit.m_Region);
    // Rebuilding resets everything first.
    edit.AddRoomFootprint(Footprint(0, 4, 4, 3, 3));
    EXPECT_EQ(edit.m_Spaces[0].m_Room, nullptr);
    EXPECT_EQ(edit.m_Spaces[0].m_OldFootprint, Footprint::Empty);
    EXPECT_TRUE(edit.m_Valid);
    EXPECT_EQ(copy.m_Spaces[0].m_Room, room);
}

} // namespace
} // namespace qf::app
