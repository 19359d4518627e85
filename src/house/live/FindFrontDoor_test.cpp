// The front door of a house: the outside door nearest the reference tile by
// column, then row, then the house's order; doors build mode is dragging to
// an invalid spot left out; with the path requirement the first door with a
// path to the reference tile.
#include "house/live/FindFrontDoor.h"

#include "house/live/HouseTestSupport.h"
#include "savegame/HouseRecord.h"
#include "savegame/HouseRecordTestSupport.h"
#include "world/live/MapObject.h"
#include "worldgrid/AttributeLayer.h"
#include "worldgrid/Facing.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qf::app {
namespace {

// Checks FindFrontDoor on small houses that each test row lists as object type, tile and facing.
// One fixture runs without a registered world, so a door is judged by its type and its own tile
// alone; the other has a world with one room, which brings in the tile in front of the door, build
// mode's mark and paths. Each row builds or reuses a house record, calls the finder with a blank
// door and Tile::NotSet, and compares both outputs. The object types have to be loaded before a
// search, because the finder looks up each record's type in the factory.
struct FrontDoorPlaced {
    const char* type;
    Tile tile;
    int facing = 0;
};

// Without a registered world: the types the houses hold (doors, one a pool
// gate, and a chair), declared in full.
class FrontDoorWithoutWorldTest : public test::HouseRecordTest {
protected:
    // Builds a type table in memory, writes it out as a downloaded data set and has a new factory
    // load it. A failing ASSERT leaves only this helper, so the calling test would still go on,
    // with no door types to find.
    void LoadDoorTypes()
    {
        // The pool gate needs the flag that the template builder's enum
        // lacks.
        test::DefinitionsDatabaseBuilder types;
        // Both flags that `add` passes to Bits are declared here, ahead of the first entry.
        types.DeclareEnum("ObjectFlags", {"Object", "BuildPoolside"});
        types.DeclareEnum("FootprintFlags", {"Static", "None"});
        types.DeclareEnum("BuyCategory", {"Kitchen"});
        types.DeclareEnum("BuyCategoryExt", {"Floors"});
        types.DeclareEnum("RepositionFlags", {"OffsetOrigin"});
        // A null supertype leaves the field out, so the entry is the root of its own family.
        const auto add = [&types](const char* id, const char* supertype, bool poolside = false) {
            serialization::Object entry = types.Add();
            entry.Set("typeid", Symbol(id));
            if (supertype)
                entry.Set("supertype", Symbol(supertype));
            entry.Set<int32_t>("flags", poolside ? types.Bits("ObjectFlags", {"Object", "BuildPoolside"})
                                                 : types.Bits("ObjectFlags", {"Object"}));
        };
        // The fancy door reaches the abstract door in two steps, by way of the basic one, so
        // finding it shows that the whole chain of supertypes counts and not just the direct one.
        add("OBJECT_ABSTRACT_DOOR", nullptr);
        add("OBJECT_DOOR_BASIC", "OBJECT_ABSTRACT_DOOR");
        add("OBJECT_DOOR_FANCY", "OBJECT_DOOR_BASIC");
        // The gate derives from the abstract door like the others, so the poolside flag alone can
        // keep it out.
        add("OBJECT_POOL_GATE", "OBJECT_ABSTRACT_DOOR", true);
        add("OBJECT_CHAIR", nullptr);
        m_Factory = std::make_unique<ObjectFactory>();
        // The file has to be written before Reload, which reads it back under the same name.
        ASSERT_TRUE(test::DataSetFolders::Get().WriteDownloaded("house_door_types", types.Image("object_types", 1)));
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload(CString("/updates/house_door_types.sb")));
    }

    // The facing of a row is ignored and the rotation is 0: without a world no side of a door is
    // looked at.
    std::shared_ptr<HouseRecord> MakeHouse(const std::vector<FrontDoorPlaced>& objects)
    {
        auto house = std::make_shared<HouseRecord>(NewHouse("HOUSE_TEST"));
        for (const FrontDoorPlaced& placed : objects)
            house->AddObject(Symbol(placed.type), placed.tile, 0);
        return house;
    }
};

// Distances are taken from (20, 0). Doors at (18, 4) and (22, 2) are both 2 columns away, so rows
// 4 and 2 decide; (19, 9) beats (25, 0) with 1 column against 5. The tie rows differ in storey,
// which takes no part in the sorting.
TEST_F(FrontDoorWithoutWorldTest, FrontDoorIsTheDoorNearestTheStreetByColumnThenRow)
{
    // A scene left registered by another test would hand the finder a world and change what the
    // rows mean.
    ASSERT_EQ(IPlacedObjectScene::GetCurrent(), nullptr);
    LoadDoorTypes();
    struct Case {
        const char* what;
        std::vector<FrontDoorPlaced> objects;
        bool found;
        Tile door;
    } cases[] = {
        {"no doors", {{"OBJECT_CHAIR", Tile(20, 0, 0)}}, false, {}},
        {"one door", {{"OBJECT_CHAIR", Tile(20, 0, 0)}, {"OBJECT_DOOR_BASIC", Tile(5, 7, 0)}}, true, Tile(5, 7, 0)},
        {"same column distance, nearer row",
         {{"OBJECT_DOOR_BASIC", Tile(18, 4, 0)}, {"OBJECT_DOOR_BASIC", Tile(22, 2, 0)}}, true, Tile(22, 2, 0)},
        {"nearer column beats nearer row",
         {{"OBJECT_DOOR_BASIC", Tile(25, 0, 0)}, {"OBJECT_DOOR_BASIC", Tile(19, 9, 0)}}, true, Tile(19, 9, 0)},
        {"full tie keeps the first",
         {{"OBJECT_DOOR_BASIC", Tile(18, 3, 0)}, {"OBJECT_DOOR_FANCY", Tile(22, 3, 1)}}, true, Tile(18, 3, 0)},
        {"full tie keeps the first, either order",
         {{"OBJECT_DOOR_FANCY", Tile(22, 3, 1)}, {"OBJECT_DOOR_BASIC", Tile(18, 3, 0)}}, true, Tile(22, 3, 1)},
        {"a door's own subtype counts", {{"OBJECT_DOOR_FANCY", Tile(2, 2, 0)}}, true, Tile(2, 2, 0)},
        {"pool gates are not doors of the house",
         {{"OBJECT_POOL_GATE", Tile(20, 0, 0)}, {"OBJECT_DOOR_BASIC", Tile(10, 10, 0)}}, true, Tile(10, 10, 0)},
        {"a type the factory lacks", {{"OBJECT_DOOR_UNKNOWN", Tile(20, 0, 0)}}, false, {}},
        // A damaged position lies far away rather than overflowing nearer.
        {"position at the edge of the grid",
         {{"OBJECT_DOOR_BASIC", Tile(-2147483647 - 1, 0, 0)}, {"OBJECT_DOOR_BASIC", Tile(100, 0, 0)}}, true,
         Tile(100, 0, 0)},
    };
    for (const Case& c : cases) {
        ObjectRecord door;
        // The sentinel shows whether the finder wrote to the output, which it may do only on
        // success.
        Tile tile = Tile::NotSet;
        EXPECT_EQ(FindFrontDoor(MakeHouse(c.objects), door, tile), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(tile, c.door) << c.what;
            EXPECT_TRUE(door.IsValid()) << c.what;
            EXPECT_EQ(door.GetPosition(), c.door) << c.what;
        } else {
            // Nothing found leaves the outputs as they were.
            EXPECT_EQ(tile, Tile::NotSet) << c.what;
            EXPECT_FALSE(door.IsValid()) << c.what;
        }
    }
    // A null record is refused before anything else is looked at, with the tile left alone.
    ObjectRecord door;
    Tile tile = Tile::NotSet;
    EXPECT_FALSE(FindFrontDoor(nullptr, door, tile));
    EXPECT_EQ(tile, Tile::NotSet);
}

// With the fixture's world: a 4 x 4 room at (2, 2) on the ground floor.
class FrontDoorTest : public test::HouseTest {
protected:
    // The room covers columns and rows 2 to 5, so a door at (5, 3) stands in its last column and
    // (6, 3) is the first tile outside.
    std::shared_ptr<HouseRecord> MakeHouse(const std::vector<FrontDoorPlaced>& objects)
    {
        std::shared_ptr<HouseRecord> record = NewRecord(2);
        AddRoom(record, Footprint(0, 2, 2, 4, 4));
        for (const FrontDoorPlaced& placed : objects)
            record->AddObject(Symbol(placed.type), placed.tile, Facing::FacingToRotation(placed.facing));
        return record;
    }

    // Walls the tile in: every neighbour unwalkable.
    void Enclose(const Tile& tile)
    {
        // The tile itself stays walkable; only its eight neighbours are marked. Nothing here takes
        // the marks off again, so rows that need open ground have to run before rows that enclose.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dz = -1; dz <= 1; ++dz)
                if (dx != 0 || dz != 0)
                    m_World.SetAttribute(Tile(tile.m_X + dx, tile.m_Z + dz, tile.m_Floor), ATTRIB_NONWALKABLE);
    }
};

// The door's facing picks the tile in front: from (4, 2) facing 1 leads to (4, 1), and from (5, 3)
// facing 0 leads to (6, 3). In the last row these are 16 and 14 columns from the reference, so the
// second record wins.
TEST_F(FrontDoorTest, OnlyDoorsLeadingOutsideCountWithTheTileInFrontOfThem)
{
    struct Case {
        const char* what;
        std::vector<FrontDoorPlaced> objects;
        bool found;
        Tile door;
        Tile front;
    } cases[] = {
        {"in the wall facing along z", {{"OBJECT_DOOR_BASIC", Tile(4, 2, 0), 1}}, true, Tile(4, 2, 0), Tile(4, 1, 0)},
        {"in the wall facing along x", {{"OBJECT_DOOR_BASIC", Tile(5, 3, 0), 0}}, true, Tile(5, 3, 0), Tile(6, 3, 0)},
        {"outside every room", {{"OBJECT_DOOR_BASIC", Tile(9, 9, 0), 0}}, true, Tile(9, 9, 0), Tile(9, 9, 0)},
        {"an inner door", {{"OBJECT_DOOR_BASIC", Tile(3, 3, 0), 0}}, false, {}, {}},
        {"an upper storey's door", {{"OBJECT_DOOR_BASIC", Tile(9, 9, 1), 0}}, false, {}, {}},
        // Sorted by the tile in front: (6, 3) is nearer (20, 0) by column
        // than (4, 1), whatever the record's order.
        {"nearest by the tile in front",
         {{"OBJECT_DOOR_BASIC", Tile(4, 2, 0), 1}, {"OBJECT_DOOR_BASIC", Tile(5, 3, 0), 0}}, true, Tile(5, 3, 0),
         Tile(6, 3, 0)},
    };
    for (const Case& c : cases) {
        ObjectRecord door;
        Tile tile = Tile::NotSet;
        EXPECT_EQ(FindFrontDoor(MakeHouse(c.objects), door, tile), c.found) << c.what;
        // The output tile is the one in front of the door, while the door's record keeps the
        // position it was placed at.
        EXPECT_EQ(tile, c.found ? c.front : Tile::NotSet) << c.what;
        if (c.found) {
            EXPECT_EQ(door.GetPosition(), c.door) << c.what;
        }
    }
}

// The finder matches a record to its live object by type and position. Leaving out the nearer door
// at (5, 3) makes the answer move from (6, 3) to (4, 1).
TEST_F(FrontDoorTest, ADoorDraggedToAnInvalidSpotIsLeftOutOnAHouseLot)
{
    const std::shared_ptr<HouseRecord> record =
        MakeHouse({{"OBJECT_DOOR_BASIC", Tile(5, 3, 0), 0}, {"OBJECT_DOOR_BASIC", Tile(4, 2, 0), 1}});
    // Same type and tile as the first record, otherwise the lookup would not connect the two.
    qf::Ref<MapObject> dragged = Place("OBJECT_DOOR_BASIC", Tile(5, 3, 0), 0);
    m_Scene.m_Objects.push_back(dragged.get());
    struct Case {
        const char* what;
        bool houseMode;
        bool invalid;
        Tile front;
    } cases[] = {
        {"placed validly", true, false, Tile(6, 3, 0)},
        {"marked invalid", true, true, Tile(4, 1, 0)},
        {"marked invalid, not a house lot", false, true, Tile(6, 3, 0)},
    };
    for (const Case& c : cases) {
        // The mark counts only in house mode, so the third row still gets the marked door.
        m_Scene.m_HouseMode = c.houseMode;
        dragged->SetRuntimeFlag(MapObject::kRuntimeFlagBuildModeCarried, c.invalid);
        ObjectRecord door;
        Tile tile = Tile::NotSet;
        EXPECT_TRUE(FindFrontDoor(record, door, tile)) << c.what;
        EXPECT_EQ(tile, c.front) << c.what;
    }
    // The fixture's scene outlives `dragged`, so its list is emptied while the object is still
    // held.
    m_Scene.m_Objects.clear();
}

// From (12, 3) the tile (6, 3) is 6 columns away and (4, 6) is 8, so the second door wins only
// when a path is required and the first has none.
TEST_F(FrontDoorTest, ThePathRequirementTakesTheNearestDoorWithAPath)
{
    // Both doors face the reference tile (12, 3); the nearer one, (6, 3),
    // leads out onto a walled-in tile.
    const std::shared_ptr<HouseRecord> record =
        MakeHouse({{"OBJECT_DOOR_BASIC", Tile(5, 3, 0), 0}, {"OBJECT_DOOR_BASIC", Tile(4, 5, 0), 1}});
    const Tile reference(12, 3, 0);
    struct Case {
        const char* what;
        bool enclosed;
        bool requirePath;
        Tile front;
    } cases[] = {
        {"nearest, no requirement", false, false, Tile(6, 3, 0)},
        {"nearest has a path", false, true, Tile(6, 3, 0)},
        {"nearest walled in, no requirement", true, false, Tile(6, 3, 0)},
        {"nearest walled in", true, true, Tile(4, 6, 0)},
    };
    for (const Case& c : cases) {
        // A path remembered from an earlier row must not answer for this one. No search runs
        // between this call and the enclosing below.
        m_World.InvalidatePathCache();
        if (c.enclosed)
            Enclose(Tile(6, 3, 0));
        ObjectRecord door;
        Tile tile = Tile::NotSet;
        EXPECT_TRUE(FindFrontDoor(record, reference, 0, door, tile, c.requirePath)) << c.what;
        EXPECT_EQ(tile, c.front) << c.what;
    }
    // No door has a path: the nearest.
    Enclose(Tile(4, 6, 0));
    // The loop's last rows left (6, 3) enclosed, so now both doors are shut in. The search then
    // falls back on the first of the sorted doors.
    m_World.InvalidatePathCache();
    ObjectRecord door;
    Tile tile = Tile::NotSet;
    EXPECT_TRUE(FindFrontDoor(record, reference, 0, door, tile, true));
    EXPECT_EQ(tile, Tile(6, 3, 0));
}

} // namespace
} // namespace qf::app
