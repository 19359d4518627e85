// Building revenue over a new game from the published template, with
// buildable lots built here: the data that applies to each kind of building,
// the reward with its third-currency decision, the forced spawn, the revenue
// clock, and the walk over the buildings with its countdowns.
#include "savegame/SaveGame.h"

#include "savegame/SaveGameTownTestSupport.h"
#include "data/DataTableTestSupport.h"
#include "definitions/ActionTestSupport.h"
#include "definitions/BuildableLotData.h"
#include "game/Random.h"
#include "game/Time.h"
#include "store/CurrencyValue.h"

#include "TestSupport.h"
#include "ConstructionCoinsTestEvent.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qf::app {
namespace {

// The fixture's base time is reused so that the clock test can compare stored stamps and elapsed
// seconds with exact numbers.
constexpr int64_t kRevenueTestNow = test::SaveGameTownTest::kTownTestNow;

// The template's home, its first entry, and the first other household's lot.
const Symbol kRevenueTestHome("OBJECT_MM_PLAYER_HOME");
const Symbol kRevenueTestHouseLot("OBJECT_HOUSE_BRC_LOT_HOUSE_1");
const Symbol kRevenueTestSchool("OBJECT_MM_SCHOOL");
const Symbol kRevenueTestSalon("OBJECT_MM_SALON");
// The ids with OBJECT_TEST_ in them get their types in AddTypes below. The statue alone has no row
// in WriteLots, because it stands for a building without revenue.
const Symbol kRevenueTestGemShop("OBJECT_TEST_GEMSHOP");
const Symbol kRevenueTestCrystals("OBJECT_TEST_CRYSTALS");
const Symbol kRevenueTestLucky("OBJECT_TEST_LUCKY");
const Symbol kRevenueTestOdd("OBJECT_TEST_ODD");
const Symbol kRevenueTestPark("OBJECT_MM_COMMUNITYCENTER");
const Symbol kRevenueTestStatue("OBJECT_TEST_STATUE");

// Rows are brace-initialised by position, so the field order matters: { 50, 120, 5, 4, 0.0f }
// means 50 Zebcoins and 5 XP every 120 seconds, with a spawn of 4 of the third currency at a
// chance of 0.
struct RevenueTestRow {
    int m_Zebcoins;
    int m_IntervalSeconds;
    int m_XP;
    int m_Currency3;
    // The chance is in percent: the tests expect 0 not to spawn, 100 to spawn and 50 to give both
    // results over many cycles.
    float m_Chance;
};

// Appends one row to the named array of the lot database. A row's position in its array is the
// index that SetBuildingActive takes later, so the order of the calls in WriteLots is part of the
// test data.
serialization::Object RevenueTestLot(serialization::Object root, const char* array, const char* building,
                                     const RevenueTestRow& row)
{
    serialization::Object lot = test::ActionDatabaseBuilder::AddElement(root, array);
    // A null building leaves "buildingid" out of the row. Such a row is reached by its index only,
    // as the second "zebs" lot and the house cost rows are.
    if (building)
        lot.Set("buildingid", Symbol(building));
    lot.Set<int32_t>("revenue_zebcoins", row.m_Zebcoins);
    lot.Set<int32_t>("revenue_time_secs", row.m_IntervalSeconds);
    lot.Set<int32_t>("revenue_xp", row.m_XP);
    lot.Set<int32_t>("revenue_currency3", row.m_Currency3);
    lot.Set("revenue_currency3_id", Symbol("CURRENCY3_GEM"));
    lot.Set<float>("revenue_currency3_spawn_chance", row.m_Chance);
    return lot;
}

// Steps the walk up to the building; false when the walk passed it by.
bool RevenueTestWalkTo(SaveGame::BuildingUnlockIterator& walk, const Symbol& building)
{
    // The walk only goes forward, so a building that lies before the current position is not
    // found. After a false result the walk has no current entry and a new one must be built.
    while (walk.MoveNext())
        if (walk.GetId() == building)
            return true;
    return false;
}

// Gives each test a new game over small lot data with known numbers, and helpers that read the raw
// entry fields. The raw reads matter because the tests must see what was stored, not only what the
// revenue methods return.
class SaveGameRevenueTest : public test::SaveGameTownTest {
protected:
    void SetUp() override
    {
        // The third currency is only decided on while this event runs, so it is switched on for
        // every test; a test of the other case switches it off itself.
        test::SetConstructionCoinsEventRunning(true);
        // A fixed seed makes the draws for a chance of 50 repeat from run to run.
        // TheSpawnDecisionHoldsForTheWholeCycle needs both results among its 40 draws.
        Random::Seed(11);
        test::SaveGameTownTest::SetUp();
    }

    void TearDown() override
    {
        // The query is set through a static call and is not tied to this fixture, so it is cleared
        // here to keep it from reaching the next test.
        CurrencyValue::SetConstructionCoinsQuery(nullptr);
        test::SaveGameTownTest::TearDown();
    }

    void AddTypes(test::ObjectsDatabaseBuilder& types) override
    {
        // The business type is what lets a missing "lot_type" be worked out from the id alone,
        // which AMissingLotTypeIsWrittenBackOnTheFirstLookup relies on for the gem shop.
        for (const char* business : { "OBJECT_TEST_GEMSHOP", "OBJECT_TEST_CRYSTALS", "OBJECT_TEST_LUCKY", "OBJECT_TEST_ODD" })
            types.AddType(business, "OBJECT_ABSTRACT_BUSINESS");
        // A town building of no lot type.
        types.AddType("OBJECT_TEST_STATUE", "OBJECT_ABSTRACT_TOWN_BUILDING");
    }

    CString WriteLots() override
    {
        serialization::Database lots;
        serialization::Object root = lots.GetRoot();
        // This lot's own 11 Zebcoins should not show up in a reward: the building is activated
        // with house cost row 1, which takes precedence and pays 40. Seeing 11 would mean that the
        // lot was used instead of the row.
        RevenueTestLot(root, "zebs", "OBJECT_HOUSE_BRC_LOT_HOUSE_1", { 11, 100, 1, 0, 0.0f });
        RevenueTestLot(root, "zebs", nullptr, { 12, 100, 1, 0, 0.0f });
        RevenueTestLot(root, "workplaces", "OBJECT_MM_SCHOOL", { 30, 600, 3, 0, 0.0f });
        // The business rows get the indexes 0 salon, 1 gem shop, 2 crystals, 3 lucky and 4 odd.
        // Insert new rows at the end, or the indexes passed to SetBuildingActive point at the
        // wrong lots.
        RevenueTestLot(root, "businesses", "OBJECT_MM_SALON", { 50, 120, 5, 4, 0.0f });
        RevenueTestLot(root, "businesses", "OBJECT_TEST_GEMSHOP", { 50, 120, 5, 5, 100.0f });
        RevenueTestLot(root, "businesses", "OBJECT_TEST_CRYSTALS", { 0, 120, 0, 2, 100.0f });
        // The interval of 3000000 seconds is 3000000000 milliseconds, more than an int holds, so
        // this row also serves the saturation case in CountdownsRunDownAndRestart.
        RevenueTestLot(root, "businesses", "OBJECT_TEST_LUCKY", { 70, 3000000, 7, 9, 50.0f });
        // Data that pays -1 Zebcoins, the value of a reward not yet resolved.
        RevenueTestLot(root, "businesses", "OBJECT_TEST_ODD", { -1, 60, 0, 0, 50.0f });
        RevenueTestLot(root, "social", "OBJECT_MM_COMMUNITYCENTER", { 8, 60, 0, 0, 0.0f });
        // The "houses" array holds the house cost rows: index 0 pays 20 every 300 seconds and
        // index 1 pays 40 every 400. Index 9, used below, is out of range on purpose.
        RevenueTestLot(root, "houses", nullptr, { 20, 300, 2, 0, 0.0f });
        RevenueTestLot(root, "houses", nullptr, { 40, 400, 4, 0, 0.0f });
        // The player home's revenue lies in fields of the root, not in a lot row. No XP is given,
        // so 0 XP is expected, and the chance of 0 means that its 3 of the third currency appear
        // only when a spawn is forced.
        root.Set<int32_t>("player_revenue_zebcoins", 25);
        root.Set<int32_t>("player_revenue_time", 90);
        root.Set<int32_t>("player_revenue_currency3", 3);
        root.Set<float>("player_revenue_currency3_spawn_chance", 0.0f);
        // The file is written below the test root, while the returned path leaves the root out.
        // EXPECT is used because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(zt::WriteFile(m_Root + "/tmp/revenue_lots.sb", test::DatabaseImage(lots)));
        return CString("/tmp/revenue_lots.sb");
    }

    // Searches the raw array from the front and returns the first match, or an invalid object when
    // there is none. The object is a handle into the save, so a change made through it, such as
    // Unset, changes the game's own entry.
    serialization::Object Entry(const Symbol& building)
    {
        serialization::Array entries = m_Game->GetRoot().GetArray("buildingunlocks");
        for (int i = 0; i < entries.Size(); ++i)
            if (entries.GetObject(i).GetSymbol("buildingid") == building)
                return entries.GetObject(i);
        return serialization::Object();
    }

    // The stored value is 1 for a spawn, 0 for no spawn and -1 for undecided after a reset. The
    // default of -7 is none of these, so it shows that the field, or the whole entry, is absent.
    int Decision(const Symbol& building)
    {
        return Entry(building).GetObject("extra").Get<int32_t>("reward_currency3_spawned", -7);
    }

    // A value above 0 is the milliseconds left, 0 means due now and -1 means not running. Here too
    // -7 stands for an absent field.
    int Countdown(const Symbol& building) { return Entry(building).Get<int32_t>("reward_countdown_millis", -7); }

};

TEST_F(SaveGameRevenueTest, EachKindOfBuildingEarnsFromTheDataThatAppliesToIt)
{
    SaveGame& game = *m_Game;
    // The other household's lot takes house cost row 1.
    game.SetBuildingActive(kRevenueTestHouseLot, 0, 1);
    // The second argument is the lot index within the building's lot type and the third the house
    // cost row, with -1 for none.
    game.SetBuildingActive(kRevenueTestSchool, 0, -1);
    game.SetBuildingActive(kRevenueTestSalon, 0, -1);
    game.SetBuildingActive(kRevenueTestGemShop, 1, -1);
    game.SetBuildingActive(kRevenueTestCrystals, 2, -1);
    game.SetBuildingActive(kRevenueTestPark, 0, -1);
    // The home is given neither a lot nor a house cost row, which shows that its revenue does not
    // depend on them.
    game.SetBuildingActive(Symbol(OBJECT_MM_PLAYER_HOME), -1, -1);
    game.SetBuildingActive(kRevenueTestStatue, 0, -1);
    // A house lot whose house cost row is out of range falls back to its lot.
    game.SetBuildingActive(Symbol("OBJECT_MM_BRC_NPC_HOUSE_01"), 1, 9);

    struct Case {
        const char* m_Name;
        Symbol m_Building;
        bool m_HasRevenue;
        int m_Interval;
        bool m_HasReward;
        int m_Money;
        int m_XP;
        int m_Currency3;
        int m_Decision;
    };
    const Case cases[] = {
        { "a house lot pays its house cost row", kRevenueTestHouseLot, true, 400, true, 40, 4, 0, 0 },
        { "a house lot without its row pays its lot", Symbol("OBJECT_MM_BRC_NPC_HOUSE_01"), true, 100, true, 12, 1, 0, 0 },
        { "a workplace", kRevenueTestSchool, true, 600, true, 30, 3, 0, 0 },
        { "a business with a chance of 0 never spawns", kRevenueTestSalon, true, 120, true, 50, 5, 0, 0 },
        { "a spawn of 5 replaces the money and XP", kRevenueTestGemShop, true, 120, true, 0, 0, 5, 1 },
        { "the third currency alone is no reward", kRevenueTestCrystals, true, 120, false, 0, 0, 2, 1 },
        { "a social building", kRevenueTestPark, true, 60, true, 8, 0, 0, 0 },
        { "the player home has its own revenue", Symbol(OBJECT_MM_PLAYER_HOME), true, 90, true, 25, 0, 0, 0 },
        { "a building of no lot type earns nothing", kRevenueTestStatue, false, 0, false, 0, 0, 0, -7 },
        { "a building without an entry earns nothing", kRevenueTestLucky, false, 0, false, 0, 0, 0, -7 },
    };
    for (const Case& c : cases) {
        const BuildingRevenueData* revenue = game.GetRevenue().GetBuildingRevenueData(c.m_Building);
        EXPECT_EQ(revenue != nullptr, c.m_HasRevenue) << c.m_Name;
        EXPECT_EQ(game.GetRevenue().GetBuildingRewardIntervalSecs(c.m_Building), c.m_Interval) << c.m_Name;
        EXPECT_EQ(game.GetRevenue().HasBuildingReward(c.m_Building), c.m_HasReward) << c.m_Name;
        // The outputs start at -1 so that a building without revenue passes only if the call
        // really sets them to 0.
        int money = -1, xp = -1, currency3 = -1;
        game.GetRevenue().GetBuildingRewards(c.m_Building, money, xp, currency3);
        EXPECT_EQ(money, c.m_Money) << c.m_Name;
        EXPECT_EQ(xp, c.m_XP) << c.m_Name;
        EXPECT_EQ(currency3, c.m_Currency3) << c.m_Name;
        // The decision is read after GetBuildingRewards because that call makes and stores it. For
        // the statue it stays absent, since nothing is decided for a building that earns nothing.
        EXPECT_EQ(Decision(c.m_Building), c.m_Decision) << c.m_Name;
    }
    // The pointers are compared, so the lookup must give the table's own row and not a copy. The
    // lucky building has a row in the table but no entry in this game, and the entry is what
    // counts.
    EXPECT_EQ(game.GetBuildableLotData(kRevenueTestGemShop), m_Lots.GetLotByIndex(kLotTypeBusiness, 1));
    EXPECT_EQ(game.GetBuildableLotData(kRevenueTestHouseLot), m_Lots.GetLotByIndex(kLotTypeHouse, 0));
    EXPECT_EQ(game.GetBuildableLotData(kRevenueTestLucky), nullptr);
}

TEST_F(SaveGameRevenueTest, AMissingLotTypeIsWrittenBackOnTheFirstLookup)
{
    SaveGame& game = *m_Game;
    game.SetBuildingActive(kRevenueTestGemShop, 1, -1);
    // This must succeed before going on: with the field still present, the later check of
    // "lot_type" would pass without any write-back.
    ASSERT_TRUE(Entry(kRevenueTestGemShop).Unset("lot_type"));

    const BuildableLot* lot = nullptr;
    const HouseCost* houseCost = nullptr;
    EXPECT_TRUE(game.GetRevenue().GetApplicableBuildingData(Entry(kRevenueTestGemShop), kRevenueTestGemShop, lot, houseCost));
    EXPECT_EQ(lot, m_Lots.GetLotByIndex(kLotTypeBusiness, 1));
    EXPECT_EQ(houseCost, nullptr);
    EXPECT_EQ(Entry(kRevenueTestGemShop).Get<int32_t>("lot_type", -1), kLotTypeBusiness);

    // The variable lot still points at the gem shop's row from the call above, so the null
    // expected next proves that the outputs are cleared even when the call fails.
    EXPECT_FALSE(game.GetRevenue().GetApplicableBuildingData(serialization::Object(), kRevenueTestGemShop, lot, houseCost));
    EXPECT_EQ(lot, nullptr) << "both outputs start empty";
}

TEST_F(SaveGameRevenueTest, TheSpawnDecisionHoldsForTheWholeCycle)
{
    SaveGame& game = *m_Game;
    game.SetBuildingActive(kRevenueTestLucky, 3, -1);

    // A chance of 50: whatever the first draw decided is paid until reset.
    int seen[2] = { 0, 0 };
    for (int cycle = 0; cycle < 40; ++cycle) {
        int money = 0, xp = 0, currency3 = 0;
        game.GetRevenue().GetBuildingRewards(kRevenueTestLucky, money, xp, currency3);
        const int decision = Decision(kRevenueTestLucky);
        // The decision is used as an index into seen, so any other value, such as -1 or -7, has to
        // stop the test before it reads outside the array.
        ASSERT_TRUE(decision == 0 || decision == 1);
        ++seen[decision];
        // With a chance of 50, a new draw on each call would agree with the first only about half
        // the time, so three repeats in each of 40 cycles would expose it.
        for (int again = 0; again < 3; ++again) {
            int money2 = 0, xp2 = 0, currency32 = 0;
            game.GetRevenue().GetBuildingRewards(kRevenueTestLucky, money2, xp2, currency32);
            EXPECT_EQ(money2, money);
            EXPECT_EQ(xp2, xp);
            EXPECT_EQ(currency32, currency3);
        }
        // A spawn pays 9 of the third currency and no Zebcoins; no spawn pays the lot's 70
        // Zebcoins and none of the third currency.
        EXPECT_EQ(currency3, decision ? 9 : 0);
        EXPECT_EQ(money, decision ? 0 : 70);
        game.GetRevenue().ResetBuildingRewards(kRevenueTestLucky);
        EXPECT_EQ(Decision(kRevenueTestLucky), -1);
    }
    // Both results must have come up, otherwise the loop has tested only one branch of the reward.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    game.GetRevenue().ResetBuildingRewards(kRevenueTestStatue);
    EXPECT_FALSE(Entry(kRevenueTestStatue).IsValid()) << "no entry is made";
}

TEST_F(SaveGameRevenueTest, WithoutTheThirdCurrencyNothingIsDecided)
{
    SaveGame& game = *m_Game;
    game.SetBuildingActive(kRevenueTestGemShop, 1, -1);
    // The gem shop has a chance of 100, so with the event running this call would pay 5 of the
    // third currency. With it off, the plain 50 Zebcoins and 5 XP are due and the entry stays
    // untouched.
    test::SetConstructionCoinsEventRunning(false);
    int money = 0, xp = 0, currency3 = -1;
    game.GetRevenue().GetBuildingRewards(kRevenueTestGemShop, money, xp, currency3);
    EXPECT_EQ(money, 50);
    EXPECT_EQ(xp, 5);
    EXPECT_EQ(currency3, 0);
    EXPECT_EQ(Decision(kRevenueTestGemShop), -7) << "the decision is not written";
}

TEST_F(SaveGameRevenueTest, AForcedSpawnTakesTheFirstUnlockedHouseLot)
{
    SaveGame& game = *m_Game;
    // The template's home is the first entry; with it vacant no house lot stands.
    game.SetBuildingVacant(kRevenueTestHome);
    game.SetBuildingActive(kRevenueTestSchool, 0, -1);
    game.GetRevenue().ForceRevenueSpawnOnFirstHouseFound(true);
    EXPECT_EQ(Countdown(kRevenueTestSchool), -1) << "a workplace is no house lot";
    EXPECT_EQ(Countdown(kRevenueTestHome), -1);

    // This house is activated before the home but comes after it in the entries. The home is still
    // the one chosen, so "first" means the order of the entries and not of the activations.
    game.SetBuildingActive(Symbol("OBJECT_MM_BRC_NPC_HOUSE_01"), 1, 0);
    game.SetBuildingActive(kRevenueTestHome, 0, 0);
    game.GetRevenue().ForceRevenueSpawnOnFirstHouseFound(true);
    EXPECT_EQ(Countdown(kRevenueTestHome), 0) << "due now";
    // The home's chance is 0, so a decision of 1 can only come from the forced spawn, which does
    // not draw.
    EXPECT_EQ(Decision(kRevenueTestHome), 1);
    EXPECT_EQ(Countdown(Symbol("OBJECT_MM_BRC_NPC_HOUSE_01")), -1) << "only the first";
    int money = 0, xp = 0, currency3 = 0;
    game.GetRevenue().GetBuildingRewards(kRevenueTestHome, money, xp, currency3);
    EXPECT_EQ(money, 0) << "the spawn of the home's third currency replaces its money";
    EXPECT_EQ(currency3, 3);

    // Passing false does not store "no spawn": it replaces the earlier 1 with -1, and the next
    // GetBuildingRewards decides anew.
    game.GetRevenue().ForceRevenueSpawnOnFirstHouseFound(false);
    EXPECT_EQ(Decision(kRevenueTestHome), -1);
}

TEST_F(SaveGameRevenueTest, TheRevenueClockReturnsTheSecondsSinceTheLastTick)
{
    SaveGame& game = *m_Game;
    EXPECT_EQ(game.GetRevenue().SetTownRevenueUpdateTimeToNow(), 0) << "no earlier tick";
    EXPECT_EQ(game.GetPlayerData().Get<int64_t>("last_revenue_update", 0), kRevenueTestNow);
    Time::m_Time.SetFixedNowUTC(kRevenueTestNow + 90);
    EXPECT_EQ(game.GetRevenue().SetTownRevenueUpdateTimeToNow(), 90);
    EXPECT_EQ(game.GetPlayerData().Get<int64_t>("last_revenue_update", 0), kRevenueTestNow + 90);

    // A damaged time saturates instead of wrapping.
    game.GetPlayerData().Set<int64_t>("last_revenue_update", INT64_MIN);
    // Now minus INT64_MIN is greater than INT64_MAX for any time from 0 on, and signed overflow is
    // undefined in C++, so the result has to stop at the limit.
    EXPECT_EQ(game.GetRevenue().SetTownRevenueUpdateTimeToNow(), INT64_MAX);
    game.GetPlayerData().Set<int64_t>("last_revenue_update", INT64_MAX);
    // A stamp in the future gives a negative number of seconds, which is not raised to 0. Here the
    // difference fits in 64 bits, so it is returned exactly; callers have to expect values below
    // 0.
    EXPECT_EQ(game.GetRevenue().SetTownRevenueUpdateTimeToNow(), kRevenueTestNow + 90 - INT64_MAX);
}

TEST_F(SaveGameRevenueTest, TheWalkVisitsOnlyTheStatesOfItsMask)
{
    SaveGame& game = *m_Game;
    // Only the last entry of the template stands (the three shops, which the
    // template builds, vacant too).
    game.SetBuildingVacant(kRevenueTestHome);
    for (const char* shop : {"OBJECT_MM_SUPERMARKET", "OBJECT_MM_CARYARD", "OBJECT_MM_PETSTORE"})
        game.SetBuildingVacant(Symbol(shop));
    game.SetBuildingActive(kRevenueTestPark, 0, -1);
    SaveGame::BuildingUnlockIterator unlocked(SaveGame::kBuildingUnlocked);
    EXPECT_EQ(unlocked.GetBuildingRevenueData(), nullptr) << "before the first step";
    ASSERT_TRUE(unlocked.MoveNext());
    EXPECT_EQ(unlocked.GetId(), kRevenueTestPark);
    EXPECT_FALSE(unlocked.MoveNext());
    EXPECT_EQ(unlocked.GetId(), Symbol());
    EXPECT_FALSE(unlocked.MoveNext()) << "stays at the end";

    std::vector<Symbol> vacant;
    // The mask may join several state bits, and an entry is visited when its state is one of them.
    // The result keeps the order of the entries and is not grouped by state.
    SaveGame::BuildingUnlockIterator vacantOrConstructing(SaveGame::kBuildingVacant | SaveGame::kBuildingConstructing);
    while (vacantOrConstructing.MoveNext())
        vacant.push_back(vacantOrConstructing.GetId());
    const std::vector<Symbol> expected = { kRevenueTestHome, Symbol("OBJECT_MM_BRC_NPC_HOUSE_01"), kRevenueTestSchool,
                                           kRevenueTestSalon, Symbol("OBJECT_MM_COSTUMESTORE"),
                                           Symbol("OBJECT_MM_SUPERMARKET"),
                                           Symbol("OBJECT_MM_CARYARD"), Symbol("OBJECT_MM_PETSTORE") };
    EXPECT_EQ(vacant, expected);

    m_Engine.SetSaveGame(nullptr);
    // With every bit set in the mask no state is filtered out, so only the lack of a current save
    // game can end this walk at once.
    SaveGame::BuildingUnlockIterator withoutGame(~0);
    EXPECT_FALSE(withoutGame.MoveNext());
}

// The ids of the unlocked buildings as the walk gives them, and as a walk
// that reads every entry and its state from the array gives them.
std::vector<Symbol> RevenueTestUnlockedByWalk()
{
    std::vector<Symbol> ids;
    for (SaveGame::BuildingUnlockIterator walk(SaveGame::kBuildingUnlocked); walk.MoveNext();)
        ids.push_back(walk.GetId());
    return ids;
}

// Serves as the reference for the walk: it reads each entry's state and id anew and keeps nothing
// between calls. The state can be compared with == because it is a single bit, not a mask.
std::vector<Symbol> RevenueTestUnlockedByArray(const SaveGameBuildings& buildings)
{
    std::vector<Symbol> ids;
    const serialization::Array& entries = buildings.GetEntries();
    for (int i = 0; i < entries.Size(); ++i) {
        const serialization::Object entry = entries.GetObject(i);
        if (buildings.BuildingStateBitOf(entry) == SaveGame::kBuildingUnlocked)
            ids.push_back(buildings.GetEntryBuildingId(entry));
    }
    return ids;
}

TEST_F(SaveGameRevenueTest, TheWalkSeesEveryWriteToTheEntriesWhateverItsPath)
{
    SaveGame& game = *m_Game;
    SaveGameBuildings& buildings = game.GetBuildings();
    game.SetBuildingActive(kRevenueTestPark, 0, -1);
    serialization::Array entries = buildings.GetEntries();
    ASSERT_GE(entries.Size(), 3);
    // The stored numbers for the two states are taken from real entries, as the "unlocked" field
    // is not assumed to hold the state bit. If they were equal, the first two changes below would
    // alter nothing.
    const int32_t unlockedNumber = buildings.FindBuildingEntry(kRevenueTestPark).Get<int32_t>("unlocked", -1);
    const int32_t vacantNumber = buildings.FindBuildingEntry(kRevenueTestSchool).Get<int32_t>("unlocked", -1);
    ASSERT_NE(unlockedNumber, vacantNumber);

    // Each change goes around the buildings' own writes, straight to the
    // database, after a walk that read every entry.
    struct Case {
        const char* m_What;
        std::function<void()> m_Change;
    };
    // The cases run in this order on the same game and each builds on the one before. The school
    // unlocked by the first, for example, is still unlocked when the second makes the park vacant.
    const Case cases[] = {
        { "an entry's state written through its handle",
          [&] { buildings.FindBuildingEntry(kRevenueTestSchool).Set<int32_t>("unlocked", unlockedNumber); } },
        { "an unlocked entry made vacant through its handle",
          [&] { buildings.FindBuildingEntry(kRevenueTestPark).Set<int32_t>("unlocked", vacantNumber); } },
        { "an element made to name another entry",
          [&] { entries.Set(0, buildings.FindBuildingEntry(kRevenueTestPark)); } },
        { "the array shortened", [&] { entries.Resize(entries.Size() - 1); } },
        { "the array lengthened", [&] { entries.Resize(entries.Size() + 1); } },
        { "an unlocked entry's id written through its handle",
          [&] {
              // The entry is searched for when the case runs, since the changes before it alter
              // which entries are unlocked. Only the id changes and not the state, so a walk that
              // kept old ids would be caught.
              for (int i = 0; i < entries.Size(); ++i) {
                  serialization::Object entry = entries.GetObject(i);
                  if (buildings.BuildingStateBitOf(entry) == SaveGame::kBuildingUnlocked) {
                      entry.Set("buildingid", Symbol("BUILDING_RENAMED"));
                      return;
                  }
              }
              FAIL() << "no unlocked entry left";
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        // Walking before the change gives the walk the chance to remember entries, and the
        // agreement at this point ensures that a difference afterwards comes from the change.
        ASSERT_EQ(RevenueTestUnlockedByWalk(), RevenueTestUnlockedByArray(buildings));
        c.m_Change();
        EXPECT_EQ(RevenueTestUnlockedByWalk(), RevenueTestUnlockedByArray(buildings));
    }
}

TEST_F(SaveGameRevenueTest, TheWalkResolvesEachRewardOncePerStep)
{
    SaveGame& game = *m_Game;
    game.SetBuildingVacant(kRevenueTestHome);
    for (const char* shop : {"OBJECT_MM_SUPERMARKET", "OBJECT_MM_CARYARD", "OBJECT_MM_PETSTORE"})
        game.SetBuildingVacant(Symbol(shop));
    game.SetBuildingActive(kRevenueTestGemShop, 1, -1);
    game.SetBuildingActive(kRevenueTestSalon, 0, -1);
    SaveGame::BuildingUnlockIterator walk(SaveGame::kBuildingUnlocked);
    ASSERT_TRUE(walk.MoveNext());
    // The salon comes first although it was activated second, because it is already an entry of
    // the template and the gem shop's entry follows it.
    ASSERT_EQ(walk.GetId(), kRevenueTestSalon);
    const BuildingRevenueData* salon = walk.GetBuildingRevenueData();
    ASSERT_NE(salon, nullptr);
    EXPECT_EQ(salon->m_Zebcoins, 50);
    EXPECT_EQ(salon->m_XP, 5);
    EXPECT_EQ(salon->m_Currency3, 0) << "the decision was no spawn";
    EXPECT_EQ(salon->m_IntervalSeconds, 120);
    EXPECT_EQ(salon->m_Currency3Id, Symbol("CURRENCY3_GEM"));

    ASSERT_TRUE(walk.MoveNext());
    ASSERT_EQ(walk.GetId(), kRevenueTestGemShop);
    const BuildingRevenueData* gems = walk.GetBuildingRevenueData();
    ASSERT_NE(gems, nullptr);
    EXPECT_EQ(gems->m_Currency3, 5);
    EXPECT_EQ(gems->m_Zebcoins, 0);
    // Once resolved, the reward stays for this step even when the decision
    // is cleared and the third currency is switched off behind it.
    game.GetRevenue().ResetBuildingRewards(kRevenueTestGemShop);
    test::SetConstructionCoinsEventRunning(false);
    EXPECT_EQ(walk.GetBuildingRevenueData()->m_Currency3, 5);
    EXPECT_EQ(Decision(kRevenueTestGemShop), -1) << "not decided again";
    EXPECT_FALSE(walk.MoveNext());

    // Whatever the data pays, the reward is resolved once per step.
    test::SetConstructionCoinsEventRunning(true);
    game.SetBuildingActive(kRevenueTestOdd, 4, -1);
    // The payment of -1 cannot serve as a sign of "not resolved yet", so the walk has to keep that
    // apart from the amounts. The spawn amount is 0 and replaces nothing, so -1 is paid whichever
    // way the draw falls.
    SaveGame::BuildingUnlockIterator odd(SaveGame::kBuildingUnlocked);
    ASSERT_TRUE(RevenueTestWalkTo(odd, kRevenueTestOdd));
    ASSERT_NE(odd.GetBuildingRevenueData(), nullptr);
    EXPECT_EQ(odd.GetBuildingRevenueData()->m_Zebcoins, -1);
    EXPECT_NE(Decision(kRevenueTestOdd), -1);
    // Clearing the decision makes a second resolving visible: it would store 0 or 1 again, while
    // the three calls below must leave -1 in place.
    game.GetRevenue().ResetBuildingRewards(kRevenueTestOdd);
    for (int again = 0; again < 3; ++again)
        odd.GetBuildingRevenueData();
    EXPECT_EQ(Decision(kRevenueTestOdd), -1) << "not decided again";
}

TEST_F(SaveGameRevenueTest, CountdownsRunDownAndRestart)
{
    SaveGame& game = *m_Game;
    game.SetBuildingActive(kRevenueTestSchool, 0, -1);
    game.SetBuildingActive(kRevenueTestLucky, 3, -1);
    game.SetBuildingActive(kRevenueTestStatue, 0, -1);
    game.SetBuildingVacant(kRevenueTestHome);
    struct Case {
        const char* m_Name;
        Symbol m_Building;
        int m_Countdown;
        int m_Frame;
        int m_AfterUpdate;
        int m_AfterReset;
    };
    // The first row runs 1000 - 1500 = -500, which is held at 0. In the last two the plain
    // difference leaves the int range, below it for INT_MIN - INT_MAX and above it for INT_MAX -
    // INT_MIN, so the results stop at 0 and INT_MAX.
    const Case cases[] = {
        { "1500 ms on 1000 ends at 0", kRevenueTestSchool, 1000, 1500, 0, 0 },
        { "part of a countdown", kRevenueTestSchool, 5000, 1500, 3500, 3500 },
        { "a countdown of 0 is not restarted", kRevenueTestSchool, 0, 0, 0, 0 },
        { "no wrap on the lowest countdown", kRevenueTestSchool, INT_MIN, INT_MAX, 0, 0 },
        { "no wrap on a negative frame", kRevenueTestSchool, INT_MAX, INT_MIN, INT_MAX, INT_MAX },
    };
    for (const Case& c : cases) {
        game.SetBuildingRewardTimeMillis(c.m_Building, c.m_Countdown);
        SaveGame::BuildingUnlockIterator walk(SaveGame::kBuildingUnlocked);
        ASSERT_TRUE(RevenueTestWalkTo(walk, c.m_Building)) << c.m_Name;
        EXPECT_EQ(walk.UpdateRewardTimeMillis(c.m_Frame), c.m_AfterUpdate) << c.m_Name;
        EXPECT_EQ(Countdown(c.m_Building), c.m_AfterUpdate) << c.m_Name;
        // This must not change anything here: a countdown of 0 is due and waits to be collected,
        // and restarting it would lose the reward.
        walk.ResetTimerIfInvalid();
        EXPECT_EQ(Countdown(c.m_Building), c.m_AfterReset) << c.m_Name;
    }

    struct StoppedCase {
        const char* m_Name;
        Symbol m_Building;
        int m_Restarted;
    };
    // The restart value is the interval times 1000: 600 seconds give 600000, while 3000000 seconds
    // would give 3000000000 and stop at INT_MAX, 2147483647. Without revenue the interval is 0, so
    // the countdown becomes 0.
    const StoppedCase stopped[] = {
        { "an interval of 600 s", kRevenueTestSchool, 600000 },
        { "an interval beyond the int range of milliseconds", kRevenueTestLucky, INT_MAX },
        { "no revenue", kRevenueTestStatue, 0 },
    };
    for (const StoppedCase& c : stopped) {
        game.SetBuildingRewardTimeMillis(c.m_Building, -1);
        SaveGame::BuildingUnlockIterator walk(SaveGame::kBuildingUnlocked);
        ASSERT_TRUE(RevenueTestWalkTo(walk, c.m_Building)) << c.m_Name;
        // The reset is called without an update before it, because the update does not leave a
        // value below 0: it would turn the -1 into 0, and a countdown of 0 is not restarted.
        walk.ResetTimerIfInvalid();
        EXPECT_EQ(Countdown(c.m_Building), c.m_Restarted) << c.m_Name;
    }
}

} // namespace
} // namespace qf::app
