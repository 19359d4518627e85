// The house shown, over house records of the published save template: the
// front door among its doors, the player's start marker, its exits and
// residents, and the count of people in a room.
#include "house/live/FindFrontDoor.h"
#include "house/live/House.h"
#include "house/live/Pool.h"
#include "house/live/Room.h"

#include "savegame/HouseRecord.h"
#include "savegame/HouseRecordTestSupport.h"
#include "game/ISceneGame.h"
#include "world/live/MapObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// The types the houses hold: doors (one a pool gate), start markers, a chair.
class HouseLiveTest : public test::HouseRecordTest {
protected:
    // Builds the type table in memory, writes it out as a downloaded data file and loads it into a
    // new factory. It returns void because gtest's fatal assertions cannot be used in a function
    // that returns a value. Tests call it before making their houses, since the doors are told
    // apart by these types.
    void LoadDoorTypes()
    {
        // The pool gate needs the flag that the template builder's enum
        // lacks, so the types are declared here in full.
        test::DefinitionsDatabaseBuilder types;
        // Both flag names that the lambda below passes to Bits are among the names declared here;
        // a new flag has to be added to this list as well.
        types.DeclareEnum("ObjectFlags", {"Object", "BuildPoolside"});
        types.DeclareEnum("FootprintFlags", {"Static", "None"});
        types.DeclareEnum("BuyCategory", {"Kitchen"});
        types.DeclareEnum("BuyCategoryExt", {"Floors"});
        types.DeclareEnum("RepositionFlags", {"OffsetOrigin"});
        // A null supertype leaves the field out, which makes the entry a root type. Parents are
        // added ahead of the types that name them.
        const auto add = [&types](const char* id, const char* supertype, bool poolside = false) {
            serialization::Object entry = types.Add();
            entry.Set("typeid", Symbol(id));
            if (supertype)
                entry.Set("supertype", Symbol(supertype));
            entry.Set<int32_t>("flags", poolside ? types.Bits("ObjectFlags", {"Object", "BuildPoolside"})
                                                 : types.Bits("ObjectFlags", {"Object"}));
        };
        // The fancy door reaches the abstract door in two steps, through the basic one, so it
        // tests more than a direct parent. The pool gate has the same abstract parent as the basic
        // door and differs from it by its flag.
        add("OBJECT_ABSTRACT_DOOR", nullptr);
        add("OBJECT_DOOR_BASIC", "OBJECT_ABSTRACT_DOOR");
        add("OBJECT_DOOR_FANCY", "OBJECT_DOOR_BASIC");
        add("OBJECT_POOL_GATE", "OBJECT_ABSTRACT_DOOR", true);
        add("OBJECT_CHAIR", nullptr);
        add("OBJECT_STARTPOS_ATHOME", nullptr);
        add("OBJECT_STARTPOS_VISITOR", nullptr);
        m_Factory = std::make_unique<ObjectFactory>();
        // The name written here and the path reloaded on the next line must agree:
        // house_door_types becomes /updates/house_door_types.sb. The creation test uses a
        // different name for its own table.
        ASSERT_TRUE(test::DataSetFolders::Get().WriteDownloaded("house_door_types", types.Image("object_types", 1)));
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload(CString("/updates/house_door_types.sb")));
    }

    // The type is a borrowed pointer; the tables below pass string literals, which outlive any
    // test.
    struct Placed {
        const char* type;
        Tile tile;
    };

    // Objects enter the record in list order, and tests depend on that: the front door tie goes to
    // the earlier entry, and the ids expected in the creation test follow the position in the
    // list.
    std::shared_ptr<HouseRecord> MakeHouse(const std::vector<Placed>& objects, const char* id = "HOUSE_TEST")
    {
        auto house = std::make_shared<HouseRecord>(NewHouse(id));
        for (const Placed& placed : objects)
            house->AddObject(Symbol(placed.type), placed.tile, 0);
        return house;
    }
};

// The expected doors fit a street point at column 20, row 0. Columns 18 and 22 are both 2 away, so
// row 2 beats row 4; column 19 is 1 away and beats column 25, 5 away, although its row is 9
// against 0.
TEST_F(HouseLiveTest, FrontDoorIsTheDoorNearestTheStreetByColumnThenRow)
{
    LoadDoorTypes();
    struct Case {
        const char* what;
        std::vector<Placed> objects;
        bool found;
        // Compared only when found is true; the cases without a door leave it empty.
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
        // Both outputs are made afresh for each case. A door left over from the case before would
        // hide a search that fails but still writes, or one that succeeds without writing.
        ObjectRecord door;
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
    // A null house counts as nothing found: the result is false and the tile keeps its starting
    // value.
    ObjectRecord door;
    Tile tile = Tile::NotSet;
    EXPECT_FALSE(FindFrontDoor(nullptr, door, tile));
    EXPECT_EQ(tile, Tile::NotSet);
}

// The house id decides which marker is wanted. With the same three objects HOUSE_PLAYER_HOME
// expects the ATHOME marker at 4,5 and HOUSE_NEIGHBOUR the VISITOR marker at 2,3. The other kind
// is no fallback: the home with just a visitor marker yields an invalid record.
TEST_F(HouseLiveTest, PlayerStartMarkerDependsOnWhetherTheHouseIsTheHome)
{
    LoadDoorTypes();
    // The visitor marker stands before the home one, so a search that took the first start marker
    // of either kind would fail the home case.
    const std::vector<Placed> markers = {{"OBJECT_CHAIR", Tile(1, 1, 0)},
                                         {"OBJECT_STARTPOS_VISITOR", Tile(2, 3, 0)},
                                         {"OBJECT_STARTPOS_ATHOME", Tile(4, 5, 0)}};
    struct Case {
        const char* house;
        std::vector<Placed> objects;
        bool valid;
        Tile tile;
    } cases[] = {
        {"HOUSE_PLAYER_HOME", markers, true, Tile(4, 5, 0)},
        {"HOUSE_NEIGHBOUR", markers, true, Tile(2, 3, 0)},
        {"HOUSE_PLAYER_HOME", {{"OBJECT_STARTPOS_VISITOR", Tile(2, 3, 0)}}, false, {}},
        {"HOUSE_NEIGHBOUR", {{"OBJECT_CHAIR", Tile(2, 3, 0)}}, false, {}},
    };
    for (const Case& c : cases) {
        const House house(Symbol(c.house), MakeHouse(c.objects, c.house));
        const ObjectRecord marker = house.GetPlayerStartPos();
        EXPECT_EQ(marker.IsValid(), c.valid) << c.house;
        if (c.valid) {
            EXPECT_EQ(marker.GetPosition(), c.tile) << c.house;
        }
    }
    // A house built without a record has no objects to search and answers with an invalid marker.
    EXPECT_FALSE(House(Symbol("HOUSE_PLAYER_HOME")).GetPlayerStartPos().IsValid());
}

// Notes what a house asks of its scene, in call order, so that tests can compare whole lists: the
// order of calls is checked along with their content.
class HouseRecordingScene : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    void RestoreZeb(const Symbol& id) override { m_Restored.push_back(id); }
    // Records each object asked for and makes none.
    MapObject* CreateObjectOnWorldTile(const Symbol& type, const Tile& tile, int32_t facing, Symbol id,
                                       ObjectRecord, bool applyFootprint) override
    {
        // The text reads type, then column, row and floor, then facing, id and the word placed if
        // the footprint is to be applied. An object without an id leaves two spaces before that
        // word, as the kettle's expected line shows.
        m_Created.push_back(std::string(type.c_str()) + " " + std::to_string(tile.m_X) + "," +
                            std::to_string(tile.m_Z) + "," + std::to_string(tile.m_Floor) + " " +
                            std::to_string(facing) + " " + id.c_str() + (applyFootprint ? " placed" : ""));
        // The house therefore has to cope with a scene that returns no object for a request.
        return nullptr;
    }
    std::vector<Symbol> m_Restored;
    std::vector<std::string> m_Created;
};

TEST(House, ExitsAreDrawnFromTheHousesExitsAndResidentsRestoredInOrder)
{
    House house(Symbol("HOUSE_TEST"));
    EXPECT_EQ(house.GetExit(), nullptr);
    // The exits live on the stack and are passed by address, so the house must not delete them.
    MapObject front(Symbol("OBJECT_EXIT"), Symbol("EXIT_FRONT"));
    MapObject back(Symbol("OBJECT_EXIT"), Symbol("EXIT_BACK"));
    house.AddExit(&front);
    house.AddExit(&back);
    std::set<MapObject*> drawn;
    // The draw is random, so the test collects results instead of expecting an order. If both
    // exits are equally likely, the chance that 200 draws miss one of them is 2 in 2 to the power
    // 200.
    for (int draw = 0; draw < 200; ++draw)
        drawn.insert(house.GetExit());
    EXPECT_EQ(drawn, (std::set<MapObject*>{&front, &back}));

    const std::vector<Symbol> residents = {Symbol("ZEB_A"), Symbol("ZEB_B"), Symbol("ZEB_C")};
    house.SetResidents(residents);
    house.CreateInitialNPCs();  // no scene yet: nothing
    HouseRecordingScene scene;
    house.SetScene(&scene);
    house.CreateInitialNPCs();
    // The list matches exactly, so the earlier call without a scene neither used up the residents
    // nor queued them for a second restore.
    EXPECT_EQ(scene.m_Restored, residents);
}

// Six objects go in and three come out as scene requests. The kettle is first in the record but is
// created last because of its benchtop flag; the car, the actor and the type the factory lacks are
// not requested at all.
TEST_F(HouseLiveTest, CreatingTheHouseCreatesItsRecordsObjectsBenchtopsLastAndDropsItsActors)
{
    test::DefinitionsDatabaseBuilder types;
    types.DeclareEnum("ObjectFlags", {"Object", "BuildBenchtop"});
    types.DeclareEnum("FootprintFlags", {"Static", "None"});
    types.DeclareEnum("BuyCategory", {"Kitchen"});
    types.DeclareEnum("BuyCategoryExt", {"Floors"});
    types.DeclareEnum("RepositionFlags", {"OffsetOrigin"});
    // Works as in LoadDoorTypes, with the benchtop flag in place of the poolside one.
    const auto add = [&types](const char* id, const char* supertype, bool benchtop = false) {
        serialization::Object entry = types.Add();
        entry.Set("typeid", Symbol(id));
        if (supertype)
            entry.Set("supertype", Symbol(supertype));
        entry.Set<int32_t>("flags", benchtop ? types.Bits("ObjectFlags", {"Object", "BuildBenchtop"})
                                             : types.Bits("ObjectFlags", {"Object"}));
    };
    add("OBJECT_ABSTRACT_CAR", nullptr);
    add("OBJECT_CAR_RED", "OBJECT_ABSTRACT_CAR");
    add("OBJECT_ABSTRACT_AUTONOMOUS_ACTOR", nullptr);
    add("OBJECT_ACTOR_CAT", "OBJECT_ABSTRACT_AUTONOMOUS_ACTOR");
    add("OBJECT_CHAIR", nullptr);
    add("OBJECT_KETTLE", nullptr, true);
    add("OBJECT_TABLE", nullptr);
    m_Factory = std::make_unique<ObjectFactory>();
    ASSERT_TRUE(test::DataSetFolders::Get().WriteDownloaded("house_object_types", types.Image("object_types", 1)));
    ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload(CString("/updates/house_object_types.sb")));

    // The order matters: the kettle leads so that moving it to the end shows, and the actor stands
    // before the table so that dropping it could disturb the table's number.
    std::shared_ptr<HouseRecord> record = MakeHouse({{"OBJECT_KETTLE", Tile(1, 1, 0)},
                                                     {"OBJECT_CHAIR", Tile(2, 3, 0)},
                                                     {"OBJECT_CAR_RED", Tile(5, 5, 0)},
                                                     {"OBJECT_ACTOR_CAT", Tile(6, 6, 0)},
                                                     {"OBJECT_UNKNOWN", Tile(7, 7, 0)},
                                                     {"OBJECT_TABLE", Tile(-4, 2, 1)}});
    House house(Symbol("HOUSE_TEST"), record);
    HouseRecordingScene scene;
    house.SetScene(&scene);
    house.Create(nullptr);
    // The id numbers are positions in the original list counted from 0: the chair is 1 and the
    // table 5, even though the actor at 3 leaves the record.
    EXPECT_EQ(scene.m_Created, (std::vector<std::string>{"OBJECT_CHAIR 2,3,0 1 HOUSE_OBJECT_1 placed",
                                                         "OBJECT_TABLE -4,2,1 1 HOUSE_OBJECT_5 placed",
                                                         "OBJECT_KETTLE 1,1,0 1  placed"}));
    // The actor's record leaves the house; the car's and the unknown one stay.
    ASSERT_EQ(record->GetObjectCount(), 5);
    // Five left of six shows that one record went; this loop shows that it was the actor's.
    for (int i = 0; i < record->GetObjectCount(); ++i)
        EXPECT_NE(record->GetObject(i).GetType(), Symbol("OBJECT_ACTOR_CAT"));
}

// The room is given null people throughout, so the counting must not look at the person.
TEST(Room, LightsUpdateWhenTheLastPersonLeavesAndTheCountNeverGoesNegative)
{
    Room room(Footprint(0, 1, 1, 3, 3));
    // The steps build on one another in a single room, so their order cannot be changed. The light
    // count rises just on the step from 1 person to 0, and adding someone leaves it alone.
    struct Step {
        bool add;
        int count;
        int lightUpdates;
    } steps[] = {
        {true, 1, 0}, {true, 2, 0}, {false, 1, 0}, {false, 0, 1},
        // Removed once too often: stays empty, the lights are not redone.
        {false, 0, 1}, {true, 1, 1}, {false, 0, 2},
    };
    for (const Step& step : steps) {
        if (step.add)
            room.AddZeb(nullptr);
        else
            room.RemoveZeb(nullptr);
        EXPECT_EQ(room.GetZebCount(), step.count);
        EXPECT_EQ(room.GetLightUpdateCount(), step.lightUpdates);
    }
}

// The footprint's numbers are floor, column, row, width and depth: 0, 2, 3, 2, 1 covers columns 2
// and 3 of row 3 on the ground floor.
TEST(Pool, CoversItsRectangleAndNothingBeyondTheGridsEdge)
{
    constexpr int32_t kMax = 2147483647;
    const Pool pool(Footprint(0, 2, 3, 2, 1));
    // Starting at 2147483646 with width 4, the far edge lies past the largest 32-bit value. Column
    // kMax must still be inside, and the smallest column, where a wrapped sum could land, must be
    // outside.
    const Pool edge(Footprint(0, kMax - 1, 0, 4, 1));
    struct Case {
        const Pool& pool;
        Tile tile;
        bool inside;
    } cases[] = {
        {pool, Tile(2, 3, 0), true},      {pool, Tile(3, 3, 0), true},     {pool, Tile(4, 3, 0), false},
        {pool, Tile(2, 4, 0), false},     {pool, Tile(2, 3, 1), false},    {pool, Tile(1, 3, 0), false},
        {edge, Tile(kMax, 0, 0), true},   {edge, Tile(-kMax - 1, 0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pool.Contains(c.tile), c.inside) << c.tile.m_X << "," << c.tile.m_Z << "," << c.tile.m_Floor;
}

} // namespace
} // namespace qf::app

namespace qf::app {
namespace {

// The first two rooms both cover column 2, so tile 2,1 tests that the room added first wins;
// column 3 belongs to the second alone. The upstairs room repeats the first one's area and is told
// apart by its floor.
TEST(House, RoomsAndPoolsAreFoundByTileFirstInOrder)
{
    House house(Symbol("HOUSE_TEST"));
    auto first = std::make_shared<Room>(Footprint(0, 0, 0, 3, 2));
    auto overlapping = std::make_shared<Room>(Footprint(0, 2, 0, 2, 2));
    auto upstairs = std::make_shared<Room>(Footprint(1, 0, 0, 3, 2));
    auto pool = std::make_shared<Pool>(Footprint(0, 6, 6, 2, 2));
    house.AddRoom(first);
    house.AddRoom(overlapping);
    house.AddRoom(upstairs);
    house.AddPool(pool);
    struct Case {
        Tile tile;
        std::shared_ptr<Room> room;
        std::shared_ptr<Pool> pool;
        // The pavers form a ring one tile wide around the pool. The pool covers 6 to 7 both ways,
        // so the ring reaches 5 to 8: corners 5,5 and 8,8 count, and 9,8 does not.
        std::shared_ptr<Pool> withPavers;
    } cases[] = {
        {Tile(0, 0, 0), first, nullptr, nullptr},
        {Tile(2, 1, 0), first, nullptr, nullptr},
        {Tile(3, 1, 0), overlapping, nullptr, nullptr},
        {Tile(1, 1, 1), upstairs, nullptr, nullptr},
        {Tile(4, 0, 0), nullptr, nullptr, nullptr},
        {Tile(6, 6, 0), nullptr, pool, pool},
        {Tile(5, 5, 0), nullptr, nullptr, pool},
        {Tile(8, 8, 0), nullptr, nullptr, pool},
        {Tile(9, 8, 0), nullptr, nullptr, nullptr},
        {Tile(6, 6, 1), nullptr, nullptr, nullptr},
        {Tile::NotSet, nullptr, nullptr, nullptr},
    };
    // The shared pointers compare by address, so a case passes just for the very room or pool that
    // was added, not for one with an equal footprint.
    for (const Case& c : cases) {
        EXPECT_EQ(house.GetRoomAt(c.tile), c.room) << c.tile.m_X << "," << c.tile.m_Z << "," << c.tile.m_Floor;
        EXPECT_EQ(house.GetPoolAt(c.tile), c.pool) << c.tile.m_X << "," << c.tile.m_Z << "," << c.tile.m_Floor;
        EXPECT_EQ(house.GetPoolWithPaversAt(c.tile), c.withPavers) << c.tile.m_X << "," << c.tile.m_Z;
    }

    // Lamps switched on and off; more off than on leaves none.
    Room room(Footprint(0, 0, 0, 1, 1));
    room.AddLight();
    room.AddLight();
    room.RemoveLight();
    EXPECT_EQ(room.GetLightCount(), 1);
    // The count goes from 1 to 0 here and has to stay at 0 on the next call.
    room.RemoveLight();
    room.RemoveLight();
    EXPECT_EQ(room.GetLightCount(), 0);
}

} // namespace
} // namespace qf::app
