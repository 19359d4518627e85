// The goal keeper's life cycle over a real save: the waiting lists it loads
// and writes back, the order in which main goals are offered, the next-goal
// timers, what starting a goal does, and its queries.
#include "goals/live/GoalKeeperTestSupport.h"

#include "notifications/ui/GoalNotification.h"
#include "savegame/Inventory.h"
#include "toolkit/GameUIEvents.h"
#include "ui/StringHelper.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qf::app {
namespace {

class GoalKeeperLifeCycle : public test::GoalKeeperTest {
protected:
    void SetUp() override
    {
        GoalKeeperTest::SetUp();
        // The tweaks are global and outlive the fixture, so their values are kept here and put
        // back in TearDown; otherwise later tests would run with 30 and 60.
        m_SavedTrigger = Tweaks::GOAL_TRIGGER_TIME;
        m_SavedParallelTrigger = Tweaks::PARALLEL_GOAL_TRIGGER_TIME;
        // Given in seconds, while the list timers count in milliseconds: 30 becomes a timer of
        // 30000 and 60 one of 60000.
        Tweaks::GOAL_TRIGGER_TIME = 30;
        Tweaks::PARALLEL_GOAL_TRIGGER_TIME = 60;
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a failed ASSERT, so the tweaks are restored on that
        // path too.
        Tweaks::GOAL_TRIGGER_TIME = m_SavedTrigger;
        Tweaks::PARALLEL_GOAL_TRIGGER_TIME = m_SavedParallelTrigger;
        GoalKeeperTest::TearDown();
    }
    // Plain, tutorial, once-only and unsuitable (switched off) main goals.
    void AddMainGoals()
    {
        // Goals of a type without a suitability rule of its own (a goal to
        // buy an object needs its object unlocked).
        AddGoal(m_Main, "GOAL_PLAIN_A", "DoAction");
        AddGoal(m_Main, "GOAL_PLAIN_B", "DoAction");
        AddGoal(m_Main, "GOAL_PLAIN_C", "DoAction");
        AddGoal(m_Main, "GOAL_TUTE", "DoAction", { "Tutorial" });
        AddGoal(m_Main, "GOAL_ONCE", "DoAction", { "OnceOnly" });
        // The three disabled goals mirror the three kinds above, so a test can see how each kind
        // is treated when the search passes it over.
        AddGoal(m_Main, "GOAL_OFF_PLAIN", "DoAction", { "Disabled" });
        AddGoal(m_Main, "GOAL_OFF_TUTE", "DoAction", { "Tutorial", "Disabled" });
        AddGoal(m_Main, "GOAL_OFF_ONCE", "DoAction", { "OnceOnly", "Disabled" });
    }
    // Fills every main slot, so the main timer stands.
    void FillMainSlots()
    {
        // The main list has three slots. One id may fill them all, because only their being taken
        // matters here.
        for (int slot = 0; slot < 3; ++slot)
            Lists().GetMainGoalList().AddActiveGoal(Symbol("GOAL_PLAIN_C"), 0);
    }

    int m_SavedTrigger = 0;
    int m_SavedParallelTrigger = 0;
};

TEST_F(GoalKeeperLifeCycle, ConstructionSetsAbsentTimersAndLoadsTheKnownWaitingGoals)
{
    AddMainGoals();
    AddGoal(m_Parallel, "PARALLELGOAL_A", "BuyObject");
    LoadGoals();
    // -1 marks a timer that was never set. It differs from 0, which means a goal is due.
    EXPECT_EQ(Lists().GetMainGoalList().GetNextGoalTimer(), -1) << "the template leaves the timers unset";
    // GOAL_UNKNOWN was never registered, so loading drops it and keeps the order of the others.
    GoalKeeper& keeper = MakeKeeper({ "GOAL_PLAIN_A", "GOAL_UNKNOWN", "GOAL_TUTE" }, { "PARALLELGOAL_A" });
    EXPECT_EQ(Lists().GetMainGoalList().GetNextGoalTimer(), 30000);
    EXPECT_EQ(Lists().GetParallelGoalList().GetNextGoalTimer(), 60000);
    EXPECT_EQ(Waiting(), (std::vector<std::string> { "GOAL_PLAIN_A", "GOAL_TUTE" }));
    EXPECT_EQ(keeper.GetFirstPendingParallelGoal(), Symbol("PARALLELGOAL_A"));

    // A timer already set is kept; Save writes the lists back as they stand.
    Lists().GetMainGoalList().SetNextGoalTimer(1234);
    // The timer holds 1234 rather than -1, so the new keeper must not start it again at 30000.
    GoalKeeper& again = MakeKeeper({ "GOAL_PLAIN_B" });
    EXPECT_EQ(Lists().GetMainGoalList().GetNextGoalTimer(), 1234);
    // A plain goal goes to the back when it is taken. As the only entry it ends where it began, so
    // the saved order is still GOAL_PLAIN_B alone.
    again.GoalTriggered(Symbol("GOAL_PLAIN_B"), true);
    again.NewParallelGoal(Symbol(), false);
    again.Save();
    // The order is read from the save's own lists, not from the keeper, so it shows what Save
    // wrote.
    GoalIdList order;
    Lists().GetMainGoalList().GetGoalOrderList(order);
    EXPECT_EQ(order, (GoalIdList { Symbol("GOAL_PLAIN_B") }));
    GoalIdList queue;
    Lists().GetParallelGoalList().GetGoalOrderList(queue);
    EXPECT_TRUE(queue.empty());
}

TEST_F(GoalKeeperLifeCycle, AConsideredGoalLeavesStaysOrMovesBackByItsFlags)
{
    AddMainGoals();
    LoadGoals();
    // The force field is passed as the second argument of GoalTriggered, true for a goal that is
    // taken. The after field is the whole waiting list in its expected order.
    struct Case {
        const char* goal;
        bool force;
        std::vector<std::string> after;
    };
    // Three kinds, each taken and passed over. Only the tutorial goal depends on the flag: it
    // leaves when taken and keeps its place otherwise. A once-only goal leaves either way, and a
    // plain one moves to the back either way.
    const Case cases[] = {
        { "GOAL_TUTE", true, { "GOAL_PLAIN_A", "GOAL_PLAIN_B" } },
        { "GOAL_TUTE", false, { "GOAL_TUTE", "GOAL_PLAIN_A", "GOAL_PLAIN_B" } },
        { "GOAL_ONCE", true, { "GOAL_PLAIN_A", "GOAL_PLAIN_B" } },
        { "GOAL_ONCE", false, { "GOAL_PLAIN_A", "GOAL_PLAIN_B" } },
        { "GOAL_PLAIN_C", true, { "GOAL_PLAIN_A", "GOAL_PLAIN_B", "GOAL_PLAIN_C" } },
        { "GOAL_PLAIN_C", false, { "GOAL_PLAIN_A", "GOAL_PLAIN_B", "GOAL_PLAIN_C" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.goal) + (c.force ? " taken" : " passed over"));
        // GoalTriggered changes the waiting list, so each case needs a fresh keeper. The goal
        // starts at the head, which makes staying and moving back give different lists.
        GoalKeeper& keeper = MakeKeeper({ c.goal, "GOAL_PLAIN_A", "GOAL_PLAIN_B" });
        keeper.GoalTriggered(Symbol(c.goal), c.force);
        EXPECT_EQ(Waiting(), c.after);
        keeper.GoalTriggered(Symbol("GOAL_NOT_WAITING"), true);
        EXPECT_EQ(Waiting(), c.after) << "a goal that does not wait changes nothing";
    }
}

TEST_F(GoalKeeperLifeCycle, TheSearchTakesTheFirstSuitableGoalAndReordersThoseItPassed)
{
    AddMainGoals();
    LoadGoals();
    GoalKeeper& keeper = MakeKeeper({ "GOAL_OFF_PLAIN", "GOAL_PLAIN_B", "GOAL_PLAIN_C" });
    // An empty id asks for a search. GOAL_OFF_PLAIN is unsuitable and goes to the back, giving B,
    // C, OFF. GOAL_PLAIN_B is then taken and goes behind it, giving C, OFF, B.
    keeper.NewGoal(Symbol(), false);
    EXPECT_EQ(Waiting(), (std::vector<std::string> { "GOAL_PLAIN_C", "GOAL_OFF_PLAIN", "GOAL_PLAIN_B" }));
    EXPECT_EQ(keeper.GetMainGoal(), Symbol("GOAL_PLAIN_B"));
    EXPECT_FALSE(keeper.IsTriggered(Symbol("GOAL_PLAIN_B"))) << "a plain goal waits again while it is active";

    // Only unsuitable goals: the tutorial keeps its place, the once-only
    // goal leaves, the plain one moves back; the timer stays at 0 and the
    // search runs again on the next tick.
    Lists().GetMainGoalList().ClearActiveGoalList();
    // With a free slot and the timer at 0, the search is due on the very next tick.
    Lists().GetMainGoalList().SetNextGoalTimer(0);
    // Starting a plain goal sets this time, so it is cleared here to let the last check prove that
    // no goal started.
    m_Save->GetGoals().SetGoalTriggerTime(0);
    GoalKeeper& stuck = MakeKeeper({ "GOAL_OFF_TUTE", "GOAL_OFF_ONCE", "GOAL_OFF_PLAIN" });
    stuck.UpdateGoals(1000);
    EXPECT_EQ(Waiting(), (std::vector<std::string> { "GOAL_OFF_TUTE", "GOAL_OFF_PLAIN" }));
    EXPECT_EQ(Lists().GetMainGoalList().GetNextGoalTimer(), 0);
    EXPECT_EQ(stuck.GetMainGoal(), Symbol());
    // The plain goal is already last, so moving it back changes nothing. The search must still end
    // after one pass instead of circling the same goals.
    stuck.UpdateGoals(1000);
    EXPECT_EQ(Waiting(), (std::vector<std::string> { "GOAL_OFF_TUTE", "GOAL_OFF_PLAIN" }));
    EXPECT_EQ(m_Save->GetGoals().GetGoalTriggerTime(), 0) << "nothing was given";
}

TEST_F(GoalKeeperLifeCycle, TimersRunOnlyWithAFreeSlotAndNoNotificationShown)
{
    AddMainGoals();
    AddGoal(m_Parallel, "PARALLELGOAL_A", "BuyObject");
    AddGoal(m_Parallel, "PARALLELGOAL_B", "BuyObject");
    LoadGoals();
    GoalKeeper& keeper = MakeKeeper({ "GOAL_PLAIN_A" }, { "PARALLELGOAL_A", "PARALLELGOAL_B" });
    // The first tick carries a one-time refresh. Spending it with no elapsed time leaves both
    // timers at their full values.
    keeper.UpdateGoals(0);
    m_Director.m_Queued.clear();

    // Both kinds busy: the timers keep their values across ticks.
    FillMainSlots();
    // One active goal is enough to hold the parallel timer, whereas the main timer stands only
    // once all three slots are taken.
    Lists().GetParallelGoalList().AddActiveGoal(Symbol("PARALLELGOAL_B"), 0);
    // Had the timers been running, three ticks of 1000 would have brought them to 27000 and 57000.
    for (int tick = 0; tick < 3; ++tick)
        keeper.UpdateGoals(1000);
    EXPECT_EQ(Lists().GetMainGoalList().GetNextGoalTimer(), 30000);
    EXPECT_EQ(Lists().GetParallelGoalList().GetNextGoalTimer(), 60000);

    // Free slots under a displayed notification: still standing.
    Lists().GetMainGoalList().ClearActiveGoalList();
    Lists().GetParallelGoalList().ClearActiveGoalList();
    // The slots are free again, so the displayed notification is now the only thing that can hold
    // the timers.
    m_Director.m_Displaying = true;
    keeper.UpdateGoals(1000);
    EXPECT_EQ(Lists().GetMainGoalList().GetNextGoalTimer(), 30000);
    EXPECT_EQ(Lists().GetParallelGoalList().GetNextGoalTimer(), 60000);

    // Running: the main goal arrives after its 30 seconds, the parallel one
    // after 60, each at 0.
    m_Director.m_Displaying = false;
    // Stops one tick short: 30000 less 29 times 1000 leaves 1000, and no goal may have started
    // yet.
    for (int tick = 0; tick < 29; ++tick)
        keeper.UpdateGoals(1000);
    EXPECT_EQ(keeper.GetMainGoal(), Symbol());
    EXPECT_EQ(Lists().GetMainGoalList().GetNextGoalTimer(), 1000);
    keeper.UpdateGoals(1000);
    EXPECT_EQ(keeper.GetMainGoal(), Symbol("GOAL_PLAIN_A"));
    // The timer rests at 0 after the goal starts; it is not wound up again for the next one.
    EXPECT_EQ(Lists().GetMainGoalList().GetNextGoalTimer(), 0);
    // The parallel timer fell to 30000 during the first thirty ticks, so thirty more bring it to
    // 0.
    for (int tick = 0; tick < 30; ++tick)
        keeper.UpdateGoals(1000);
    EXPECT_EQ(keeper.GetParallelGoal(), Symbol("PARALLELGOAL_A"));
    EXPECT_EQ(keeper.GetFirstPendingParallelGoal(), Symbol("PARALLELGOAL_B"));
    EXPECT_EQ(Telemetry(1969).size(), 1u);
}

TEST_F(GoalKeeperLifeCycle, AGoalsNoticeWaitingToComeOnHoldsTheTimersAsAShownOneDoes)
{
    AddMainGoals();
    AddGoal(m_Parallel, "PARALLELGOAL_A", "BuyObject");
    LoadGoals();
    GoalKeeper& keeper = MakeKeeper({ "GOAL_PLAIN_A", "GOAL_PLAIN_B" }, { "PARALLELGOAL_A" });
    keeper.UpdateGoals(0);
    // The main goal is due at once and the parallel one is a single tick away, so a timer that is
    // not held shows itself on the first update.
    Lists().GetMainGoalList().SetNextGoalTimer(0);
    Lists().GetParallelGoalList().SetNextGoalTimer(1000);
    m_Director.m_Queued.clear();

    // A started goal's notice (put back while the game layer changes mode,
    // or held while a context menu is open) and a finished goal's.
    for (const NotificationType waiting : { NOTIFICATION_GOAL, NOTIFICATION_GOAL_FINISHED }) {
        m_Director.m_Waiting = { waiting };
        keeper.UpdateGoals(1000);
        EXPECT_EQ(keeper.GetMainGoal(), Symbol()) << waiting;
        EXPECT_EQ(Lists().GetParallelGoalList().GetNextGoalTimer(), 1000) << waiting;
        // The queue was emptied before the loop, so an entry here could only come from a goal
        // started while the notice was waiting.
        EXPECT_TRUE(m_Director.m_Queued.empty()) << waiting;
    }
    // Another kind of notice waiting does not hold them.
    m_Director.m_Waiting = { NOTIFICATION_MESSAGE_BOX };
    // One tick starts both: the main timer is already at 0, and the parallel one goes from 1000 to
    // 0.
    keeper.UpdateGoals(1000);
    EXPECT_EQ(keeper.GetMainGoal(), Symbol("GOAL_PLAIN_A"));
    EXPECT_EQ(keeper.GetParallelGoal(), Symbol("PARALLELGOAL_A"));
}

TEST_F(GoalKeeperLifeCycle, StartingAGoalFillsASlotAndRunsItsStartSteps)
{
    serialization::Object goal = AddGoal(m_Main, "GOAL_TUTE_GROW_TODDLER", "Watcher", { "Tutorial" });
    goal.Set("help_event_start", "HELP_START_TODDLER");
    // GetGoalTimer is expected to give this 45 back as it stands, not scaled to milliseconds.
    goal.Set<int32_t>("timer", 45);
    // The amount becomes the active goal's starting state and is the number carried in its
    // GoalStarted notice.
    Extra(goal).Set<int32_t>("amount_int", 4);
    Extra(goal).Set("goal_recieved_dialog", "TUTORIAL_DIALOG_TODDLER");
    serialization::Object watcher = goal.GetOrCreateObject("watcher");
    watcher.Set("watcher_type", "WATCHERTYPE_MONEYSPENT");
    watcher.Set<int32_t>("count", 50);
    serialization::Object plain = AddGoal(m_Main, "GOAL_PLAIN_NAMED_BY_A_LONG_ID", "BuyObject");
    // Both extras count only while this goal is active: the reward query gives 0 while the
    // tutorial goal holds the slot and 12 once this one has started.
    Extra(plain).Set<int32_t>("started_build_lp", 12);
    Extra(plain).Set("force_lp_use", true);
    LoadGoals();
    m_Save->SetMetascoreLevel(7);
    GoalKeeper& keeper = MakeKeeper({ "GOAL_TUTE_GROW_TODDLER", "GOAL_PLAIN_NAMED_BY_A_LONG_ID" });
    // The stock is noted before the start, so the check is on the one cake added and not on what
    // the save begins with.
    const int cakes = m_Save->GetInventory().GetQuantity(Symbol(OBJECT_MEAL_BIRTHDAYCAKE));

    keeper.NewGoal(Symbol(), true);
    EXPECT_EQ(MainSlots(), (std::vector<std::string> { "GOAL_TUTE_GROW_TODDLER", "", "" }));
    EXPECT_EQ(Lists().GetStateForActiveGoal(Symbol("GOAL_TUTE_GROW_TODDLER")), 4);
    EXPECT_EQ(m_Director.m_Queued, (std::vector<std::string> { "GoalStarted GOAL_TUTE_GROW_TODDLER 4 show" }));
    EXPECT_EQ(m_Help.m_Events, (std::vector<std::string> { "HELP_START_TODDLER" }));
    EXPECT_EQ(m_Help.m_Dialogs, (std::vector<std::string> { "TUTORIAL_DIALOG_TODDLER" }));
    EXPECT_EQ(m_Save->GetInventory().GetQuantity(Symbol(OBJECT_MEAL_BIRTHDAYCAKE)), cakes + 1);
    EXPECT_TRUE(Lists().GetWatcherList().HasWatcher(Symbol("GOAL_TUTE_GROW_TODDLER")));
    EXPECT_EQ(Lists().GetGoalTimer(Symbol("GOAL_TUTE_GROW_TODDLER")), 45);
    EXPECT_EQ(m_Save->GetGoals().GetGoalTriggerTime(), 0) << "a tutorial goal leaves the trigger time";
    // A goal in a slot is triggered, having left the waiting list, but it is not completed until
    // it leaves the slot as well.
    EXPECT_TRUE(keeper.IsTriggered(Symbol("GOAL_TUTE_GROW_TODDLER")));
    EXPECT_FALSE(keeper.IsCompleted(Symbol("GOAL_TUTE_GROW_TODDLER")));
    EXPECT_EQ(keeper.GetStartBuildingLPReward(), 0);

    // A plain goal named directly starts without a suitability test and sets
    // the trigger time; telemetry carries the id's last 20 characters and
    // the level in three digits.
    Lists().GetMainGoalList().ClearActiveGoalList();
    keeper.NewGoal(Symbol("GOAL_PLAIN_NAMED_BY_A_LONG_ID"), false);
    EXPECT_EQ(m_Save->GetGoals().GetGoalTriggerTime(), m_Now);
    EXPECT_EQ(keeper.GetStartBuildingLPReward(), 12);
    EXPECT_TRUE(keeper.IsForceSpendLPGoalActive());
    const auto started = Telemetry(1847);
    // This must stop the test on failure, since started[1] is read next. Each of the two starts
    // leaves one record, and the plain goal's is the second.
    ASSERT_EQ(started.size(), 2u);
    // The id has 29 characters, so the first nine, GOAL_PLAI, are cut.
    EXPECT_EQ(started[1].first, L"N_NAMED_BY_A_LONG_ID");
    EXPECT_EQ(started[1].second, L"007");
    keeper.ShowActiveGoal(Symbol("GOAL_PLAIN_NAMED_BY_A_LONG_ID"));
    EXPECT_EQ(m_Director.m_Queued.back(), "GoalCheck GOAL_PLAIN_NAMED_BY_A_LONG_ID 0");
}

TEST_F(GoalKeeperLifeCycle, ReasonTextsKeepTheEndOfALongId)
{
    const Symbol id("GOAL_TWENTY_FIVE_LETTERSX");
    // The expected texts are worked out for exactly 25 characters, so a changed id has to fail
    // here first.
    ASSERT_EQ(std::string(id.c_str()).size(), 25u);
    EXPECT_EQ(GoalKeeper::GoalReasonText(id), L"TWENTY_FIVE_LETTERSX");
    // The prefix counts towards the limit of 20: Bonus takes five, which leaves the last 15
    // characters of the id. The plain reason text above keeps the last 20.
    EXPECT_EQ(GoalKeeper::BonusReasonText(id), L"BonusY_FIVE_LETTERSX");
    EXPECT_EQ(GoalKeeper::GoalReasonText(Symbol("GOAL_SHORT")), L"GOAL_SHORT");
    EXPECT_EQ(GoalKeeper::BonusReasonText(Symbol("GOAL_SHORT")), L"BonusGOAL_SHORT");
}

TEST_F(GoalKeeperLifeCycle, TheFirstTickRefreshesHelpPromptsAndTheHUDOnce)
{
    serialization::Object goal = AddGoal(m_Main, "GOAL_PLAIN_A", "BuyObject");
    goal.Set("help_event_start", "HELP_START_A");
    AddGoal(m_Main, "GOAL_PLAIN_B", "BuyObject");
    LoadGoals();
    // This goal has no help event, so the refresh has to go past its slot to reach GOAL_PLAIN_A in
    // the next one.
    Lists().GetMainGoalList().AddActiveGoal(Symbol("GOAL_PLAIN_B"), 0);
    Lists().GetMainGoalList().AddActiveGoal(Symbol("GOAL_PLAIN_A"), 0);
    // Only one slot is still free, and filling it keeps the main timer standing during the ticks
    // below.
    FillMainSlots();
    GoalKeeper& keeper = MakeKeeper({});
    keeper.UpdateGoals(1000);
    // The second tick must add nothing: the refresh is used up by the first one.
    keeper.UpdateGoals(1000);
    EXPECT_EQ(m_Help.m_Events, (std::vector<std::string> { "HELP_START_A" }));
    EXPECT_EQ(m_GameLayer.m_HUDEvents, (std::vector<int32_t> { EventGoalChanged }));
    // Arms the refresh again, so the next tick repeats both the help event and the HUD event.
    keeper.SetRefreshPending();
    keeper.UpdateGoals(1000);
    EXPECT_EQ(m_Help.m_Events.size(), 2u);
    EXPECT_EQ(m_GameLayer.m_HUDEvents.size(), 2u);
}

TEST_F(GoalKeeperLifeCycle, QueriesFollowTheWaitingListAndTheSlots)
{
    AddMainGoals();
    AddGoal(m_Parallel, "PARALLELGOAL_A", "BuyObject");
    LoadGoals();
    GoalKeeper& keeper = MakeKeeper({ "GOAL_PLAIN_A", "GOAL_TUTE" });
    // Triggered means not waiting, and completed means neither waiting nor in a slot. Both
    // therefore hold for an id the keeper has never seen, so neither proves that a goal was ever
    // given.
    EXPECT_TRUE(keeper.IsTriggered(Symbol("GOAL_NEVER_WAITED")));
    EXPECT_TRUE(keeper.IsCompleted(Symbol("GOAL_NEVER_WAITED")));
    EXPECT_TRUE(keeper.IsCompleted(Symbol()));
    // Free slots must not count as a match for the empty id, although that id passes as completed.
    EXPECT_FALSE(keeper.HasGoal(Symbol()));
    EXPECT_FALSE(keeper.IsTriggered(Symbol("GOAL_TUTE")));
    keeper.NewGoal(Symbol("GOAL_TUTE"), false);
    EXPECT_TRUE(keeper.IsTriggered(Symbol("GOAL_TUTE")));
    EXPECT_TRUE(keeper.HasGoal(Symbol("GOAL_TUTE")));
    EXPECT_FALSE(keeper.IsCompleted(Symbol("GOAL_TUTE")));
    // The goal left the waiting list when it started, so emptying its slot is what makes it
    // completed.
    keeper.RemoveGoal(Symbol("GOAL_TUTE"));
    EXPECT_TRUE(keeper.IsCompleted(Symbol("GOAL_TUTE")));

    EXPECT_FALSE(keeper.IsParallelGoalButtonAvailable());
    keeper.QueueParallelGoals(Symbol("SET_NONE"));
    EXPECT_FALSE(keeper.IsParallelGoalButtonAvailable()) << "an unknown set queues nothing";
    // The goal is in no queue here; naming it starts it directly, and the button becomes available
    // with it.
    keeper.NewParallelGoal(Symbol("PARALLELGOAL_A"), false);
    EXPECT_TRUE(keeper.IsParallelGoalButtonAvailable());
    EXPECT_EQ(keeper.GetParallelGoal(), Symbol("PARALLELGOAL_A"));
}

} // namespace
} // namespace qf::app

namespace qf::app {
namespace {

// The eight goals of the fixture set, as a new game orders them: the
// tutorial goal first; the switched-off goal is passed over each time, the
// once-only goal given once, the others again after the rest.
TEST_F(GoalKeeperLifeCycle, TheEightGoalFixtureOffersTheTutorialFirstAndNeverTheSwitchedOffGoal)
{
    LoadFixtureGoals("goals-8");
    GoalIdList order;
    // The switched-off goal is in this list too, which is why it has eight entries. Leaving it out
    // is the job of the search.
    m_Factory.ConstructGoalList(Symbol(GoalFactory::kGoalBucket), order);
    ASSERT_EQ(order.size(), 8u);
    EXPECT_EQ(order[0], Symbol("GOAL_G8_TUTORIAL"));
    // The order has to be in the save before the keeper is built, because the constructor loads
    // the waiting list from there.
    Lists().GetMainGoalList().SaveGoalOrderList(order);
    m_Keeper = std::make_unique<GoalKeeper>(m_Save);
    // The scene holds a plain pointer to the keeper, so it has to be set again whenever m_Keeper
    // is replaced.
    m_Scene.m_Keeper = m_Keeper.get();

    std::vector<std::string> started;
    // The tutorial goal, the six others that may be given once each, then
    // the five that come round again.
    for (int offer = 0; offer < 12; ++offer) {
        // Frees the slots before each offer, so that GetMainGoal names the goal just started and
        // not an earlier one.
        Lists().GetMainGoalList().ClearActiveGoalList();
        m_Keeper->NewGoal(Symbol(), false);
        started.push_back(m_Keeper->GetMainGoal().c_str());
    }
    EXPECT_EQ(started[0], "GOAL_G8_TUTORIAL");
    EXPECT_EQ(std::count(started.begin(), started.end(), "GOAL_G8_DISABLED"), 0);
    EXPECT_EQ(std::count(started.begin(), started.end(), "GOAL_G8_ONCE"), 1);
    EXPECT_EQ(std::count(started.begin(), started.end(), "GOAL_G8_TUTORIAL"), 1);
    // Of the eight goals, five can repeat. The twelve offers are one tutorial, then those five
    // with the once-only goal, then the five again, which gives each repeating goal two starts.
    EXPECT_EQ(std::count(started.begin(), started.end(), "GOAL_G8_PLAIN"), 2) << "a plain goal comes round again";
    for (const Symbol& id : m_Keeper->GetMainWaitingList())
        EXPECT_NE(id, Symbol("GOAL_G8_ONCE"));

    // The chain A -> B -> C, with C waiting for its sequence trigger.
    const Goal* first = m_Factory.GetGoal(Symbol("GOAL_G8_SET_1"));
    // Stops the test before the pointers are used if the goal or its set is absent.
    ASSERT_TRUE(first && first->GetGoalSet());
    EXPECT_EQ(first->GetGoalSet()->GetSequenceCount(), 2);
    EXPECT_EQ(std::string(first->GetLayoutNew().c_str()), "goal_new_set_g8_a");
}

} // namespace
} // namespace qf::app

namespace qf::app {
namespace {

TEST_F(GoalKeeperLifeCycle, AGoalsShownNameIsItsLocalisedTextWithTheAmount)
{
    StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
    Goal goal;
    goal.m_Name = Symbol("STRING_GOAL_BRIBE_MSG");
    // The amount is handed in separately; the goal itself supplies only the id of its text.
    const String name = GoalNotification::AssembleGoalName(goal, 12);
    const std::wstring text(name.c_str(), name.length());
    // The amount must appear and the {0} placeholder must be gone. Either check alone would miss a
    // text that has the number but still shows the placeholder, or one that lost both.
    EXPECT_NE(text.find(L"12"), std::wstring::npos) << std::string(text.begin(), text.end());
    EXPECT_EQ(text.find(L"{0}"), std::wstring::npos);
}

} // namespace
} // namespace qf::app
