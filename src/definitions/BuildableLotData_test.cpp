// The buildable-lot data read from a shipped file: lot definitions with
// requirement kinds translated by name, revenue, house cost rows, business
// texts and prices; the lookups against the current save; the price table.
#include "definitions/BuildableLotData.h"

#include "TestAppEngine.h"
#include "data/DataTableTestSupport.h"
#include "definitions/ActionTestSupport.h"
#include "definitions/ObjectTypeTestSupport.h"
#include "definitions/StoredEnumTestSupport.h"
#include "save/TestSaveGame.h"
#include "store/CurrencyValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

using test::ActionDatabaseBuilder;
using Req = std::pair<const char*, int>;

// The kinds stored in an order of the file's own, with one the program lacks.
constexpr std::initializer_list<const char*> kLotsTestKinds = { "Friends", "Level", "Stars", "Zebcoins", "Zebs",
                                                                "Lifepoints" };

// The position in kLotsTestKinds is the number the file stores, so "Level" is 1 here while the
// program's kReqTypeLevel is 3. A name outside the list gives -1.
int LotsTestKind(const char* name)
{
    int index = 0;
    for (const char* kind : kLotsTestKinds) {
        if (std::string(kind) == name)
            return index;
        ++index;
    }
    return -1;
}

// Appends one lot to the named root array and returns it, so the caller can set further keys on
// the stored entry. The requirements are written in the order given, which matters for lots with a
// repeated kind.
serialization::Object LotsTestAdd(serialization::Object root, const char* array, const char* building,
                                  std::vector<Req> requirements)
{
    serialization::Object lot = ActionDatabaseBuilder::AddElement(root, array);
    lot.Set("buildingid", Symbol(building));
    for (const Req& requirement : requirements) {
        serialization::Object stored = ActionDatabaseBuilder::AddElement(lot, "requirements");
        stored.Set<int32_t>("req_type", LotsTestKind(requirement.first));
        stored.Set<int32_t>("count", requirement.second);
    }
    return lot;
}

// Each test gets a freshly written and loaded data file plus a save whose counts it can change.
class BuildableLotDataTest : public testing::Test {
protected:
    // Builds the database in memory, writes it as a shipped table and loads it through
    // ApplyDatabaseUpdate, so the tests cover the whole path from file to lookup.
    void SetUp() override
    {
        // The folders are reached through a static accessor and so outlive a single test; they are
        // reset before this one writes its table.
        test::DataSetFolders::Get().Reset();
        serialization::Database database;
        // Stores the kinds in the file's own order, which forces the loader to translate by name
        // instead of using the numbers directly.
        test::AddStoredEnum(database, "RequirementType", kLotsTestKinds);
        serialization::Object root = database.GetRoot();
        // Only some of the optional keys are set on this lot; the others show what the loader puts
        // in for a missing key.
        serialization::Object first = LotsTestAdd(root, "zebs", "OBJECT_TEST_HOUSE_A", { { "Level", 3 } });
        first.Set<int32_t>("time", 600);
        first.Set<int32_t>("town_value", 150);
        first.Set<int32_t>("revenue_zebcoins", 40);
        // Level occurs twice with different counts, to show that the first one decides the unlock
        // level.
        LotsTestAdd(root, "zebs", "", { { "Zebcoins", 500 }, { "Level", 5 }, { "Level", 6 } });
        // "Stars" is known to the file but not to the program, so its type must load as -1 while
        // the Level beside it still works.
        LotsTestAdd(root, "zebs", "", { { "Level", 7 }, { "Stars", 2 } });
        LotsTestAdd(root, "zebs", "", { { "Level", 9 } });
        LotsTestAdd(root, "workplaces", "OBJECT_TEST_SCHOOL", { { "Zebs", 2 } });
        LotsTestAdd(root, "businesses", "OBJECT_TEST_SALON", {});
        LotsTestAdd(root, "social", "OBJECT_TEST_PARK", { { "Lifepoints", 4 } });
        // Both rows list the same house twice. Row 0 stores 100 Zebcoins and then 7 lifestyle
        // points; row 1 stores 200 and then 8. Each second entry leaves the Zebcoins out, so a
        // merged cost would be noticed.
        for (int row = 0; row < 2; ++row) {
            serialization::Object costs = ActionDatabaseBuilder::AddElement(root, "houses");
            costs.Set<int32_t>("revenue_xp", row + 1);
            serialization::Object cost = ActionDatabaseBuilder::AddElement(costs, "house_costs");
            cost.Set("houseid", Symbol("HOUSE_TEST_A"));
            cost.Set<int32_t>("cost_zebcoins", 100 * (row + 1));
            serialization::Object repeated = ActionDatabaseBuilder::AddElement(costs, "house_costs");
            repeated.Set("houseid", Symbol("HOUSE_TEST_A"));
            repeated.Set<int32_t>("cost_lifepoints", 7 + row);
        }
        serialization::Object info = ActionDatabaseBuilder::AddElement(root, "business_info");
        info.Set("buildingid", Symbol("OBJECT_TEST_SALON"));
        info.Set("heading", Symbol("STRING_TEST_SALON"));
        info.Set("thumbnail", CString("salon"));
        root.Set<int32_t>("zeb_move_cost", 750);
        root.Set<int32_t>("zeb_group_move_cost", 2000);
        root.Set<int32_t>("baby_cost", 6);
        root.Set<int32_t>("player_revenue_zebcoins", 25);
        test::WriteShippedTable("lots_test", database);
        // The file name must match the table written just above.
        m_Lots.ApplyDatabaseUpdate(CString("/published/data/lots_test.sb"));
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with
        // unloaded data.
        ASSERT_TRUE(m_Lots.IsLoaded());

        m_Save = std::make_shared<TestSaveGame>();
        // The engine and the fixture share one save, so counts set through m_Save are seen by the
        // lookups that go through the engine.
        m_Engine.SetSaveGame(m_Save);
    }

    BuildableLotData m_Lots;
    TestAppEngine m_Engine;
    std::shared_ptr<TestSaveGame> m_Save;
};

TEST(BuildableLotData, LifestylePointsFollowThePriceTable)
{
    // Covers both sides of the steps: 4 still costs 3 points and 5 already costs 4. The value 18
    // has no pair of its own and takes that of 19, while 50 lies past the table and gets the top
    // price.
    const std::pair<int, int> cases[] = { { -3, 2 }, { 0, 2 }, { 1, 2 },  { 2, 3 },  { 4, 3 },   { 5, 4 },
                                          { 13, 5 }, { 14, 6 }, { 15, 7 }, { 16, 8 }, { 17, 9 }, { 18, 10 },
                                          { 19, 10 }, { 50, 10 } };
    for (const auto& [count, points] : cases)
        EXPECT_EQ(BuildableLotData::GetLifestylePointsRequiredToAddZebOrBuilding(count), points) << count;
}

TEST_F(BuildableLotDataTest, LotsKeepFileOrderAndTranslateKindsByName)
{
    ASSERT_EQ(m_Lots.GetLotCount(kLotTypeHouse), 4);
    EXPECT_EQ(m_Lots.GetLotCount(kLotTypeWorkplace), 1);
    EXPECT_EQ(m_Lots.GetLotCount(kLotTypeSocial), 1);
    // kLotTypeNone is 4, one past the last list, and must count as empty instead of being used as
    // an index.
    EXPECT_EQ(m_Lots.GetLotCount(kLotTypeNone), 0);
    const BuildableLot* first = m_Lots.GetFirstNPCRequirements();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_BuildingId, Symbol("OBJECT_TEST_HOUSE_A"));
    EXPECT_EQ(first->m_Time, 600);
    EXPECT_EQ(first->m_TownValue, 150);
    EXPECT_EQ(first->m_LotType, kLotTypeHouse);
    EXPECT_EQ(first->m_Revenue.m_Zebcoins, 40);
    EXPECT_EQ(first->m_Revenue.m_IntervalSeconds, 0) << "a revenue key missing from a read entry is 0";
    EXPECT_EQ(BuildingRevenueData().m_Zebcoins, -1) << "a record nobody filled holds -1";

    const BuildableLot* second = m_Lots.GetLotByIndex(kLotTypeHouse, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_Index, 1);
    EXPECT_EQ(second->GetUnlockLevel(), 5) << "the first of two Level requirements";
    EXPECT_EQ(second->GetRequirementCount(kReqTypeZebcoins), 500);
    EXPECT_EQ(second->GetRequirementCount(kReqTypeFriends), 0);
    // Stored as { Level, Stars }: the unknown kind keeps its place in the list instead of being
    // dropped, hence the size of 2.
    const BuildableLot* third = m_Lots.GetLotByIndex(kLotTypeHouse, 2);
    ASSERT_EQ(third->m_Requirements.size(), 2u);
    EXPECT_EQ(third->m_Requirements[1].m_Type, -1) << "a kind the program does not list";
    // Four house lots have indices 0 to 3, so 4 is the first one out of range.
    EXPECT_EQ(m_Lots.GetLotByIndex(kLotTypeHouse, 4), nullptr);
    EXPECT_EQ(m_Lots.GetLotByIndex(kLotTypeNone, 0), nullptr);
    EXPECT_EQ(m_Lots.GetLotByIndex(kLotTypeWorkplace, 0)->GetRequirementCount(kReqTypeZebs), 2);
    EXPECT_EQ(m_Lots.GetLotByIndex(kLotTypeSocial, 0)->GetRequirementCount(kReqTypeLifepoints), 4);
}

TEST_F(BuildableLotDataTest, LevelQueriesOverTheHouseLots)
{
    // Unlock levels 3, 5, 7, 9.
    EXPECT_EQ(m_Lots.GetNextLevelNPCLotUnlocked(5, 1), 7);
    // With n = 3 the search starts at the lot of level 7, so levels 3 and 5 are passed over
    // although both are above 2.
    EXPECT_EQ(m_Lots.GetNextLevelNPCLotUnlocked(2, 3), 7);
    // The limit itself does not count: level 9 is the last one, and nothing lies above it.
    EXPECT_EQ(m_Lots.GetNextLevelNPCLotUnlocked(9, 1), 0);
    EXPECT_EQ(m_Lots.GetNextLevelNPCLotUnlocked(1, 0), 0);
    // Here n = 9 starts at index 8, past the four lots, and the loop does not run.
    EXPECT_EQ(m_Lots.GetNextLevelNPCLotUnlocked(1, 9), 0);
    // One Zeb to begin with plus the lots of levels 3 and 5.
    EXPECT_EQ(m_Lots.GetTotalZebsUnlockedAtLevel(5), 3);
    EXPECT_EQ(m_Lots.GetTotalZebsUnlockedAtLevel(1), 1);
    EXPECT_TRUE(m_Lots.IsNPCLotUnlockedAtLevel(7));
    EXPECT_FALSE(m_Lots.IsNPCLotUnlockedAtLevel(6));
    BuildableLotData empty;
    // Without any lots the starting Zeb is still counted, whatever the level.
    EXPECT_EQ(empty.GetTotalZebsUnlockedAtLevel(50), 1);
}

TEST_F(BuildableLotDataTest, CurrentRequirementsFollowTheCurrentSave)
{
    // One save state with the house lot index expected for each of the two lookups.
    struct Case {
        int m_Houses;
        int m_Zebs;
        int m_HouseLot;  // -1 for none
        int m_ZebLot;
    };
    // Each index is the count less one. Houses 2 and Zebs 4 give lots 1 and 3; 5 gives index 4,
    // which is past the last lot, so none. The two counts differ in several rows to show that
    // neither lookup uses the other's count.
    const Case cases[] = { { 0, 0, -1, -1 }, { 1, 1, 0, 0 }, { 2, 4, 1, 3 }, { 4, 5, 3, -1 }, { 5, 2, -1, 1 } };
    for (const Case& c : cases) {
        m_Save->SetHouseCount(c.m_Houses);
        m_Save->SetControllableZebCount(c.m_Zebs);
        const BuildableLot* house = m_Lots.GetCurrentNPCRequirements();
        const BuildableLot* zeb = m_Lots.GetCurrentZebRequirements();
        EXPECT_EQ(house, c.m_HouseLot < 0 ? nullptr : m_Lots.GetLotByIndex(kLotTypeHouse, c.m_HouseLot)) << c.m_Houses;
        EXPECT_EQ(zeb, c.m_ZebLot < 0 ? nullptr : m_Lots.GetLotByIndex(kLotTypeHouse, c.m_ZebLot)) << c.m_Zebs;
    }
    // With no save there is no house count to go by, so the lookup gives null instead of the first
    // lot.
    m_Engine.SetSaveGame(nullptr);
    EXPECT_EQ(m_Lots.GetCurrentNPCRequirements(), nullptr);
}

// The fake types are chained by parent pointers, so the school is a workplace only through its
// parent. The lookup therefore has to go by the type hierarchy and not by the building's own id.
TEST_F(BuildableLotDataTest, BuildingTypesFindTheirLotsByIndexOrById)
{
    const test::FakeObjectType town(Symbol("OBJECT_ABSTRACT_TOWN_BUILDING"), nullptr);
    const test::FakeObjectType workplace(Symbol(OBJECT_ABSTRACT_WORKPLACE), &town);
    const test::FakeObjectType business(Symbol(OBJECT_ABSTRACT_BUSINESS), &town);
    const test::FakeObjectType social(Symbol(OBJECT_ABSTRACT_BUILDING_SOCIAL), &town);
    const test::FakeObjectType school(Symbol("OBJECT_TEST_SCHOOL"), &workplace);
    const test::FakeObjectType salon(Symbol("OBJECT_TEST_SALON"), &business);
    const test::FakeObjectType park(Symbol("OBJECT_TEST_PARK"), &social);
    const test::FakeObjectType square(Symbol("OBJECT_TEST_SQUARE"), &social);
    // The business index 5 would be out of range, so finding the lot shows that only the workplace
    // index is used for a workplace.
    EXPECT_EQ(m_Lots.GetBuildableLot(&school, 0, 5), m_Lots.GetLotByIndex(kLotTypeWorkplace, 0));
    EXPECT_EQ(m_Lots.GetBuildableLot(&school, 1, 0), nullptr);
    EXPECT_EQ(m_Lots.GetBuildableLot(&salon, 5, 0), m_Lots.GetLotByIndex(kLotTypeBusiness, 0));
    // Social buildings ignore both indices, so -1 for each does no harm.
    EXPECT_EQ(m_Lots.GetBuildableLot(&park, -1, -1), m_Lots.GetLotByIndex(kLotTypeSocial, 0));
    EXPECT_EQ(m_Lots.GetBuildableLot(&square, 0, 0), nullptr) << "a social building without a definition";
    // The common parent is none of the three kinds itself, and so has no lot.
    EXPECT_EQ(m_Lots.GetBuildableLot(&town, 0, 0), nullptr);
    EXPECT_EQ(m_Lots.GetBuildableLot(nullptr, 0, 0), nullptr);
}

TEST_F(BuildableLotDataTest, CostRowsDescriptionsAndPrices)
{
    ASSERT_EQ(m_Lots.GetHouseCostRowCount(), 2);
    const HouseCost* second = m_Lots.GetHouseCostsByIndex(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_Index, 1);
    EXPECT_EQ(second->m_Revenue.m_XP, 2);
    // The map hands out a pointer into the row's own storage, valid as long as the row lives.
    const Cost* cost = second->GetHouseCosts().at(Symbol("HOUSE_TEST_A"));
    EXPECT_EQ(cost->m_LifestylePointCost, 8) << "a repeated id keeps the later cost";
    // The repeated entry had no Zebcoin cost, so 0 shows that the earlier 200 was replaced and not
    // carried over.
    EXPECT_EQ(cost->m_ZebcoinCost, 0);
    EXPECT_EQ(m_Lots.GetHouseCostsByIndex(2), nullptr);
    EXPECT_EQ(m_Lots.GetHouseCosts(2), nullptr);
    EXPECT_EQ(m_Lots.GetHouseCosts(-1), nullptr);
    // Compares addresses: both lookups must lead to the same row, not to equal copies.
    EXPECT_EQ(m_Lots.GetHouseCosts(0), m_Lots.GetHouseCostsByIndex(0));

    EXPECT_EQ(m_Lots.GetDescription(Symbol("OBJECT_TEST_SALON")).m_Heading, Symbol("STRING_TEST_SALON"));
    EXPECT_EQ(m_Lots.GetDescription(Symbol("OBJECT_TEST_SALON")).m_Thumbnail, CString("salon"));
    // An unknown building yields an empty description instead of an error.
    EXPECT_EQ(m_Lots.GetDescription(Symbol("OBJECT_TEST_NONE")).m_Thumbnail, CString());

    EXPECT_EQ(m_Lots.GetMoveZebCost(), (CurrencyValue { 750, 0, 0 }));
    EXPECT_EQ(m_Lots.GetMoveZebGroupCost(), (CurrencyValue { 2000, 0, 0 }));
    EXPECT_EQ(m_Lots.GetAddBabyPriceLP(), 6);
    EXPECT_EQ(m_Lots.GetPlayerRevenue().m_Zebcoins, 25);
    // The player's XP is set to 0 by the loader, not left at the -1 of an unfilled record.
    EXPECT_EQ(m_Lots.GetPlayerRevenue().m_XP, 0);
    // An object that never loaded must still answer price questions, with zeros.
    BuildableLotData empty;
    EXPECT_EQ(empty.GetAddBabyPriceLP(), 0);
    EXPECT_EQ(empty.GetMoveZebCost(), (CurrencyValue { 0, 0, 0 }));
}

TEST_F(BuildableLotDataTest, IsReadOncePerRunSoHandedOutLotsStayValid)
{
    // Taken before the second update, so that the same pointer can be checked after it.
    const BuildableLot* first = m_Lots.GetFirstNPCRequirements();
    serialization::Database other;
    LotsTestAdd(other.GetRoot(), "zebs", "OBJECT_TEST_OTHER", {});
    test::WriteShippedTable("lots_other", other);
    // This second file is present and holds a different first lot, so an unchanged result can only
    // come from the load being refused.
    m_Lots.ApplyDatabaseUpdate(CString("/published/data/lots_other.sb"));
    EXPECT_EQ(m_Lots.GetFirstNPCRequirements(), first);
    // Reads through the old pointer, to show that the lot behind it is still the first file's.
    EXPECT_EQ(first->m_BuildingId, Symbol("OBJECT_TEST_HOUSE_A"));

    BuildableLotData missing;
    // No table of this name was written, so the load fails and the object stays empty but usable.
    missing.ApplyDatabaseUpdate(CString("/published/data/lots_missing.sb"));
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.GetLotCount(kLotTypeHouse), 0);
    EXPECT_EQ(missing.GetFirstNPCRequirements(), nullptr);
}

} // namespace
} // namespace qf::app
