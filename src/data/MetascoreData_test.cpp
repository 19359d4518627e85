// The level table, hour prices and the daily reward of the town value.
#include "data/MetascoreData.h"

#include "DataTableTestSupport.h"
#include "TestAppEngine.h"
#include "save/TestSaveGame.h"
#include "symbols/Tweaks.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <utility>
#include <vector>

namespace {

using qf::app::TestAppEngine;
using qf::app::MetascoreData;
using qf::app::TestSaveGame;
using qf::app::Tweaks;
namespace serialization = qf::serialization;
namespace test = qf::app::test;

// Writes "/published/data/metascore.sb": level i has xp 100 * (i + 1) and
// lp i + 1.
void WriteMetascore(int levels, const std::vector<int>& hourPrices, const std::vector<std::pair<int, float>>& rates)
{
    // Clears what an earlier test published, so only the table written here can be loaded.
    // EmptyListsAndAMissingFileAnswerZero uses the same reset alone to make the file go missing.
    test::DataSetFolders::Get().Reset();
    serialization::Database database;
    serialization::Object root = database.GetRoot();
    serialization::Array levelArray = test::MakeRecords(root, "xplevels", levels);
    for (int level = 0; level < levels; ++level) {
        levelArray.GetOrCreateObject(level).Set("xp", 100 * (level + 1));
        levelArray.GetOrCreateObject(level).Set("lp", level + 1);
    }
    // The prices are plain integers rather than records, so the array is created with its element
    // type and its size up front. An empty list still creates the array, with size 0.
    serialization::Array prices =
        root.GetOrCreateArray("lpcostperhour", serialization::FieldType(serialization::TYPE_INT32, 0), int(hourPrices.size()));
    for (size_t index = 0; index < hourPrices.size(); ++index)
        prices.Set(int(index), hourPrices[index]);
    serialization::Array rateArray = test::MakeRecords(root, "dailyrewardrates", int(rates.size()));
    for (size_t index = 0; index < rates.size(); ++index) {
        rateArray.GetOrCreateObject(int(index)).Set("threshold", rates[index].first);
        rateArray.GetOrCreateObject(int(index)).Set("rate", rates[index].second);
    }
    test::WriteShippedTable("metascore", database);
}

// Gives each test an engine with its own save game and protects the reward percentage. The tests
// keep m_SaveGame, so switching the reward rates on it changes what the engine's save game
// answers. DAILY_REWARD_PERCENTAGE is static and outlives the test, so it is saved before the test
// body and put back afterwards, even when an expectation fails.
class MetascoreDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Engine.SetSaveGame(m_SaveGame);
        m_SavedPercentage = Tweaks::DAILY_REWARD_PERCENTAGE;
    }
    void TearDown() override { Tweaks::DAILY_REWARD_PERCENTAGE = m_SavedPercentage; }

    TestAppEngine m_Engine;
    std::shared_ptr<TestSaveGame> m_SaveGame = std::make_shared<TestSaveGame>();
    float m_SavedPercentage = 0.0f;
};

TEST_F(MetascoreDataTest, LevelsAndHourPrices)
{
    WriteMetascore(50, {5, 9, 12}, {});
    MetascoreData data;
    data.LoadMetascoreData();
    EXPECT_EQ(data.GetMaxLevel(), 50u);

    struct Case {
        unsigned int m_Level;
        int m_XP;
        int m_LSP;
    };
    // Entry 49 is the last of 50, with 100 * 50 = 5000 experience. From 50 on the two lookups
    // differ: experience drops to 0 while the points stay at the last entry's 50. UINT_MAX would
    // be -1 as a signed index, so it checks the range test at the far end.
    const Case levels[] = {{0, 100, 1}, {49, 5000, 50}, {50, 0, 50}, {UINT_MAX, 0, 50}};
    for (const Case& c : levels) {
        EXPECT_EQ(data.GetXPAmountForLevel(c.m_Level), c.m_XP) << c.m_Level;
        EXPECT_EQ(data.GetLSPForLevel(c.m_Level), c.m_LSP) << c.m_Level;
    }
    // The hours are used directly as the index, so 0 hours already costs the first price, 5. Index
    // 2 is the last entry, and 7 and UINT_MAX stay at its price of 12.
    const std::pair<unsigned int, int> prices[] = {{0, 5}, {1, 9}, {2, 12}, {7, 12}, {UINT_MAX, 12}};
    for (const auto& [hours, price] : prices)
        EXPECT_EQ(data.GetLPCostForHours(hours), price) << hours;
}

TEST_F(MetascoreDataTest, DailyRewardPaysTheMarginalBandsOfTheNewRates)
{
    WriteMetascore(1, {}, {{1000, 0.1f}, {5000, 0.05f}});
    MetascoreData data;
    data.LoadMetascoreData();
    // Set after the load, so the expected rewards need the choice of rates to be made when the
    // reward is asked for.
    m_SaveGame->SetUseNewRewardRates(true);
    // Each rate pays only for the part of the town value inside its band. 3000 gives 1000 * 0.1 +
    // 2000 * 0.05 = 200, and 5000 gives 100 + 4000 * 0.05 = 300. 9000 gives 500 because the last
    // rate goes on paying above its own threshold.
    const std::pair<int, int> cases[] = {{0, 0}, {500, 50}, {1000, 100}, {3000, 200}, {5000, 300}, {9000, 500}};
    for (const auto& [townValue, reward] : cases)
        EXPECT_EQ(data.GetDailyRewardForTownValue(townValue), reward) << townValue;
}

TEST_F(MetascoreDataTest, DailyRewardWithTheOldRatesIsTheTuningPercentageTruncated)
{
    // A rate is loaded although it must not be used: it would pay 100 for a town value of 1000,
    // where the percentage pays 15.
    WriteMetascore(1, {}, {{1000, 0.1f}});
    MetascoreData data;
    data.LoadMetascoreData();
    Tweaks::DAILY_REWARD_PERCENTAGE = 0.015f;
    // 999 * 0.015 is 14.985 and pays 14, and a negative value is cut towards zero as well. The 15
    // for 1000 depends on float arithmetic: 0.015f lies slightly below 0.015, so the product
    // rounds to 15 as a float but would be cut to 14 as a double.
    const std::pair<int, int> cases[] = {{0, 0}, {999, 14}, {1000, 15}, {-1000, -15}};
    for (const auto& [townValue, reward] : cases)
        EXPECT_EQ(data.GetDailyRewardForTownValue(townValue), reward) << townValue;
    // A percentage that carries the reward past the int range stays in it.
    Tweaks::DAILY_REWARD_PERCENTAGE = 4.0f;
    EXPECT_EQ(data.GetDailyRewardForTownValue(INT_MAX), INT_MAX);
    // Without a save game the old rates apply.
    m_Engine.SetSaveGame(nullptr);
    // The percentage is still 4.0, so 10 pays 40; the loaded rate would pay 1.
    EXPECT_EQ(data.GetDailyRewardForTownValue(10), 40);
}

TEST_F(MetascoreDataTest, EmptyListsAndAMissingFileAnswerZero)
{
    WriteMetascore(0, {}, {});
    MetascoreData data;
    data.LoadMetascoreData();
    // Selects the rate list, which is empty here, so the reward of 0 comes from having no rates
    // and not from the percentage.
    m_SaveGame->SetUseNewRewardRates(true);
    EXPECT_EQ(data.GetLPCostForHours(0), 0);
    EXPECT_EQ(data.GetLPCostForHours(3), 0);
    EXPECT_EQ(data.GetDailyRewardForTownValue(5000), 0);
    EXPECT_EQ(data.GetMaxLevel(), 0u);
    EXPECT_EQ(data.GetLSPForLevel(3), 0);

    test::DataSetFolders::Get().Reset();
    MetascoreData missing;
    missing.LoadMetascoreData();
    EXPECT_EQ(missing.GetMaxLevel(), 0u);
    EXPECT_EQ(missing.GetXPAmountForLevel(0), 0);
    EXPECT_EQ(missing.GetLSPForLevel(0), 0);
    EXPECT_EQ(missing.GetLPCostForHours(1), 0);
    EXPECT_EQ(missing.GetDailyRewardForTownValue(5000), 0);
}

} // namespace
