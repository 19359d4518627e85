// The goals in a running game scene, over the shipped goal and object
// definitions: a purchase reported the way build mode reports it completes
// the main goal that asks for it, and the goal's reward is paid into the save.
#include "SceneGameTestLot.h"

#include "buildmode/live/BuildModeLayer.h"
#include "goals/Goal.h"
#include "goals/IGoalKeeper.h"
#include "goals/live/GoalKeeper.h"
#include "savegame/GoalFactory.h"
#include "savegame/GoalList.h"
#include "savegame/SimpleGoalList.h"
#include "savegame/ObjectFactory.h"
#include "savegame/SaveGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

// A keeper that notes the goals completed through it.
class CompletionLogKeeper final : public GoalKeeper {
public:
    using GoalKeeper::GoalKeeper;
    bool GoalCompleted(const Symbol& goal, ZebObject* zeb, bool show) override
    {
        m_Completed.push_back(goal.c_str());
        return GoalKeeper::GoalCompleted(goal, zeb, show);
    }
    std::vector<std::string> m_Completed;
};

// The cheat over a chain of tutorial goals with a town goal after them,
// from a keeper with no main goal yet: what it completed, the main goal it
// left, and build mode's tutorial locks, which end for good.
class AutocompleteGoalsTest : public SceneGameGoalsTest {
protected:
    void SetUp() override
    {
        SceneGameGoalsTest::SetUp();
        GoalIdList order;
        for (const char* id : {"GOAL_TUTE_BUY_BED", "GOAL_TUTE_BUY_TOILET", "GOAL_TOWN_BUY_CHAIRS",
                               "GOAL_TUTE_WHISTLEFORZEB"})
            order.push_back(Symbol(id));
        m_Save->GetGoalList().GetMainGoalList().SaveGoalOrderList(order);
        auto keeper = std::make_unique<CompletionLogKeeper>(m_Save);
        m_Keeper = keeper.get();
        m_Scene->SetGoalKeeper(std::move(keeper));
        m_Save->GetBuildings().SerializeBuildModeLock(Symbol("HELP_TUTE_TOILET_START"));
        ASSERT_TRUE(m_Save->GetBuildings().UsingPersistantBuildModeLocks());
    }
    void TearDown() override
    {
        // The cheat's flag is the process's: each test leaves it unset.
        BuildModeLayer::s_UsedAutoCompleteUntil = false;
        SceneGameGoalsTest::TearDown();
    }

    void ExpectLocksEnded() const
    {
        EXPECT_TRUE(BuildModeLayer::s_UsedAutoCompleteUntil);
        EXPECT_EQ(m_Save->GetBuildings().DeserializeBuildModeLock(), Symbol());
        EXPECT_FALSE(m_Save->GetBuildings().UsingPersistantBuildModeLocks());
    }

    CompletionLogKeeper* m_Keeper = nullptr;
};

TEST_F(AutocompleteGoalsTest, UntilATutorialGoalLeavesItActive)
{
    m_Scene->AutocompleteGoalsUntil(Symbol("GOAL_TUTE_BUY_TOILET"));
    EXPECT_EQ(m_Keeper->m_Completed, (std::vector<std::string> {"GOAL_TUTE_BUY_BED"}));
    EXPECT_EQ(m_Keeper->GetMainGoal(), Symbol("GOAL_TUTE_BUY_TOILET"));
    EXPECT_FALSE(m_Keeper->IsCompleted(Symbol("GOAL_TUTE_BUY_TOILET")));
    ExpectLocksEnded();
}

TEST_F(AutocompleteGoalsTest, UntilAGoalNoChainReachesStopsPastTheTutorial)
{
    m_Scene->AutocompleteGoalsUntil(Symbol("GOAL_NOT_A_GOAL"));
    EXPECT_EQ(m_Keeper->m_Completed,
              (std::vector<std::string> {"GOAL_TUTE_BUY_BED", "GOAL_TUTE_BUY_TOILET"}));
    EXPECT_EQ(m_Keeper->GetMainGoal(), Symbol("GOAL_TOWN_BUY_CHAIRS"));
    ExpectLocksEnded();
}

} // namespace
} // namespace qf::app::test
