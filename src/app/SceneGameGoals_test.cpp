// The goals in a running game scene, over the shipped goal and object
// definitions: a purchase reported the way build mode reports it completes
// the main goal that asks for it, and the goal's reward is paid into the save.
#include "SceneGameTestLot.h"

#include "goals/Goal.h"
#include "goals/IGoalKeeper.h"
#include "savegame/GoalFactory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/SaveGame.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app::test {
namespace {

class SceneGameGoalsTest : public SceneGameTestLot<> {
protected:
    void SetUp() override
    {
        SceneGameTestLot::SetUp();
        // The shipped definitions, loaded before the scene makes its keeper.
        m_ObjectsBefore = ObjectFactory::m_Instance;
        m_Objects = std::make_unique<ObjectFactory>();
        ObjectFactory::m_Instance = m_Objects.get();
        m_Objects->ReloadObjects();
        m_GoalsBefore = GoalFactory::m_Instance;
        m_Goals = std::make_unique<GoalFactory>();
        GoalFactory::m_Instance = m_Goals.get();
        m_Goals->AddDatabase(Symbol(GoalFactory::kGoalBucket), CString(GoalFactory::kGoalDataSet));
        m_Goals->AddDatabase(Symbol(GoalFactory::kAchievementBucket), CString(GoalFactory::kAchievementDataSet));
        BuildLot();
    }

    void TearDown() override
    {
        // The fixture's own definitions are current again before it takes
        // them down; ours go last, once the scene that used them is gone.
        GoalFactory::m_Instance = m_GoalsBefore;
        ObjectFactory::m_Instance = m_ObjectsBefore;
        SceneGameTestLot::TearDown();
        m_Goals.reset();
        m_Objects.reset();
    }

    ObjectFactory* m_ObjectsBefore = nullptr;
    std::unique_ptr<ObjectFactory> m_Objects;
    GoalFactory* m_GoalsBefore = nullptr;
    std::unique_ptr<GoalFactory> m_Goals;
};

TEST_F(SceneGameGoalsTest, APurchaseCompletesTheBuyObjectGoalWithItsReward)
{
    const Symbol goal("GOAL_TUTE_BUY_BED");
    const Goal* definition = m_Goals->GetGoal(goal);
    ASSERT_NE(definition, nullptr);
    ASSERT_EQ(definition->m_GoalType, BuyObject);
    ASSERT_NE(m_Objects->GetObjectType(definition->m_FocusObject), nullptr);
    // A reward worth watching: the goal pays lifestyle points and XP.
    ASSERT_GT(definition->m_LifestyleReward, 0);
    ASSERT_GT(definition->m_XPReward, 0);
    m_Save->EnableMetascore(true);

    IGoalKeeper* goals = m_Scene->GetGoalKeeper();
    ASSERT_NE(goals, nullptr);
    goals->NewGoal(goal, false);
    ASSERT_TRUE(goals->HasGoal(goal));
    const int lifestylePoints = m_Save->GetLifestylePoints();
    const int money = m_Save->GetMoney();
    const int xp = m_Save->GetMetascoreXP();

    // Another object bought leaves the goal active and pays nothing.
    goals->BuyObjectTriggers(Symbol("OBJECT_TOILET_BASIC"));
    EXPECT_TRUE(goals->HasGoal(goal));
    EXPECT_EQ(m_Save->GetLifestylePoints(), lifestylePoints);

    goals->BuyObjectTriggers(definition->m_FocusObject);
    EXPECT_FALSE(goals->HasGoal(goal));
    EXPECT_TRUE(goals->IsCompleted(goal));
    EXPECT_EQ(m_Save->GetLifestylePoints(), lifestylePoints + definition->m_LifestyleReward);
    EXPECT_EQ(m_Save->GetMoney(), money + definition->m_ZebcoinReward);
    EXPECT_EQ(m_Save->GetMetascoreXP(), xp + definition->m_XPReward);

    // Bought again, the completed goal pays nothing more.
    goals->BuyObjectTriggers(definition->m_FocusObject);
    EXPECT_EQ(m_Save->GetLifestylePoints(), lifestylePoints + definition->m_LifestyleReward);
}

} // namespace
} // namespace qf::app::test
