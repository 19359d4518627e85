// The goal keeper the scene drives, the goals a single person completes, and
// the live-event singletons: what they hold.
#include "goals/live/GoalKeeper.h"

#include "goals/Competitions.h"
#include "definitions/Phase.h"
#include "goals/live/TimeTabler.h"
#include "goals/live/TimedEventData.h"
#include "goals/live/UnlockData.h"
#include "goals/live/WhatsNew.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

Goal MakeGoal(const char* id, GoalType type, int price = 0)
{
    Goal goal;
    goal.m_ID = Symbol(id);
    goal.m_GoalType = type;
    goal.m_ZebcoinReward = price;
    return goal;
}

TEST(GoalKeeper, ActiveGoalsAreTheTriggeredUncompletedOnesOfTheType)
{
    GoalKeeper keeper(nullptr);
    keeper.AddGoal(MakeGoal("GOAL_PHOTO_A", Photo));
    keeper.AddGoal(MakeGoal("GOAL_PHOTO_B", Photo));
    keeper.AddGoal(MakeGoal("GOAL_PHOTO_C", Photo));
    keeper.AddGoal(MakeGoal("GOAL_BAKE", Bake, 40));
    keeper.SetTriggered(Symbol("GOAL_PHOTO_A"));
    keeper.SetTriggered(Symbol("GOAL_PHOTO_C"));
    keeper.SetTriggered(Symbol("GOAL_BAKE"));
    keeper.SetCompleted(Symbol("GOAL_PHOTO_C"));

    std::vector<const Goal*> active;
    keeper.ActiveGoalsWithType(Photo, active);
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0]->m_ID, Symbol("GOAL_PHOTO_A"));
    EXPECT_TRUE(keeper.HasGoal(Symbol("GOAL_PHOTO_B")));
    EXPECT_FALSE(keeper.HasGoal(Symbol("GOAL_NONE")));
    EXPECT_FALSE(keeper.IsTriggered(Symbol("GOAL_PHOTO_B")));
    EXPECT_TRUE(keeper.IsCompleted(Symbol("GOAL_PHOTO_C")));
    EXPECT_EQ(keeper.GetGoalPrice(MakeGoal("GOAL_BAKE", Bake, 40)), 40);
}

TEST(Goal, ZebCompletableTypesAreTheSinglePersonOnes)
{
    struct Case {
        GoalType type;
        bool completable;
    };
    const Case cases[] = {{UseObject, true}, {GainSkill, true}, {GrowSeed, true}, {Bake, true},
                          {DoAction, false}, {Photo, false}, {BuyObject, false}, {GoalTypeNone, false}};
    for (const Case& c : cases)
        EXPECT_EQ(MakeGoal("GOAL", c.type).IsZebCompletable(), c.completable) << c.type;
}

TEST(LiveEvents, TheSingletonsKeepTheirStateAndInstances)
{
    EXPECT_FALSE(TimeTabler::Get()->CanSpawnEventActor(nullptr));

    TimedEventData::Get()->m_ReprocessTriggers = true;
    TimedEventData::Get()->ProcessEventTriggers();
    EXPECT_FALSE(TimedEventData::Get()->m_ReprocessTriggers);

    EXPECT_EQ(Competitions::GetInstance(), nullptr);
    {
        Competitions competitions;
        EXPECT_EQ(Competitions::GetInstance(), &competitions);
    }
    EXPECT_EQ(Competitions::GetInstance(), nullptr);

    WhatsNew whatsNew("/published/data/whatsnew.sb");
    EXPECT_EQ(WhatsNew::GetInstance(), &whatsNew);
    whatsNew.SetShouldShow(true);
    whatsNew.ShowNotification();
    EXPECT_FALSE(WhatsNew::GetInstance()->ShouldShow());
    whatsNew.SetShouldShow(true);
    whatsNew.SkipCurrent();
    EXPECT_FALSE(whatsNew.ShouldShow());

    UnlockData::InitialiseInstance("unlock_data");
    EXPECT_EQ(UnlockData::GetInstance()->GetDatabaseName(), CString("unlock_data"));
    UnlockData::DestroyInstance();
    EXPECT_EQ(UnlockData::GetInstance(), nullptr);
}

} // namespace
} // namespace qf::app

// ---- What the placed objects and town-map buildings ask of goals ----
namespace qf::app {
namespace {

TEST(GoalKeeper, AnswersTheWorldsQueriesThroughItsBaseInterface)
{
    GoalKeeper keeper(nullptr);
    keeper.SetCompleted(Symbol("GOAL_DONE"));
    keeper.SetForceSpendLPGoalActive(true);
    keeper.SetStartBuildingLPReward(25);
    const IGoalKeeper& base = keeper;
    EXPECT_TRUE(base.IsCompleted(Symbol("GOAL_DONE")));
    EXPECT_FALSE(base.IsCompleted(Symbol("GOAL_OPEN")));
    EXPECT_TRUE(base.IsForceSpendLPGoalActive());
    EXPECT_EQ(base.GetStartBuildingLPReward(), 25);
}

// A competitions fake records the dialog it is asked to open, through the
// one instance the world reaches.
class RecordingCompetitions final : public Competitions {
public:
    void ShowCompetitionDialog() override { ++m_Dialogs; }
    int m_Dialogs = 0;
};

TEST(GoalKeeper, RecordsTheGoalChecksOfAPersonsActions)
{
    GoalKeeper keeper(nullptr);
    IGoalKeeper& goals = keeper;
    goals.ReloadGoalUseObjectPrompt();
    goals.CheckGoalComplete(Symbol("RELATIONSHIP_FRIEND"), Symbol("zeb_b"), ZebWithRelationships);
    goals.CheckTimedActionGoalComplete(nullptr, Symbol("OBJECT_BED"));
    goals.CheckGoalCompleteOnActionEnd(nullptr, nullptr, nullptr, Phase(Symbol("PHASE_ANIM")));
    EXPECT_EQ(keeper.m_UseObjectPromptReloads, 1);
    ASSERT_EQ(keeper.m_PairChecks.size(), 1u);
    EXPECT_EQ(keeper.m_PairChecks[0].m_Second, Symbol("zeb_b"));
    EXPECT_EQ(keeper.m_PairChecks[0].m_Type, ZebWithRelationships);
    ASSERT_EQ(keeper.m_TimedActionChecks.size(), 1u);
    EXPECT_EQ(keeper.m_TimedActionChecks[0].m_ObjectType, Symbol("OBJECT_BED"));
    ASSERT_EQ(keeper.m_ActionEndChecks.size(), 1u);
    EXPECT_EQ(keeper.m_ActionEndChecks[0].m_Phase, Symbol("PHASE_ANIM"));
}

TEST(Competitions, ACompetitionLastsADay)
{
    EXPECT_EQ(Competitions::GetCompetitionDuration(), 86400);
}

TEST(Competitions, DialogIsOpenedThroughTheInstance)
{
    RecordingCompetitions competitions;
    ASSERT_EQ(Competitions::GetInstance(), &competitions);
    Competitions::GetInstance()->ShowCompetitionDialog();
    EXPECT_EQ(competitions.m_Dialogs, 1);
}

} // namespace
} // namespace qf::app
