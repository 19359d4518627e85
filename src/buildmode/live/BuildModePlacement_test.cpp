// Build mode's placement rules and snapping over small lots drawn as grids of
// tile bits, with the house's rooms, walls and pools where a rule reads them.
#include "buildmode/live/BuildMode.h"

#include "house/live/HouseTestSupport.h"
#include "house/live/Pool.h"
#include "house/live/RoomWall.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Vectormath::Aos::Point3;

// The scene the rules read: its placed objects in order and the tiles people
// stand on.
class PlacementScene final : public IPlacedObjectScene {
public:
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    ZebWorld* GetZebWorld() const override { return m_World; }
    void VisitMapObjects(const std::function<void(MapObject&)>& visit) const override
    {
        for (const qf::Ref<MapObject>& object : m_Objects)
            visit(*object);
    }
    MapObject* GetObjectAt(const Tile& tile, bool) const override
    {
        for (const qf::Ref<MapObject>& object : m_Objects)
            if (object->ContainsTile(tile))
                return object.get();
        return nullptr;
    }
    void GetObjectsWithFlagsAt(const Tile& tile, uint32_t objectFlags, int32_t, std::vector<MapObject*>& out,
                               bool) const override
    {
        out.clear();
        for (const qf::Ref<MapObject>& object : m_Objects)
            if (object->ContainsTile(tile) && object->HasObjectFlag(objectFlags))
                out.push_back(object.get());
    }
    bool IsZebAt(const Point3& point, const ZebObject*) const override
    {
        const Tile tile = WorldToTile(point);
        return m_Zebs.count({tile.m_X, tile.m_Z}) != 0;
    }

    ZebWorld* m_World = nullptr;
    std::vector<qf::Ref<MapObject>> m_Objects;
    std::set<std::pair<int32_t, int32_t>> m_Zebs;
};

class BuildModePlacementTest : public test::HouseTest {
protected:
    void SetUp() override
    {
        HouseTest::SetUp();
        ASSERT_TRUE(LoadTypes());
        m_Placed.m_World = &m_World;
        IPlacedObjectScene::SetCurrent(&m_Placed);
    }
    void TearDown() override
    {
        m_Placed.m_Objects.clear();
        HouseTest::TearDown();
    }

    // Paints the storey from rows of characters (row = z, column = x, from
    // tile (0, 0)); every other tile of the lot is 0. '.' grass, 'r' room
    // floor, 'w' pool water, 'p' pool paving, '#' walled in, 'n' no floor,
    // 'o' room floor marked occupied; 'D' and 'W' room floor with a door or
    // window bit.
    void Paint(int32_t storey, std::initializer_list<const char*> rows)
    {
        for (int32_t z = 0; z < kLotTiles; ++z)
            for (int32_t x = 0; x < kLotTiles; ++x)
                m_World.SetAttribute(Tile(x, z, storey), 0u);
        int32_t z = 0;
        for (const char* row : rows) {
            for (int32_t x = 0; row[x] != '\0'; ++x) {
                uint32_t bits = 0;
                switch (row[x]) {
                case 'r': bits = BuildMode::kTileRoomFloor; break;
                case 'w': bits = BuildMode::kTilePoolWater; break;
                case 'p': bits = BuildMode::kTilePoolPaving; break;
                case '#': bits = BuildMode::kTileWalls; break;
                case 'n': bits = BuildMode::kTileNoFloor; break;
                case 'o': bits = BuildMode::kTileRoomFloor | BuildMode::kTileOccupied; break;
                case 'D': bits = BuildMode::kTileRoomFloor | BuildMode::kTileDoor; break;
                case 'W': bits = BuildMode::kTileRoomFloor | BuildMode::kTileWindow; break;
                default: break;
                }
                m_World.SetAttribute(Tile(x, z, storey), bits);
            }
            ++z;
        }
    }

    // A house of the rooms (and pools), built with its walls; the grid is
    // painted by the test afterwards.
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

    // An object of the test type on the tile, centred and facing as given;
    // listed in the scene when asked.
    MapObject& Object(const char* type, const Tile& tile, int facing, bool listed = false)
    {
        qf::Ref<MapObject> object = Place(type, tile, facing);
        m_Unlisted.push_back(object);
        if (listed)
            m_Placed.m_Objects.push_back(object);
        return *object;
    }

    bool LoadTypes()
    {
        static const std::string s_Folder = [] {
            const std::string folder = zt::MakeTempDir("placement-types");
            zt::WriteFile(folder + "/objects.sb", BuildTypes());
            return folder;
        }();
        static const std::shared_ptr<PosixFileSystem> s_Files = std::make_shared<PosixFileSystem>();
        VFS::GetVFS()->Mount(s_Files, CString(s_Folder.c_str()), "/placement_types");
        return m_Factory->GetObjectsDatabase().Reload(CString("/placement_types/objects.sb")) &&
               m_Factory->GetObjectType(Symbol("OBJECT_PLACETEST_BED")) != nullptr;
    }

    static std::string BuildTypes()
    {
        test::DefinitionsDatabaseBuilder types;
        types.DeclareEnum("ObjectFlags", {"Object", "Selectable", "BuildSelectable", "BuildWall", "BuildPool",
                                          "BuildPoolside", "BuildAnywhere", "BuildOutside", "BuildNoPool"});
        types.DeclareEnum("FootprintFlags", {"Static", "None"});
        types.AddObjectType("OBJECT_PLACETEST_BED", nullptr, {"Object", "BuildSelectable"});
        types.AddObjectType("OBJECT_PLACETEST_SOFA", nullptr, {"Object", "BuildSelectable"}, 2, 1);
        types.AddObjectType("OBJECT_PLACETEST_BENCH", nullptr, {"Object", "BuildOutside"});
        types.AddObjectType("OBJECT_PLACETEST_FLOAT", nullptr, {"Object", "BuildPool"});
        types.AddObjectType("OBJECT_PLACETEST_LAMP", nullptr, {"Object", "BuildAnywhere"});
        types.AddObjectType("OBJECT_PLACETEST_STOOL", nullptr, {"Object", "BuildNoPool"});
        types.AddObjectType("OBJECT_PLACETEST_PAINTING", nullptr, {"Object", "BuildWall"});
        serialization::Object clock = types.AddObjectType("OBJECT_PLACETEST_CLOCK", nullptr, {"Object", "BuildWall"});
        clock.GetOrCreateObject("extra")
            .GetOrCreateArray("additional_rotations", serialization::FieldType(serialization::TYPE_INT32, 0), 1)
            .Set<int32_t>(0, 90);
        // A ladder two tiles deep whose second tile lies at the pool's edge.
        serialization::Object ladder
            = types.AddObjectType("OBJECT_PLACETEST_LADDER", nullptr, {"Object", "BuildPoolside"}, 1, 2);
        ladder.GetOrCreateObject("extra").Set<int32_t>("poolside_anchor_z", 1);
        types.AddObjectType("OBJECT_PLACETEST_DOOR", "OBJECT_ABSTRACT_DOOR", {"Object", "BuildWall"}, 2, 1);
        types.AddObjectType("OBJECT_PLACETEST_WINDOW", "OBJECT_ABSTRACT_WINDOW", {"Object"}, 2, 1);
        return types.Image("object_types", 1);
    }

    PlacementScene m_Placed;
    std::vector<qf::Ref<MapObject>> m_Unlisted;
};

std::string Where(const Tile& tile)
{
    return std::to_string(tile.m_X) + "," + std::to_string(tile.m_Z) + "," + std::to_string(tile.m_Floor);
}

TEST_F(BuildModePlacementTest, ValidPositionsFollowTheTypesRequiredAndForbiddenBits)
{
    Paint(0, {"rrr..pwwp",
              "rn#..pwwp",
              "rrr..pppp"});
    m_Placed.m_Zebs.insert({2, 2});
    Object("OBJECT_PLACETEST_BED", Tile(0, 2, 0), 0, true);
    struct Case {
        const char* type;
        Tile tile;
        bool valid;
    } cases[] = {
        // No flags: room floor only.
        {"OBJECT_PLACETEST_BED", Tile(0, 0, 0), true},
        {"OBJECT_PLACETEST_BED", Tile(3, 0, 0), false},
        {"OBJECT_PLACETEST_BED", Tile(6, 0, 0), false},
        {"OBJECT_PLACETEST_BED", Tile(1, 1, 0), false},
        {"OBJECT_PLACETEST_BED", Tile(2, 1, 0), false},
        // A person or an object on the tile blocks it.
        {"OBJECT_PLACETEST_BED", Tile(2, 2, 0), false},
        {"OBJECT_PLACETEST_BED", Tile(0, 2, 0), false},
        // Every tile of the footprint counts.
        {"OBJECT_PLACETEST_SOFA", Tile(1, 0, 0), true},
        {"OBJECT_PLACETEST_SOFA", Tile(2, 0, 0), false},
        // Outside: neither room floor nor water.
        {"OBJECT_PLACETEST_BENCH", Tile(3, 0, 0), true},
        {"OBJECT_PLACETEST_BENCH", Tile(5, 0, 0), true},
        {"OBJECT_PLACETEST_BENCH", Tile(0, 0, 0), false},
        {"OBJECT_PLACETEST_BENCH", Tile(6, 0, 0), false},
        // In the pool only.
        {"OBJECT_PLACETEST_FLOAT", Tile(6, 1, 0), true},
        {"OBJECT_PLACETEST_FLOAT", Tile(5, 1, 0), false},
        {"OBJECT_PLACETEST_FLOAT", Tile(0, 0, 0), false},
        // Anywhere but water and missing floor.
        {"OBJECT_PLACETEST_LAMP", Tile(0, 0, 0), true},
        {"OBJECT_PLACETEST_LAMP", Tile(4, 2, 0), true},
        {"OBJECT_PLACETEST_LAMP", Tile(7, 0, 0), false},
        {"OBJECT_PLACETEST_LAMP", Tile(1, 1, 0), false},
        // Off the lot, and on a storey without a layer.
        {"OBJECT_PLACETEST_LAMP", Tile(-1, 0, 0), false},
        {"OBJECT_PLACETEST_LAMP", Tile(0, 0, 5), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildMode::IsValidPosition(Type(c.type), c.tile), c.valid) << c.type << " at " << Where(c.tile);
    EXPECT_FALSE(BuildMode::IsValidPosition(nullptr, Tile(0, 0, 0)));
}

TEST_F(BuildModePlacementTest, TheSpiralSearchWalksItsLegsInOrderAndRestoresTheTileWhenNothingIsFree)
{
    const ObjectType* bed = Type("OBJECT_PLACETEST_BED");
    // The spiral around (5, 5): (5, 4), then (6, 4), (6, 5), (6, 6), (5, 6),
    // (4, 6), (4, 5), (4, 4), (4, 3), ...
    struct Case {
        std::vector<Tile> free;
        Tile found;
    } cases[] = {
        {{Tile(5, 5, 0), Tile(5, 4, 0)}, Tile(5, 5, 0)},
        {{Tile(5, 4, 0), Tile(6, 4, 0)}, Tile(5, 4, 0)},
        {{Tile(6, 5, 0), Tile(5, 6, 0)}, Tile(6, 5, 0)},
        {{Tile(4, 4, 0), Tile(4, 3, 0)}, Tile(4, 4, 0)},
        {{Tile(4, 3, 0), Tile(7, 7, 0)}, Tile(4, 3, 0)},
        // Ten rings out.
        {{Tile(15, 15, 0)}, Tile(15, 15, 0)},
    };
    for (const Case& c : cases) {
        Paint(0, {});
        for (const Tile& free : c.free)
            m_World.SetAttribute(free, BuildMode::kTileRoomFloor);
        Tile tile(5, 5, 0);
        EXPECT_TRUE(BuildMode::FindValidObjectPosition(bed, tile)) << Where(c.found);
        EXPECT_EQ(tile, c.found) << Where(tile);
    }
    Paint(0, {});
    Tile tile(5, 5, 0);
    EXPECT_FALSE(BuildMode::FindValidObjectPosition(bed, tile));
    EXPECT_EQ(tile, Tile(5, 5, 0));
}

// A wall along z at x = 3 from z = 0 to z = 4: tiles x = 2 and x = 3 touch it.
TEST_F(BuildModePlacementTest, ObjectsHangOnAWallFacingAwayOrByTheirAdditionalRotations)
{
    const Tile a(3, 0, 0);
    const Tile b(3, 4, 0);
    struct Case {
        const char* type;
        Tile tile;
        int facing;
        bool onWall;
    } cases[] = {
        {"OBJECT_PLACETEST_PAINTING", Tile(3, 1, 0), 0, true},
        {"OBJECT_PLACETEST_PAINTING", Tile(2, 1, 0), 2, true},
        // Facing into the wall, or along it.
        {"OBJECT_PLACETEST_PAINTING", Tile(3, 1, 0), 2, false},
        {"OBJECT_PLACETEST_PAINTING", Tile(3, 1, 0), 1, false},
        // Not touching it.
        {"OBJECT_PLACETEST_PAINTING", Tile(4, 1, 0), 0, false},
        {"OBJECT_PLACETEST_PAINTING", Tile(3, 4, 0), 0, false},
        // A rotation of 90 degrees from facing +x turns it to face -z.
        {"OBJECT_PLACETEST_CLOCK", Tile(3, 1, 0), 0, true},
        {"OBJECT_PLACETEST_CLOCK", Tile(3, 1, 0), 3, true},
        {"OBJECT_PLACETEST_CLOCK", Tile(3, 1, 0), 1, false},
        {"OBJECT_PLACETEST_CLOCK", Tile(3, 1, 0), 2, false},
        // A door straddles the wall.
        {"OBJECT_PLACETEST_DOOR", Tile(2, 2, 0), 0, true},
        {"OBJECT_PLACETEST_DOOR", Tile(3, 2, 0), 2, true},
        {"OBJECT_PLACETEST_DOOR", Tile(3, 2, 0), 0, false},
    };
    for (const Case& c : cases) {
        MapObject& object = Object(c.type, c.tile, c.facing);
        const std::string what = std::string(c.type) + " at " + Where(c.tile) + " facing " + std::to_string(c.facing);
        EXPECT_EQ(BuildMode::IsObjectOnWall(object, a, b, true), c.onWall) << what;
        // Walked from either end alike.
        EXPECT_EQ(BuildMode::IsObjectOnWall(object, b, a, true), c.onWall) << what;
    }
    // An object tinted as invalidly placed is refused only when asked.
    MapObject& painting = Object("OBJECT_PLACETEST_PAINTING", Tile(3, 1, 0), 0);
    painting.SetRuntimeFlag(BuildMode::kFlagInvalidPlacement, true);
    EXPECT_FALSE(BuildMode::IsObjectOnWall(painting, a, b, true));
    EXPECT_TRUE(BuildMode::IsObjectOnWall(painting, a, b, false));
    // Build mode answers the world with the same rule.
    const BuildMode mode;
    EXPECT_TRUE(mode.IsObjectOnWall(&painting, a, b, false));
    EXPECT_FALSE(mode.IsObjectOnWall(nullptr, a, b, false));
}

TEST_F(BuildModePlacementTest, DoorsAndWindowsOnOneWallLineNeedAFreeTileBetweenThem)
{
    // Windows in the wall along x at z = 1, facing -z: each covers the tiles
    // on both sides of the wall.
    Paint(0, {"rWWWWWWr",
              "rWWWWWWr"});
    MapObject& first = Object("OBJECT_PLACETEST_WINDOW", Tile(2, 1, 0), 3, true);
    ASSERT_EQ(first.GetFootprint(), Footprint(0, 2, 0, 1, 2));
    struct Case {
        int32_t x;
        int facing;
        bool valid;
    } cases[] = {
        // Adjacent: no tile between them.
        {3, 3, false},
        {1, 3, false},
        // One free tile between them.
        {4, 3, true},
        {0, 3, true},
        // Across the other axis: another wall line.
        {3, 0, true},
    };
    for (const Case& c : cases) {
        MapObject& other = Object("OBJECT_PLACETEST_WINDOW", Tile(c.x, 1, 0), c.facing);
        EXPECT_EQ(BuildMode::IsPositionValidForWallModification(other), c.valid)
            << "x " << c.x << " facing " << c.facing;
    }
    // Without a door or window bit near it nothing is compared.
    Paint(0, {"rrrrrrrr",
              "rrrrrrrr"});
    EXPECT_TRUE(BuildMode::IsPositionValidForWallModification(Object("OBJECT_PLACETEST_WINDOW", Tile(3, 1, 0), 3)));
}

TEST_F(BuildModePlacementTest, AllowedSitesFollowTheRoomsAndThePool)
{
    // Two rooms side by side (x 0-1 and 2-3), a pool with its paving ring
    // outdoors.
    BuildHouse({Footprint(0, 0, 0, 2, 3), Footprint(0, 2, 0, 2, 3)});
    Paint(0, {"rrrr.....",
              "rrrr.pppp",
              "rrrn.pwwp",
              ".....pwwp",
              ".....pppp"});
    struct Case {
        const char* type;
        Tile tile;
        int facing;
        bool valid;
    } cases[] = {
        {"OBJECT_PLACETEST_BED", Tile(0, 0, 0), 0, true},
        {"OBJECT_PLACETEST_BED", Tile(4, 0, 0), 0, false},
        // The sofa covers its tile and the one at x - 1: straddling two
        // rooms, or a room and the outdoors, is refused.
        {"OBJECT_PLACETEST_SOFA", Tile(1, 0, 0), 0, true},
        {"OBJECT_PLACETEST_SOFA", Tile(3, 0, 0), 0, true},
        {"OBJECT_PLACETEST_SOFA", Tile(2, 0, 0), 0, false},
        {"OBJECT_PLACETEST_SOFA", Tile(4, 0, 0), 0, false},
        // A tile without floor.
        {"OBJECT_PLACETEST_BED", Tile(3, 2, 0), 0, false},
        {"OBJECT_PLACETEST_LAMP", Tile(3, 2, 0), 0, false},
        {"OBJECT_PLACETEST_LAMP", Tile(4, 0, 0), 0, true},
        {"OBJECT_PLACETEST_LAMP", Tile(6, 2, 0), 0, false},
        {"OBJECT_PLACETEST_FLOAT", Tile(6, 2, 0), 0, true},
        {"OBJECT_PLACETEST_FLOAT", Tile(5, 2, 0), 0, false},
        {"OBJECT_PLACETEST_BENCH", Tile(4, 0, 0), 0, true},
        {"OBJECT_PLACETEST_BENCH", Tile(0, 0, 0), 0, false},
        {"OBJECT_PLACETEST_BENCH", Tile(6, 2, 0), 0, false},
        {"OBJECT_PLACETEST_STOOL", Tile(6, 2, 0), 0, false},
        {"OBJECT_PLACETEST_STOOL", Tile(0, 0, 0), 0, true},
        // The ladder's anchor (its second tile, facing +z) on the paving with
        // the water in front of it.
        {"OBJECT_PLACETEST_LADDER", Tile(6, 0, 0), 1, true},
        {"OBJECT_PLACETEST_LADDER", Tile(5, 1, 0), 1, false},
        {"OBJECT_PLACETEST_LADDER", Tile(6, 0, 0), 3, false},
        {"OBJECT_PLACETEST_LADDER", Tile(0, 0, 0), 1, false},
    };
    for (const Case& c : cases) {
        MapObject& object = Object(c.type, c.tile, c.facing);
        EXPECT_EQ(BuildMode::InValidRoom(object), c.valid) << c.type << " at " << Where(c.tile) << " facing "
                                                           << c.facing;
    }
    const BuildMode mode;
    EXPECT_FALSE(mode.InValidRoom(nullptr));
}

TEST_F(BuildModePlacementTest, PoolsideAnchorsTurnWithTheFacing)
{
    const ObjectType* ladder = Type("OBJECT_PLACETEST_LADDER");
    const ObjectType* door = Type("OBJECT_PLACETEST_DOOR");
    // The offset (0, 1) of a 1 x 2 footprint, turned.
    const Tile turned[4] = {Tile(1, -1, 0), Tile(0, 1, 0), Tile(-1, 0, 0), Tile(-1, -1, 0)};
    for (int facing = 0; facing < 4; ++facing)
        EXPECT_EQ(BuildMode::GetPoolsideAnchor(ladder, facing), turned[facing]) << facing;
    // A door's footprint counts as one tile.
    EXPECT_EQ(BuildMode::GetPoolsideAnchor(door, 0), Tile(0, 0, 0));
    EXPECT_EQ(BuildMode::GetPoolsideAnchor(nullptr, 0), Tile(0, 0, 0));
    MapObject& placed = Object("OBJECT_PLACETEST_LADDER", Tile(6, 3, 0), 0);
    const Tile anchor = BuildMode::GetPoolsideAnchor(placed);
    EXPECT_EQ(anchor, Tile(7, 2, 0));
    EXPECT_EQ(BuildMode::GetPoolAnchor(placed), Tile(8, 2, 0));
    const BuildMode mode;
    EXPECT_EQ(mode.GetPoolsideAnchor(&placed), anchor);
    EXPECT_EQ(mode.GetPoolsideAnchor(nullptr), Tile::NotSet);
}

// Two ground rooms, A over x 0-2 and B over x 3-5 (z 0-2), sharing the wall
// x = 3; upstairs one room over B.
TEST_F(BuildModePlacementTest, WallPlacementTestsTheRoomsOnBothSidesTheFloorCornersAndNeighbours)
{
    House& house = BuildHouse({Footprint(0, 0, 0, 3, 3), Footprint(0, 3, 0, 3, 3), Footprint(1, 3, 0, 3, 3)}, {}, 2);
    ASSERT_FALSE(house.GetWalls().empty());
    struct Case {
        const char* what;
        const char* type;
        Tile tile;
        int facing;
        // One tile's word replaced, and whether a wall object is listed there.
        Tile marked;
        uint32_t bits;
        bool wallObject;
        bool valid;
    } cases[] = {
        {"door between two rooms", "OBJECT_PLACETEST_DOOR", Tile(2, 1, 0), 0, Tile(), 0, false, true},
        {"window between two rooms", "OBJECT_PLACETEST_WINDOW", Tile(2, 1, 0), 0, Tile(), 0, false, false},
        {"window in an outer wall", "OBJECT_PLACETEST_WINDOW", Tile(5, 1, 0), 0, Tile(), 0, false, true},
        {"door inside one room", "OBJECT_PLACETEST_DOOR", Tile(0, 1, 0), 0, Tile(), 0, false, false},
        {"window on a room's corner", "OBJECT_PLACETEST_WINDOW", Tile(5, 1, 0), 0, Tile(5, 1, 0), 0x29, false,
         false},
        {"window beside walls that do not meet", "OBJECT_PLACETEST_WINDOW", Tile(5, 1, 0), 0, Tile(5, 1, 0), 0x19,
         false, true},
        {"window over a hung object", "OBJECT_PLACETEST_WINDOW", Tile(5, 1, 0), 0, Tile(6, 1, 0), 0x80, true,
         false},
        {"window over an occupied tile", "OBJECT_PLACETEST_WINDOW", Tile(5, 1, 0), 0, Tile(6, 1, 0), 0x80, false,
         true},
        {"window beside another", "OBJECT_PLACETEST_WINDOW", Tile(5, 1, 0), 0, Tile(5, 2, 0), 0x5, false, false},
        {"window a tile from another", "OBJECT_PLACETEST_WINDOW", Tile(5, 1, 0), 0, Tile(5, 3, 0), 0x5, false,
         true},
        // Upstairs: a window may look out over missing floor outdoors, not
        // over a room below; a door never stands on missing floor.
        {"window upstairs", "OBJECT_PLACETEST_WINDOW", Tile(5, 1, 1), 0, Tile(6, 1, 1), 0x800, false, true},
        {"window upstairs over a room", "OBJECT_PLACETEST_WINDOW", Tile(5, 1, 1), 0, Tile(5, 1, 1), 0x801, false,
         false},
        {"door upstairs", "OBJECT_PLACETEST_DOOR", Tile(5, 1, 1), 0, Tile(6, 1, 1), 0x800, false, false},
        // Hung objects: inside a room, on a wall, facing away from it.
        {"painting on B's outer wall", "OBJECT_PLACETEST_PAINTING", Tile(5, 1, 0), 2, Tile(), 0, false, true},
        {"painting away from walls", "OBJECT_PLACETEST_PAINTING", Tile(4, 1, 0), 2, Tile(), 0, false, false},
        {"painting outdoors", "OBJECT_PLACETEST_PAINTING", Tile(6, 1, 0), 0, Tile(), 0, false, false},
    };
    for (const Case& c : cases) {
        Paint(0, {"rrrrrr..",
                  "rrrrrr..",
                  "rrrrrr.."});
        Paint(1, {"nnnrrr..",
                  "nnnrrr..",
                  "nnnrrr.."});
        m_Placed.m_Objects.clear();
        if (c.bits != 0)
            m_World.SetAttribute(c.marked, c.bits);
        if (c.wallObject)
            Object("OBJECT_PLACETEST_PAINTING", c.marked, 0, true);
        if ((c.bits & BuildMode::kTileWindow) != 0)
            Object("OBJECT_PLACETEST_WINDOW", c.marked, 0, true);
        MapObject& object = Object(c.type, c.tile, c.facing);
        EXPECT_EQ(BuildMode::IsPlacedOnWall(object), c.valid) << c.what;
    }
    // A door (a wall object itself) listed on its own occupied tiles.
    Paint(0, {"rrrrrr..",
              "rroorr..",
              "rrrrrr.."});
    m_Placed.m_Objects.clear();
    EXPECT_TRUE(BuildMode::IsPlacedOnWall(Object("OBJECT_PLACETEST_DOOR", Tile(2, 1, 0), 0, true)));
    // The wall a hung object is on, and none for a type not hung on walls.
    MapObject& painting = Object("OBJECT_PLACETEST_PAINTING", Tile(5, 1, 0), 2);
    const std::shared_ptr<RoomWall> wall = BuildMode::FindWallForObject(painting, false);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->GetFrom().m_X, 6);
    EXPECT_EQ(wall->GetTo().m_X, 6);
    EXPECT_EQ(BuildMode::FindWallForObject(Object("OBJECT_PLACETEST_BED", Tile(5, 1, 0), 2), false), nullptr);
    const BuildMode mode;
    EXPECT_TRUE(mode.IsPlacedOnWall(&painting));
    EXPECT_FALSE(mode.IsPlacedOnWall(nullptr));
}

// A 2 x 2 pool over x 6-7, z 2-3; its edges are stored walking the rim.
TEST_F(BuildModePlacementTest, PoolsideSnappingTakesTheNearestEdgeAndFacesThePool)
{
    BuildHouse({}, {Footprint(0, 6, 2, 2, 2)});
    Paint(0, {"",
              ".....pppp",
              ".....pwwp",
              ".....pwwp",
              ".....pppp"});
    const ObjectType* bed = Type("OBJECT_PLACETEST_BED");
    const ObjectType* ladder = Type("OBJECT_PLACETEST_LADDER");
    struct Case {
        const char* what;
        const ObjectType* type;
        Point3 point;
        Tile tile;
        int facing;
    } cases[] = {
        {"above the pool", bed, Point3(224, 0, 48), Tile(7, 1, 0), 1},
        {"right of it", bed, Point3(292, 0, 96), Tile(8, 3, 0), 2},
        {"below it", bed, Point3(240, 0, 148), Tile(7, 4, 0), 3},
        {"left of it", bed, Point3(180, 0, 80), Tile(5, 2, 0), 0},
        // Over the water the nearest edge still decides.
        {"in the water", bed, Point3(200, 0, 70), Tile(6, 1, 0), 1},
        // A corner is as near to two edges: the first listed wins.
        {"at a corner", bed, Point3(192, 0, 64), Tile(6, 1, 0), 1},
        // The ladder's anchor, its second tile, lies at the edge.
        {"ladder above", ladder, Point3(224, 0, 48), Tile(7, 0, 0), 1},
    };
    for (const Case& c : cases) {
        Tile tile(0, 0, 0);
        int facing = -1;
        EXPECT_TRUE(BuildMode::SnapToPoolside(c.type, c.point, tile, facing)) << c.what;
        EXPECT_EQ(tile, c.tile) << c.what << ": " << Where(tile);
        EXPECT_EQ(facing, c.facing) << c.what;
    }
    // Upstairs: nothing, the tile and facing untouched.
    Tile tile(3, 3, 1);
    int facing = 2;
    EXPECT_FALSE(BuildMode::SnapToPoolside(bed, Point3(224, 96, 48), tile, facing));
    EXPECT_EQ(tile, Tile(3, 3, 1));
    EXPECT_EQ(facing, 2);
}

TEST_F(BuildModePlacementTest, PoolsideSnappingWithoutAPoolFails)
{
    BuildHouse({Footprint(0, 0, 0, 3, 3)});
    Tile tile(1, 1, 0);
    int facing = 2;
    EXPECT_FALSE(BuildMode::SnapToPoolside(Type("OBJECT_PLACETEST_BED"), Point3(48, 0, 48), tile, facing));
    EXPECT_EQ(tile, Tile(1, 1, 0));
    EXPECT_EQ(facing, 2);
}

// Rooms A (x 0-2) and B (x 3-5) over z 0-2 on both storeys.
TEST_F(BuildModePlacementTest, WallSnappingPicksTheSideByTheTypeAndTheDistance)
{
    BuildHouse({Footprint(0, 0, 0, 3, 3), Footprint(0, 3, 0, 3, 3), Footprint(1, 0, 0, 3, 3),
                Footprint(1, 3, 0, 3, 3)},
               {}, 2);
    struct Case {
        const char* what;
        const char* type;
        Point3 point;
        Tile tile;
        int facing;
    } cases[] = {
        // Exactly on the shared wall: T, the positive side.
        {"painting on the shared wall", "OBJECT_PLACETEST_PAINTING", Point3(96, 0, 48), Tile(3, 1, 0), 0},
        {"painting left of it", "OBJECT_PLACETEST_PAINTING", Point3(90, 0, 48), Tile(2, 1, 0), 2},
        // Doors and windows face the other way.
        {"door on the shared wall", "OBJECT_PLACETEST_DOOR", Point3(96, 0, 48), Tile(3, 1, 0), 2},
        // A window wants an outer wall and stands on its outer side.
        {"window near the front", "OBJECT_PLACETEST_WINDOW", Point3(80, 0, 40), Tile(2, -1, 0), 1},
        // An indoor object on an outer wall hangs inside, wherever the point.
        {"painting outside the front", "OBJECT_PLACETEST_PAINTING", Point3(80, 0, -10), Tile(2, 0, 0), 1},
        {"painting outside the back", "OBJECT_PLACETEST_PAINTING", Point3(80, 0, 100), Tile(2, 2, 0), 3},
        // Downstairs a door may go in an outer wall; upstairs never.
        {"door at the front", "OBJECT_PLACETEST_DOOR", Point3(80, 0, 4), Tile(2, 0, 0), 3},
        {"door at the front upstairs", "OBJECT_PLACETEST_DOOR", Point3(80, 96, 4), Tile(2, 0, 1), 0},
    };
    for (const Case& c : cases) {
        Tile tile;
        int facing = -1;
        EXPECT_TRUE(BuildMode::SnapToWall(Type(c.type), c.point, tile, facing)) << c.what;
        EXPECT_EQ(tile, c.tile) << c.what << ": " << Where(tile);
        EXPECT_EQ(facing, c.facing) << c.what;
    }
}

// Upstairs only B (x 3-5) has a room: the wall x = 3 there faces A's attic.
TEST_F(BuildModePlacementTest, WallSnappingKeepsHungObjectsOffTheAtticAndDoorsOutOfItsWalls)
{
    BuildHouse({Footprint(0, 0, 0, 3, 3), Footprint(0, 3, 0, 3, 3), Footprint(1, 3, 0, 3, 3)}, {}, 2);
    const ObjectType* painting = Type("OBJECT_PLACETEST_PAINTING");
    for (const Point3& point : {Point3(90, 96, 48), Point3(100, 96, 48)}) {
        Tile tile;
        int facing = -1;
        EXPECT_TRUE(BuildMode::SnapToWall(painting, point, tile, facing));
        EXPECT_EQ(tile, Tile(3, 1, 1)) << Where(tile);
        EXPECT_EQ(facing, 0);
    }
    // Upstairs a door has neither the attic wall nor the outer walls.
    Tile tile;
    int facing = 2;
    EXPECT_FALSE(BuildMode::SnapToWall(Type("OBJECT_PLACETEST_DOOR"), Point3(90, 96, 48), tile, facing));
    EXPECT_EQ(tile, Tile(2, 1, 1));
    EXPECT_EQ(facing, 2);
}

TEST_F(BuildModePlacementTest, WallSnappingWithoutACandidateKeepsThePointsTile)
{
    BuildHouse({}, {Footprint(0, 6, 2, 2, 2)});
    Tile tile;
    int facing = 2;
    EXPECT_FALSE(BuildMode::SnapToWall(Type("OBJECT_PLACETEST_PAINTING"), Point3(80, 0, 40), tile, facing));
    EXPECT_EQ(tile, Tile(2, 1, 0));
    EXPECT_EQ(facing, 2);
}

} // namespace
} // namespace qf::app
