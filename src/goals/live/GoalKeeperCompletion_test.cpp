// The goal keeper's completion side over a real save: rewards and the set
// bonus, the follow-up timer, the last goal of a parallel set, win
// conditions, the parallel queue, new achievements, the goal bribe and the
// cap on goals that complete themselves as they start.
#include "goals/live/GoalKeeperTestSupport.h"

#include "data/Triggers.h"
#include "goals/live/TimedEventData.h"

#include <gtest/gtest.h>

#include <cstring>

#include <limits>

namespace qf::app {
namespace {

// The live events' conditions met by finished goal sets.
struct RecordingEvents final : TimedEventData {
    // Keeps the ids in the order they were met. The keeper does not use the result, so false
    // changes nothing in these tests.
    bool EventConditionMet(const Symbol& condition) override
    {
        m_Met.push_back(condition.c_str());
        return false;
    }
    // Counts the calls, which come when a parallel goal is asked for and none is waiting.
    void ShowCompleteEventCondition() override { ++m_Shown; }
    std::vector<std::string> m_Met;
    int m_Shown = 0;
};

// Runs each test with small tuning values that are easy to follow: 30 and 60 seconds until the
// next main and parallel goal, a cost of 50 points, and a bribe wait of 2 days with a frequency of
// 5. The live events are replaced by a recorder.
class GoalKeeperCompletion : public test::GoalKeeperTest {
protected:
    void SetUp() override
    {
        GoalKeeperTest::SetUp();
        // The tuning values are shared by the whole program, so they are kept before being
        // overwritten. TearDown reads them back by position, so the order here and there must
        // match.
        m_Saved = { Tweaks::GOAL_TRIGGER_TIME, Tweaks::PARALLEL_GOAL_TRIGGER_TIME, Tweaks::TWEAK_GOAL_AUTOCOMPLETE,
                    Tweaks::TWEAK_GOAL_BRIBE_WAIT_DAYS, Tweaks::TWEAK_GOAL_BRIBE_FREQUENCY_DAYS };
        Tweaks::GOAL_TRIGGER_TIME = 30;
        Tweaks::PARALLEL_GOAL_TRIGGER_TIME = 60;
        Tweaks::TWEAK_GOAL_AUTOCOMPLETE = 50;
        Tweaks::TWEAK_GOAL_BRIBE_WAIT_DAYS = 2;
        Tweaks::TWEAK_GOAL_BRIBE_FREQUENCY_DAYS = 5;
        TimedEventData::Install(&m_Events);
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture, so the installed pointer must be gone before
        // the fixture is destroyed.
        TimedEventData::Install(nullptr);
        Tweaks::GOAL_TRIGGER_TIME = m_Saved[0];
        Tweaks::PARALLEL_GOAL_TRIGGER_TIME = m_Saved[1];
        Tweaks::TWEAK_GOAL_AUTOCOMPLETE = m_Saved[2];
        Tweaks::TWEAK_GOAL_BRIBE_WAIT_DAYS = m_Saved[3];
        Tweaks::TWEAK_GOAL_BRIBE_FREQUENCY_DAYS = m_Saved[4];
        // The base is torn down last, the reverse of SetUp.
        GoalKeeperTest::TearDown();
    }
    // The amounts of the currency gains logged with these reasons, in order.
    std::vector<std::wstring> Payments(const std::wstring& reason, const std::wstring& bonus) const
    {
        std::vector<std::wstring> amounts;
        for (const zorb::TelemetryEvent& event : m_Telemetry) {
            // The suffix keeps the two reasons apart in one list: a goal's 7 appears as "7", the
            // set's as "7 bonus".
            if (event.m_Value2 == reason || event.m_Value2 == bonus)
                amounts.push_back(event.m_Value1 + (event.m_Value2 == bonus ? L" bonus" : L""));
        }
        return amounts;
    }

    RecordingEvents m_Events;
    std::vector<int> m_Saved;
};

TEST_F(GoalKeeperCompletion, RewardsArePaidInOrderThenTheSetBonusAndTheNextGoalFollows)
{
    serialization::Object set = AddSet(m_Main, "SET_BONUS");
    // The set has its bonus time while this trigger is present, which the test arranges below
    // before completing the goal.
    set.Set("bonus_trigger", "TRIGGER_TEST_BONUS");
    set.Set<int32_t>("bonus_xp", 5);
    set.Set<int32_t>("bonus_zebcoins", 7);
    serialization::Object goal = AddGoal(m_Main, "GOAL_IN_THE_BONUS_SET", "BuyObject");
    Extra(goal).Set("goal_set", "SET_BONUS");
    // With 0 the completion does not wait for a later tick to start the next goal.
    Extra(goal).Set<int32_t>("next_goal_timer", 0);
    goal.Set<int32_t>("zebcoinReward", 100);
    goal.Set<int32_t>("lifestyleReward", 3);
    goal.Set<int32_t>("xpReward", 20);
    goal.Set<int32_t>("thirdCurrencyReward", 2);
    goal.Set("help_event_finish", "HELP_BONUS_DONE");
    // A type without a suitability rule of its own.
    AddGoal(m_Main, "GOAL_NEXT", "DoAction");
    LoadGoals();
    // Stays in the shared triggers until it is removed at the end of the test.
    Triggers::Get().AddPermanent(Symbol("TRIGGER_TEST_BONUS"));
    GoalKeeper& keeper = MakeKeeper({ "GOAL_NEXT" });
    keeper.NewGoal(Symbol("GOAL_IN_THE_BONUS_SET"), false);
    // Read after the goal has started, so the differences below come from the completion alone;
    // the telemetry is cleared for the same reason.
    const int money = m_Save->GetMoney();
    const int lifestyle = m_Save->GetLifestylePoints();
    m_Telemetry.clear();

    EXPECT_TRUE(keeper.GoalCompleted(Symbol("GOAL_IN_THE_BONUS_SET"), nullptr, true));
    // The goal's 100 and the set's bonus of 7.
    EXPECT_EQ(m_Save->GetMoney(), money + 107);
    EXPECT_EQ(m_Save->GetLifestylePoints(), lifestyle + 3);
    const std::wstring reason = GoalKeeper::GoalReasonText(Symbol("GOAL_IN_THE_BONUS_SET"));
    // The goal's money, lifestyle points, XP and third currency come first, then the bonus money
    // and the bonus XP.
    EXPECT_EQ(Payments(reason, GoalKeeper::BonusReasonText(Symbol("GOAL_IN_THE_BONUS_SET"))),
              (std::vector<std::wstring> { L"100", L"3", L"20", L"2", L"7 bonus", L"5 bonus" }));
    EXPECT_EQ(m_Scene.m_Shown, (std::vector<std::string> { "GOAL_IN_THE_BONUS_SET" }));
    EXPECT_EQ(m_Help.m_Events.back(), "HELP_BONUS_DONE");
    // A follow-up timer of 0: the next goal started inside the completion.
    EXPECT_EQ(keeper.GetMainGoal(), Symbol("GOAL_NEXT"));
    EXPECT_EQ(Lists().GetMainGoalList().GetNextGoalTimer(), 0);

    // The slot was cleared by the first call, so nothing is paid twice.
    EXPECT_FALSE(keeper.GoalCompleted(Symbol("GOAL_IN_THE_BONUS_SET"), nullptr, true)) << "no longer active";
    EXPECT_FALSE(keeper.GoalCompleted(Symbol(), nullptr, true));
    // Other tests share the triggers and must not find this one.
    Triggers::Get().Remove(Symbol("TRIGGER_TEST_BONUS"));
}

TEST_F(GoalKeeperCompletion, WithoutAFollowUpTimerTheTuningTimeIsSetAndWatchersWaitForTheNotice)
{
    serialization::Object goal = AddGoal(m_Main, "GOAL_WATCHED", "Watcher");
    serialization::Object watcher = goal.GetOrCreateObject("watcher");
    watcher.Set("watcher_type", "WATCHERTYPE_MONEYSPENT");
    watcher.Set<int32_t>("count", 10);
    // Counts completed goals. Its target of 5 is out of reach here, so it stays active while the
    // other goal completes.
    serialization::Object counter = AddGoal(m_Main, "GOAL_COUNTS_COMPLETIONS", "Watcher").GetOrCreateObject("watcher");
    counter.Set("watcher_type", "WATCHERTYPE_COMPLETEGOAL");
    counter.Set<int32_t>("count", 5);
    LoadGoals();
    GoalKeeper& keeper = MakeKeeper({});
    keeper.NewGoal(Symbol("GOAL_COUNTS_COMPLETIONS"), false);
    keeper.NewGoal(Symbol("GOAL_WATCHED"), false);
    // Starting goals does not count as completing them.
    EXPECT_EQ(Lists().GetWatcherList().GetCount(Symbol("GOAL_COUNTS_COMPLETIONS")), 0);
    ASSERT_TRUE(keeper.GoalCompleted(Symbol("GOAL_WATCHED"), nullptr, false));
    // The tuning value of 30 seconds in milliseconds; the update inside the completion passes no
    // time, so nothing has been taken off yet.
    EXPECT_EQ(Lists().GetMainGoalList().GetNextGoalTimer(), 30000);
    EXPECT_TRUE(m_Scene.m_Shown.empty()) << "not shown";
    // The completion of the other goal is the one change counted.
    EXPECT_EQ(Lists().GetWatcherList().GetCount(Symbol("GOAL_COUNTS_COMPLETIONS")), 1);
    // The watcher outlives the completion and goes only with GoalCompleteTriggers.
    EXPECT_TRUE(Lists().GetWatcherList().HasWatcher(Symbol("GOAL_WATCHED")));
    keeper.GoalCompleteTriggers(Symbol("GOAL_WATCHED"));
    EXPECT_FALSE(Lists().GetWatcherList().HasWatcher(Symbol("GOAL_WATCHED")));
}

TEST_F(GoalKeeperCompletion, FollowUpTimersBeyondTheThirtyTwoBitRangeAreHeldAtItsEnds)
{
    // A goal's own follow-up timer, or the tuning value without one; the
    // timer of the list it leaves once the completion's own tick has run.
    struct Case {
        const char* goal;
        bool parallel;
        int32_t tuning;
        int32_t timer;
    };
    // 2147483647 milliseconds, so 2147483 is the last whole second that fits: it gives 2147483000,
    // while 3000000 seconds would give 3000000000 and are held at the maximum.
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    const Case cases[] = {
        { "GOAL_TIMER_3000000", false, 30, kMax },
        { "GOAL_TIMER_2147483", false, 30, 2147483000 },
        { "GOAL_TIMER_NONE", false, 3000000, kMax },
        { "PARALLELGOAL_TIMER_3000000", true, 60, kMax },
        { "PARALLELGOAL_TIMER_NONE", true, 3000000, kMax },
        // Held at the low end, which the tick takes as due at once.
        { "GOAL_TIMER_MINUS_3000000", false, 30, 0 },
    };
    // The two goals whose names end in NONE are left out on purpose, so they have no timer of
    // their own and take the tuning value.
    const std::pair<const char*, int32_t> timers[] = { { "GOAL_TIMER_3000000", 3000000 },
                                                       { "GOAL_TIMER_2147483", 2147483 },
                                                       { "GOAL_TIMER_MINUS_3000000", -3000000 },
                                                       { "PARALLELGOAL_TIMER_3000000", 3000000 } };
    // All goals are added before the one load; the second loop then completes them one at a time.
    for (const Case& c : cases) {
        serialization::Object goal = AddGoal(c.parallel ? m_Parallel : m_Main, c.goal, "BuyObject");
        for (const auto& [id, seconds] : timers)
            if (std::strcmp(id, c.goal) == 0)
                Extra(goal).Set<int32_t>("next_goal_timer", seconds);
    }
    LoadGoals();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goal);
        // Only the tuning value of the list under test varies; the other keeps the fixture's
        // value.
        Tweaks::GOAL_TRIGGER_TIME = c.parallel ? 30 : c.tuning;
        Tweaks::PARALLEL_GOAL_TRIGGER_TIME = c.parallel ? c.tuning : 60;
        // The keeper is given no goals to go on to, so nothing starts after the completion and the
        // timer can be read as it was left.
        GoalKeeper& keeper = MakeKeeper({});
        if (c.parallel)
            keeper.NewParallelGoal(Symbol(c.goal), false);
        else
            keeper.NewGoal(Symbol(c.goal), false);
        ASSERT_TRUE(keeper.GoalCompleted(Symbol(c.goal), nullptr, false));
        SimpleGoalList& list = c.parallel ? Lists().GetParallelGoalList() : Lists().GetMainGoalList();
        EXPECT_EQ(list.GetNextGoalTimer(), c.timer);
    }

    // A list without a timer takes the tuning value when the keeper starts.
    Tweaks::GOAL_TRIGGER_TIME = 3000000;
    Tweaks::PARALLEL_GOAL_TRIGGER_TIME = 3000000;
    // -1 marks a list without a timer, which the keeper made below has to fill in.
    Lists().GetMainGoalList().SetNextGoalTimer(-1);
    Lists().GetParallelGoalList().SetNextGoalTimer(-1);
    GoalKeeper& keeper = MakeKeeper({});
    EXPECT_EQ(Lists().GetMainGoalList().GetNextGoalTimer(), kMax);
    EXPECT_EQ(Lists().GetParallelGoalList().GetNextGoalTimer(), kMax);

    // Counting down from the low end does not wrap round to the top.
    Lists().GetMainGoalList().SetNextGoalTimer(std::numeric_limits<int32_t>::min());
    keeper.UpdateGoals(1000);
    EXPECT_EQ(Lists().GetMainGoalList().GetNextGoalTimer(), 0);
}

TEST_F(GoalKeeperCompletion, TheLastGoalOfAParallelSetMeetsItsCondition)
{
    AddSet(m_Parallel, "SET_PARALLEL_TEST");
    // The goals join the set in this order, so the first has index 0 and the second index 1, the
    // last of two.
    for (const char* id : { "PARALLELGOAL_TEST_1", "PARALLELGOAL_TEST_2" })
        Extra(AddGoal(m_Parallel, id, "BuyObject")).Set("goal_set", "SET_PARALLEL_TEST");
    LoadGoals();
    GoalKeeper& keeper = MakeKeeper({});
    // Queuing starts nothing yet: the first goal is pending, with one telemetry event and one HUD
    // event for the whole set.
    keeper.QueueParallelGoals(Symbol("SET_PARALLEL_TEST"));
    EXPECT_EQ(keeper.GetFirstPendingParallelGoal(), Symbol("PARALLELGOAL_TEST_1"));
    EXPECT_EQ(Telemetry(1971).size(), 1u);
    EXPECT_EQ(m_GameLayer.m_HUDEvents.size(), 1u);

    for (const char* id : { "PARALLELGOAL_TEST_1", "PARALLELGOAL_TEST_2" }) {
        SCOPED_TRACE(id);
        // An empty id asks for the first goal of the queue, so the loop takes the goals in the
        // order they were added.
        keeper.NewParallelGoal(Symbol(), false);
        ASSERT_EQ(keeper.GetParallelGoal(), Symbol(id));
        EXPECT_TRUE(keeper.GoalCompleted(Symbol(id), nullptr, false));
        // The wait of 60 seconds keeps the next goal from starting inside the completion, so each
        // round starts its own.
        EXPECT_EQ(Lists().GetParallelGoalList().GetNextGoalTimer(), 60000);
    }
    // Both goals were completed, but only the last one reports the set: two goal events stand
    // against one set event and one condition met.
    EXPECT_EQ(m_Events.m_Met, (std::vector<std::string> { "SET_PARALLEL_TEST" }));
    EXPECT_EQ(Telemetry(1970).size(), 2u);
    ASSERT_EQ(Telemetry(1972).size(), 1u);
    EXPECT_EQ(Telemetry(1972)[0].first, L"SET_PARALLEL_TEST");

    // An empty queue shows the live event's completion instead.
    keeper.NewParallelGoal(Symbol(), false);
    EXPECT_EQ(m_Events.m_Shown, 1);
}

TEST_F(GoalKeeperCompletion, ClearingTheParallelGoalsKeepsSlotStatesAndTheTimer)
{
    AddSet(m_Parallel, "SET_PARALLEL_TEST");
    for (const char* id : { "PARALLELGOAL_TEST_1", "PARALLELGOAL_TEST_2" })
        Extra(AddGoal(m_Parallel, id, "BuyObject")).Set("goal_set", "SET_PARALLEL_TEST");
    LoadGoals();
    GoalKeeper& keeper = MakeKeeper({});
    // Put into the list directly with a state of 9, a value that is easy to recognise if it
    // survives the clearing.
    Lists().GetParallelGoalList().AddActiveGoal(Symbol("PARALLELGOAL_TEST_1"), 9);
    // Likewise an odd timer value, so that a reset to 0 or to the tuning value would show.
    Lists().GetParallelGoalList().SetNextGoalTimer(4321);
    keeper.QueueParallelGoals(Symbol("SET_PARALLEL_TEST"));
    keeper.ClearParallelGoals();
    // Neither an active nor a waiting goal is left, so nothing can follow from the old queue.
    EXPECT_EQ(keeper.GetParallelGoal(), Symbol());
    EXPECT_EQ(keeper.GetFirstPendingParallelGoal(), Symbol());
    // The state is read from the saved slot itself, because the list no longer reports an active
    // goal.
    EXPECT_EQ(m_Save->GetRoot().GetObject("parallel_goal_data").GetArray("goal_list").GetObject(0).Get<int32_t>(
                  "state", -1),
              9);
    EXPECT_EQ(Lists().GetParallelGoalList().GetNextGoalTimer(), 4321);
}

TEST_F(GoalKeeperCompletion, WinConditionsCompareTheTownWithTheFocusCount)
{
    struct Case {
        const char* type;
        int focus;
        bool won;
    };
    // Most types come in pairs, one focus equal to the count set up below and one a step above it.
    // ZebsInPark fails with 2 active Zebs against a focus of 1, so the place decides there and not
    // the number. BuyObject does not count the town, so its focus of 0 wins nothing.
    const Case cases[] = {
        { "Zebcoins", 500, true },   { "Zebcoins", 501, false },     { "MetascoreLevel", 3, true },
        { "MetascoreLevel", 4, false }, { "ZebsInHouse", 2, true }, { "ZebsInHouse", 3, false },
        { "ZebsInPark", 1, false },  { "BuyObject", 0, false },
    };
    int index = 0;
    for (const Case& c : cases) {
        // The ids follow the order of the cases, and the same numbering finds them again in the
        // second loop.
        const std::string id = "GOAL_WIN_" + std::to_string(index++);
        Extra(AddGoal(m_Main, id.c_str(), c.type)).Set<int32_t>("focus_int", c.focus);
    }
    AddGoal(m_Main, "GOAL_WIN_OFF", "BuyObject", { "Disabled" });
    serialization::Object watched = AddGoal(m_Main, "GOAL_WIN_WATCHED", "Watcher");
    watched.GetOrCreateObject("watcher").Set("watcher_type", "WATCHERTYPE_MONEYSPENT");
    // A target of 0 is met as soon as the watcher is registered.
    watched.GetObject("watcher").Set<int32_t>("count", 0);
    LoadGoals();
    // The counts the cases are measured against: 500 zebcoins, level 3 and 2 active Zebs.
    m_Save->SetMoney(500);
    m_Save->SetMetascoreLevel(3);
    m_Scene.m_ActiveZebs = 2;
    GoalKeeper& keeper = MakeKeeper({});
    index = 0;
    for (const Case& c : cases) {
        const std::string id = "GOAL_WIN_" + std::to_string(index++);
        EXPECT_EQ(keeper.CheckWinCondition(Symbol(id.c_str())), c.won) << c.type << " " << c.focus;
    }
    m_Scene.m_MapMode = true;
    // Case 4 is ZebsInHouse with a focus of 2, which was won a moment ago; on the town map the
    // house is not counted.
    EXPECT_FALSE(keeper.CheckWinCondition(Symbol("GOAL_WIN_4"))) << "not on the town map";
    EXPECT_TRUE(keeper.CheckWinCondition(Symbol("GOAL_WIN_OFF"))) << "switched off by an update";
    EXPECT_TRUE(keeper.CheckWinCondition(Symbol("GOAL_WITHOUT_DEFINITION")));
    EXPECT_FALSE(keeper.CheckWinCondition(Symbol("GOAL_WIN_WATCHED"))) << "no watcher registered yet";
    // Starting the goal registers its watcher, which is all the condition was waiting for.
    keeper.NewGoal(Symbol("GOAL_WIN_WATCHED"), false);
    EXPECT_TRUE(keeper.CheckWinCondition(Symbol("GOAL_WIN_WATCHED")));

    // The tick completes the won goals of the slots through the scene.
    m_Scene.m_Completed.clear();
    // Several other goals meet their conditions as well, but only this one is in a slot, and the
    // tick looks at active goals only.
    keeper.UpdateGoals(1000);
    EXPECT_EQ(m_Scene.m_Completed, (std::vector<std::string> { "GOAL_WIN_WATCHED" }));
    EXPECT_FALSE(keeper.HasGoal(Symbol("GOAL_WIN_WATCHED")));
}

// A keeper made by its scene completes its won goals through that scene,
// not through another that is registered, and through none once no scene
// is registered.
TEST_F(GoalKeeperCompletion, AKeeperCompletesItsGoalsThroughTheSceneThatMadeIt)
{
    serialization::Object watched = AddGoal(m_Main, "GOAL_OWN_WATCHED", "Watcher");
    watched.GetOrCreateObject("watcher").Set("watcher_type", "WATCHERTYPE_MONEYSPENT");
    watched.GetObject("watcher").Set<int32_t>("count", 0);
    LoadGoals();
    for (const bool registered : {true, false}) {
        SCOPED_TRACE(registered ? "a scene registered" : "none registered");
        // Declared before the keeper that holds its address, so it is destroyed after it.
        test::GoalKeeperScene own;
        GoalKeeper keeper(m_Save, &own);
        keeper.NewGoal(Symbol("GOAL_OWN_WATCHED"), false);
        ASSERT_TRUE(keeper.CheckWinCondition(Symbol("GOAL_OWN_WATCHED")));
        // Changed only after the goal has started, so the two rounds differ in nothing but the
        // registered scene at the time of the tick.
        IPlacedObjectScene::SetCurrent(registered ? &m_Scene : nullptr);
        m_Scene.m_Completed.clear();
        keeper.UpdateGoals(1000);
        // A registered scene is needed for the completion to happen at all, but it is the keeper's
        // own scene that gets it.
        EXPECT_EQ(own.m_Completed, registered ? std::vector<std::string> { "GOAL_OWN_WATCHED" }
                                              : std::vector<std::string> {});
        EXPECT_TRUE(m_Scene.m_Completed.empty());
        // Puts the fixture's scene back for the next round and the teardown.
        IPlacedObjectScene::SetCurrent(&m_Scene);
    }
}

// The tick keeps the active goals and their win conditions between ticks;
// each change made past the keeper must reach the next tick.
TEST_F(GoalKeeperCompletion, TheTickSeesEveryChangeMadeToTheGoalsSinceTheLastTick)
{
    auto watched = [](serialization::Object goal, int count) {
        serialization::Object watcher = goal.GetOrCreateObject("watcher");
        watcher.Set("watcher_type", "WATCHERTYPE_MONEYSPENT");
        watcher.Set<int32_t>("count", count);
    };
    watched(AddGoal(m_Main, "GOAL_COUNTED", "Watcher"), 3);
    serialization::Object switched = AddGoal(m_Main, "GOAL_SWITCHED_OFF_LATER", "BuyObject");
    watched(AddGoal(m_Achievements, "ACHIEVEMENT_ADDED", "Watcher"), 5);
    LoadGoals();
    GoalKeeper& keeper = MakeKeeper({});
    // Timers that stand still write nothing to the save between ticks.
    m_Director.m_Displaying = true;
    keeper.NewGoal(Symbol("GOAL_COUNTED"), false);
    keeper.NewGoal(Symbol("GOAL_SWITCHED_OFF_LATER"), false);
    // Empties the record first, so the result holds only what this one tick completed.
    auto tick = [&] {
        m_Scene.m_Completed.clear();
        keeper.UpdateGoals(1000);
        return m_Scene.m_Completed;
    };
    using Ids = std::vector<std::string>;
    // The first tick makes the list of goals to test; the second finds nothing changed and can use
    // it again.
    ASSERT_EQ(tick(), Ids {});
    ASSERT_EQ(tick(), Ids {});

    // An achievement started, with its watcher already met.
    Lists().GetAchievementGoalList().StartAchievement(Symbol("ACHIEVEMENT_ADDED"), 0);
    // A copy of the definition's watcher, already at its target of 5 of 5 when it is added.
    Watcher met = m_Factory.GetGoal(Symbol("ACHIEVEMENT_ADDED"))->m_Watcher;
    met.m_CurrentCount = 5;
    Lists().GetWatcherList().AddWatcher(met);
    EXPECT_EQ(tick(), Ids { "ACHIEVEMENT_ADDED" });

    // A watcher's count written through the save's own database handle.
    serialization::Array watchers = m_Save->GetRoot().GetObject("goal_data").GetArray("watcher_list");
    for (int index = 0; index < watchers.Size(); ++index) {
        // Reaching the target of 3 by a plain field write involves neither the keeper nor the
        // watcher list.
        if (watchers.GetObject(index).Get<Symbol>("watcherid", Symbol()) == Symbol("GOAL_COUNTED"))
            watchers.GetObject(index).Set<int32_t>("current_count", 3);
    }
    EXPECT_EQ(tick(), Ids { "GOAL_COUNTED" });

    // A data update switches a goal off: it is won.
    ASSERT_EQ(tick(), Ids {});
    // The flag changes in the goal data, not in the save, so no write to the save tells the keeper
    // about it. The changed data goes through a file and reaches the factory as an update.
    switched.Set("requirement_flags", test::StoredBits(m_Main.m_Flags, { "Disabled" }));
    ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/keeper_update.sb", test::DatabaseImage(*m_Main.m_Database)));
    auto update = std::make_unique<UpdatableDatabase>(CString("keeper_update"));
    ASSERT_TRUE(update->Reload(CString("/tmp/keeper_update.sb")));
    m_Factory.UpdateDatabase(Symbol(GoalFactory::kGoalBucket), *update, false);
    // Handed on so that the updated database lives beyond this test's local variables.
    m_Main.m_Loaded = std::move(update);
    EXPECT_EQ(tick(), Ids { "GOAL_SWITCHED_OFF_LATER" });

    // A goal put in a slot directly is won (it has no definition) on every
    // tick while the scene leaves it there, and no more once it is gone.
    m_Scene.m_Keeper = nullptr;
    Lists().GetMainGoalList().AddActiveGoal(Symbol("GOAL_WITHOUT_DEFINITION"), 0);
    EXPECT_EQ(tick(), Ids { "GOAL_WITHOUT_DEFINITION" });
    EXPECT_EQ(tick(), Ids { "GOAL_WITHOUT_DEFINITION" });
    Lists().GetMainGoalList().ClearActiveGoal(Symbol("GOAL_WITHOUT_DEFINITION"));
    EXPECT_EQ(tick(), Ids {});
}

// The tick keeps the goals to test while the save is written only outside
// the goal lists and watchers (the game writes the save every second); a
// write of a watcher, however it is made, reaches the next tick. Here a
// count changes behind the database's back first, so the kept list shows
// until a write of that watcher is counted.
TEST_F(GoalKeeperCompletion, TheTickKeepsItsGoalsAcrossWritesElsewhereInTheSave)
{
    for (const char* id : { "GOAL_COUNTED", "GOAL_STORED" }) {
        // Both goals need 3 and start at 0, so neither is won until its count is written.
        serialization::Object watcher = AddGoal(m_Main, id, "Watcher").GetOrCreateObject("watcher");
        watcher.Set("watcher_type", "WATCHERTYPE_MONEYSPENT");
        watcher.Set<int32_t>("count", 3);
    }
    LoadGoals();
    GoalKeeper& keeper = MakeKeeper({});
    m_Director.m_Displaying = true;
    keeper.NewGoal(Symbol("GOAL_COUNTED"), false);
    keeper.NewGoal(Symbol("GOAL_STORED"), false);
    auto tick = [&] {
        m_Scene.m_Completed.clear();
        keeper.UpdateGoals(1000);
        return m_Scene.m_Completed;
    };
    using Ids = std::vector<std::string>;
    // Makes the kept list while both goals are still open.
    ASSERT_EQ(tick(), Ids {});
    auto watcherOf = [&](const char* id) {
        serialization::Array watchers = m_Save->GetRoot().GetObject("goal_data").GetArray("watcher_list");
        for (int index = 0; index < watchers.Size(); ++index) {
            if (watchers.GetObject(index).Get<Symbol>("watcherid", Symbol()) == Symbol(id))
                return watchers.GetObject(index);
        }
        // An invalid object when no watcher has the id, which the callers assert against.
        return serialization::Object();
    };
    const int32_t met = 3;

    serialization::Object counted = watcherOf("GOAL_COUNTED");
    ASSERT_TRUE(counted.IsValid());
    // Written straight into memory, past Set, so the database counts no write and the kept list
    // remains in use.
    std::memcpy(const_cast<uint8_t*>(counted.GetData("current_count")), &met, sizeof(met));
    // This write and the timer below raise the write count without touching anything the list was
    // made from, so the count of 3 must stay unseen.
    m_Save->GetPlayerData().Set<int64_t>("last_revenue_update", 5);
    Lists().GetMainGoalList().SetNextGoalTimer(77);
    EXPECT_EQ(tick(), Ids {}) << "a write outside the goals made the list again";
    // Changes no data and only counts a write of this watcher; that is enough to make the list
    // again and find the goal won.
    m_Save->GetDatabase().CountObjectWrite(counted.GetObjectIndex());
    EXPECT_EQ(tick(), Ids { "GOAL_COUNTED" });

    // The count handed out as storage and written by the caller.
    ASSERT_EQ(tick(), Ids {});
    serialization::Object stored = watcherOf("GOAL_STORED");
    // The write is counted when the storage is handed out, before the bytes change. No tick runs
    // between this call and the copy, so the next one reads the new count.
    uint8_t* storage = stored.GetDataForWrite("current_count", serialization::FieldType(serialization::TYPE_INT32, 0));
    ASSERT_NE(storage, nullptr);
    std::memcpy(storage, &met, sizeof(met));
    EXPECT_EQ(tick(), Ids { "GOAL_STORED" });
}

TEST_F(GoalKeeperCompletion, NewAchievementsStartOrCompleteAndTheListEndsEmpty)
{
    // Still open, so it has to be started and get its watcher.
    AddGoal(m_Achievements, "ACHIEVEMENT_TEST_OPEN", "Watcher")
        .GetOrCreateObject("watcher")
        .Set("watcher_type", "WATCHERTYPE_BUYOBJECT");
    Extra(AddGoal(m_Achievements, "ACHIEVEMENT_TEST_DONE", "BuyObject")).Set<int32_t>("amount_int", 3);
    LoadGoals();
    GoalKeeper& keeper = MakeKeeper({});
    // Records the achievement as done before the keeper looks at the new ones.
    Lists().MarkTuteGoalAlreadyComplete(Symbol("ACHIEVEMENT_TEST_DONE"));
    serialization::Object data = m_Save->GetRoot().GetObject("achievement_data");
    // The unknown id stands between the other two, so the test also shows that it does not stop
    // the ones after it.
    for (const char* id : { "ACHIEVEMENT_TEST_OPEN", "ACHIEVEMENT_UNKNOWN", "ACHIEVEMENT_TEST_DONE" })
        GoalIdArray::AppendOnce(data, "goal_new", Symbol(id));

    keeper.TriggerNewAchievements();
    // The unknown id is gone too, though it was neither started nor completed.
    EXPECT_EQ(data.GetArray("goal_new").Size(), 0);
    GoalIdList active;
    Lists().GetAchievementGoalList().GetActiveAchievementList(active);
    EXPECT_EQ(active, (GoalIdList { Symbol("ACHIEVEMENT_TEST_OPEN") }));
    GoalIdList complete;
    Lists().GetAchievementGoalList().GetCompleteAchievementList(complete);
    EXPECT_EQ(complete, (GoalIdList { Symbol("ACHIEVEMENT_TEST_DONE") }));
    EXPECT_TRUE(Lists().GetWatcherList().HasWatcher(Symbol("ACHIEVEMENT_TEST_OPEN")));
    // One event for three new ids.
    EXPECT_EQ(Telemetry(1872).size(), 1u);

    // Completing an active achievement moves it and drops its watcher.
    EXPECT_TRUE(keeper.GoalCompleted(Symbol("ACHIEVEMENT_TEST_OPEN"), nullptr, true));
    complete.clear();
    Lists().GetAchievementGoalList().GetCompleteAchievementList(complete);
    EXPECT_EQ(complete, (GoalIdList { Symbol("ACHIEVEMENT_TEST_DONE"), Symbol("ACHIEVEMENT_TEST_OPEN") }));
    EXPECT_FALSE(Lists().GetWatcherList().HasWatcher(Symbol("ACHIEVEMENT_TEST_OPEN")));
}

TEST_F(GoalKeeperCompletion, ATutorialGoalDoneBeforeItIsOfferedCompletesAsItStarts)
{
    AddGoal(m_Main, "GOAL_TUTE_EARLY", "BuyObject", { "Tutorial" });
    // Differs from the first goal only by Repeatable, which keeps it from being remembered as
    // done.
    AddGoal(m_Main, "GOAL_TUTE_AGAIN", "BuyObject", { "Tutorial", "Repeatable" });
    LoadGoals();
    GoalKeeper& keeper = MakeKeeper({ "GOAL_TUTE_EARLY", "GOAL_TUTE_AGAIN" });
    // Neither goal is in a slot, so both calls return false; what differs is whether the
    // completion is remembered.
    EXPECT_FALSE(keeper.GoalCompleted(Symbol("GOAL_TUTE_EARLY"), nullptr, true));
    EXPECT_FALSE(keeper.GoalCompleted(Symbol("GOAL_TUTE_AGAIN"), nullptr, true));
    EXPECT_TRUE(Lists().IsTuteGoalAlreadyCompleted(Symbol("GOAL_TUTE_EARLY")));
    EXPECT_FALSE(Lists().IsTuteGoalAlreadyCompleted(Symbol("GOAL_TUTE_AGAIN"))) << "repeatable goals are not";
    // An empty id asks for the next goal on offer. The first one starts, is found already done and
    // leaves its slot again.
    keeper.NewGoal(Symbol(), false);
    EXPECT_FALSE(keeper.HasGoal(Symbol("GOAL_TUTE_EARLY")));
    // Shown at its start, not at the early call, which returned before reaching the scene.
    EXPECT_EQ(m_Scene.m_Shown.front(), "GOAL_TUTE_EARLY");
}

TEST_F(GoalKeeperCompletion, TheBribeTopsUpOnceEachConditionHoldsStrictly)
{
    const int64_t day = 86400;
    AddGoal(m_Main, "GOAL_STUCK", "BuyObject");
    AddGoal(m_Main, "GOAL_TUTE_STUCK", "BuyObject", { "Tutorial" });
    LoadGoals();
    struct Case {
        const char* what;
        const char* goal;
        int64_t sinceTrigger;
        int64_t sinceLPBelow;
        int64_t sinceBribe;
        int lifestyle;
        bool paid;
    };
    // The first case meets every condition, and each other case breaks just one of them. The waits
    // of 2 and 5 days are 172800 and 432000 seconds, and one second more is needed to pass. In the
    // last case the trigger time lies so far ahead that the difference does not fit into 32 bits.
    const Case cases[] = {
        { "all hold", "GOAL_STUCK", 2 * day + 1, 2 * day + 1, 5 * day + 1, 20, true },
        { "trigger time at the wait", "GOAL_STUCK", 2 * day, 2 * day + 1, 5 * day + 1, 20, false },
        { "below the cost for the wait only", "GOAL_STUCK", 2 * day + 1, 2 * day, 5 * day + 1, 20, false },
        { "bribed within the frequency", "GOAL_STUCK", 2 * day + 1, 2 * day + 1, 5 * day, 20, false },
        { "at the cost", "GOAL_STUCK", 2 * day + 1, 2 * day + 1, 5 * day + 1, 50, false },
        { "a tutorial goal", "GOAL_TUTE_STUCK", 2 * day + 1, 2 * day + 1, 5 * day + 1, 20, false },
        { "no main goal", "", 2 * day + 1, 2 * day + 1, 5 * day + 1, 20, false },
        { "times far in the future", "GOAL_STUCK", -std::numeric_limits<int32_t>::max() * 10LL, 2 * day + 1,
          5 * day + 1, 20, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoalKeeper& keeper = MakeKeeper({});
        // Removes the main goal the case before left in its slot.
        Lists().GetMainGoalList().ClearActiveGoalList();
        if (*c.goal)
            Lists().GetMainGoalList().AddActiveGoal(Symbol(c.goal), 0);
        // Has to come before the times are written, because falling below the cost sets the time
        // of that itself.
        m_Save->SetLifestylePoints(c.lifestyle);
        m_Save->GetGoals().SetGoalTriggerTime(m_Now - c.sinceTrigger);
        m_Save->GetGoals().ResetLPBelowGoalAutocompleteCostTime();
        // Written directly after the reset, so the case decides the time and not the moment the
        // points changed.
        m_Save->GetPlayerData().Set<int64_t>("lpBelowGoalAutocompleteCostTime", m_Now - c.sinceLPBelow);
        m_Save->GetGoals().SetGoalBribeTime(m_Now - c.sinceBribe);
        // The engine's counter runs on through all cases, so only the difference tells whether
        // this one asked for a save.
        const int saves = m_Engine.GetSaveRequests();
        keeper.UpdateGoalBribe();
        // Paid means raised to the cost of 50, so 20 points gain 30.
        EXPECT_EQ(m_Save->GetLifestylePoints(), c.paid ? 50 : c.lifestyle);
        EXPECT_EQ(m_Save->GetGoals().GetGoalBribeTime(), c.paid ? m_Now : m_Now - c.sinceBribe);
        EXPECT_EQ(m_Engine.GetSaveRequests(), saves + (c.paid ? 1 : 0));
    }
}

// Ticks that pay nothing leave the bribe's readings as they were; each later
// change (of the save, the main goal, the clock) is seen by the next tick.
TEST_F(GoalKeeperCompletion, TheBribeOfALaterTickSeesWhatChangedSinceTheLast)
{
    const int64_t day = 86400;
    AddGoal(m_Main, "GOAL_STUCK", "BuyObject");
    AddGoal(m_Main, "GOAL_TUTE_STUCK", "BuyObject", { "Tutorial" });
    LoadGoals();
    // The steps build on each other: each changes one thing and keeps the state the steps before
    // it left.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool paid;
    };
    GoalKeeper& keeper = MakeKeeper({});
    Lists().GetMainGoalList().ClearActiveGoalList();
    Lists().GetMainGoalList().AddActiveGoal(Symbol("GOAL_TUTE_STUCK"), 0);
    // Points at the cost and a trigger time exactly at the wait, so two conditions fail at the
    // start besides the tutorial goal. The other two times have already passed their limits.
    m_Save->SetLifestylePoints(50);
    m_Save->GetGoals().SetGoalTriggerTime(m_Now - 2 * day);
    m_Save->GetGoals().ResetLPBelowGoalAutocompleteCostTime();
    m_Save->GetPlayerData().Set<int64_t>("lpBelowGoalAutocompleteCostTime", m_Now - 3 * day);
    m_Save->GetGoals().SetGoalBribeTime(m_Now - 6 * day);
    // One obstacle after another is removed. One second more passes the wait since the trigger,
    // but 50 points are not below 50; at 20 points the wait below the cost starts anew, and only
    // moving that time back lets the bribe be paid. It is paid at one second after the start, so
    // the last step lies 5 days and one second later.
    const Step steps[] = {
        { "a tutorial goal", [] {}, false },
        { "a main goal that is not a tutorial's",
          [&] {
              Lists().GetMainGoalList().ClearActiveGoalList();
              Lists().GetMainGoalList().AddActiveGoal(Symbol("GOAL_STUCK"), 0);
          },
          false },
        { "the wait since the trigger passed", [&] { Time::Get().SetFixedNowUTC(m_Now + 1); }, false },
        { "points fall below the cost, which starts the wait", [&] { m_Save->SetLifestylePoints(20); }, false },
        { "the wait below the cost passed",
          [&] { m_Save->GetPlayerData().Set<int64_t>("lpBelowGoalAutocompleteCostTime", m_Now - 3 * day); }, true },
        { "bribed just now", [] {}, false },
        { "points below the cost again, within the frequency", [&] { m_Save->SetLifestylePoints(20); }, false },
        { "the frequency passed", [&] { Time::Get().SetFixedNowUTC(m_Now + 1 + 5 * day + 1); }, true },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Read after the change, because some steps set the points themselves.
        const int before = m_Save->GetLifestylePoints();
        keeper.UpdateGoalBribe();
        // The second call finds the readings of the first, or those dropped by a payment, and must
        // not pay again or alter the outcome.
        keeper.UpdateGoalBribe();
        EXPECT_EQ(m_Save->GetLifestylePoints(), step.paid ? 50 : before);
    }
}

// A goal that is won the moment it starts, with a follow-up timer of 0,
// would start and complete itself again inside each completion; the nested
// updates stop at their cap and the next tick goes on.
TEST_F(GoalKeeperCompletion, AGoalThatCompletesAsItStartsStopsAtTheNestingCap)
{
    serialization::Object goal = AddGoal(m_Main, "GOAL_ALWAYS_WON", "Zebcoins");
    // Zebcoins are compared with "at least", so a balance of 0 is already enough.
    Extra(goal).Set<int32_t>("focus_int", 0);
    // Without a wait, each completion starts the goal again inside its own update.
    Extra(goal).Set<int32_t>("next_goal_timer", 0);
    LoadGoals();
    GoalKeeper& keeper = MakeKeeper({ "GOAL_ALWAYS_WON" });
    // Due at once, so the first tick starts the goal.
    Lists().GetMainGoalList().SetNextGoalTimer(0);
    keeper.UpdateGoals(1000);
    const size_t first = m_Scene.m_Completed.size();
    EXPECT_GE(first, 1u);
    // A bound instead of an exact number: the test asks that the nesting ends, not how many
    // completions each level makes.
    EXPECT_LE(first, size_t(3 * GoalKeeper::kMaxUpdateDepth));
    keeper.UpdateGoals(1000);
    // The record is not cleared between the two ticks, so a larger size means the second completed
    // the goal again.
    EXPECT_GT(m_Scene.m_Completed.size(), first) << "the next tick goes on";
    // The timer is still due, which is what lets the following tick carry on.
    EXPECT_EQ(Lists().GetMainGoalList().GetNextGoalTimer(), 0);
}

} // namespace
} // namespace qf::app
