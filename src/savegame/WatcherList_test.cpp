// The watcher entries over a small goal object built in the test: adding,
// finding and removing entries, and counting events into them.
#include "savegame/WatcherList.h"

#include "goals/Watcher.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <gtest/gtest.h>

#include <climits>

namespace qf::app {
namespace {

using serialization::Array;
using serialization::Database;
using serialization::Object;

// Tests the watcher list by comparing its answers with what it wrote to the save object. Each
// test, and each row of the counting table, builds its own database, so no entries carry over.
// MakeWatcher fills the entry to add, taking the target before the current count, and Current
// reads a stored count straight from the array by position, without the list's own lookup.
Watcher MakeWatcher(const char* goal, const char* type, int count, int current, const char* conditional = "")
{
    Watcher watcher;
    watcher.m_GoalID = Symbol(goal);
    watcher.m_WatcherType = Symbol(type);
    watcher.m_Count = count;
    watcher.m_CurrentCount = current;
    watcher.m_Conditional = Symbol(conditional);
    watcher.m_Name = Symbol("WATCHER_TEST_NAME");
    return watcher;
}

// The default of -1 tells a missing "current_count" from a stored 0, which GetCount cannot do.
int Current(const Object& goalData, int index)
{
    return goalData.GetArray("watcher_list").GetObject(index).Get<int32_t>("current_count", -1);
}

TEST(WatcherList, AddWatcherWritesTheEntryKeyByKeyAndMakesTheArray)
{
    Database database;
    Object goalData = database.CreateObject();
    WatcherList watchers(goalData);
    // Asked before the array exists and again after the add, so the same list object has to notice
    // the array it made itself.
    EXPECT_FALSE(watchers.HasWatcher(Symbol("GOAL_TEST_A")));
    watchers.AddWatcher(MakeWatcher("GOAL_TEST_A", "WATCHERTYPE_TEST", 5, 2, "OBJECT_TEST_CONDITION"));
    const Object entry = goalData.GetArray("watcher_list").GetObject(0);
    ASSERT_TRUE(entry.IsValid());
    const char* const keys[] = { "watcherid", "watcher_type", "current_count", "count", "conditional", "name" };
    // The names are compared by position, so the order of the Set calls in AddWatcher is checked
    // along with the names.
    ASSERT_EQ(entry.GetFieldCount(), 6);
    for (int index = 0; index < 6; ++index)
        EXPECT_STREQ(entry.GetField(index).GetName(), keys[index]);
    EXPECT_EQ(entry.Get<Symbol>("conditional"), Symbol("OBJECT_TEST_CONDITION"));
    EXPECT_EQ(entry.Get<Symbol>("name"), Symbol("WATCHER_TEST_NAME"));
    EXPECT_TRUE(watchers.HasWatcher(Symbol("GOAL_TEST_A")));
    EXPECT_EQ(watchers.GetCount(Symbol("GOAL_TEST_A")), 2);
}

TEST(WatcherList, TwoEntriesOfOneGoalAnswerByTheFirstAndAreRemovedTogether)
{
    Database database;
    Object goalData = database.CreateObject();
    WatcherList watchers(goalData);
    // Goal A sits at positions 0 (5 of 5) and 2 (1 of 9). Answering from the later entry would
    // give a count of 1 and an unmet condition.
    watchers.AddWatcher(MakeWatcher("GOAL_TEST_A", "WATCHERTYPE_TEST", 5, 5));
    watchers.AddWatcher(MakeWatcher("GOAL_TEST_B", "WATCHERTYPE_TEST", 5, 1));
    watchers.AddWatcher(MakeWatcher("GOAL_TEST_A", "WATCHERTYPE_TEST", 9, 1));
    EXPECT_EQ(watchers.GetCount(Symbol("GOAL_TEST_A")), 5);
    EXPECT_TRUE(watchers.CheckConditionMet(Symbol("GOAL_TEST_A"))) << "equal to the target";
    EXPECT_FALSE(watchers.CheckConditionMet(Symbol("GOAL_TEST_B")));
    watchers.RemoveWatcher(Symbol("GOAL_TEST_A"));
    // The lookups above have already stored a position for goal A, so this fails if FindFirst goes
    // on using it after the removal.
    EXPECT_FALSE(watchers.HasWatcher(Symbol("GOAL_TEST_A")));
    EXPECT_EQ(goalData.GetArray("watcher_list").Size(), 1);
    EXPECT_TRUE(watchers.HasWatcher(Symbol("GOAL_TEST_B")));
}

TEST(WatcherList, ConditionIsMetForATargetOfZeroWithNothingCounted)
{
    Database database;
    Object goalData = database.CreateObject();
    WatcherList watchers(goalData);
    watchers.AddWatcher(MakeWatcher("GOAL_TEST_A", "WATCHERTYPE_TEST", 0, 0));
    // 0 >= 0 is met, while a goal without an entry is not, although GetCount gives 0 for both.
    EXPECT_TRUE(watchers.CheckConditionMet(Symbol("GOAL_TEST_A")));
    EXPECT_FALSE(watchers.CheckConditionMet(Symbol("GOAL_TEST_NONE")));
    EXPECT_EQ(watchers.GetCount(Symbol("GOAL_TEST_NONE")), 0);
}

TEST(WatcherList, RegisterChangeCountsUnconditionalEntriesOfTheTypeWithinTheRange)
{
    struct Case {
        int m_Current;
        int m_Delta;
        int m_Expected;
    };
    // The rows cover a sum below 0 (4 - 10), a plain sum, a count already at 0, a sum past INT_MAX
    // and the largest negative delta. The row { 0, -1, 0 } still expects RegisterChange to answer
    // true, because an entry was accepted.
    const Case cases[] = {
        { 4, -10, 0 }, { 4, 3, 7 }, { 0, -1, 0 }, { INT_MAX - 1, 5, INT_MAX }, { 3, INT_MIN, 0 },
    };
    for (const Case& c : cases) {
        Database database;
        Object goalData = database.CreateObject();
        WatcherList watchers(goalData);
        watchers.AddWatcher(MakeWatcher("GOAL_TEST_A", "WATCHERTYPE_TEST", 5, c.m_Current));
        // The entries that must not count stand between two that must, so a loop that stopped at
        // the first match or the first mismatch would be caught.
        watchers.AddWatcher(MakeWatcher("GOAL_TEST_B", "WATCHERTYPE_TEST", 5, c.m_Current, "OBJECT_TEST_CONDITION"));
        watchers.AddWatcher(MakeWatcher("GOAL_TEST_C", "WATCHERTYPE_OTHER", 5, c.m_Current));
        watchers.AddWatcher(MakeWatcher("GOAL_TEST_D", "WATCHERTYPE_TEST", 5, c.m_Current));
        EXPECT_TRUE(watchers.RegisterChange(Symbol("WATCHERTYPE_TEST"), c.m_Delta));
        EXPECT_EQ(Current(goalData, 0), c.m_Expected) << c.m_Current << " " << c.m_Delta;
        EXPECT_EQ(Current(goalData, 1), c.m_Current) << "a conditional entry is left alone";
        EXPECT_EQ(Current(goalData, 2), c.m_Current) << "another type is left alone";
        EXPECT_EQ(Current(goalData, 3), c.m_Expected) << "every entry of the type counts";
    }
}

TEST(WatcherList, AbsentCountsStartAtZeroAndUnwatchedTypesChangeNothing)
{
    Database database;
    Object goalData = database.CreateObject();
    WatcherList watchers(goalData);
    watchers.AddWatcher(MakeWatcher("GOAL_TEST_A", "WATCHERTYPE_TEST", 5, 0));
    // With the key gone, a change of another type must not bring it back, hence the -1 below. The
    // matching change then counts from 0: 0 + 2 = 2.
    goalData.GetArray("watcher_list").GetObject(0).Unset("current_count");
    EXPECT_FALSE(watchers.RegisterChange(Symbol("WATCHERTYPE_OTHER"), 1));
    EXPECT_EQ(Current(goalData, 0), -1);
    EXPECT_TRUE(watchers.RegisterChange(Symbol("WATCHERTYPE_TEST"), 2));
    EXPECT_EQ(Current(goalData, 0), 2);
}

TEST(WatcherList, SaveWithoutWatchersReadsAsAnEmptyList)
{
    Database database;
    const Object goalData = database.CreateObject();
    WatcherList watchers(goalData);
    EXPECT_FALSE(watchers.HasWatcher(Symbol()));
    EXPECT_FALSE(watchers.CheckConditionMet(Symbol("GOAL_TEST_A")));
    EXPECT_EQ(watchers.GetCount(Symbol("GOAL_TEST_A")), 0);
    EXPECT_FALSE(watchers.RegisterChange(Symbol("WATCHERTYPE_TEST"), 1));
    // With no entries the goal filter is never called, so the result does not depend on a goal
    // factory or goal keeper.
    EXPECT_FALSE(watchers.RegisterConditionalChange(Symbol("WATCHERTYPE_TEST"), Symbol(), 1));
    watchers.RemoveWatcher(Symbol("GOAL_TEST_A"));
    // None of the questions, changes or removals above may create the array; AddWatcher alone does
    // that.
    EXPECT_FALSE(goalData.HasField("watcher_list"));

    // A default-made list has no goal object to attach an array to, so the added entry is not
    // kept.
    WatcherList overNothing;
    overNothing.AddWatcher(MakeWatcher("GOAL_TEST_A", "WATCHERTYPE_TEST", 5, 0));
    EXPECT_FALSE(overNothing.HasWatcher(Symbol("GOAL_TEST_A")));
}

} // namespace
} // namespace qf::app
