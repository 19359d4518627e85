// Whether a waiting goal may be offered, the object triggers of build mode,
// the watchers' starting values and repair, the price of a better object and
// the achievements' telemetry, over a real save and goals of the test's own.
#include "goals/live/GoalChecksTestSupport.h"

#include "definitions/BuildableLotData.h"
#include "maz/MAZDescription.h"
#include "network/OnlineManager.h"
#include "notifications/IHelpManager.h"
#include "savegame/ZebRecord.h"
#include "RecordingOnlineManager.h"
#include "RecordingTelemetry.h"
#include "ConstructionCoinsTestEvent.h"
#include "store/CurrencyValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app::test {
namespace {

using Texts = std::vector<std::string>;
using serialization::Object;

// Puts lot data loaded from the published database in place of the global instance, so that the
// lot rules run against real counts. The tests read those counts instead of fixing them.
class GoalKeeperSuitabilityTest : public GoalChecksTest {
public:
    void SetUp() override
    {
        GoalChecksTest::SetUp();
        m_Lots.ApplyDatabaseUpdate("/published/data/buildable_lots.sb");
        ASSERT_TRUE(m_Lots.IsLoaded());
        // The earlier instance is kept because the pointer is global and outlives this fixture.
        m_PreviousLots = BuildableLotData::m_Instance;
        BuildableLotData::m_Instance = &m_Lots;
    }
    void TearDown() override
    {
        // The global must be put back before m_Lots is destroyed with the fixture, or it would
        // point at a dead object.
        BuildableLotData::m_Instance = m_PreviousLots;
        GoalChecksTest::TearDown();
    }

    void BuildTypes(GoalObjectsDatabaseBuilder& types) override
    {
        // The type hierarchy is chosen so that each counting rule can be told apart: abstract
        // parents for the super-type walk, and furniture whose categories overlap or fall outside
        // the counted groups.
        types.AddType("OBJECT_ABSTRACT_DOG", "OBJECT_ABSTRACT_ZEB").Set("abstract", true);
        types.AddType("OBJECT_T_DOG", "OBJECT_ABSTRACT_DOG");
        types.AddType("OBJECT_ABSTRACT_BUSINESS").Set("abstract", true);
        types.AddType("OBJECT_ABSTRACT_TOWN_BUILDING").Set("abstract", true);
        types.AddType("OBJECT_T_SHOP_1", "OBJECT_ABSTRACT_BUSINESS");
        types.AddType("OBJECT_T_SHOP_2", "OBJECT_ABSTRACT_BUSINESS");
        // Zebcoins and the third currency: no Zebcoin-only price.
        AddFurniture(types, "OBJECT_T_SOFA", "OBJECT_T_SEAT", 200, 0, 3, 0).Set<int32_t>("buy_price_currency3", 5);
        // The bench is in two groups at once, to show that outdoor wins over electronics. It also
        // sits below the seat, so its price is counted there too.
        types.SetCategories(AddFurniture(types, "OBJECT_T_BENCH", "OBJECT_T_SEAT", 80, 0, 1, 0),
                            { "OutdoorFurniture", "Electronics" });
        // The planter has no super type, so the categories are the one place its price can show
        // up.
        types.SetCategories(AddFurniture(types, "OBJECT_T_PLANTER", nullptr, 40, 0, 1, 0),
                            { "OutdoorGarden" });
        // The settee pairs an indoor category with electronics, to show that indoor furniture is
        // asked first.
        types.SetCategories(AddFurniture(types, "OBJECT_T_SETTEE", nullptr, 120, 0, 1, 0), { "Living", "Electronics" });
        types.SetCategories(AddFurniture(types, "OBJECT_T_RADIO", nullptr, 30, 0, 1, 0), { "Electronics" });
        // Kitchen belongs to none of the counted groups, so the sink's price of 10 must vanish.
        types.SetCategories(AddFurniture(types, "OBJECT_T_SINK", nullptr, 10, 0, 1, 0), { "Kitchen" });
        // The garden tutorial rule asks for this type by its real id, and the tomato stake meets
        // it through its super type.
        types.AddType("OBJECT_GARDEN_STAKE").Set("abstract", true);
        AddFurniture(types, "OBJECT_T_TOMATO_STAKE", "OBJECT_GARDEN_STAKE", 5, 0, 1, 0);
    }

    // Writes the building's unlock state into the save.
    void SetBuilding(const char* building, bool unlocked)
    {
        serialization::Database& database = Game().GetDatabase();
        serialization::Array unlocks = Game().GetRoot().GetArray("buildingunlocks");
        serialization::Object entry;
        // An existing entry is reused, so setting the same building twice does not leave two
        // entries that disagree.
        for (int i = 0; i < unlocks.Size(); ++i)
            if (unlocks.GetObject(i).Get<Symbol>("buildingid", Symbol()) == Symbol(building))
                entry = unlocks.GetObject(i);
        if (!entry.IsValid()) {
            entry = database.CreateObject(database.GetStruct("BuildingUnlock2"));
            entry.Set("buildingid", Symbol(building));
            // The array grows by one empty place first, and the new entry then fills that last
            // index.
            unlocks.Resize(unlocks.Size() + 1);
            unlocks.Set(unlocks.Size() - 1, entry);
        }
        // The entry still refers to the object stored in the array, so this write reaches the save
        // for a found entry and a new one alike.
        entry.Set<int32_t>("unlocked", unlocked ? kUnlocked : kVacant);
        // The array was changed behind the game's back, so its cached unlock state has to be
        // rebuilt before a rule asks for it.
        Game().CacheBuildingUnlocks();
    }

    // Only the template's player remains, and the Zebs added here.
    std::shared_ptr<ZebRecord> AddAdult(const char* id)
    {
        return AddZeb(Game(), id, "OBJECT_ADULT", "HOUSE_PLAYER_HOME", MAZDescription::AgeAdult);
    }
    void KeepPlayerOnly()
    {
        // Cutting the array to one entry relies on the player being the first Zeb of the template.
        Game().GetRoot().GetArray("zebs").Resize(1);
        // The records are rebuilt from the shortened array; otherwise the counts by type would
        // still include the removed Zebs.
        Game().CreateZebRecords(false);
    }

    BuildableLotData m_Lots;

private:
    BuildableLotData* m_PreviousLots = nullptr;
};

// Each row: the goal, what the town holds, and whether the goal may be
// offered; the first rule that decides wins.
TEST_F(GoalKeeperSuitabilityTest, TheRulesDecideInOrder)
{
    // Each goal carries one condition, so a wrong row points at a single rule. ChangeRoom serves
    // as the neutral type because no rule asks for it.
    GoalChecksDatabaseBuilder goals;
    goals.AddGoal("GOAL_T_PLAIN", "ChangeRoom");
    goals.SetFlags(goals.AddGoal("GOAL_T_DISABLED", "ChangeRoom"), { "Disabled" });
    // This differs from the goal above by being marked complete further down, which shows that the
    // completed-tutorial rule comes before the disabled one.
    goals.SetFlags(goals.AddGoal("GOAL_T_DISABLED_TUTE", "ChangeRoom"), { "Disabled", "Tutorial" });
    goals.SetFlags(goals.AddGoal("GOAL_T_PARK", "ChangeRoom"), { "ParkRequired" });
    goals.SetFlags(goals.AddGoal("GOAL_T_DOG", "ChangeRoom"), { "HasDog" });
    goals.SetFlags(goals.AddGoal("GOAL_T_MULTI", "ChangeRoom"), { "MultiZeb" });
    goals.SetFlags(goals.AddGoal("GOAL_T_EMPLOYED", "ChangeRoom"), { "Employed" });
    goals.SetFlags(goals.AddGoal("GOAL_T_UNEMPLOYED", "ChangeRoom"), { "Unemployed" });
    goals.SetFlags(goals.AddGoal("GOAL_T_SCHOOL", "ChangeRoom"), { "SchoolRequired" });
    goals.AddGoal("GOAL_T_BUY_CHAIR", "BuyObject").Set("focus_object_req", Symbol("OBJECT_T_CHAIR"));
    goals.AddGoal("GOAL_T_BUY_THRONE", "BuyObject").Set("focus_object_req", Symbol("OBJECT_T_THRONE"));
    // The seat is an abstract focus: it has to count as unlocked through a type below it.
    goals.AddGoal("GOAL_T_BUY_SEAT", "BuyObject").Set("focus_object_req", Symbol("OBJECT_T_SEAT"));
    goals.AddGoal("GOAL_T_LEVEL_5", "ChangeRoom").Set<int32_t>("unlock_level", 5);
    Object skill = goals.AddGoal("GOAL_T_SKILL", "GainSkill");
    // Any value makes the extra data valid, and that alone is what refuses the skill goal.
    // GOAL_T_SKILL_BARE is the same goal without it.
    GoalChecksDatabaseBuilder::Extra(skill).Set<int32_t>("version", 1);
    goals.AddGoal("GOAL_T_SKILL_BARE", "GainSkill");
    Object business = goals.AddGoal("GOAL_T_BUSINESS", "Watcher");
    GoalChecksDatabaseBuilder::SetWatcher(business, "GOAL_T_BUSINESS", "WATCHERTYPE_CONSTRUCTBUILDING",
                                          "OBJECT_ABSTRACT_BUSINESS", 1);
    // The same watcher as above plus the Repeatable flag: the two goals part only once businesses
    // stand in the town.
    Object repeat = goals.AddGoal("GOAL_T_BUSINESS_AGAIN", "Watcher");
    goals.SetFlags(repeat, { "Repeatable" });
    GoalChecksDatabaseBuilder::SetWatcher(repeat, "GOAL_T_BUSINESS_AGAIN", "WATCHERTYPE_CONSTRUCTBUILDING",
                                          "OBJECT_ABSTRACT_BUSINESS", 1);
    // A seat is none of the three construction kinds with lots, so this goal runs into the final
    // refusal.
    Object seat = goals.AddGoal("GOAL_T_CONSTRUCT_SEAT", "Watcher");
    GoalChecksDatabaseBuilder::SetWatcher(seat, "GOAL_T_CONSTRUCT_SEAT", "WATCHERTYPE_CONSTRUCTBUILDING",
                                          "OBJECT_T_SEAT", 1);
    // These three ids are spelled as in the game, because their rules compare the id itself.
    goals.AddGoal("GOAL_PLATINUMMOOD", "ChangeRoom");
    goals.AddGoal("GOAL_ADDZEBTOTOWN", "ChangeRoom");
    goals.AddGoal("GOAL_TUTE_POOL_VISIT_COSTUMESHOP", "ChangeRoom");
    goals.AddGoal("GOAL_T_BUILD_SHOP", "BuildBuilding").Set("focus_object_req", Symbol("OBJECT_T_SHOP_1"));
    goals.AddGoal("GOAL_T_BETTER_CHAIR", "BetterObject").Set("focus_object_req", Symbol("OBJECT_T_CHAIR"));
    goals.AddGoal("GOAL_T_HOUSE", "BuyHouseQuality");
    LoadGoals(goals);

    // With the player alone, the rows for one Zeb, no dog and nobody employed have a known start.
    KeepPlayerOnly();
    Lists().MarkTuteGoalAlreadyComplete(Symbol("GOAL_T_DISABLED_TUTE"));
    SetBuilding("OBJECT_MM_LAKE", false);
    SetBuilding("OBJECT_MM_SCHOOL", false);
    SetBuilding("OBJECT_T_SHOP_1", false);
    SetBuilding("OBJECT_T_SHOP_2", false);
    SetBuilding("OBJECT_MM_COSTUMESTORE", false);
    // The counts come from the loaded data, so the expectations below follow it if the number of
    // lots changes.
    const int houseLots = m_Lots.GetLotCount(kLotTypeHouse);
    ASSERT_GE(houseLots, 1);
    const int businessLots = m_Lots.GetLotCount(kLotTypeBusiness);
    // At least one business lot is needed for the row with a target of 1 to pass while nothing is
    // built.
    ASSERT_GE(businessLots, 1);

    struct Row {
        const char* name;
        const char* goal;
        bool suitable;
    };
    // The row's name is printed on failure, as all rows share this one expectation.
    auto check = [&](std::initializer_list<Row> rows) {
        for (const Row& row : rows)
            EXPECT_EQ(m_Keeper->GoalSuitable(Symbol(row.goal)), row.suitable) << row.name;
    };
    // First state: one Zeb, the named buildings locked and both shops not built. Most rows show a
    // rule refusing, and the others that the same kind of rule lets a goal through.
    check({
        { "no rule decides", "GOAL_T_PLAIN", true },
        { "no definition", "GOAL_T_UNKNOWN", false },
        { "disabled", "GOAL_T_DISABLED", false },
        { "pre-completed tutorial, disabled", "GOAL_T_DISABLED_TUTE", true },
        { "park locked", "GOAL_T_PARK", false },
        { "no dog", "GOAL_T_DOG", false },
        { "one Zeb", "GOAL_T_MULTI", false },
        { "nobody employed", "GOAL_T_EMPLOYED", false },
        { "somebody unemployed", "GOAL_T_UNEMPLOYED", true },
        { "school locked", "GOAL_T_SCHOOL", false },
        { "focus type unlocked", "GOAL_T_BUY_CHAIR", true },
        { "focus type above the player's level", "GOAL_T_BUY_THRONE", false },
        { "abstract focus with an unlocked type below", "GOAL_T_BUY_SEAT", true },
        { "unlock level above the player's", "GOAL_T_LEVEL_5", false },
        { "a skill goal with extra data", "GOAL_T_SKILL", false },
        { "a skill goal without", "GOAL_T_SKILL_BARE", true },
        { "a business with a free lot", "GOAL_T_BUSINESS", true },
        { "repeatable, none built yet", "GOAL_T_BUSINESS_AGAIN", true },
        { "a building kind without lots", "GOAL_T_CONSTRUCT_SEAT", false },
        { "platinum mood: somebody not there yet", "GOAL_PLATINUMMOOD", true },
        { "a Zeb more: a house lot free", "GOAL_ADDZEBTOTOWN", Game().GetTownmapZebCount() - 1 < houseLots },
        { "a house: a house lot free", "GOAL_T_HOUSE", Game().GetTownmapZebCount() - 1 < houseLots },
        { "costume shop locked", "GOAL_TUTE_POOL_VISIT_COSTUMESHOP", false },
        { "the building's lot still empty", "GOAL_T_BUILD_SHOP", true },
        { "nobody owns the object to better", "GOAL_T_BETTER_CHAIR", false },
    });

    // Second state: the conditions are turned round for the same goals, which shows that the
    // refusals above came from these conditions and not from the goal definitions.
    SetBuilding("OBJECT_MM_LAKE", true);
    SetBuilding("OBJECT_MM_SCHOOL", true);
    SetBuilding("OBJECT_MM_COSTUMESTORE", true);
    SetBuilding("OBJECT_T_SHOP_1", true);
    AddZeb(Game(), "ZEB_T_DOG", "OBJECT_T_DOG", "HOUSE_PLAYER_HOME", MAZDescription::AgeDog);
    // The player and this adult make two Zebs, as the MultiZeb rule needs.
    AddAdult("ZEB_T_SECOND");
    check({
        { "park unlocked", "GOAL_T_PARK", true },
        { "a dog", "GOAL_T_DOG", true },
        { "two Zebs", "GOAL_T_MULTI", true },
        { "school unlocked", "GOAL_T_SCHOOL", true },
        { "costume shop unlocked", "GOAL_TUTE_POOL_VISIT_COSTUMESHOP", true },
        { "the building stands", "GOAL_T_BUILD_SHOP", false },
    });

    // A repeatable goal needs a lot beyond the businesses already built.
    SetBuilding("OBJECT_T_SHOP_2", true);
    // Both shops stand now, so the repeatable goal needs 2 + 1 = 3 business lots and passes if the
    // data has that many. The one-time goal still needs 1.
    const int built = 2;
    check({
        { "repeatable: the built businesses count", "GOAL_T_BUSINESS_AGAIN", built + 1 <= businessLots },
        { "once: only the target counts", "GOAL_T_BUSINESS", true },
    });
}

TEST_F(GoalKeeperSuitabilityTest, BuyingCountsTheTypeItsSuperTypesAndTheZebcoinsSpentByCategory)
{
    GoalChecksDatabaseBuilder goals;
    // The order of these pairs is the order of the expected counts: three for objects bought, then
    // money spent on chair, seat and armchair.
    const std::pair<const char*, const char*> watched[] = {
        { "WATCHERTYPE_BUYOBJECT", "OBJECT_T_ARMCHAIR" }, { "WATCHERTYPE_BUYOBJECT", "OBJECT_T_CHAIR" },
        { "WATCHERTYPE_BUYOBJECT", "OBJECT_T_SEAT" },     { "WATCHERTYPE_MONEYSPENT", "OBJECT_T_CHAIR" },
        { "WATCHERTYPE_MONEYSPENT", "OBJECT_T_SEAT" },    { "WATCHERTYPE_MONEYSPENT", "OBJECT_T_ARMCHAIR" },
    };
    int index = 0;
    std::vector<std::string> ids;
    for (const auto& [type, conditional] : watched) {
        // The target of 10000 is far above what is bought here, so no watcher is met and the
        // counts can be read as they are.
        ids.push_back("GOAL_T_WATCH_" + std::to_string(index++));
        Object goal = goals.AddGoal(ids.back().c_str(), "Watcher");
        GoalChecksDatabaseBuilder::SetWatcher(goal, ids.back().c_str(), type, conditional, 10000);
    }
    goals.AddGoal("GOAL_T_BUY_SEAT", "BuyObject").Set("focus_object_req", Symbol("OBJECT_T_SEAT"));
    LoadGoals(goals);
    // One main slot is enough, since the watcher goals are not made active; their watchers go
    // straight into the list.
    MakeSlots(1, 0);
    Lists().GetMainGoalList().AddActiveGoal(Symbol("GOAL_T_BUY_SEAT"), 0);
    for (const std::string& id : ids) {
        Watcher watcher = Definition(id.c_str())->m_Watcher;
        watcher.m_CurrentCount = 0;
        Lists().GetWatcherList().AddWatcher(watcher);
    }

    // A completion frees the goal's slot, as the keeper's does.
    m_Scene.m_OnComplete = [&](const Symbol& goal) { Lists().GetMainGoalList().ClearActiveGoal(goal); };
    // The armchair costs 300 and lies below the chair, which lies below the seat, so one purchase
    // touches all three types.
    m_Keeper->BuyObjectTriggers(Symbol("OBJECT_T_ARMCHAIR"));
    std::vector<int> counts;
    for (const std::string& id : ids)
        counts.push_back(Lists().GetWatcherList().GetCount(Symbol(id.c_str())));
    // The type itself counts as bought but spends on its super types only.
    EXPECT_EQ(counts, (std::vector<int> { 1, 1, 1, 300, 300, 0 }));
    // The goal names the seat, two levels above the armchair, so the check made for the type
    // itself does not complete it; the loop over the super types does.
    EXPECT_EQ(Completed(), Texts { "GOAL_T_BUY_SEAT" }) << "an abstract focus is met through a super type";

    // Neither purchase may move a count. The lamp has a price that is not in Zebcoins alone, and
    // the unknown id resolves to null, which returns before anything is counted.
    m_Keeper->BuyObjectTriggers(Symbol("OBJECT_T_LAMP"));
    m_Keeper->BuyObjectTriggers(Symbol("OBJECT_T_UNKNOWN"));
    std::vector<int> after;
    for (const std::string& id : ids)
        after.push_back(Lists().GetWatcherList().GetCount(Symbol(id.c_str())));
    EXPECT_EQ(after, counts) << "a lifestyle-point price spends nothing, an unknown type counts nothing";
}

// Money spent counts by the first category group that applies: outdoor
// (with its furniture and garden), else indoor furniture, else electronics;
// only a price in Zebcoins alone counts.
TEST_F(GoalKeeperSuitabilityTest, MoneySpentCountsByCategoryAndOnlyForZebcoinPrices)
{
    // The seat stands beside the categories to show that a price is counted by super type and by
    // category independently.
    const char* const kinds[] = { "OUTDOOR", "OUTDOOR_FURNITURE", "GARDEN", "INDOOR_FURNITURE", "ELECTRONICS",
                                   "OBJECT_T_SEAT" };
    GoalChecksDatabaseBuilder goals;
    for (const char* kind : kinds) {
        const std::string id = std::string("GOAL_T_SPENT_") + kind;
        GoalChecksDatabaseBuilder::SetWatcher(goals.AddGoal(id.c_str(), "Watcher"), id.c_str(),
                                              "WATCHERTYPE_MONEYSPENT", kind, 1000000);
    }
    LoadGoals(goals);
    for (const char* kind : kinds) {
        Watcher watcher = Definition((std::string("GOAL_T_SPENT_") + kind).c_str())->m_Watcher;
        watcher.m_CurrentCount = 0;
        Lists().GetWatcherList().AddWatcher(watcher);
    }
    // The counts come in the order of kinds, which is also the column order of the rows below.
    auto counts = [&] {
        std::vector<int> all;
        for (const char* kind : kinds)
            all.push_back(Lists().GetWatcherList().GetCount(Symbol((std::string("GOAL_T_SPENT_") + kind).c_str())));
        return all;
    };
    struct Row {
        const char* bought;
        std::vector<int> spent;
    };
    // In the first row the bench at 80 gives 80 to outdoor, outdoor furniture and its super type,
    // the seat. The last two rows are prices that ask for something other than Zebcoins, so even
    // the sofa's super type gets 0.
    const Row rows[] = {
        { "OBJECT_T_BENCH", { 80, 80, 0, 0, 0, 80 } },
        { "OBJECT_T_PLANTER", { 40, 0, 40, 0, 0, 0 } },
        { "OBJECT_T_SETTEE", { 0, 0, 0, 120, 0, 0 } },
        { "OBJECT_T_RADIO", { 0, 0, 0, 0, 30, 0 } },
        { "OBJECT_T_SINK", { 0, 0, 0, 0, 0, 0 } },
        { "OBJECT_T_SOFA", { 0, 0, 0, 0, 0, 0 } },
        { "OBJECT_T_LAMP", { 0, 0, 0, 0, 0, 0 } },
    };
    // Outside the construction-coins event the sofa is charged its
    // Zebcoins alone, yet its price asks for the third currency too.
    test::SetConstructionCoinsEventRunning(false);
    for (const Row& row : rows) {
        const std::vector<int> before = counts();
        m_Keeper->BuyObjectTriggers(Symbol(row.bought));
        const std::vector<int> after = counts();
        std::vector<int> spent;
        // The watchers keep adding up from row to row, so each row is judged by the difference and
        // does not depend on the ones before it.
        for (std::size_t i = 0; i < after.size(); ++i)
            spent.push_back(after[i] - before[i]);
        EXPECT_EQ(spent, row.spent) << row.bought;
    }
    // The query is global state, so it is cleared for the tests that follow.
    CurrencyValue::SetConstructionCoinsQuery(nullptr);
}

TEST_F(GoalKeeperSuitabilityTest, WatcherSetupValuesAndRepairNeverDuplicate)
{
    GoalChecksDatabaseBuilder goals;
    // The target of 3 differs from the one business built below, so a setup value taken from the
    // target by mistake would show.
    Object business = goals.AddGoal("GOAL_T_BUSINESS", "Watcher");
    GoalChecksDatabaseBuilder::SetWatcher(business, "GOAL_T_BUSINESS", "WATCHERTYPE_CONSTRUCTBUILDING",
                                          "OBJECT_ABSTRACT_BUSINESS", 3);
    Object adults = goals.AddGoal("GOAL_T_ADULTS", "Watcher");
    GoalChecksDatabaseBuilder::SetWatcher(adults, "GOAL_T_ADULTS", "WATCHERTYPE_ZEBSOFTYPE", "OBJECT_ADULT", 5);
    goals.AddGoal("GOAL_T_NO_WATCHER", "ChangeRoom");
    LoadGoals(goals);
    SetBuilding("OBJECT_T_SHOP_1", true);
    SetBuilding("OBJECT_T_SHOP_2", false);
    KeepPlayerOnly();
    AddAdult("ZEB_T_SECOND");
    // The number of adults is read from the save, as it depends on the player's own type.
    const int adultCount = Game().GetZebCountByType(Symbol("OBJECT_ADULT"));

    EXPECT_EQ(m_Keeper->GetWatcherSetupValue(Definition("GOAL_T_BUSINESS")->m_Watcher), 1);
    EXPECT_EQ(m_Keeper->GetWatcherSetupValue(Definition("GOAL_T_ADULTS")->m_Watcher), adultCount);
    // The same watcher under a type that has no starting value must give 0, although its condition
    // alone would count adults.
    Watcher other = Definition("GOAL_T_ADULTS")->m_Watcher;
    other.m_WatcherType = Symbol("WATCHERTYPE_FINDTREASURE");
    EXPECT_EQ(m_Keeper->GetWatcherSetupValue(other), 0);

    MakeSlots(2, 1);
    Lists().GetMainGoalList().AddActiveGoal(Symbol("GOAL_T_BUSINESS"), 0);
    // An active goal without a watcher must pass through the repair without adding an empty entry.
    Lists().GetMainGoalList().AddActiveGoal(Symbol("GOAL_T_NO_WATCHER"), 0);
    Lists().GetParallelGoalList().AddActiveGoal(Symbol("GOAL_T_ADULTS"), 0);
    // This watcher has no goal id, so the repair has to drop it.
    Watcher broken;
    broken.m_WatcherType = Symbol("WATCHERTYPE_BUYOBJECT");
    broken.m_Count = 1;
    Lists().GetWatcherList().AddWatcher(broken);
    Watcher kept = Definition("GOAL_T_BUSINESS")->m_Watcher;
    // A fresh setup would give 1, so a count of 2 after the repair proves that the existing
    // watcher was not replaced.
    kept.m_CurrentCount = 2;
    Lists().GetWatcherList().AddWatcher(kept);

    // The second pass must leave the list as the first one made it.
    for (int pass = 0; pass < 2; ++pass) {
        m_Keeper->RepairMissingWatchers();
        // The raw array is read because a duplicate entry could hide behind a look-up by goal id.
        const serialization::Array list = Game().GetRoot().GetObject("goal_data").GetArray("watcher_list");
        Texts entries;
        for (int i = 0; i < list.Size(); ++i)
            entries.push_back(list.GetObject(i).Get<Symbol>("watcherid", Symbol()).c_str());
        // The broken entry is gone, the kept one stays in front and the missing one is added after
        // it.
        EXPECT_EQ(entries, (Texts { "GOAL_T_BUSINESS", "GOAL_T_ADULTS" })) << "pass " << pass;
        EXPECT_EQ(Lists().GetWatcherList().GetCount(Symbol("GOAL_T_BUSINESS")), 2) << "an existing count is kept";
        EXPECT_EQ(Lists().GetWatcherList().GetCount(Symbol("GOAL_T_ADULTS")), adultCount);
    }
}

TEST_F(GoalKeeperSuitabilityTest, AHigherPriceIsTheCheapestUnlockedSubTypeAboveTheHighestOwned)
{
    // The player's level decides which sub types count: "unlocked_at_level"
    // must be below it.
    Game().SetMetascoreLevel(10);
    const int highest = Game().GetHouses().GetHighestPricedObject(Symbol("OBJECT_T_SEAT"));
    // With nothing owned the bar is 0, so the expected prices below depend on the sub types alone.
    ASSERT_EQ(highest, 0) << "the template owns no seat";
    // Direct sub types of the seat by cost: stool 60, chair 100, throne 900
    // (level 20); the armchair is the chair's.
    EXPECT_EQ(m_Keeper->GetHigherPrice(Symbol("OBJECT_T_SEAT")), 60);
    // The armchair is the chair's direct sub type, so its 300 is the next step, while the seat's
    // answer above ignores it.
    EXPECT_EQ(m_Keeper->GetHigherPrice(Symbol("OBJECT_T_CHAIR")), 300);
    EXPECT_EQ(m_Keeper->GetHigherPrice(Symbol("OBJECT_T_ARMCHAIR")), 0) << "no sub type: the highest owned";
    Game().SetMetascoreLevel(0);
    // At level 0 a type would need an unlock level below 0 to count, so the answer falls back to
    // the highest price owned, which is 0.
    EXPECT_EQ(m_Keeper->GetHigherPrice(Symbol("OBJECT_T_SEAT")), 0) << "level 0 unlocks nothing below it";
}

TEST_F(GoalKeeperSuitabilityTest, ActiveGoalQueriesAndTheAchievementTelemetry)
{
    GoalChecksDatabaseBuilder goals;
    goals.AddGoal("GOAL_T_SELL_CHAIR", "SellObject").Set("focus_object_req", Symbol("OBJECT_T_CHAIR"));
    goals.SetFlags(goals.AddGoal("GOAL_T_TUTE_PHOTO", "Photo"), { "Tutorial" });
    goals.AddGoal("GOAL_T_PHOTO", "Photo");
    LoadGoals(goals);
    // Two main slots and one parallel slot spread the goals over both lists, so a query that
    // misses a list gives the wrong size.
    MakeSlots(2, 1);
    Lists().GetMainGoalList().AddActiveGoal(Symbol("GOAL_T_SELL_CHAIR"), 0);
    Lists().GetMainGoalList().AddActiveGoal(Symbol("GOAL_T_TUTE_PHOTO"), 0);
    Lists().GetParallelGoalList().AddActiveGoal(Symbol("GOAL_T_PHOTO"), 0);

    std::vector<const Goal*> photos;
    // One photo goal is in the main list and the other in the parallel list. Each query gets a new
    // vector, because the results are appended.
    EXPECT_TRUE(m_Keeper->ActiveGoalsWithType(Photo, photos));
    EXPECT_EQ(photos.size(), 2u);
    std::vector<const Goal*> tutorials;
    EXPECT_TRUE(m_Keeper->ActiveTutorialGoalsWithType(Photo, tutorials));
    ASSERT_EQ(tutorials.size(), 1u);
    EXPECT_EQ(tutorials[0]->m_ID, Symbol("GOAL_T_TUTE_PHOTO"));
    std::vector<const Goal*> none;
    // The sell goal is active in the main list but has no Tutorial flag, so it must not be found.
    EXPECT_FALSE(m_Keeper->ActiveTutorialGoalsWithType(SellObject, none));
    std::vector<const Goal*> all;
    EXPECT_TRUE(m_Keeper->ActiveGoalsWithType(GoalTypeNone, all));
    EXPECT_EQ(all.size(), 3u);

    // An armchair is a chair, so it matches; the stool is a seat but no chair. The third call has
    // the right object and the wrong goal type.
    EXPECT_TRUE(m_Keeper->HasGoalWithFocusObject(SellObject, Symbol("OBJECT_T_ARMCHAIR")));
    EXPECT_FALSE(m_Keeper->HasGoalWithFocusObject(SellObject, Symbol("OBJECT_T_STOOL")));
    EXPECT_FALSE(m_Keeper->HasGoalWithFocusObject(BuyObject, Symbol("OBJECT_T_CHAIR")));

    zorb::RecordingTelemetry telemetry;
    Game().SetMetascoreLevel(7);
    // The id has 35 characters, so the first 15 are cut and 20 remain.
    m_Keeper->LogAchievementCompleteTelemetry(Symbol("GOAL_ACHIEVEMENT_T_TWENTYFIVE_CHARS"));
    const std::vector<zorb::TelemetryEvent> events = telemetry.Get();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].m_EventType, 1872);
    EXPECT_EQ(events[0].m_Value1, L"T_T_TWENTYFIVE_CHARS") << "the id's last 20 characters";
    EXPECT_EQ(events[0].m_Value2, L"007");
}

// The first garden stake bought ends the garden tutorial and its guide, once.
TEST_F(GoalKeeperSuitabilityTest, TheFirstGardenStakeEndsTheGardenTutorial)
{
    // Records the removed guide effects and does nothing else, so the list shows how often the
    // guide was ended.
    struct Help final : IHelpManager {
        void NotifyCompleteEvent(const Symbol&) override {}
        bool TryShowTutorialDialog(const Symbol&) override { return false; }
        void RemoveGameGuideEffect(const Symbol& event) override { m_Removed.push_back(event.c_str()); }
        Texts m_Removed;
    } help;
    IHelpManager::Register(&help);
    const Symbol tutorial("STRING_TAP_TO_GARDEN_HELP");
    ASSERT_FALSE(Game().IsTutorialDisabled(tutorial));
    // A chair is no garden stake and must leave the tutorial running.
    m_Keeper->BuyObjectTriggers(Symbol("OBJECT_T_CHAIR"));
    EXPECT_FALSE(Game().IsTutorialDisabled(tutorial));
    m_Keeper->BuyObjectTriggers(Symbol("OBJECT_T_TOMATO_STAKE"));
    // The second stake finds the tutorial disabled already, so a single removal is expected below.
    m_Keeper->BuyObjectTriggers(Symbol("OBJECT_T_TOMATO_STAKE"));
    EXPECT_TRUE(Game().IsTutorialDisabled(tutorial));
    EXPECT_EQ(help.m_Removed, Texts { "GUIDE_HOUSE_TO_BUILDMODE" });
    // The help object lives on this test's stack, so it must be deregistered before it goes out of
    // scope.
    IHelpManager::Deregister(&help);
}

// Reports go through the background queue in mode 0 and are not awaited.
TEST_F(GoalKeeperSuitabilityTest, AchievementReportsAreQueuedNotAwaited)
{
    // Actions left over from earlier tests are run first, so that the pending count below covers
    // this test's two reports alone.
    BackgroundActionQueue::RunPending();
    RecordingOnlineManager online;
    zorb::RecordingTelemetry telemetry;
    m_Keeper->AchievementCompleted(Symbol("GOAL_ACHIEVEMENT_T_ONE"));
    m_Keeper->TrySyncAchievements();
    // One report is for the single achievement and one for all of them; neither has reached the
    // online manager yet.
    EXPECT_EQ(BackgroundActionQueue::GetPendingCount(), 2u);
    EXPECT_TRUE(online.m_Syncs.empty());
    // The telemetry is there before the queue has run, and the general sync adds none of its own.
    ASSERT_EQ(telemetry.Get().size(), 1u);
    EXPECT_EQ(telemetry.Get()[0].m_EventType, 1872);

    // Running the queue by hand stands for the moment the game gets to it, and the reports arrive
    // in the order they were queued.
    BackgroundActionQueue::RunPending();
    const std::vector<RecordingOnlineManager::AchievementSync>& syncs = online.m_Syncs;
    ASSERT_EQ(syncs.size(), 2u);
    EXPECT_EQ(syncs[0].m_Goal, Symbol("GOAL_ACHIEVEMENT_T_ONE"));
    EXPECT_EQ(syncs[1].m_Goal, Symbol()) << "all of them";
    for (const RecordingOnlineManager::AchievementSync& sync : syncs)
        EXPECT_EQ(sync.m_Mode, OnlineAction_Background);
}

// Prompts point a tutorial goal's action at an object nobody uses, unless a
// Zeb already does the action.
TEST_F(GoalKeeperSuitabilityTest, UseObjectPromptsPointTutorialGoalsAtAFreeObject)
{
    GoalChecksDatabaseBuilder goals;
    // This goal has its action in the definition itself; the painting goal below has it in the
    // extra data, so both sources are covered.
    Object sitting = goals.AddGoal("GOAL_T_TUTE_SIT", "DoAction");
    goals.SetFlags(sitting, { "Tutorial" });
    sitting.Set("focus_action_req", Symbol("ACTION_T_SIT"));
    Object painting = goals.AddGoal("GOAL_T_TUTE_PAINT", "ChangeRoom");
    goals.SetFlags(painting, { "Tutorial" });
    GoalChecksDatabaseBuilder::Extra(painting).Set("help_focus_action", Symbol("ACTION_T_PAINT"));
    // The lamp is named by type, while the scene offers the easel for the same action, so the test
    // can tell which look-up wins.
    GoalChecksDatabaseBuilder::Extra(painting).Set("focus_action_object", Symbol("OBJECT_T_LAMP"));
    // It has the same action as the sitting tutorial but no Tutorial flag, so a second prompt for
    // the chair would mean the flag was ignored.
    goals.AddGoal("GOAL_T_PLAIN_SIT", "DoAction").Set("focus_action_req", Symbol("ACTION_T_SIT"));
    LoadGoals(goals);
    MakeSlots(3, 0);
    for (const char* goal : { "GOAL_T_TUTE_SIT", "GOAL_T_PLAIN_SIT", "GOAL_T_TUTE_PAINT" })
        Lists().GetMainGoalList().AddActiveGoal(Symbol(goal), 0);
    PromptIconLayer icons;
    m_Scene.m_Icons = &icons;
    // The references keep the objects alive for the whole test, since the scene is given raw
    // pointers.
    qf::Ref<MapObject> chair(new MapObject(Symbol("OBJECT_T_CHAIR"), Symbol("CHAIR_1")));
    qf::Ref<MapObject> lamp(new MapObject(Symbol("OBJECT_T_LAMP"), Symbol("LAMP_1")));
    qf::Ref<MapObject> easel(new MapObject(Symbol("OBJECT_T_STOOL"), Symbol("EASEL_1")));
    m_Scene.m_ObjectsByAction[Symbol("ACTION_T_SIT")] = chair.get();
    m_Scene.m_ObjectsByAction[Symbol("ACTION_T_PAINT")] = easel.get();
    m_Scene.m_ObjectsByType[Symbol("OBJECT_T_LAMP")] = lamp.get();

    m_Keeper->ReloadGoalUseObjectPrompt();
    EXPECT_EQ(icons.m_Calls, (Texts { "remove all", "add CHAIR_1 ACTION_T_SIT", "add LAMP_1 ACTION_T_PAINT" }))
        << "tutorial goals only, the object of the named type first";

    icons.m_Calls.clear();
    // Without an object of the named type, the painting goal has to fall back to the one found by
    // action, the easel.
    m_Scene.m_ObjectsByType.clear();
    KeepPlayerOnly();
    std::shared_ptr<ZebRecord> sitter = AddAdult("ZEB_T_SITTER");
    FakeZebObject present(Symbol("ZEB_T_SITTER"), sitter.get());
    // The sitter does the action of the first goal, so its prompt must disappear although the
    // chair itself has no occupant.
    present.m_Action = FindAction("ACTION_T_SIT");
    m_Scene.m_Zebs[Symbol("ZEB_T_SITTER")] = &present;
    m_Keeper->ReloadGoalUseObjectPrompt();
    EXPECT_EQ(icons.m_Calls, (Texts { "remove all", "add EASEL_1 ACTION_T_PAINT" }))
        << "nobody is prompted to do what a Zeb does already; the closest object otherwise";
    // The icon layer is local to this test and the scene belongs to the fixture, so the pointer is
    // cleared before the layer is destroyed.
    m_Scene.m_Icons = nullptr;
}

} // namespace
} // namespace qf::app::test
