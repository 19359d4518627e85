// Tests of the migration steps for versions 9 to 12 and of renewing a
// community lot, each run once over a hand-written old save built without
// the save game's initialisation.
#include "savegame/SaveGame.h"
#include "savegame/SaveGameMigrationTestSupport.h"

#include "savegame/ScrambleKey.h"
#include "data/DataTableTestSupport.h"
#include "data/HouseTemplateData.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionTestSupport.h"
#include "game/IGameApplication.h"
#include "savegame/GoalFactory.h"
#include "savegame/GoalFactoryTestSupport.h"
#include "maz/MAZDescription.h"
#include "maz/MAZModelFactory.h"
#include "qf/SealedText.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "symbols/UpdatableDatabase.h"
#include "worldgrid/Tile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

using serialization::Array;
using serialization::Database;
using serialization::FieldType;
using serialization::Object;

// The synchronization value every fixture stores.
constexpr uint32_t kLateFixtureSynchronization = 0x12345678u;

// The application as the steps reach it: only its appearance factory.
class LateMigrationApplication final : public IGameApplication {
public:
    // Registers itself for as long as it lives, so that GetApplication in the version 10 step can
    // reach the factory. The pointer is not owned: the factory must outlive this object.
    explicit LateMigrationApplication(MAZModelFactory* factory) : m_Factory(factory) { RegisterApplication(this); }
    ~LateMigrationApplication() { DeregisterApplication(this); }
    MAZModelFactory* GetMAZModelFactory() override { return m_Factory; }

private:
    MAZModelFactory* m_Factory;
};

// Gives the steps small goal, action, template and appearance data of their own, mostly by
// swapping the process-wide instances. Whatever is swapped in SetUp must be put back in TearDown,
// or later tests would use pointers into a destroyed fixture.
class LateMigrationTest : public SaveMigrationTest {
public:
    void SetUp() override
    {
        // The base set-up comes first, since the Ship methods below write their files under
        // m_Root, which this class does not set itself.
        SaveMigrationTest::SetUp();
        ShipGoals();
        ShipActions();
        ShipHouseTemplates(true);
        ShipAppearance();
        m_Application = std::make_unique<LateMigrationApplication>(&m_Appearance);
    }

    void TearDown() override
    {
        // The application deregisters first, then the previous instances return while m_Templates
        // and m_Actions still exist. Both die only with the fixture, so the global pointers never
        // refer to destroyed data.
        m_Application.reset();
        HouseTemplateData::m_Instance = m_PreviousTemplates;
        ActionFactory::m_Instance = m_PreviousActions;
        SaveMigrationTest::TearDown();
    }

    // The fixture as a save game that has not been initialised.
    static std::unique_ptr<SaveGame> Open(const char* name) { return OpenWithoutInit(name); }

    // Templates for the two community lots; `community` says whether they
    // are community lots.
    void ShipHouseTemplates(bool community)
    {
        Database templates;
        Object root = templates.GetRoot();
        root.Set<int32_t>("stream_version", 1);
        root.Set<int32_t>("version", 1);
        Array houses = root.GetOrCreateArray("houses", FieldType(serialization::TYPE_OBJECT, 0), 2);
        const char* ids[] = { "COMMUNITYCENTER", "SWIMMINGCENTER" };
        // Neither type is what the old save holds in the community centre, which is
        // OBJECT_OLD_STAGE, so a look at the object types tells a renewed lot from a kept one.
        const char* furniture[] = { "OBJECT_NEW_STAGE", "OBJECT_NEW_DIVING_BOARD" };
        for (int i = 0; i < 2; ++i) {
            Object house = houses.GetOrCreateObject(i);
            house.Set("houseid", Symbol(ids[i]));
            house.Set("community_lot", community);
            Array objects = house.GetOrCreateArray("objects", FieldType(serialization::TYPE_OBJECT, 0), 1);
            objects.GetOrCreateObject(0).Set("type", Symbol(furniture[i]));
        }
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/late_templates.sb", DatabaseImage(templates)));
        // Shipped again within a test, the first previous instance is kept:
        // the one being replaced dies here.
        if (!m_Templates)
            m_PreviousTemplates = HouseTemplateData::m_Instance;
        // The assignment destroys templates shipped earlier in the same test, so m_Instance has to
        // be set again before anything reads it.
        m_Templates = std::make_unique<HouseTemplateData>();
        // The file is written with m_Root in front but loaded by the bare path, as the game's own
        // paths are resolved below the test root.
        m_Templates->ApplyDatabaseUpdate("/tmp/late_templates.sb");
        HouseTemplateData::m_Instance = m_Templates.get();
    }

    static Object Zeb(SaveGame& game, const char* id) { return FindEntry(game, "zebs", "zebid", id); }
    static Object House(SaveGame& game, const char* id) { return FindEntry(game, "houses", "houseid", id); }

    // Lists the types in stored order, so one comparison checks which objects are left and that
    // their order is unchanged.
    static std::vector<std::string> ObjectTypes(const Object& house)
    {
        std::vector<std::string> types;
        const Array objects = house.GetArray("objects");
        for (int i = 0; i < objects.Size(); ++i)
            types.emplace_back(objects.GetObject(i).GetSymbol("type").c_str());
        return types;
    }

private:
    // Tutorial goals with help events, a goal that is not one, and a goal and
    // an achievement of each of the four releases.
    void ShipGoals()
    {
        GoalDatabaseBuilder goals;
        // Version 1 is older than any step tested here, so these goals are only looked up by name
        // and are not among those a step adds for its release.
        AddTestGoal(goals, "GOAL_TUTE_BUY_STEREO", 1, { "Tutorial" })
            .Set("help_event_start", Symbol("HELP_EVENT_BUY_STEREO"));
        AddTestGoal(goals, "GOAL_TUTE_BUY_TOILET", 1, { "Tutorial" })
            .Set("help_event_start", Symbol("HELP_EVENT_BUY_TOILET"));
        // It has a help event but no tutorial flag, so a step that looked only at the event would
        // store HELP_EVENT_NOT_A_TUTORIAL and fail the lock test.
        AddTestGoal(goals, "GOAL_ZEBCOUNT_3", 1, {}).Set("help_event_start", Symbol("HELP_EVENT_NOT_A_TUTORIAL"));
        AddTestGoal(goals, "GOAL_BUYHOUSE_1_QUALITY", 1, {});
        GoalDatabaseBuilder achievements;
        // With one goal and one achievement for each of 9 to 12, a step that added a neighbouring
        // release's entries would be noticed.
        for (int version = 9; version <= 12; ++version) {
            AddTestGoal(goals, ("GOAL_NEW_V" + std::to_string(version)).c_str(), version, {});
            AddTestGoal(achievements, ("ACHIEVEMENT_V" + std::to_string(version)).c_str(), version, {});
        }
        InstallGoals(goals, achievements);
    }

    void ShipActions()
    {
        ActionDatabaseBuilder actions;
        actions.Add("ACTION_TEST_SIT");
        actions.Add("ACTION_BARTENDER_MAKEDRINK");
        // Remembered before the swap, because TearDown has nothing else from which to restore the
        // factory.
        m_PreviousActions = ActionFactory::m_Instance;
        ASSERT_TRUE(m_Actions.ApplyDatabase(actions.Get()));
        ActionFactory::m_Instance = &m_Actions;
    }

    // Adult female outfits: "naked" and "bunny" with a hair colour of its own.
    void ShipAppearance()
    {
        Database database;
        Array outfits = database.GetRoot().GetOrCreateArray("outfits", FieldType(serialization::TYPE_OBJECT, 0), 2);
        MAZDescription naked;
        naked.m_Age = MAZDescription::AgeAdult;
        naked.m_Sex = MAZDescription::SexFemale;
        naked.m_Torso = Symbol("none");
        naked.m_Legs = Symbol("none");
        // Copying the naked record keeps age and sex equal, so both outfits belong to the same
        // kind of model and differ only in torso, hair and hair colour.
        MAZDescription bunny = naked;
        bunny.m_Torso = Symbol("bunny_suit");
        bunny.m_Hair = Symbol("bunny");
        bunny.m_HairColor = Symbol("hair_bunny_pink");
        const char* ids[] = { "naked", "bunny" };
        const MAZDescription* records[] = { &naked, &bunny };
        for (int i = 0; i < 2; ++i) {
            Object stored = outfits.GetOrCreateObject(i);
            MAZDescription::Serialize(*records[i], stored);
            // The name is stored next to the serialized description; "naked" is the one the
            // version 10 step asks the factory for.
            stored.Set("desc_id", Symbol(ids[i]));
        }
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/late_appearance.sb", DatabaseImage(database)));
        m_Appearance.AddDatabase("/tmp/late_appearance.sb");
        m_Appearance.ApplyDatabaseUpdate("/tmp/late_appearance_modifications.sb");
    }

    ActionFactory m_Actions;
    ActionFactory* m_PreviousActions = nullptr;
    std::unique_ptr<HouseTemplateData> m_Templates;
    HouseTemplateData* m_PreviousTemplates = nullptr;
    // Declared before m_Application, which points to it: members are destroyed in reverse order,
    // so the factory outlives its user even if TearDown did not run.
    MAZModelFactory m_Appearance;
    std::unique_ptr<LateMigrationApplication> m_Application;
};

TEST_F(LateMigrationTest, VersionNineReplacesParallelGoalsAndMovesOnlyTheLakeDucks)
{
    std::unique_ptr<SaveGame> game = Open("v09");
    ASSERT_NE(game, nullptr);
    // The migration object is a temporary working on the game's own data, so the results are read
    // from the game afterwards.
    SaveGameMigration(*game).UpgradeFromVersion9();

    EXPECT_EQ(game->GetCurrentSaveVersion(), 10);
    const Object parallel = game->GetRoot().GetObject("parallel_goal_data");
    ASSERT_EQ(parallel.GetArray("goal_list").Size(), 1);
    // The list has one slot, but its goal is blank: length and content are checked apart because
    // an empty array would also give no goal.
    EXPECT_EQ(parallel.GetArray("goal_list").GetObject(0).GetSymbol("goalid"), Symbol());
    EXPECT_EQ(parallel.GetArray("goal_order").Size(), 0);

    const Array lake = House(*game, "LAKE").GetArray("objects");
    ASSERT_EQ(lake.Size(), 3);
    // The first lake object is neither ducks nor feeding spot, so it keeps its tile while the
    // other two move to the fixed ones.
    EXPECT_EQ(PlaceOf(lake.GetObject(0)), Tile(5, 5, 0));
    EXPECT_EQ(PlaceOf(lake.GetObject(1)), Tile(-6, -2, 0));
    EXPECT_EQ(PlaceOf(lake.GetObject(2)), Tile(-7, 2, 0));
    // The park is skipped as a whole, so its object stays where the save put it.
    EXPECT_EQ(PlaceOf(House(*game, "PARK").GetArray("objects").GetObject(0)), Tile(8, 9, 0));
}

TEST_F(LateMigrationTest, VersionTenRebuildsHousesAndRepairsZebs)
{
    std::unique_ptr<SaveGame> game = Open("v10");
    ASSERT_NE(game, nullptr);
    // Taken before the step, because the root gets a new house array. This handle still reaches
    // the old record, and the index identifies the shared objects array later.
    const Object oldHome = game->GetRoot().GetArray("houses").GetObject(0);
    const int objectsIndex = oldHome.GetArray("objects").GetObjectIndex();
    SaveGameMigration(*game).UpgradeFromVersion10();

    EXPECT_EQ(game->GetCurrentSaveVersion(), 11);
    const Object home = House(*game, "HOUSE_PLAYER_HOME");
    ASSERT_TRUE(home.IsValid());
    EXPECT_STREQ(home.GetStruct().GetName(), "House2");
    // The record itself must be new while its objects array, compared a few lines down, must be
    // the very same one: the step copies references, not their contents.
    EXPECT_NE(home.GetObjectIndex(), oldHome.GetObjectIndex());
    EXPECT_TRUE(home.GetObject("extra").IsValid());
    // The extra object exists but is still empty here; rooms move into it only in the version 11
    // step, so they are expected in the house itself below.
    EXPECT_EQ(home.GetObject("extra").GetFieldCount(), 0);
    EXPECT_EQ(home.GetArray("objects").GetObjectIndex(), objectsIndex);
    EXPECT_EQ(home.GetSymbol("town_object_type"), Symbol("OBJECT_HOUSE_BRC_LOT_HOUSE_1"));
    EXPECT_EQ(home.Get<String>("surname"), String(L"Family"));
    EXPECT_EQ(home.GetArray("rooms").Size(), 2);
    // Every puddle goes, adjacent ones too; the rest keep their order.
    EXPECT_EQ(ObjectTypes(home), (std::vector<std::string> { "OBJECT_CHAIR", "OBJECT_TABLE", "OBJECT_LAMP" }));

    EXPECT_TRUE(Zeb(*game, "ZEB_SANTA").GetObject("event_extra").Get<bool>("dead", false));
    EXPECT_FALSE(Zeb(*game, "ZEB_PLAYER_CREATED").GetObject("event_extra").Get<bool>("dead", false));
    // The fallback is the opposite of the expected value, here and for the neighbour, so a missing
    // "valid" field fails the check instead of passing by accident.
    EXPECT_FALSE(Zeb(*game, "ZEB_PLAYER_CREATED").GetObject("zeb_persistence").Get<bool>("valid", true));
    EXPECT_TRUE(Zeb(*game, "ZEB_NEIGHBOUR").GetObject("zeb_persistence").Get<bool>("valid", false));
    for (const char* id : { "ZEB_PLAYER_CREATED", "ZEB_SANTA", "ZEB_NEIGHBOUR" }) {
        const Object events = Zeb(*game, id).GetObject("event_extra");
        // Each Zeb gets both looks, including Santa and the player whose persisted state was
        // invalidated, because outfits are built after those repairs and do not depend on them.
        EXPECT_TRUE(events.GetObject("maz_user_selectable_outfit").IsValid()) << id;
        EXPECT_TRUE(events.GetObject("maz_description_naked").IsValid()) << id;
    }
    // The player's look is an adult female's: hers is that model's naked outfit.
    MAZDescription naked;
    MAZDescription::Deserialize(
        naked, Zeb(*game, "ZEB_PLAYER_CREATED").GetObject("event_extra").GetObject("maz_description_naked"), -1);
    EXPECT_EQ(naked.m_Torso, Symbol("none"));

    const Object root = game->GetRoot();
    for (const char* field : { "build_mode_lock_tab", "build_mode_lock_force_quit", "build_mode_pulse_tabs",
                               "build_mode_lock_categories", "build_mode_lock_object_types" })
        EXPECT_FALSE(root.HasField(field)) << field;
    EXPECT_EQ(root.GetSymbol("build_mode_lock_help_event"), Symbol("HELP_EVENT_BUY_STEREO"));
    // The slot and the sentinel are fields the step does not touch; they show that the rest of the
    // root survives the rebuild.
    EXPECT_EQ(root.GetObject("save_data").Get<int32_t>("slot", 0), 1);
    EXPECT_STREQ(root.Get("sentinel", ""), "root sentinel");
    // The enum arrives with the declarations cloned from the shipped action database, not from the
    // houses or Zebs.
    EXPECT_TRUE(game->GetDatabase().GetEnum("ActionFlag").IsValid());
    const Array unlocks = root.GetArray("buildingunlocks");
    // The swimming centre is looked for at the end, since a new building is appended after the
    // unlocks the save already had.
    EXPECT_EQ(unlocks.GetObject(unlocks.Size() - 1).GetSymbol("buildingid"), Symbol("OBJECT_MM_SWIMMINGCENTER"));
}

TEST_F(LateMigrationTest, VersionTenTakesTheLockHelpEventFromTheCurrentTutorial)
{
    // Pairs the goal in slot 0 and the goal at the head of the order with the help event to
    // expect; a blank expectation means that no event is stored.
    struct Case {
        const char* m_Slot;
        const char* m_OrderHead;
        const char* m_Expected;
    };
    // In the first case slot 0 wins over the order and ADD_ZEB is turned into the stereo tutorial.
    // In the second the blank slot lets the order decide, and USE_TOILET becomes the toilet
    // purchase.
    const Case cases[] = {
        { "GOAL_TUTE_ADD_ZEB", "GOAL_ZEBCOUNT_3", "HELP_EVENT_BUY_STEREO" },
        { "", "GOAL_TUTE_USE_TOILET", "HELP_EVENT_BUY_TOILET" },
        { "GOAL_WASHHANDSINSINK", "", "HELP_EVENT_BUY_TOILET" },
        { "GOAL_TUTE_BUY_STEREO", "", "HELP_EVENT_BUY_STEREO" },
        // Not a tutorial, or not defined: the field is left alone.
        { "GOAL_ZEBCOUNT_3", "", "" },
        { "GOAL_NOT_DEFINED", "", "" },
        { "", "", "" },
    };
    for (const Case& test : cases) {
        // Every case needs a fresh save: the step stores version 11, after which it would not run
        // again on the same one.
        std::unique_ptr<SaveGame> game = Open("v10");
        ASSERT_NE(game, nullptr);
        const Object goals = game->GetRoot().GetObject("goal_data");
        // Both places are overwritten, even with blanks, so that the fixture's own goals cannot
        // influence the result.
        goals.GetArray("goal_list").GetObject(0).Set("goalid", Symbol(test.m_Slot));
        goals.GetArray("goal_order").GetObject(0).Set("goalid", Symbol(test.m_OrderHead));
        SaveGameMigration(*game).UpgradeFromVersion10();
        EXPECT_EQ(game->GetRoot().GetSymbol("build_mode_lock_help_event"), Symbol(test.m_Expected))
            << test.m_Slot << " / " << test.m_OrderHead;
    }
}

TEST_F(LateMigrationTest, VersionElevenGivesQueuedActionsTilesAndRepairsHobbiesAndOutfits)
{
    std::unique_ptr<SaveGame> game = Open("v11");
    ASSERT_NE(game, nullptr);
    SaveGameMigration(*game).UpgradeFromVersion11();
    EXPECT_EQ(game->GetCurrentSaveVersion(), 12);

    const Object player = Zeb(*game, "ZEB_PLAYER_CREATED");
    const Array queue = player.GetObject("zeb_persistence").GetArray("action_queue");
    ASSERT_EQ(queue.Size(), 2);
    // The two queued actions carry different indexes, so a value written to the wrong entry shows
    // up, while both are expected to get the same zero tile.
    const int32_t expectedIndex[] = { 163840, 7 };
    for (int i = 0; i < 2; ++i) {
        const Object extra = queue.GetObject(i).GetObject("extra");
        // The type is checked as well as the value: a tile is stored as 12 raw bytes. The fallback
        // tile 9, 9, 9 in the next check keeps a missing field from looking like the expected zero
        // tile.
        EXPECT_EQ(extra.GetFieldType("argTile"), FieldType(serialization::TYPE_BYTES, 12));
        EXPECT_EQ(extra.Get<Tile>("argTile", Tile(9, 9, 9)), Tile(0, 0, 0));
        EXPECT_EQ(extra.Get<int32_t>("argIndex", -1), expectedIndex[i]);
    }
    EXPECT_EQ(player.GetObject("career_extra").GetSymbol("current_hobby"), Symbol("HOBBY_FISHING"));

    const Object events = player.GetObject("event_extra");
    MAZDescription look;
    MAZDescription::Deserialize(look, events.GetObject("maz_description"), -1);
    // Hair and hair colour both come out as the bunny outfit's, but the torso is still the shirt:
    // the repair must not dress the Zeb in the whole outfit.
    EXPECT_EQ(look.m_Hair, Symbol("bunny"));
    EXPECT_EQ(look.m_HairColor, Symbol("hair_bunny_pink"));
    EXPECT_EQ(look.m_Torso, Symbol("shirt"));
    MAZDescription naked;
    MAZDescription::Deserialize(naked, events.GetObject("maz_description_naked"), -1);
    EXPECT_EQ(naked.m_Torso, Symbol("none"));
    EXPECT_STREQ(events.Get("sentinel", ""), "zeb sentinel");

    // A Zeb without valid persisted state is left as it was.
    const Object asleep = Zeb(*game, "ZEB_ASLEEP");
    // The sleeping Zeb keeps HOBBY_TRANSITION and its queued action gains no extra object, which
    // shows that neither repair is applied to it.
    EXPECT_EQ(asleep.GetObject("career_extra").GetSymbol("current_hobby"), Symbol("HOBBY_TRANSITION"));
    EXPECT_FALSE(asleep.GetObject("zeb_persistence").GetArray("action_queue").GetObject(0).GetObject("extra").IsValid());
}

TEST_F(LateMigrationTest, VersionElevenAddsBuildingsAndHousesAndMovesRoomsIntoExtra)
{
    std::unique_ptr<SaveGame> game = Open("v11");
    ASSERT_NE(game, nullptr);
    const Object root = game->GetRoot();
    // Both counts are taken before the step, so the checks below hold for whatever number of
    // entries the fixture has.
    const int unlockCount = root.GetArray("buildingunlocks").Size();
    const int houseCount = root.GetArray("houses").Size();
    const Array oldRooms = House(*game, "HOUSE_PLAYER_HOME").GetArray("rooms");
    // The index of this array is kept to prove that the converted room refers to the same wall
    // data and not to a copy.
    const int meshWalls = oldRooms.GetObject(1).GetArray("mesh_walls").GetObjectIndex();
    SaveGameMigration(*game).UpgradeFromVersion11();

    const Array unlocks = root.GetArray("buildingunlocks");
    // Nine buildings are appended in order: the real estate office lands at the old count and
    // house 22 at the old count plus 8.
    ASSERT_EQ(unlocks.Size(), unlockCount + 9);
    EXPECT_EQ(unlocks.GetObject(unlockCount).GetSymbol("buildingid"), Symbol("OBJECT_MM_REALESTATE"));
    EXPECT_EQ(unlocks.GetObject(unlockCount + 8).GetSymbol("buildingid"), Symbol("OBJECT_MM_BRC_NPC_HOUSE_22"));
    const Array houses = root.GetArray("houses");
    ASSERT_EQ(houses.Size(), houseCount + 7);
    // The numbers run from 16 to 22: i = 0 gives house 16 and i = 6 gives house 22, each expected
    // behind the houses the save already had.
    for (int i = 0; i < 7; ++i) {
        const Object added = houses.GetObject(houseCount + i);
        const std::string number = std::to_string(16 + i);
        EXPECT_EQ(added.GetSymbol("houseid"), Symbol(("HOUSE_BRC_NPC_HOUSE_" + number).c_str()));
        EXPECT_EQ(added.GetSymbol("town_object_type"), Symbol(("OBJECT_MM_BRC_NPC_HOUSE_" + number).c_str()));
        EXPECT_EQ(added.GetObject("extra").GetArray("rooms").Size(), 0);
    }

    const Object home = House(*game, "HOUSE_PLAYER_HOME");
    // The old place must be emptied as well as the new one filled, otherwise a house would hold
    // its rooms twice.
    EXPECT_EQ(home.GetArray("rooms").Size(), 0);
    const Array rooms = home.GetObject("extra").GetArray("rooms");
    ASSERT_EQ(rooms.Size(), 2);
    // The element type names the struct by its index in this save's database, so it has to be
    // looked up there and cannot be a constant.
    EXPECT_EQ(rooms.GetElementType(), FieldType(serialization::TYPE_STRUCT, game->GetDatabase().GetStruct("Room2").GetIndex()));
    EXPECT_EQ(rooms.GetObject(1).Get<int32_t>("x", 0), 10);
    EXPECT_EQ(rooms.GetObject(1).Get<int32_t>("width", 0), 8);
    EXPECT_EQ(rooms.GetObject(1).GetSymbol("floor"), Symbol("SURFACE_FLOOR_OAK"));
    EXPECT_TRUE(rooms.GetObject(1).Get<bool>("create_geometry", false));
    EXPECT_EQ(rooms.GetObject(1).GetArray("mesh_walls").GetObjectIndex(), meshWalls);
    EXPECT_TRUE(rooms.GetObject(1).GetObject("extra").IsValid());
    EXPECT_EQ(House(*game, "HOUSE_NEIGHBOUR").GetObject("extra").GetArray("rooms").Size(), 1);
}

TEST_F(LateMigrationTest, VersionElevenLeavesRoomsAloneWhenRoom2IsDeclared)
{
    std::unique_ptr<SaveGame> game = Open("v11");
    ASSERT_NE(game, nullptr);
    // Declaring the struct by hand, even with just two fields, is enough for the step to leave the
    // rooms where they are.
    serialization::Struct room2 = game->GetDatabase().CreateStruct("Room2");
    room2.AddField("x", FieldType(serialization::TYPE_INT32, 0));
    room2.AddField("extra", FieldType(serialization::TYPE_OBJECT, 0));
    const int houseCount = game->GetRoot().GetArray("houses").Size();
    SaveGameMigration(*game).UpgradeFromVersion11();

    EXPECT_EQ(House(*game, "HOUSE_PLAYER_HOME").GetArray("rooms").Size(), 2);
    EXPECT_FALSE(House(*game, "HOUSE_PLAYER_HOME").GetObject("extra").HasField("rooms"));
    // Only the room conversion is skipped; the seven houses are still added and the version still
    // advances.
    EXPECT_EQ(game->GetRoot().GetArray("houses").Size(), houseCount + 7);
    EXPECT_EQ(game->GetCurrentSaveVersion(), 12);
}

TEST_F(LateMigrationTest, VersionTwelveConvertsPositionsRenewsCommunityLotsAndStartsTheThirdCurrency)
{
    std::unique_ptr<SaveGame> game = Open("v12");
    ASSERT_NE(game, nullptr);
    const int houseCount = game->GetRoot().GetArray("houses").Size();
    SaveGameMigration(*game).UpgradeFromVersion12();
    EXPECT_EQ(game->GetCurrentSaveVersion(), 13);

    // The player's stored x is 100 before this step, as StepsLeaveANewerSaveAlone reads it, and 3
    // afterwards. The Zeb upstairs ends on the same x and y but must keep its level 1.
    EXPECT_EQ(PlaceOf(Zeb(*game, "ZEB_PLAYER_CREATED").GetObject("object_record")), Tile(3, 2, 0));
    EXPECT_EQ(PlaceOf(Zeb(*game, "ZEB_UPSTAIRS").GetObject("object_record")), Tile(3, 2, 1));
    // A Zeb without an object record gains none.
    EXPECT_FALSE(Zeb(*game, "ZEB_AT_CENTER").GetObject("object_record").IsValid());

    // Renewing a lot must replace its record and not append a second one, so the house count stays
    // the same.
    ASSERT_EQ(game->GetRoot().GetArray("houses").Size(), houseCount);
    EXPECT_EQ(ObjectTypes(House(*game, "COMMUNITYCENTER")), std::vector<std::string> { "OBJECT_NEW_STAGE" });
    EXPECT_EQ(ObjectTypes(House(*game, "SWIMMINGCENTER")), std::vector<std::string> { "OBJECT_NEW_DIVING_BOARD" });
    EXPECT_EQ(ObjectTypes(House(*game, "HOUSE_PLAYER_HOME")), std::vector<std::string> { "OBJECT_CHAIR" });
    // Zebs at a renewed lot lose their persisted state, while the player, who is elsewhere, keeps
    // it.
    EXPECT_FALSE(Zeb(*game, "ZEB_AT_CENTER").GetObject("zeb_persistence").Get<bool>("valid", true));
    EXPECT_FALSE(Zeb(*game, "ZEB_AT_POOL").GetObject("zeb_persistence").Get<bool>("valid", true));
    EXPECT_TRUE(Zeb(*game, "ZEB_PLAYER_CREATED").GetObject("zeb_persistence").Get<bool>("valid", false));

    const Object player = game->GetRoot().GetObject("player_data");
    EXPECT_EQ(player.Get<int64_t>("last_revenue_update", -1), 1500);
    // The value is stored scrambled and has to be read with the synchronization value of the
    // fixture. Reading the old money the same way shows that the new currency left the existing
    // amount intact.
    EXPECT_EQ(ReadScrambledValue(player, "currency3", kLateFixtureSynchronization), 0);
    EXPECT_EQ(ReadScrambledValue(player, "money", kLateFixtureSynchronization), kFixtureMoney);
    EXPECT_STREQ(player.Get("sentinel", ""), "player sentinel");
}

TEST_F(LateMigrationTest, VersionTwelveWithoutBuildingsStoresNoRevenueTime)
{
    std::unique_ptr<SaveGame> game = Open("v12");
    ASSERT_NE(game, nullptr);
    // Emptied before the step runs, so that it finds no building at all in the save.
    game->GetRoot().GetArray("buildingunlocks").Resize(0);
    SaveGameMigration(*game).UpgradeFromVersion12();
    // The fallback of -1 tells a stored 0 from a missing field: the step writes the time even
    // without buildings, but as 0.
    EXPECT_EQ(game->GetRoot().GetObject("player_data").Get<int64_t>("last_revenue_update", -1), 0);
}

TEST_F(LateMigrationTest, CommunityLotIsKeptWithoutACommunityTemplate)
{
    // SetUp already shipped community templates, so this replaces them with ones whose flag is
    // off, leaving the ids and furniture the same.
    ShipHouseTemplates(false);
    std::unique_ptr<SaveGame> game = Open("v12");
    ASSERT_NE(game, nullptr);
    // The lot is renewed directly and not through the version 12 step, so nothing else can explain
    // a change. The second call covers a house id that has no template whatever.
    SaveGameMigration(*game).UpgradeCommunityLot(Symbol("COMMUNITYCENTER"));
    SaveGameMigration(*game).UpgradeCommunityLot(Symbol("HOUSE_WITHOUT_TEMPLATE"));
    EXPECT_EQ(ObjectTypes(House(*game, "COMMUNITYCENTER")), std::vector<std::string> { "OBJECT_OLD_STAGE" });
    // The Zeb at the centre stays valid too: its state is dropped only when the lot is really
    // replaced.
    EXPECT_TRUE(Zeb(*game, "ZEB_AT_CENTER").GetObject("zeb_persistence").Get<bool>("valid", false));
}

TEST_F(LateMigrationTest, LateFixturesOpenThroughTheSaveListAtTheCurrentVersion)
{
    // The version-12 fixture holds a plain social-login token.
    static const char kPlainToken[] = "PLAIN-TOKEN-v12-0123456789";
    SealedText::Key key {};
    key.fill(0x5a);
    // The source is shared by the whole process and may be asked long after this line, so the
    // lambda holds its own copy of the key.
    SealedText::SetKeySource([key] { return std::optional<SealedText::Key>(key); });
    for (const char* name : { "v09", "v10", "v11", "v12" }) {
        SCOPED_TRACE(name);
        PlaceAsNewestGeneration(name);
        // Loading through the save list runs all steps still due, so "v09" passes through each of
        // them in turn and "v12" through the last tested here and whatever follows it.
        std::shared_ptr<SaveGame> game = LoadOne();
        ASSERT_TRUE(game);
        const Object root = game->GetRoot();
        EXPECT_EQ(game->GetCurrentSaveVersion(), SaveGame::kCurrentSaveVersion);
        EXPECT_EQ(root.Get<int32_t>("goal_version", 0), 3);
        EXPECT_TRUE(game->GetInspireAllZebs());
        // The three sentinels sit in the root, the player data and the player's event data, so a
        // step that rebuilt one of these without keeping unknown fields is caught.
        EXPECT_STREQ(root.Get("sentinel", ""), "root sentinel");
        EXPECT_STREQ(game->GetPlayerData().Get("sentinel", ""), "player sentinel");
        EXPECT_STREQ(Zeb(*game, "ZEB_PLAYER_CREATED").GetObject("event_extra").Get("sentinel", ""), "zeb sentinel");
        ExpectFixtureProgress(*game, name);
        // Every house is a "House2" with its rooms in "extra" (the renewed
        // community lots are their templates' copies).
        const Array houses = root.GetArray("houses");
        for (int i = 0; i < houses.Size(); ++i) {
            if (houses.GetObject(i).Get<bool>("community_lot", false))
                continue;
            EXPECT_STREQ(houses.GetObject(i).GetStruct().GetName(), "House2");
            EXPECT_EQ(houses.GetObject(i).GetArray("rooms").Size(), 0);
            EXPECT_TRUE(houses.GetObject(i).GetObject("extra").GetArray("rooms").IsValid());
        }
        EXPECT_EQ(game->GetHouseRecordCount(), houses.Size());

        // Copied to plain values because the game is released before the second load; what is
        // compared next must come from the written file.
        const int houseCount = houses.Size();
        const int money = game->GetMoney();
        const int level = game->GetMetascoreLevel();
        ASSERT_TRUE(game->Save());
        // Dropping the only reference held here before loading again keeps the test from comparing
        // the live game with itself.
        game.reset();
        std::shared_ptr<SaveGame> again = LoadOne();
        ASSERT_TRUE(again);
        EXPECT_EQ(again->GetCurrentSaveVersion(), SaveGame::kCurrentSaveVersion);
        EXPECT_EQ(again->GetMoney(), money);
        EXPECT_EQ(again->GetMetascoreLevel(), level);
        EXPECT_EQ(again->GetRoot().GetArray("houses").Size(), houseCount);
        if (std::string(name) == "v12") {
            // Sealed by the load, so the written save never holds it in plain.
            const CString stored = again->GetRoot()
                                       .GetObject("login_data")
                                       .GetObject("facebook")
                                       .GetObject("extra")
                                       .Get<CString>("accessToken", CString());
            EXPECT_TRUE(SealedText::IsSealed(stored));
            // Being sealed is not enough: the token must also open to the original text, or the
            // login would be lost in the upgrade.
            EXPECT_EQ(SealedText::Open(stored), CString(kPlainToken));
            // The game is let go first, then the file is read raw, past all decoding, to see what
            // was really written.
            again.reset();
            std::unique_ptr<generic::SafeSaveFile::InputStream> reader = SaveGame::GetSafeSaveFile().StartRead();
            ASSERT_NE(reader, nullptr);
            const ByteVector bytes = reader->Read();
            // The string is built from the whole byte range, so zero bytes in the binary data do
            // not end the search early.
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find(kPlainToken), std::string::npos);
        }
    }
    // The key source outlives the test object, so it is taken out here and does not reach the
    // tests that follow.
    SealedText::SetKeySource(nullptr);
}

TEST_F(LateMigrationTest, EachStepAddsTheGoalsAndAchievementsOfItsRelease)
{
    struct Case {
        const char* m_Fixture;
        // A member pointer lets the table name the step directly, so each row runs just one step
        // on a save of exactly its version.
        void (SaveGameMigration::*m_Step)();
        int m_Release;
    };
    const Case cases[] = {
        { "v09", &SaveGameMigration::UpgradeFromVersion9, 9 },
        { "v10", &SaveGameMigration::UpgradeFromVersion10, 10 },
        { "v11", &SaveGameMigration::UpgradeFromVersion11, 11 },
        { "v12", &SaveGameMigration::UpgradeFromVersion12, 12 },
    };
    for (const Case& test : cases) {
        std::unique_ptr<SaveGame> game = Open(test.m_Fixture);
        ASSERT_NE(game, nullptr);
        (SaveGameMigration(*game).*test.m_Step)();
        const std::string release = std::to_string(test.m_Release);
        const std::vector<std::string> order = GoalOrder(*game);
        // The goal is searched for because the order also holds goals the fixture had before. The
        // new achievements are compared as a whole list, so an entry of another release fails the
        // test.
        EXPECT_NE(std::find(order.begin(), order.end(), "GOAL_NEW_V" + release), order.end()) << test.m_Fixture;
        const Array fresh = game->GetRoot().GetObject("achievement_data").GetArray("goal_new");
        std::vector<std::string> achievements;
        for (int i = 0; i < fresh.Size(); ++i)
            achievements.emplace_back(fresh.GetObject(i).GetSymbol("goalid").c_str());
        EXPECT_EQ(achievements, std::vector<std::string> { "ACHIEVEMENT_V" + release }) << test.m_Fixture;
    }
}

TEST_F(LateMigrationTest, StepsLeaveANewerSaveAlone)
{
    std::unique_ptr<SaveGame> game = Open("v12");
    ASSERT_NE(game, nullptr);
    const Object root = game->GetRoot();
    // The version 10 step stores a new house array, so an unchanged index proves that it did not
    // run; a mere count would be equal in either case.
    const int houses = root.GetArray("houses").GetObjectIndex();
    const int unlocks = root.GetArray("buildingunlocks").Size();
    SaveGameMigration(*game).UpgradeFromVersion9();
    SaveGameMigration(*game).UpgradeFromVersion10();
    SaveGameMigration(*game).UpgradeFromVersion11();
    EXPECT_EQ(game->GetCurrentSaveVersion(), 12);
    EXPECT_EQ(root.GetArray("houses").GetObjectIndex(), houses);
    EXPECT_EQ(root.GetArray("buildingunlocks").Size(), unlocks);
    // The x value is still the unconverted 100, since none of the earlier steps may touch it.
    EXPECT_EQ(PlaceOf(Zeb(*game, "ZEB_PLAYER_CREATED").GetObject("object_record")).m_X, 100);
    SaveGameMigration(*game).UpgradeFromVersion12();
    // The second call finds the save at version 13 and must do nothing; converting twice would
    // move the Zeb away from 3, 2, 0.
    SaveGameMigration(*game).UpgradeFromVersion12();
    EXPECT_EQ(PlaceOf(Zeb(*game, "ZEB_PLAYER_CREATED").GetObject("object_record")), Tile(3, 2, 0));
}

TEST_F(LateMigrationTest, DeveloperOffsetIsAddedToTheStoredVersions)
{
    SaveGame::SetDebugSavegameVersionOffset(100);
    std::unique_ptr<SaveGame> game = Open("v09");
    ASSERT_NE(game, nullptr);
    SaveGameMigration(*game).UpgradeFromVersion9();
    // The step stores the next version plus the offset: 10 + 100 = 110.
    EXPECT_EQ(game->GetCurrentSaveVersion(), 110);
    SaveGameMigration(*game).UpgradeFromVersion10();
    // The stored 110 is compared with the plain step number 10, so the version 10 step is not due
    // and the version stays as it is.
    EXPECT_EQ(game->GetCurrentSaveVersion(), 110);
}

} // namespace
} // namespace qf::app::test
