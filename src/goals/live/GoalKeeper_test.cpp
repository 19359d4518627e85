// The goal keeper the scene drives, the goals a single person completes, and
// the live-event singletons: what they hold.
#include "goals/live/GoalKeeper.h"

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

// What build mode asks of the keeper through its interface: a focus goal
// answered from the held goals, the buy, place and sell checks and the
// auto-completions recorded, the main goal as set, and the re-announce flag
// cleared by one update.
TEST(GoalKeeper, BuildModesQueriesAnswerFromTheHeldGoalsAndItsChecksAreRecorded)
{
    GoalKeeper keeper(nullptr);
    IGoalKeeper& goals = keeper;
    Goal place = MakeGoal("GOAL_PLACE_SOFA", PlaceObject);
    place.m_FocusObject = Symbol("OBJECT_SOFA");
    keeper.AddGoal(place);
    struct Case {
        const char* what;
        bool triggered;
        bool completed;
        GoalType type;
        const char* object;
        bool found;
    };
    const Case cases[] = {
        {"not yet triggered", false, false, PlaceObject, "OBJECT_SOFA", false},
        {"active", true, false, PlaceObject, "OBJECT_SOFA", true},
        {"another object", true, false, PlaceObject, "OBJECT_BED", false},
        {"another type", true, false, BuyObject, "OBJECT_SOFA", false},
        {"completed", true, true, PlaceObject, "OBJECT_SOFA", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.triggered && !keeper.IsTriggered(place.m_ID))
            keeper.SetTriggered(place.m_ID);
        if (c.completed && !keeper.IsCompleted(place.m_ID))
            keeper.SetCompleted(place.m_ID);
        EXPECT_EQ(goals.HasGoalWithFocusObject(c.type, Symbol(c.object)), c.found);
    }
    EXPECT_TRUE(goals.HasGoal(place.m_ID));
    EXPECT_FALSE(goals.HasGoal(Symbol("GOAL_NOT_HELD")));

    goals.BuyObjectTriggers(Symbol("OBJECT_SOFA"));
    goals.PlaceObjectTriggers(Symbol("OBJECT_SOFA"));
    goals.SellObjectTriggers(Symbol("OBJECT_BED"));
    ASSERT_EQ(keeper.m_ObjectTriggers.size(), 3u);
    EXPECT_EQ(keeper.m_ObjectTriggers[1].m_Kind, GoalKeeper::kPlaced);
    EXPECT_EQ(keeper.m_ObjectTriggers[2].m_ObjectType, Symbol("OBJECT_BED"));
    goals.CheckGoalTypeAutoComplete(ChangeFloor);
    EXPECT_EQ(keeper.m_AutoCompleteChecks, (std::vector<GoalType> {ChangeFloor}));

    EXPECT_EQ(goals.GetMainGoal(), Symbol());
    keeper.SetMainGoal(place.m_ID);
    EXPECT_EQ(goals.GetMainGoal(), place.m_ID);

    goals.SetReannounceGoals(true);
    goals.UpdateGoals(16);
    goals.UpdateGoals(16);
    EXPECT_FALSE(keeper.GetReannounceGoals());
    EXPECT_EQ(keeper.m_Reannouncements, 1);
}

TEST(TimedEventData, TheDataInPlaceIsRegisteredAndRecordsItsNodeRequests)
{
    struct TestEvents final : TimedEventData {};
    TimedEventData* game = TimedEventData::Get();
    EXPECT_EQ(ITimedEventData::GetCurrent(), game);
    {
        TestEvents events;
        TimedEventData::Install(&events);
        ASSERT_EQ(ITimedEventData::GetCurrent(), &events);
        ITimedEventData::GetCurrent()->ShowEventNodeWithCondition(Symbol("EVENT_CONSTRUCTION_COINS_TIMED"),
                                                                  Symbol("BUILDMODE_TIMER"), nullptr, 6);
        ASSERT_EQ(events.GetNodeRequests().size(), 1u);
        EXPECT_EQ(events.GetNodeRequests()[0].m_Node, Symbol("BUILDMODE_TIMER"));
        EXPECT_EQ(events.GetNodeRequests()[0].m_Condition, 6);
        TimedEventData::Install(nullptr);
    }
    EXPECT_EQ(ITimedEventData::GetCurrent(), game);
}

} // namespace
} // namespace qf::app
