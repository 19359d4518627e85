// The small tables read from the databases that the content step publishes
// from content/data.
#include "DataTableTestSupport.h"
#include "RecordingSceneGame.h"
#include "TestAppEngine.h"
#include "TestSupport.h"
#include "data/DigReward.h"
#include "data/IconManager.h"
#include "data/MealFactory.h"
#include "data/MetascoreData.h"
#include "data/SeedFactory.h"
#include "data/SponsorshipData.h"
#include "data/TownValueRewardData.h"
#include "definitions/ObjectTypeTestSupport.h"
#include "symbols/SymbolConstant.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qf::app::DigReward;
using qf::app::IconManager;
using qf::app::Meal;
using qf::app::MealFactory;
using qf::app::MetascoreData;
using qf::app::test::FakeObjectType;
using qf::app::PlantGrowthStyle;
using qf::app::RecordingSceneGame;
using qf::app::SeedFactory;
using qf::app::SponsorshipData;
using qf::app::Symbol;
using qf::app::TestAppEngine;
using qf::app::TimeValue;
using qf::app::TownValueReward;
using qf::app::TownValueRewardData;
namespace test = qf::app::test;

// Checks that the real published tables can be read by the classes that use them in the game.
// Before the test body runs, the published files are copied into the test's data folders, where
// the readers find them under "/published/data/". The test then loads one table after another and
// asks each for something the game needs. It mostly expects ranges and non-empty answers rather
// than exact values, so that tuning the content does not break it.
class PublishedDataTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::DataSetFolders::Get().Reset();
        for (const char* name : {"meals", "seeds", "treasure", "metascore", "townvalue_rewards", "icons", "sponsors"}) {
            // A missing file reads as empty bytes. The fatal assertions end SetUp, and the test
            // framework then skips the test body, so a publishing failure is reported by file name
            // and not as a confusing lookup failure.
            const std::string bytes = zt::ReadFile(std::string(ZT_PUBLISHED_CONTENT_DIR "/data/") + name + ".sb");
            ASSERT_FALSE(bytes.empty()) << "the content step did not publish data/" << name << ".sb";
            ASSERT_TRUE(test::DataSetFolders::Get().WriteShipped(name, bytes));
        }
    }
};

TEST_F(PublishedDataTables, EveryTableLoadsItsPublishedFile)
{
    MealFactory meals;
    meals.AddDatabase("/published/data/meals.sb");
    const Meal* cake = meals.GetMeal(Symbol("OBJECT_MEAL_BIRTHDAYCAKE"));
    ASSERT_NE(cake, nullptr);
    EXPECT_GT(cake->m_TimeToCook, 0);
    EXPECT_FALSE(cake->m_PlateTexture.empty());

    SeedFactory seeds;
    seeds.AddDatabase("/published/data/seeds.sb");
    const PlantGrowthStyle* bush = seeds.GetGrowthStyle(Symbol("GROWTHSTYLE_FRUIT_BUSH"));
    ASSERT_NE(bush, nullptr);
    // This count is exact, so adding or removing a fruit node of the bush in the content means
    // changing it here too.
    EXPECT_EQ(bush->m_SpawnNodes.size(), 2u);

    DigReward treasure;
    ASSERT_GT(treasure.GetEntryCount(), 0u);
    const FakeObjectType pet(Symbol("OBJECT_ABSTRACT_PET"), nullptr);
    // The dog's own identifier is a test name, so its frequency and reward have to come from the
    // abstract pet type it is built on.
    const FakeObjectType dog(Symbol("OBJECT_TEST_PUBLISHED_DOG"), &pet);
    TimeValue frequency;
    EXPECT_TRUE(treasure.GetFrequency(&dog, frequency));
    int award = 0;
    Symbol awardId;
    const int code = treasure.CalculateReward(&dog, 0, award, awardId);
    // The kind of award is left open: a code between the two bounds is accepted, together with an
    // amount above zero.
    EXPECT_GE(code, DigReward::kAwardZebcoins);
    EXPECT_LE(code, DigReward::kAwardXP);
    EXPECT_GT(award, 0);

    MetascoreData metascore;
    metascore.LoadMetascoreData();
    EXPECT_GT(metascore.GetMaxLevel(), 0u);
    EXPECT_GT(metascore.GetXPAmountForLevel(0), 0);
    EXPECT_GT(metascore.GetLPCostForHours(1), 0);

    TestAppEngine engine;
    RecordingSceneGame scene;
    // The scene records the rewards it receives, so the engine must know it before the town value
    // rises below.
    engine.SetSceneGame(&scene);
    TownValueRewardData rewards;
    rewards.LoadDatabase("/published/data/townvalue_rewards.sb");
    const TownValueReward first = rewards.GetNextReward(0);
    // A threshold below the sentinel's shows that a real reward was found and not the end marker.
    EXPECT_LT(first.m_At, TownValueRewardData::kSentinel.m_At);
    // The value rises from 0 to exactly the first threshold. Reaching it must be enough to pay the
    // reward, and no second reward may share it, since one receipt is expected.
    rewards.OnTownValueIncrease(0, first.m_At);
    ASSERT_EQ(scene.GetReceivedRewards().size(), 1u);
    EXPECT_EQ(scene.GetReceivedRewards()[0].m_Reward, first);

    const IconManager icons("/published/data/icons.sb");
    // The pick is random, so the checks hold for whichever icon comes back: it has an identifier
    // and a path.
    const Symbol icon = icons.GetRandomIcon(Symbol(qf::app::ICONGROUP_ALL));
    EXPECT_NE(icon, Symbol());
    EXPECT_FALSE(icons.GetIconPath(icon).empty());

    SponsorshipData sponsors;
    sponsors.LoadSponsorshipData();
    const Symbol sponsor = sponsors.GetClothingSponsor(Symbol("CLOTHING_TOP_SPORT_TEE"), Symbol("COLOR_RED"));
    EXPECT_NE(sponsor, Symbol());
    // Ties the two lists of the file together: the sponsor named by the clothing entry must also
    // have a code of its own, because an unknown sponsor answers 0.
    EXPECT_NE(sponsors.GetSponsorshipTelemetryCode(sponsor), 0);
}

} // namespace
