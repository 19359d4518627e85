// The town-map buildings of a new game from the published template, with the
// published buildable lots: a building walking through every state with the
// counts, prices and requirement codes that follow, the unlock cache, the
// town value, the construction flag repair and the empty-house count.
#include "savegame/SaveGame.h"

#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "RecordingSceneGame.h"
#include "savegame/SaveGameTownTestSupport.h"
#include "TestAppEngine.h"
#include "savegame/ZebRecord.h"
#include "maz/MAZDescription.h"
#include "data/TownValueRewardData.h"
#include "definitions/BuildableLotData.h"
#include "game/Time.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "game/TimeValue.h"
#include "goals/IGoalKeeper.h"
#include "definitions/StoredEnumTestSupport.h"
#include "symbols/Tweaks.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

namespace qf::app {
namespace {

// The shared fixture's clock. Expected times are written relative to it and count in seconds: two
// hours of construction end at this value plus 7200.
constexpr int64_t kBuildingsTestNow = test::SaveGameTownTest::kTownTestNow;

// Answers goal questions from a plain set, so a case decides which goals count as triggered; the
// other answers are constants. It is reached through the scene, which the fixture hangs on the
// engine.
class BuildingsTestGoalKeeper final : public IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol& goal) const override { return m_Triggered.count(goal) != 0; }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }

    // Empty at the start of a case, so a goal is untriggered until the case inserts it.
    std::set<Symbol> m_Triggered;
};

// Adds a goal keeper and a recording scene to the shared town fixture and leaves the player as the
// only adult. googletest builds a new fixture object per case, so goals and recorded rewards do
// not carry over.
class SaveGameBuildingsTest : public test::SaveGameTownTest {
protected:
    void SetUp() override
    {
        // Has to come first: the lines below already work on m_Game.
        test::SaveGameTownTest::SetUp();
        // The cases count the adults added here beside the player alone:
        // the template's second adult, last in its list, is left out.
        m_Game->GetRoot().GetArray("zebs").Resize(1);
        // Resize shortens only the stored array; the records are made again so that they match it.
        m_Game->CreateZebRecords(false);
        // Both setters take pointers to members of this fixture, which is why TearDown takes the
        // scene out of the engine again.
        m_Scene.SetGoalKeeper(&m_Keeper);
        m_Engine.SetSceneGame(&m_Scene);
    }

    void TearDown() override
    {
        // Done while m_Scene still lives, since the members are destroyed only after TearDown. The
        // order mirrors SetUp: own links first, then the base.
        m_Engine.SetSceneGame(nullptr);
        test::SaveGameTownTest::TearDown();
    }

    // Adds the parent chain of the adults that AddAdult creates, each parent ahead of its child,
    // and a type two levels below the business type for the direct-parent counts.
    void AddTypes(test::ObjectsDatabaseBuilder& types) override
    {
        types.AddType("OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_ADULT_ZEB", "OBJECT_ABSTRACT_ZEB");
        types.AddType("OBJECT_ADULT", "OBJECT_ADULT_ZEB");
        // A grandchild of the business type: not counted as a business.
        types.AddType("OBJECT_TEST_SALON_DELUXE", "OBJECT_MM_SALON");
    }

    // Creates an adult who both lives and stands in the player's house, so other houses stay free
    // of visitors until a case moves it. Adults are not removed again, so the caller passes a new
    // id each time.
    void AddAdult(const char* id)
    {
        std::shared_ptr<ZebRecord> record = m_Game->CreateZebRecord(Symbol(id), Symbol("OBJECT_ADULT"));
        record->SetHome(Symbol("HOUSE_PLAYER_HOME"));
        record->SetMapLocation(Symbol("HOUSE_PLAYER_HOME"));
    }

    // Declared before m_Scene, which holds a pointer to it: members are destroyed in reverse
    // order, so the keeper outlives the scene.
    BuildingsTestGoalKeeper m_Keeper;
    RecordingSceneGame m_Scene;
};

// Unlocked in the template and the first entry of "buildingunlocks"; the cache case below relies
// on that position.
const Symbol kBuildingsTestHome("OBJECT_MM_PLAYER_HOME");
// Vacant in the template. Most cases move this one through the states, as it is a house that is
// not the player's.
const Symbol kBuildingsTestNpcHouse("OBJECT_MM_BRC_NPC_HOUSE_01");

// Runs the same set of queries after each state change. Because every round reads the counts, they
// are already cached when the next change comes, so a setter that failed to reset them would show
// as a stale number.
TEST_F(SaveGameBuildingsTest, ATownWhoseBuildingsWalkThroughEveryState)
{
    SaveGame& game = *m_Game;
    // One row of expected answers. m_State is a state bit (1, 2, 4 or 8), not the number stored in
    // the save. m_HouseRequirement is 0 for allowed, a level from 1 to 127, or a reason code above
    // that. -1 stands for no time and no house index.
    struct Step {
        const char* m_Name;
        int m_State;
        bool m_Unlocked;
        bool m_EmptyLot;
        int m_Buildings;
        int m_Houses;
        int m_HouseLP;
        int m_ZebLP;
        int m_HouseRequirement;
        int64_t m_Sublimation;
        int m_HouseIndex;
    };
    auto check = [&](const Step& step) {
        EXPECT_EQ(game.GetBuildings().GetBuildingUnlockedState(kBuildingsTestNpcHouse), step.m_State) << step.m_Name;
        EXPECT_EQ(game.IsBuildingUnlocked(kBuildingsTestNpcHouse), step.m_Unlocked) << step.m_Name;
        EXPECT_EQ(game.GetBuildings().IsBuildingEmptyLot(kBuildingsTestNpcHouse), step.m_EmptyLot) << step.m_Name;
        EXPECT_EQ(game.GetBuildings().GetBuildingCount(), step.m_Buildings) << step.m_Name;
        EXPECT_EQ(game.GetHouseCount(), step.m_Houses) << step.m_Name;
        // The price follows the house count: 2 points with one house, 3 with two. Asking by lot
        // type and by building must agree, as this building has the house lot type.
        EXPECT_EQ(game.GetBuildings().GetLifestylePointsRequiredToAddBuilding(kLotTypeHouse), step.m_HouseLP) << step.m_Name;
        EXPECT_EQ(game.GetBuildings().GetLifestylePointsRequiredToAddBuilding(kBuildingsTestNpcHouse), step.m_HouseLP) << step.m_Name;
        EXPECT_EQ(game.GetBuildings().GetLifestylePointsRequiredToAddZeb(), step.m_ZebLP) << step.m_Name;
        EXPECT_EQ(game.GetBuildings().GetAddNewHouseRequirement(Symbol()), step.m_HouseRequirement) << step.m_Name;
        EXPECT_EQ(game.GetBuildings().GetBuildingSublimationTime(kBuildingsTestNpcHouse), step.m_Sublimation) << step.m_Name;
        EXPECT_EQ(game.GetBuildingDataHouseIndex(kBuildingsTestNpcHouse), step.m_HouseIndex) << step.m_Name;
    };

    // The template: the home and the three shops stand, the second house
    // lot is empty; the published data has two house cost rows and house lots at levels 1, 3,
    // 5 and 7.
    check({ "vacant at the start", SaveGame::kBuildingVacant, false, true, 4, 1, 2, 2, 0, -1, -1 });
    EXPECT_EQ(game.GetLotTypeFromBuildingID(kBuildingsTestNpcHouse), kLotTypeHouse);
    // ~0 sets the bit of every lot type, so the empty answer means that nothing at all is being
    // built.
    EXPECT_EQ(game.GetBuildings().GetBuildingBeingConstructed(~0), Symbol());

    // The flag belongs to the player data and the state to the building's entry. The case sets
    // both, and later clears the flag itself after activating the house.
    game.GetBuildings().SetHouseConstructionInProgress(true);
    game.GetBuildings().SetBuildingConstructing(kBuildingsTestNpcHouse, 1, TimeValue(2, Denomination::kHours), 1);
    // A house under construction already counts: 4 + 1 buildings, 1 + 1 houses. It is neither
    // unlocked nor an empty lot, and its time is now plus 2 * 3600 seconds.
    check({ "constructing", SaveGame::kBuildingConstructing, false, false, 5, 2, 3, 3, 129,
            kBuildingsTestNow + 7200, 1 });
    // The lot type values are bit positions, so the mask has to be built by shifting; passing the
    // bare value would select other types.
    EXPECT_EQ(game.GetBuildings().GetBuildingBeingConstructed(1 << kLotTypeHouse), kBuildingsTestNpcHouse);
    EXPECT_EQ(game.GetBuildings().GetBuildingBeingConstructed(1 << kLotTypeWorkplace), Symbol());
    game.GetBuildings().RepairBrokenConstructionState();
    EXPECT_TRUE(game.GetBuildings().IsHouseConstructionInProgress()) << "an NPC house is being built";

    // Finishing leaves the counts at 5 and 2, as the house was counted from the start of
    // construction. The stored time becomes now - 1, a moment already past.
    game.SetBuildingActive(kBuildingsTestNpcHouse, 1, 1);
    game.GetBuildings().SetHouseConstructionInProgress(false);
    // Two houses: house lot 1 needs level 3, the player is level 1.
    check({ "unlocked", SaveGame::kBuildingUnlocked, true, false, 5, 2, 3, 3, 3, kBuildingsTestNow - 1, 1 });
    EXPECT_EQ(game.GetBuildings().GetTownmapNPCHouseCount(), 1) << "the home is no other household's house";
    // With two houses the next one is measured against house lot 1, which needs level 3: level 1
    // gets 3 back, level 3 gets 0. The level is put back so that the last row runs under the same
    // conditions as the first.
    game.SetMetascoreLevel(3);
    EXPECT_EQ(game.GetBuildings().GetAddNewHouseRequirement(Symbol()), 0);
    game.SetMetascoreLevel(1);

    // Vacating keeps the entry. The house index returns to -1, but the time stays at now - 1 from
    // the activation, unlike the -1 of the untouched lot.
    game.SetBuildingVacant(kBuildingsTestNpcHouse);
    check({ "vacant again", SaveGame::kBuildingVacant, false, true, 4, 1, 2, 2, 0, kBuildingsTestNow - 1, -1 });
    EXPECT_EQ(game.GetBuildings().GetTownmapNPCHouseCount(), 0);
}

// Adds one building after another to the same town, so each expected number builds on the steps
// before it.
TEST_F(SaveGameBuildingsTest, OtherLotTypesCountAndPriceApart)
{
    SaveGame& game = *m_Game;
    EXPECT_EQ(game.GetBuildings().GetWorkplaceCount(), 0) << "one workplace lot, its building vacant";
    game.SetBuildingActive(Symbol("OBJECT_MM_SCHOOL"), 0, -1);
    EXPECT_EQ(game.GetBuildings().GetWorkplaceCount(), 1);
    EXPECT_EQ(game.GetBuildings().GetLifestylePointsRequiredToAddBuilding(kLotTypeWorkplace), 2);
    EXPECT_EQ(game.GetBuildings().GetTownmapWorkplaceCount(), 1);

    // Businesses and social buildings are priced together.
    game.SetBuildingActive(Symbol("OBJECT_MM_SALON"), 0, -1);
    game.SetBuildingActive(Symbol("OBJECT_TEST_SALON_DELUXE"), 0, -1);
    // Left under construction on purpose: it counts in GetBuildingCount but not in the town map
    // counts, which take unlocked buildings only.
    game.GetBuildings().SetBuildingConstructing(Symbol("OBJECT_MM_COMMUNITYCENTER"), 0, TimeValue(60, Denomination::kSeconds), -1);
    // Home and three shops make 4; school, salon, its derived type and the community center bring
    // 8.
    EXPECT_EQ(game.GetBuildings().GetBuildingCount(), 8) << "the template's three shops stand too";
    EXPECT_EQ(game.GetBuildings().GetLifestylePointsRequiredToAddBuilding(kLotTypeBusiness), 4);
    EXPECT_EQ(game.GetBuildings().GetLifestylePointsRequiredToAddBuilding(Symbol("OBJECT_MM_COMMUNITYCENTER")), 4);
    EXPECT_EQ(game.GetBuildings().GetLifestylePointsRequiredToAddBuilding(Symbol("OBJECT_TEST_UNKNOWN")), 4) << "lot type none";
    // The salon's parent is the business type itself, while the deluxe salon's parent is the
    // salon, so one of the two unlocked buildings counts.
    EXPECT_EQ(game.GetBuildings().GetTownmapBusinessCount(), 1) << "only direct children of the business type";
    EXPECT_EQ(game.GetBuildings().GetTownmapSocialBuildingCount(), 0) << "still under construction";
    // Two bits in one mask: no house is being built, so the social bit finds the answer.
    EXPECT_EQ(game.GetBuildings().GetBuildingBeingConstructed((1 << kLotTypeSocial) | (1 << kLotTypeHouse)),
              Symbol("OBJECT_MM_COMMUNITYCENTER"));
}

TEST_F(SaveGameBuildingsTest, RebuildingTheCacheWritesNothingToTheLog)
{
    // Every load and every listing rebuilds it: its size is no line of the log.
    testing::internal::CaptureStderr();
    m_Game->CacheBuildingUnlocks();
    const std::string written = testing::internal::GetCapturedStderr();
    // Looks only for this phrase, so other messages may still appear on standard error.
    EXPECT_EQ(written.find("unlock cache"), std::string::npos) << written;
    // Shows that the rebuild really ran to a usable result and was not merely silent.
    EXPECT_TRUE(m_Game->IsBuildingUnlocked(kBuildingsTestHome));
}

// Follows the cache through four events: a direct write to an entry, an added town map building, a
// rebuild and a state change for a building without an entry. Only the last two alter what
// IsBuildingUnlocked answers.
TEST_F(SaveGameBuildingsTest, TheFilledCacheAloneAnswersAndFollowsStateChanges)
{
    SaveGame& game = *m_Game;
    const Symbol unlisted("OBJECT_HOUSE_BRC_LOT_HOUSE_1");
    EXPECT_TRUE(game.IsBuildingUnlocked(kBuildingsTestHome));
    // An entry changed behind the save game's back is not seen.
    game.GetRoot().GetArray("buildingunlocks").GetObject(0).Set<int32_t>("unlocked", 0);
    EXPECT_TRUE(game.IsBuildingUnlocked(kBuildingsTestHome));
    EXPECT_FALSE(game.IsBuildingUnlocked(unlisted)) << "a type without an entry";

    // A migration's new entry leaves the cache and the counts alone.
    const int buildings = game.GetBuildings().GetBuildingCount();
    game.AddTownmapBuilding(unlisted, true);
    EXPECT_FALSE(game.IsBuildingUnlocked(unlisted));
    EXPECT_EQ(game.GetBuildings().GetBuildingCount(), buildings);
    // The entry exists now, yet both values still read -1. The house index reads 0 only when there
    // is an "extra" object that lacks it, as the next case sets up.
    EXPECT_EQ(game.GetBuildings().GetBuildingSublimationTime(unlisted), -1);
    EXPECT_EQ(game.GetBuildingDataHouseIndex(unlisted), -1);
    // The rebuild reads the entries again, so both differences surface at once: the appended
    // building turns unlocked, and the home, whose entry was overwritten above, turns locked.
    game.CacheBuildingUnlocks();
    EXPECT_TRUE(game.IsBuildingUnlocked(unlisted));
    EXPECT_FALSE(game.IsBuildingUnlocked(kBuildingsTestHome));

    // A building without an entry gets one, and its pair.
    const Symbol added("OBJECT_TEST_NEW_BUILDING");
    EXPECT_EQ(game.GetBuildingDataHouseIndex(added), -1);
    // Without an entry the update time is the current time, while the house index is -1; callers
    // cannot tell from the time whether an entry exists.
    EXPECT_EQ(game.GetBuildings().GetBuildingUpdateTime(added), kBuildingsTestNow);
    game.GetBuildings().SetBuildingUpdateTime(added, 5);
    EXPECT_EQ(game.GetBuildings().GetBuildingUpdateTime(added), kBuildingsTestNow) << "setters skip a building without entry";
    // Unlike the time setter, a state change adds the missing entry and also its cache pair, so no
    // rebuild is needed before the next question.
    game.SetBuildingActive(added, 0, 2);
    EXPECT_TRUE(game.IsBuildingUnlocked(added));
    EXPECT_EQ(game.GetBuildingDataHouseIndex(added), 2);

    // Comes last because the switch overrides the cache: even a building without an entry is
    // unlocked from here on, and earlier checks would no longer prove anything.
    Tweaks::ALL_BUILDINGS_ON = true;
    EXPECT_TRUE(game.IsBuildingUnlocked(Symbol("OBJECT_TEST_NOWHERE")));
}

TEST_F(SaveGameBuildingsTest, HouseIndexReadsZeroWhenTheExtraLacksIt)
{
    SaveGame& game = *m_Game;
    game.AddTownmapBuilding(Symbol("OBJECT_TEST_LOT"), false);
    serialization::Array entries = game.GetRoot().GetArray("buildingunlocks");
    // AddTownmapBuilding appends, so the new building is the last entry.
    serialization::Object entry = entries.GetObject(entries.Size() - 1);
    // An "extra" object without fields gives 0, which is also a valid index; -1 is left for the
    // other situations.
    entry.Set("extra", game.GetDatabase().CreateObject());
    EXPECT_EQ(game.GetBuildingDataHouseIndex(Symbol("OBJECT_TEST_LOT")), 0);
}

// Rows combine several blocking reasons to show which one wins: the missing goal (129) goes before
// the baby (131), and the baby before the level that the same two Zebs would lack.
TEST_F(SaveGameBuildingsTest, ZebRequirementCodesInTheirOrderThenTheLevel)
{
    SaveGame& game = *m_Game;
    // m_ExtraAdults is a running total beside the player, not a number to add per row. It must not
    // fall from one row to the next, because adults are only ever added.
    struct Case {
        const char* m_Name;
        int m_ExtraAdults;
        bool m_ThirdZebTriggered;
        bool m_Baby;
        int m_Level;
        int m_Expected;
    };
    const Case cases[] = {
        { "one Zeb, level 1 meets house lot 0", 0, false, false, 1, 0 },
        { "two Zebs before the third-Zeb goal, even with a baby on its way", 1, false, true, 1, 129 },
        { "a baby on its way", 1, true, true, 1, 131 },
        { "two Zebs need house lot 1's level", 1, true, false, 1, 3 },
        { "and have it", 1, true, false, 3, 0 },
        { "as many Zebs as house lots plus one", 4, true, false, 9, 130 },
    };
    int added = 0;
    for (const Case& c : cases) {
        // Adds just the difference to the previous row: going from 1 to 4 creates ADULT_TEST_2 to
        // ADULT_TEST_4. With the player that makes five Zebs for four house lots, hence 130 even
        // at level 9.
        while (added < c.m_ExtraAdults)
            AddAdult(("ADULT_TEST_" + std::to_string(++added)).c_str());
        // Goals, baby house and level are set afresh in each pass; only the adults carry over.
        m_Keeper.m_Triggered.clear();
        if (c.m_ThirdZebTriggered)
            m_Keeper.m_Triggered.insert(Symbol(GOAL_ZEBCOUNT_3));
        game.GetBuildings().SetBabyConstructionHouse(c.m_Baby ? Symbol("HOUSE_PLAYER_HOME") : Symbol());
        game.SetMetascoreLevel(c.m_Level);
        EXPECT_EQ(game.GetAddNewZebRequirement(Symbol()), c.m_Expected) << c.m_Name;
    }
    // Without a controllable Zeb there are no current Zeb requirements.
    game.GetRoot().GetArray("zebs").Resize(0);
    // Emptying the array alone would leave the records in place; making them again is what removes
    // the controllable Zeb.
    game.CreateZebRecords(false);
    EXPECT_EQ(game.GetAddNewZebRequirement(Symbol()), 132);

    // The third-Zeb goal of the last row is still triggered here, so the refusal shows that this
    // goal does not open the business menu.
    EXPECT_FALSE(game.GetBuildings().CanShowBuildBusiness());
    m_Keeper.m_Triggered.insert(Symbol(GOAL_BUILD_1_BUSINESSES));
    EXPECT_TRUE(game.GetBuildings().CanShowBuildBusiness());
    EXPECT_TRUE(game.GetBuildings().CanShowBuildSocialBuilding());
    EXPECT_FALSE(game.GetBuildings().CanShowBuildWorkplace());
}

// Checks that only a rise through AdjustTownmapValue is reported, and that the maximum follows
// rises but not falls.
TEST_F(SaveGameBuildingsTest, TownValueTellsTheRewardsOfARiseBeforeStoringIt)
{
    SaveGame& game = *m_Game;
    TownValueRewardData::GetInstance()->LoadDatabase(CString("/published/data/townvalue_rewards.sb"));
    game.SetTownmapValue(900);
    game.GetBuildings().AdjustTownmapValue(200);
    EXPECT_EQ(game.GetTownmapValue(), 1100);
    EXPECT_EQ(game.GetBuildings().GetTownmapValueMax(), 1100);
    // One entry in total, so setting 900 directly reported nothing and the rise from 900 to 1100
    // reported once, with the new value.
    ASSERT_EQ(m_Scene.GetReceivedRewards().size(), 1u);
    EXPECT_EQ(m_Scene.GetReceivedRewards()[0].m_NewTownValue, 1100);
    // A fall to 1090 leaves the maximum at 1100 and the number of reports at one.
    game.GetBuildings().AdjustTownmapValue(-10);
    EXPECT_EQ(game.GetTownmapValue(), 1090);
    EXPECT_EQ(game.GetBuildings().GetTownmapValueMax(), 1100);
    EXPECT_EQ(m_Scene.GetReceivedRewards().size(), 1u);
}

TEST_F(SaveGameBuildingsTest, RepairClearsTheFlagOnlyWithoutAPendingHouse)
{
    SaveGame& game = *m_Game;
    // The first row has no reason to keep the flag; each further row has exactly one, so every
    // reason is shown to be enough by itself.
    struct Case {
        const char* m_Name;
        const char* m_Baby;
        const char* m_MoveIn;
        bool m_Constructing;
        bool m_Kept;
    };
    const Case cases[] = {
        { "nothing pending", "", "", false, false },
        { "a baby on its way", "HOUSE_PLAYER_HOME", "", false, true },
        { "an NPC family to move in", "", "HOUSE_TEST", false, true },
        { "an NPC house being built", "", "", true, true },
    };
    for (const Case& c : cases) {
        // Set again in each pass, because the repair of the first row clears it.
        game.GetBuildings().SetHouseConstructionInProgress(true);
        game.GetBuildings().SetBabyConstructionHouse(Symbol(c.m_Baby));
        game.SetNPCMoveInHouse(Symbol(c.m_MoveIn));
        // The house is vacated in the other rows so that a construction cannot become a second
        // reason for keeping the flag.
        if (c.m_Constructing)
            game.GetBuildings().SetBuildingConstructing(kBuildingsTestNpcHouse, 1, TimeValue(1, Denomination::kHours), 1);
        else
            game.SetBuildingVacant(kBuildingsTestNpcHouse);
        game.GetBuildings().RepairBrokenConstructionState();
        EXPECT_EQ(game.GetBuildings().IsHouseConstructionInProgress(), c.m_Kept) << c.m_Name;
    }
}

TEST_F(SaveGameBuildingsTest, EmptyHousesAreBuiltHousesWithoutTheControllableZebs)
{
    SaveGame& game = *m_Game;
    EXPECT_EQ(game.GetEmptyHouseCount(), 0) << "the player's Zebs live in the only built house";
    EXPECT_FALSE(game.IsEmptyHouse(Symbol("HOUSE_PLAYER_HOME")));
    // Asks only whether the player's Zebs live there: a house the town does not have is empty too.
    EXPECT_TRUE(game.IsEmptyHouse(Symbol("HOUSE_TEST_ELSEWHERE")));
    // A house under construction is already a built house for this count, and nobody lives in it.
    game.GetBuildings().SetBuildingConstructing(kBuildingsTestNpcHouse, 1, TimeValue(1, Denomination::kHours), 1);
    EXPECT_EQ(game.GetEmptyHouseCount(), 1);
    game.SetBuildingVacant(kBuildingsTestNpcHouse);
    EXPECT_EQ(game.GetEmptyHouseCount(), 0) << "a vacant lot is not a house";
}

// Blocks the demolition by one cause at a time and lifts it again before the next, so each refusal
// has a single reason.
TEST_F(SaveGameBuildingsTest, DemolitionWaitsForZebsAndTheBabyButNotForCleaners)
{
    SaveGame& game = *m_Game;
    const Symbol home("HOUSE_PLAYER_HOME");
    EXPECT_FALSE(game.CanDemolishHouse(home)) << "the player's Zeb is there";
    const Symbol empty("HOUSE_TEST_EMPTY");
    EXPECT_TRUE(game.CanDemolishHouse(empty));
    // Only the pool cleaner is there.
    std::shared_ptr<ZebRecord> cleaner = m_Game->CreateZebRecord(Symbol("POOL_CLEANER_1"), Symbol("OBJECT_ADULT"));
    MAZDescription look;
    look.m_Age = MAZDescription::AgePoolCleaner;
    cleaner->SetMAZDescription(look, MAZDescription::Default);
    cleaner->SetMapLocation(empty);
    // Stops the case if the look did not make the record a pool cleaner, since the next check
    // would then test an ordinary visitor.
    ASSERT_TRUE(cleaner->IsPoolCleaner());
    EXPECT_TRUE(game.CanDemolishHouse(empty));
    AddAdult("ADULT_TEST_VISITOR");
    // AddAdult puts the visitor into the player's house, so it has to be moved before it can block
    // this one.
    game.GetZebRecord(Symbol("ADULT_TEST_VISITOR"))->SetMapLocation(empty);
    EXPECT_FALSE(game.CanDemolishHouse(empty)) << "a visitor is there";
    game.GetZebRecord(Symbol("ADULT_TEST_VISITOR"))->SetMapLocation(Symbol("HOUSE_PLAYER_HOME"));
    // A Zeb that has left still blocks the house while it is the previous location, so both
    // locations must point elsewhere.
    game.GetZebRecord(Symbol("ADULT_TEST_VISITOR"))->SetPreviousLocation(empty);
    EXPECT_FALSE(game.CanDemolishHouse(empty)) << "the visitor's previous location";
    game.GetZebRecord(Symbol("ADULT_TEST_VISITOR"))->SetPreviousLocation(Symbol("HOUSE_PLAYER_HOME"));
    // Allowed again although the pool cleaner has not moved.
    EXPECT_TRUE(game.CanDemolishHouse(empty));
    game.GetBuildings().SetBabyConstructionHouse(empty);
    EXPECT_FALSE(game.CanDemolishHouse(empty));
}

TEST_F(SaveGameBuildingsTest, PlayerDataBuildModeAndFamilies)
{
    SaveGame& game = *m_Game;
    EXPECT_EQ(game.GetBuildings().GetApartmentHouseIDForFamily(Symbol("FAMILY_APARTMENT_1")), Symbol("HOUSE_PLAYER_HOME"));
    EXPECT_EQ(game.GetBuildings().GetApartmentHouseIDForFamily(Symbol("FAMILY_TEST_NONE")), Symbol());
    EXPECT_EQ(game.LoadIntoTownmapBuilding(), Symbol());
    game.SetLoadIntoTownmapBuilding(kBuildingsTestHome);
    game.SetHouseTemplateUnderConstruction(Symbol("HOUSE_TEST_T"));
    game.SetNPCMoveInHouse(Symbol("HOUSE_TEST_M"));
    EXPECT_EQ(game.LoadIntoTownmapBuilding(), kBuildingsTestHome);
    EXPECT_EQ(game.GetHouseTemplateUnderConstruction(), Symbol("HOUSE_TEST_T"));
    EXPECT_EQ(game.GetNPCMoveInHouse(), Symbol("HOUSE_TEST_M"));
    EXPECT_FALSE(game.GetBuildings().IsBuildingConstructionInProgress());
    game.GetBuildings().SetBuildingConstructionInProgress(true);
    EXPECT_TRUE(game.GetBuildings().IsBuildingConstructionInProgress());
    // The persistent locks are on in a new game and stay on until they are ended explicitly.
    EXPECT_TRUE(game.GetBuildings().UsingPersistantBuildModeLocks());
    game.GetBuildings().EndPersistantBuildModeLocks();
    EXPECT_FALSE(game.GetBuildings().UsingPersistantBuildModeLocks());
    // A lock event can still be stored and read back after the persistent locks have ended, and
    // build mode reports itself unlocked all the same.
    game.GetBuildings().SerializeBuildModeLock(Symbol("EVENT_TEST_LOCK"));
    EXPECT_EQ(game.GetBuildings().DeserializeBuildModeLock(), Symbol("EVENT_TEST_LOCK"));
    EXPECT_TRUE(game.GetBuildings().BuildModeIsUnlocked());
}

// A loaded save whose entries are built by `fill` over its database.
std::unique_ptr<SaveGame> BuildingsTestLoad(const std::function<void(serialization::Database&)>& fill)
{
    serialization::Database database;
    // Runs on an empty database; the version is set after it.
    fill(database);
    // Of the current layout, so that no migration adds its buildings.
    database.GetRoot().Set<int32_t>("version", SaveGame::kCurrentSaveVersion);
    MemoryBuffer image;
    {
        MemoryBufferStream stream(image);
        // EXPECT rather than ASSERT: the fatal form returns without a value, which does not
        // compile in a function that returns one.
        EXPECT_TRUE(database.Save(stream));
    }
    // The game is loaded from the saved bytes, not from the database above, so the state numbers
    // go through the normal loading path.
    return std::make_unique<SaveGame>(std::make_unique<MemoryBufferStream>(image));
}

// Appends an entry with just an id and a state. `state` is the number as stored in the save, to be
// looked up in its enum, not a state bit.
void BuildingsTestEntry(serialization::Database& database, const char* id, int32_t state)
{
    serialization::Array entries = database.GetRoot().GetOrCreateArray(
        "buildingunlocks", serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
    serialization::Object entry = database.CreateObject();
    entry.Set("buildingid", Symbol(id));
    entry.Set<int32_t>("unlocked", state);
    // The array has to grow first; Set then fills the new last place.
    entries.Resize(entries.Size() + 1);
    entries.Set(entries.Size() - 1, entry);
}

// Gives the enum an order of its own, so that a stored number cannot be mistaken for a fixed
// constant or a bit.
TEST_F(SaveGameBuildingsTest, StateNumbersAreTheSavesOwnReadByName)
{
    std::unique_ptr<SaveGame> game = BuildingsTestLoad([](serialization::Database& database) {
        // Names are numbered by position: ReadyToAddZeb is 0 and must come back as bit 8, Vacant
        // is 3 and must come back as bit 1. The 9 below has no name and reads as vacant.
        test::AddStoredEnum(database, "BuildingUnlockState", { "ReadyToAddZeb", "Unlocked", "Constructing", "Vacant" });
        BuildingsTestEntry(database, "OBJECT_TEST_READY", 0);
        BuildingsTestEntry(database, "OBJECT_TEST_UNLOCKED", 1);
        BuildingsTestEntry(database, "OBJECT_TEST_CONSTRUCTING", 2);
        BuildingsTestEntry(database, "OBJECT_TEST_VACANT", 3);
        BuildingsTestEntry(database, "OBJECT_TEST_UNKNOWN_STATE", 9);
    });
    ASSERT_TRUE(game->IsLoaded());
    const std::pair<const char*, int> cases[] = {
        { "OBJECT_TEST_READY", 8 },  { "OBJECT_TEST_UNLOCKED", 4 },      { "OBJECT_TEST_CONSTRUCTING", 2 },
        { "OBJECT_TEST_VACANT", 1 }, { "OBJECT_TEST_UNKNOWN_STATE", 1 }, { "OBJECT_TEST_NO_ENTRY", 1 },
    };
    for (const auto& [id, bit] : cases)
        EXPECT_EQ(game->GetBuildings().GetBuildingUnlockedState(Symbol(id)), bit) << id;
    EXPECT_TRUE(game->IsBuildingUnlocked(Symbol("OBJECT_TEST_UNLOCKED")));
    // Ready, unlocked and constructing; the unknown state is treated as vacant and left out.
    EXPECT_EQ(game->GetBuildings().GetBuildingCount(), 3) << "every entry that is not vacant";
    game->SetBuildingVacant(Symbol("OBJECT_TEST_UNLOCKED"));
    // Writing goes through the same enum: the entry receives 3, this save's number for vacant, not
    // the bit 1.
    EXPECT_EQ(game->GetRoot().GetArray("buildingunlocks").GetObject(1).Get<int32_t>("unlocked", -1), 3);
}

TEST_F(SaveGameBuildingsTest, WithoutTheStateEnumEveryBuildingIsVacantAndNothingIsWritten)
{
    // A save of the current layout (no migration adds buildings) whose
    // database declares no "BuildingUnlockState".
    auto database = std::make_shared<serialization::Database>();
    serialization::Object root = database->GetRoot();
    root.Set<int32_t>("version", SaveGame::kCurrentSaveVersion);
    serialization::Array entries =
        root.GetOrCreateArray("buildingunlocks", serialization::FieldType(serialization::TYPE_OBJECT, 0), 1);
    serialization::Object entry = database->CreateObject();
    entry.Set("buildingid", kBuildingsTestHome);
    // -1 is also what the building view holds for a state the save does not define. The entry must
    // still read as vacant, not match that marker and pass for unlocked.
    entry.Set<int32_t>("unlocked", -1);
    entries.Set(0, entry);
    MemoryBuffer image;
    {
        MemoryBufferStream stream(image);
        ASSERT_TRUE(database->Save(stream));
    }
    SaveGame game(std::make_unique<MemoryBufferStream>(image));
    ASSERT_TRUE(game.IsLoaded());
    EXPECT_EQ(game.GetBuildings().GetBuildingUnlockedState(kBuildingsTestHome), SaveGame::kBuildingVacant);
    EXPECT_FALSE(game.IsBuildingUnlocked(kBuildingsTestHome));
    EXPECT_TRUE(game.GetBuildings().IsBuildingEmptyLot(kBuildingsTestHome));
    // With no number to store, the call adds neither an entry nor a cache pair.
    game.SetBuildingActive(kBuildingsTestNpcHouse, 0, 0);
    EXPECT_EQ(game.GetRoot().GetArray("buildingunlocks").Size(), 1);
    EXPECT_FALSE(game.IsBuildingUnlocked(kBuildingsTestNpcHouse));
    // A migration's building is still added, without a state number.
    game.AddTownmapBuilding(kBuildingsTestNpcHouse, true);
    const serialization::Array after = game.GetRoot().GetArray("buildingunlocks");
    ASSERT_EQ(after.Size(), 2);
    // The entry is appended with its id but without the state field, and a missing state reads as
    // vacant.
    EXPECT_FALSE(after.GetObject(1).HasField("unlocked"));
    EXPECT_TRUE(game.GetBuildings().IsBuildingEmptyLot(kBuildingsTestNpcHouse));
}

} // namespace
} // namespace qf::app
