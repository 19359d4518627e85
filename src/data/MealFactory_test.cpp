// The meal table: meal records and plate textures for eating actions.
#include "data/MealFactory.h"

#include "DataTableTestSupport.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionTestSupport.h"
#include "game/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using qf::CString;
using qf::app::ActionFactory;
using qf::app::Meal;
using qf::app::MealFactory;
using qf::app::Symbol;
namespace serialization = qf::serialization;
namespace test = qf::app::test;

// "/published/data/mealtest.sb" holds these meals and plate entries.
class MealFactoryTest : public ::testing::Test {
protected:
    // Prepares what both look-ups need: action definitions with one parent and child pair,
    // installed as the shared factory, and a meal table written to the data folder. Each test then
    // makes its own MealFactory and loads that table, so no meals carry over between tests.
    void SetUp() override
    {
        test::DataSetFolders::Get().Reset();
        test::ActionDatabaseBuilder definitions;
        definitions.Add("ACTION_TEST_EAT");
        definitions.Add("ACTION_TEST_EAT_CAKE", "ACTION_TEST_EAT");
        definitions.Add("ACTION_TEST_EAT_EMPTY");
        definitions.Add("ACTION_TEST_SLEEP");
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // against missing action definitions.
        ASSERT_TRUE(m_Actions.ApplyDatabase(definitions.Get()));
        // The shared pointer refers to a member of this fixture and does not own it.
        ActionFactory::m_Instance = &m_Actions;

        serialization::Database database;
        serialization::Object root = database.GetRoot();
        serialization::Array meals = test::MakeRecords(root, "meals", 4);
        serialization::Object cake = meals.GetOrCreateObject(0);
        cake.Set("object_id", "OBJECT_TEST_CAKE");
        cake.Set("alarm_string", "STRING_TEST_CAKE_READY");
        cake.Set("time_to_cook", 120);
        cake.Set("cook_xp", 10);
        cake.Set("quality", 2);
        cake.Set("sale_reward", 25);
        cake.Set("fire_susceptibility", 5);
        cake.Set("plate_texture", "plate_cake");
        // A second record for the cake with a different reward: a reward of 25 in the table shows
        // that the first was kept, 999 that it was replaced.
        serialization::Object again = meals.GetOrCreateObject(1);
        again.Set("object_id", "OBJECT_TEST_CAKE");
        again.Set("sale_reward", 999);
        // This record has no object_id, so AddMeal drops it.
        meals.GetOrCreateObject(2).Set("sale_reward", 7);
        // Only the identifier is set, which lets the test check the values used for absent fields.
        meals.GetOrCreateObject(3).Set("object_id", "OBJECT_TEST_SOUP");

        serialization::Array actions = test::MakeRecords(root, "actions", 3);
        // The parent comes first: the cake action takes its textures even
        // though a later entry names the cake action itself.
        actions.GetOrCreateObject(0).Set("actionid", "ACTION_TEST_EAT");
        test::SetTexts(actions.GetOrCreateObject(0), "textures", {"plate_a", "plate_b", "plate_c"});
        actions.GetOrCreateObject(1).Set("actionid", "ACTION_TEST_EAT_CAKE");
        test::SetTexts(actions.GetOrCreateObject(1), "textures", {"plate_cake_only"});
        actions.GetOrCreateObject(2).Set("actionid", "ACTION_TEST_EAT_EMPTY");
        test::SetTexts(actions.GetOrCreateObject(2), "textures", {});
        test::WriteShippedTable("mealtest", database);
    }
    // Clears the shared pointer before the fixture, and m_Actions with it, is destroyed; otherwise
    // it would dangle into the next test.
    void TearDown() override { ActionFactory::m_Instance = nullptr; }

    // Must outlive each use of ActionFactory::m_Instance in a test, which is why it is a fixture
    // member and not a local of SetUp.
    ActionFactory m_Actions;
};

TEST_F(MealFactoryTest, FirstDefinitionWinsAndRecordsWithoutIdAreDropped)
{
    MealFactory meals;
    meals.AddDatabase("/published/data/mealtest.sb");

    const Meal* cake = meals.GetMeal(Symbol("OBJECT_TEST_CAKE"));
    // Fatal, because the lines below dereference the pointer.
    ASSERT_NE(cake, nullptr);
    EXPECT_EQ(cake->m_Id, Symbol("OBJECT_TEST_CAKE"));
    EXPECT_EQ(cake->m_AlarmString, Symbol("STRING_TEST_CAKE_READY"));
    EXPECT_EQ(cake->m_TimeToCook, 120);
    EXPECT_EQ(cake->m_CookXP, 10);
    EXPECT_EQ(cake->m_Quality, 2);
    EXPECT_EQ(cake->m_SaleReward, 25);
    EXPECT_EQ(cake->m_FireSusceptibility, 5);
    EXPECT_EQ(cake->m_PlateTexture, "plate_cake");

    const Meal* soup = meals.GetMeal(Symbol("OBJECT_TEST_SOUP"));
    ASSERT_NE(soup, nullptr);
    // Fields absent from the record come out as the empty symbol, zero or the empty string.
    EXPECT_EQ(soup->m_AlarmString, Symbol());
    EXPECT_EQ(soup->m_SaleReward, 0);
    EXPECT_EQ(soup->m_PlateTexture, "");

    // The record without an identifier must not have been stored under the empty symbol.
    EXPECT_EQ(meals.GetMeal(Symbol()), nullptr);
    EXPECT_EQ(meals.GetMeal(Symbol("OBJECT_TEST_UNKNOWN")), nullptr);
}

TEST_F(MealFactoryTest, PlateTexturesFollowTheFirstMatchingActionEntry)
{
    MealFactory meals;
    // Before any meal database loaded there are no textures.
    EXPECT_EQ(meals.GetPlateTextureForAction(Symbol("ACTION_TEST_EAT")), "");
    meals.AddDatabase("/published/data/mealtest.sb");

    struct Case {
        const char* m_Action;
        std::set<std::string> m_Textures;
    };
    const Case cases[] = {
        {"ACTION_TEST_EAT", {"plate_a", "plate_b", "plate_c"}},
        {"ACTION_TEST_EAT_CAKE", {"plate_a", "plate_b", "plate_c"}},
        {"ACTION_TEST_EAT_EMPTY", {""}},      // an entry without textures
        {"ACTION_TEST_SLEEP", {""}},          // matched by no entry
        {"ACTION_TEST_NOT_DEFINED", {""}},    // unknown to the action factory
    };
    // Seeds the game's own generator, which the texture draw uses, so that the sequence of draws
    // is repeatable.
    qf::app::Random::Seed(7);
    for (const Case& c : cases) {
        std::set<std::string> seen;
        // Many draws are needed because each call returns one random texture. With three textures,
        // 200 draws make it very unlikely that one never appears. For the cases that expect only
        // an empty string, the loop also shows that no draw returns anything else.
        for (int draw = 0; draw < 200; ++draw)
            seen.insert(std::string(meals.GetPlateTextureForAction(Symbol(c.m_Action)).c_str()));
        // Every texture of the entry turns up, and nothing else.
        EXPECT_EQ(seen, c.m_Textures) << c.m_Action;
    }

    // Without an action factory no action is known.
    ActionFactory::m_Instance = nullptr;
    EXPECT_EQ(meals.GetPlateTextureForAction(Symbol("ACTION_TEST_EAT")), "");
}

TEST_F(MealFactoryTest, ADatabaseThatDoesNotLoadChangesNothing)
{
    MealFactory meals;
    meals.AddDatabase("/published/data/mealtest.sb");
    // The two later loads fail in different ways: this file exists but does not hold a database,
    // while the mealabsent file is never written. Both must leave the meals and the kept database
    // as they were.
    ASSERT_TRUE(test::DataSetFolders::Get().WriteShipped("mealdamaged", "not a database"));
    meals.AddDatabase("/published/data/mealdamaged.sb");
    meals.AddDatabase("/published/data/mealabsent.sb");
    EXPECT_NE(meals.GetMeal(Symbol("OBJECT_TEST_CAKE")), nullptr);
    // The kept database is still the first one.
    EXPECT_EQ(meals.GetPlateTextureForAction(Symbol("ACTION_TEST_EAT_EMPTY")), "");
    // The texture is random, so only its presence is checked. This is the check that proves the
    // database was kept, since the entry without textures gives an empty string either way.
    EXPECT_NE(meals.GetPlateTextureForAction(Symbol("ACTION_TEST_EAT")), "");
}

} // namespace
