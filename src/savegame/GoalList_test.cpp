// The goal lists over small goal objects built in the test: slots, states,
// orders, timers, pre-completed tutorial goals and achievements, and what
// they do on a save that lacks their arrays.
#include "savegame/GoalList.h"

#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qf::app {
namespace {

using serialization::Array;
using serialization::Database;
using serialization::FieldType;
using serialization::Object;
using serialization::TYPE_OBJECT;

// A goal object whose "goal_list" holds one slot per id (the empty id a free
// slot) with the given states.
Object MakeGoalData(Database& database, const std::vector<const char*>& ids, const std::vector<int>& states)
{
    Object goalData = database.CreateObject();
    // With no ids the array still exists but has no elements, which differs from a goal object
    // that lacks the array.
    Array slots = goalData.GetOrCreateArray("goal_list", FieldType(TYPE_OBJECT, 0), int(ids.size()));
    for (size_t slot = 0; slot < ids.size(); ++slot) {
        Object entry = slots.GetOrCreateObject(int(slot));
        entry.Set("goalid", Symbol(ids[slot]));
        // The states are indexed by slot without a check, so the caller must pass at least as many
        // states as ids.
        entry.Set<int32_t>("state", states[slot]);
    }
    return goalData;
}

// Gives the empty symbol both for a free slot and for an index outside the slots.
Symbol Slot(const SimpleGoalList& list, int slot)
{
    return list.GetActiveGoalAtSlot(slot);
}

// Reads the save directly instead of asking the list, because a freed slot keeps its state while
// the list no longer finds it by goal. The answer is -1 when the slot has no state.
int SlotState(const Object& goalData, int slot)
{
    return goalData.GetArray("goal_list").GetObject(slot).Get<int32_t>("state", -1);
}

// Runs one add against each arrangement of slots and checks the ids, the written state and the
// unchanged slot count.
TEST(SimpleGoalList, AddActiveGoalFillsTheFirstFreeSlotElseOverwritesTheLast)
{
    struct Case {
        const char* m_Name;
        std::vector<const char*> m_Slots;
        std::vector<const char*> m_Expected;
        // The slot whose state is checked, or -1 when there is no slot to write to.
        int m_ChosenSlot;
    };
    const Case cases[] = {
        { "slot 0 free", { "", "GOAL_TEST_B" }, { "GOAL_TEST_NEW", "GOAL_TEST_B" }, 0 },
        { "slot 1 free", { "GOAL_TEST_A", "" }, { "GOAL_TEST_A", "GOAL_TEST_NEW" }, 1 },
        { "both taken", { "GOAL_TEST_A", "GOAL_TEST_B" }, { "GOAL_TEST_A", "GOAL_TEST_NEW" }, 1 },
        { "no slots", {}, {}, -1 },
    };
    for (const Case& c : cases) {
        Database database;
        // All slots start with state 3, so finding 42 later proves that the add wrote the state as
        // well as the id.
        const Object goalData = MakeGoalData(database, c.m_Slots, std::vector<int>(c.m_Slots.size(), 3));
        SimpleGoalList list(goalData);
        // An empty id string marks a free slot. With no slots at all this is false, so the list is
        // expected to refuse a new goal.
        const bool free = std::any_of(c.m_Slots.begin(), c.m_Slots.end(), [](const char* id) { return !*id; });
        EXPECT_EQ(list.CanAddActiveGoal(), free) << c.m_Name;
        // Called even when CanAddActiveGoal is false: with A and B in the slots, B is replaced and
        // A stays.
        list.AddActiveGoal(Symbol("GOAL_TEST_NEW"), 42);
        for (size_t slot = 0; slot < c.m_Expected.size(); ++slot)
            EXPECT_EQ(Slot(list, int(slot)), Symbol(c.m_Expected[slot])) << c.m_Name << " slot " << slot;
        if (c.m_ChosenSlot >= 0) {
            EXPECT_EQ(SlotState(goalData, c.m_ChosenSlot), 42) << c.m_Name;
        }
        EXPECT_EQ(goalData.GetArray("goal_list").Size(), int(c.m_Slots.size())) << "slots are never added";
    }
}

TEST(SimpleGoalList, ClearingFreesEverySlotOfTheGoalAndKeepsTheStates)
{
    Database database;
    // The goal sits in slots 0 and 2 with different states, which shows both that the lookup takes
    // the first match and that clearing does not stop there.
    const Object goalData =
        MakeGoalData(database, { "GOAL_TEST_A", "GOAL_TEST_B", "GOAL_TEST_A" }, { 4, 5, 6 });
    SimpleGoalList list(goalData);
    EXPECT_EQ(list.GetStateForActiveGoal(Symbol("GOAL_TEST_A")), 4) << "the first slot's state";
    list.ClearActiveGoal(Symbol("GOAL_TEST_A"));
    EXPECT_EQ(Slot(list, 0), Symbol());
    EXPECT_EQ(Slot(list, 1), Symbol("GOAL_TEST_B"));
    EXPECT_EQ(Slot(list, 2), Symbol());
    // Clearing empties the id only; the numbers 4 and 6 remain in the save.
    EXPECT_EQ(SlotState(goalData, 0), 4);
    EXPECT_EQ(SlotState(goalData, 2), 6);
    // The lookup goes by id, so the states left in freed slots are not found and the answer is 0.
    EXPECT_EQ(list.GetStateForActiveGoal(Symbol("GOAL_TEST_A")), 0);
    EXPECT_TRUE(list.CanAddActiveGoal());

    // Frees the one slot still taken, again leaving its state of 5 in place.
    list.ClearActiveGoalList();
    EXPECT_EQ(Slot(list, 1), Symbol());
    EXPECT_EQ(SlotState(goalData, 1), 5);
    // All three slots are free now, so the goal goes to slot 0 and its 9 replaces the leftover 4.
    list.AddActiveGoal(Symbol("GOAL_TEST_C"), 9);
    EXPECT_EQ(Slot(list, 0), Symbol("GOAL_TEST_C"));
    EXPECT_EQ(SlotState(goalData, 0), 9) << "a new goal writes a new state";
}

TEST(SimpleGoalList, SlotQueriesOutsideTheSlotsAndForEachVisitsFreeSlots)
{
    Database database;
    const Object goalData = MakeGoalData(database, { "GOAL_TEST_A", "", "GOAL_TEST_C" }, { 0, 0, 0 });
    SimpleGoalList list(goalData);
    // Out of range on either side answers like a free slot, so a caller cannot tell the two apart
    // from the result alone.
    EXPECT_EQ(Slot(list, 5), Symbol());
    EXPECT_EQ(Slot(list, -1), Symbol());
    std::vector<Symbol> visited;
    list.ForEach([&visited](const Symbol& goal) { visited.push_back(goal); });
    // The free middle slot is visited as the empty symbol, so a visitor that wants only real goals
    // has to skip it itself.
    EXPECT_EQ(visited, (std::vector<Symbol> { Symbol("GOAL_TEST_A"), Symbol(), Symbol("GOAL_TEST_C") }));
}

// The slots' goals are kept between reads; every way their array or a
// slot's object can be written is seen by the next read.
TEST(SimpleGoalList, SlotGoalsFollowEveryWriteOfTheSlots)
{
    struct Case {
        const char* m_Name;
        // A plain function pointer is enough because the lambdas capture nothing; whatever a case
        // needs comes in through the three arguments.
        void (*m_Write)(Database& database, Object& goalData, SimpleGoalList& list);
        std::vector<Symbol> m_Expected;
    };
    const Symbol a("GOAL_TEST_A");
    const Symbol c("GOAL_TEST_C");
    const Symbol d("GOAL_TEST_D");
    // Every case starts from slots holding A and nothing, and m_Expected is the full content after
    // its write.
    const Case cases[] = {
        { "the list's own add", [](Database&, Object&, SimpleGoalList& list) { list.AddActiveGoal(Symbol("GOAL_TEST_D"), 1); },
          { a, d } },
        { "another list's clear",
          [](Database&, Object& goalData, SimpleGoalList&) { SimpleGoalList(goalData).ClearActiveGoal(Symbol("GOAL_TEST_A")); },
          { Symbol(), Symbol() } },
        { "a handle on a slot's object",
          [](Database&, Object& goalData, SimpleGoalList&) {
              // Changes the id through a slot's own object, without touching the array or calling
              // the list.
              goalData.GetArray("goal_list").GetObject(1).Set("goalid", Symbol("GOAL_TEST_D"));
          },
          { a, d } },
        { "another object put in a slot",
          [](Database& database, Object& goalData, SimpleGoalList&) {
              // The replacement is a different object from the one the list has read, so the goal
              // must be looked up through the array again.
              Object entry = database.CreateObject();
              entry.Set("goalid", Symbol("GOAL_TEST_C"));
              goalData.GetArray("goal_list").Set(0, entry);
          },
          { c, Symbol() } },
        { "the slots' array grown",
          [](Database&, Object& goalData, SimpleGoalList&) {
              Array slots = goalData.GetArray("goal_list");
              // Growing leaves slot 1 free and adds slot 2, so the result is A, free, D.
              slots.Resize(3);
              slots.GetOrCreateObject(2).Set("goalid", Symbol("GOAL_TEST_D"));
          },
          { a, Symbol(), d } },
        { "another image loaded",
          [](Database& database, Object&, SimpleGoalList&) {
              // Made as the test's own goals were, so every index matches.
              Database other;
              MakeGoalData(other, { "GOAL_TEST_C", "GOAL_TEST_D" }, { 0, 0 });
              MemoryBuffer image;
              MemoryBufferStream output(image);
              // A failed assertion here leaves only the lambda; the checks after the write still
              // run and report under the case's name.
              ASSERT_TRUE(other.Save(output));
              MemoryInputStream input(image.GetData(), uint32_t(image.GetSize()));
              // Replaces the content of the database that the list's handle belongs to, and the
              // same list is then read again.
              ASSERT_TRUE(database.Load(input));
          },
          { c, d } },
    };
    for (const Case& testCase : cases) {
        Database database;
        Object goalData = MakeGoalData(database, { "GOAL_TEST_A", "" }, { 0, 0 });
        SimpleGoalList list(goalData);
        // These two reads come before the write on purpose: they make the list read its slots
        // once. Without them the read after the write would be the first, and could not show that
        // kept goals are renewed.
        EXPECT_TRUE(list.CanAddActiveGoal()) << testCase.m_Name;
        EXPECT_EQ(Slot(list, 0), a) << testCase.m_Name;
        testCase.m_Write(database, goalData, list);
        std::vector<Symbol> slots;
        list.ForEach([&slots](const Symbol& goal) { slots.push_back(goal); });
        EXPECT_EQ(slots, testCase.m_Expected) << testCase.m_Name;
        // The expected answer is derived from the slots just visited, so the two ways of reading
        // must agree. For A, free, D it is true; for A, D it is false.
        const bool free = std::find(slots.begin(), slots.end(), Symbol()) != slots.end();
        EXPECT_EQ(list.CanAddActiveGoal(), free) << testCase.m_Name;
        EXPECT_EQ(Slot(list, 0), slots.empty() ? Symbol() : slots[0]) << testCase.m_Name;
    }
}

TEST(SimpleGoalList, NextGoalTimerIsMinusOneUntilSet)
{
    Database database;
    const Object goalData = database.CreateObject();
    SimpleGoalList list(goalData);
    EXPECT_EQ(list.GetNextGoalTimer(), -1);
    list.SetNextGoalTimer(1500);
    EXPECT_EQ(list.GetNextGoalTimer(), 1500);
    // Read by name with a default of 0, so a value held only by the list and never written to the
    // save would fail here.
    EXPECT_EQ(goalData.Get<int32_t>("next_goal_timer", 0), 1500);
}

// The timer is read where it was found; a write by another handle, a
// removed entry and another image in the database show all the same.
TEST(SimpleGoalList, NextGoalTimerFollowsWritesByOtherPaths)
{
    Database database;
    Object goalData = database.GetRoot().GetOrCreateObject("goal_data");
    SimpleGoalList list(goalData);
    list.SetNextGoalTimer(1500);
    EXPECT_EQ(list.GetNextGoalTimer(), 1500);
    // The list has already read its timer, so this write tests that it sees the new value in the
    // save instead of repeating 1500.
    goalData.Set<int32_t>("next_goal_timer", 900);
    EXPECT_EQ(list.GetNextGoalTimer(), 900);
    // With the entry gone the list must fall back to -1, and the set that follows must create the
    // entry again.
    goalData.Unset("next_goal_timer");
    EXPECT_EQ(list.GetNextGoalTimer(), -1);
    list.SetNextGoalTimer(700);
    EXPECT_EQ(goalData.Get<int32_t>("next_goal_timer", 0), 700);

    Database other;
    Object otherGoalData = other.GetRoot().GetOrCreateObject("goal_data");
    otherGoalData.Set<int32_t>("next_goal_timer", 42);
    SimpleGoalList otherList(otherGoalData);
    EXPECT_EQ(otherList.GetNextGoalTimer(), 42);
    // Assigning over a list that has already read and written its own timer must switch it fully
    // to the other save. The 43 then goes to the second database, while the first keeps its 700.
    list = otherList;
    list.SetNextGoalTimer(43);
    EXPECT_EQ(otherGoalData.Get<int32_t>("next_goal_timer", 0), 43);
    EXPECT_EQ(goalData.Get<int32_t>("next_goal_timer", 0), 700);
}

// The list keeps the timer it set and skips a set of the same value; a
// change of the field by any other path between two such sets is seen, and
// the second set then leaves what a set by name leaves.
TEST(SimpleGoalList, NextGoalTimerSetAgainAfterAnyOtherWriteEndsAsASetByName)
{
    struct Case {
        const char* m_What;
        // Takes only the database and goal data, so the same change can be applied to both sides
        // of the comparison.
        void (*m_Change)(Database& database, Object& goalData);
    };
    const Case cases[] = {
        { "nothing", [](Database&, Object&) {} },
        { "a write through another handle", [](Database&, Object& goalData) { goalData.Set<int32_t>("next_goal_timer", 900); } },
        { "another list's set", [](Database&, Object& goalData) { SimpleGoalList(goalData).SetNextGoalTimer(900); } },
        { "the entry removed", [](Database&, Object& goalData) { goalData.Unset("next_goal_timer"); } },
        { "the entry retyped",
          [](Database&, Object& goalData) {
              // The value stays 500 and only the type changes, so a list comparing values alone
              // would wrongly skip its next set.
              goalData.Set<int64_t>("next_goal_timer", 500, FieldType(serialization::TYPE_INT64, 0));
          } },
        { "another image loaded",
          [](Database& database, Object&) {
              Database other;
              Object data = other.GetRoot().GetOrCreateObject("goal_data");
              // Written before the timer, so that the timer is not the first field set in the
              // loaded data, as it is in the test's own.
              data.Set<int32_t>("padding", 1);
              data.Set<int32_t>("next_goal_timer", 77);
              MemoryBuffer image;
              MemoryBufferStream output(image);
              ASSERT_TRUE(other.Save(output));
              MemoryInputStream input(image.GetData(), uint32_t(image.GetSize()));
              ASSERT_TRUE(database.Load(input));
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        // Two databases go through the same steps, one set through the list and the other by field
        // name. The second serves as the expected result, so no case needs its own expected
        // values.
        Database byList;
        Database byName;
        Object listData = byList.GetRoot().GetOrCreateObject("goal_data");
        Object nameData = byName.GetRoot().GetOrCreateObject("goal_data");
        SimpleGoalList list(listData);
        list.SetNextGoalTimer(500);
        // The repeated set is the one the list may skip; it must still leave 500 readable.
        list.SetNextGoalTimer(500);
        nameData.Set<int32_t>("next_goal_timer", 500);
        EXPECT_EQ(list.GetNextGoalTimer(), 500);
        c.m_Change(byList, listData);
        c.m_Change(byName, nameData);
        // Checks that the list sees the change before the next set, with -1 as the common answer
        // when the entry was removed.
        EXPECT_EQ(list.GetNextGoalTimer(), nameData.Get<int32_t>("next_goal_timer", -1));
        // Sets the same 500 the list set last. If it relied on its own memory alone, the 900 or
        // the missing entry would remain.
        list.SetNextGoalTimer(500);
        nameData.Set<int32_t>("next_goal_timer", 500);
        // The type is compared as well as the value, because in the retyped case the two sides
        // could hold the same number in different types.
        EXPECT_EQ(listData.GetFieldType("next_goal_timer"), nameData.GetFieldType("next_goal_timer"));
        EXPECT_EQ(listData.Get<int64_t>("next_goal_timer", -1), nameData.Get<int64_t>("next_goal_timer", -1));
        EXPECT_EQ(list.GetNextGoalTimer(), 500);
    }
}

TEST(SimpleGoalList, SaveGoalOrderListMakesTheOrderExactlyTheIds)
{
    Database database;
    Object goalData = database.CreateObject();
    SimpleGoalList list(goalData);
    // Three ids, so the shorter save that follows would show any leftover entry in the size.
    list.SaveGoalOrderList({ Symbol("GOAL_TEST_A"), Symbol("GOAL_TEST_B"), Symbol("GOAL_TEST_A") });
    list.SaveGoalOrderList({ Symbol("GOAL_TEST_C"), Symbol("GOAL_TEST_B") });
    const Array order = goalData.GetArray("goal_order");
    // An assertion, because the two reads below need both entries to be there.
    ASSERT_EQ(order.Size(), 2) << "the missing array is made and then rewritten";
    EXPECT_EQ(order.GetObject(0).Get<Symbol>("goalid"), Symbol("GOAL_TEST_C"));
    EXPECT_EQ(order.GetObject(1).Get<Symbol>("goalid"), Symbol("GOAL_TEST_B"));
    list.SaveGoalOrderList({});
    EXPECT_EQ(goalData.GetArray("goal_order").Size(), 0);
}

TEST(SimpleGoalList, ListOverNothingReadsEmptyAndTakesNothing)
{
    // Covers both kinds of nothing: a handle without an object, and an object without any fields.
    for (const bool withObject : { false, true }) {
        Database database;
        const Object goalData = withObject ? database.CreateObject() : Object();
        SimpleGoalList list(goalData);
        EXPECT_FALSE(list.CanAddActiveGoal());
        // With no slots to fill, this add must do nothing, and the two clears after it must cope
        // with the missing array as well.
        list.AddActiveGoal(Symbol("GOAL_TEST_A"), 1);
        list.ClearActiveGoal(Symbol("GOAL_TEST_A"));
        list.ClearActiveGoalList();
        EXPECT_EQ(Slot(list, 0), Symbol());
        EXPECT_EQ(list.GetStateForActiveGoal(Symbol("GOAL_TEST_A")), 0);
        EXPECT_EQ(list.GetNextGoalTimer(), -1);
        GoalIdList order;
        list.GetGoalOrderList(order);
        EXPECT_TRUE(order.empty());
        EXPECT_FALSE(goalData.HasField("goal_list")) << "a missing slot array stays missing";
    }
}

TEST(GoalList, StateOfAnActiveGoalComesFromTheParallelListWhenTheMainOneHasNone)
{
    Database database;
    // A is in both lists, with state 0 here and 5 in the parallel one. Since 0 counts as no state,
    // 5 is expected, while B's 7 is taken from the main list directly.
    const Object main = MakeGoalData(database, { "GOAL_TEST_A", "GOAL_TEST_B" }, { 0, 7 });
    const Object parallel = MakeGoalData(database, { "GOAL_TEST_A", "GOAL_TEST_C" }, { 5, 8 });
    Object achievements = database.CreateObject();
    // The achievement data gets a list of the same shape as the goal slots, so a search that
    // included it would find D.
    achievements.GetOrCreateArray("goal_list", FieldType(TYPE_OBJECT, 0), 1).GetOrCreateObject(0).Set(
        "goalid", Symbol("GOAL_TEST_D"));
    GoalList goals(main, achievements, parallel);
    EXPECT_EQ(goals.GetStateForActiveGoal(Symbol("GOAL_TEST_A")), 5);
    EXPECT_EQ(goals.GetStateForActiveGoal(Symbol("GOAL_TEST_B")), 7);
    EXPECT_EQ(goals.GetStateForActiveGoal(Symbol("GOAL_TEST_C")), 8);
    // A goal in neither list also reads 0, the same as a slot whose stored state is 0.
    EXPECT_EQ(goals.GetStateForActiveGoal(Symbol("GOAL_TEST_NONE")), 0);
    EXPECT_TRUE(goals.HasGoal(Symbol("GOAL_TEST_B")));
    EXPECT_TRUE(goals.HasGoal(Symbol("GOAL_TEST_C")));
    EXPECT_FALSE(goals.HasGoal(Symbol("GOAL_TEST_D"))) << "achievements are not searched";
}

TEST(GoalList, TutorialGoalsCompletedAheadAreRecordedOnce)
{
    Database database;
    Object goalData = database.CreateObject();
    GoalList goals(goalData, database.CreateObject(), database.CreateObject());
    EXPECT_FALSE(goals.IsTuteGoalAlreadyCompleted(Symbol("GOAL_TEST_TUTE")));
    goals.MarkTuteGoalAlreadyComplete(Symbol("GOAL_TEST_TUTE"));
    // Marked a second time; the size of 1 below shows that no second entry was appended.
    goals.MarkTuteGoalAlreadyComplete(Symbol("GOAL_TEST_TUTE"));
    EXPECT_TRUE(goals.IsTuteGoalAlreadyCompleted(Symbol("GOAL_TEST_TUTE")));
    EXPECT_EQ(goalData.GetArray("goal_precomplete").Size(), 1);
}

TEST(GoalList, GoalTimersReadMinusOneWithoutAnEntryAndZeroWithoutATimer)
{
    Database database;
    Object goalData = database.CreateObject();
    GoalList goals(goalData, database.CreateObject(), database.CreateObject());
    EXPECT_EQ(goals.GetGoalTimer(Symbol("GOAL_TEST_A")), -1);
    goals.SetGoalTimer(Symbol("GOAL_TEST_A"), 300);
    goals.SetGoalTimer(Symbol("GOAL_TEST_B"), 400);
    // A is set again after B was added: the value becomes 350 and the size stays 2, so the entry
    // is updated in place.
    goals.SetGoalTimer(Symbol("GOAL_TEST_A"), 350);
    EXPECT_EQ(goals.GetGoalTimer(Symbol("GOAL_TEST_A")), 350);
    EXPECT_EQ(goals.GetGoalTimer(Symbol("GOAL_TEST_B")), 400);
    Array timers = goalData.GetArray("goal_timers");
    EXPECT_EQ(timers.Size(), 2);
    // A was appended first, so entry 0 is its own. The entry still names the goal but has no
    // timer, which must read 0 and not the -1 of a missing entry.
    timers.GetObject(0).Unset("timer");
    EXPECT_EQ(goals.GetGoalTimer(Symbol("GOAL_TEST_A")), 0);
}

TEST(AchievementGoalList, StartAndCompleteKeepOneEntryEach)
{
    Database database;
    Object achievements = database.CreateObject();
    AchievementGoalList list(achievements);
    EXPECT_FALSE(list.HasNewAchievements());
    list.StartAchievement(Symbol("GOAL_TEST_A"), 3);
    // Started again with another state; the entry must keep the 3 of the first start.
    list.StartAchievement(Symbol("GOAL_TEST_A"), 4);
    list.StartAchievement(Symbol("GOAL_TEST_B"), 5);
    Array started = achievements.GetArray("goal_list");
    ASSERT_EQ(started.Size(), 2);
    EXPECT_EQ(started.GetObject(0).Get<int32_t>("state", 0), 3) << "a second start changes nothing";

    // A save may hold an achievement started twice: completing ends both.
    started.Resize(3);
    // Adds a second entry for A, this one without a state, giving A, B, A.
    started.GetOrCreateObject(2).Set("goalid", Symbol("GOAL_TEST_A"));
    list.CompleteAchievement(Symbol("GOAL_TEST_A"));
    // Completing again finds nothing left to end, and must not add A to the completed goals a
    // second time.
    list.CompleteAchievement(Symbol("GOAL_TEST_A"));
    // Both entries of A are gone, 3 - 2 = 1, and the handle taken before completing shows it.
    ASSERT_EQ(started.Size(), 1);
    EXPECT_EQ(started.GetObject(0).Get<Symbol>("goalid"), Symbol("GOAL_TEST_B"));
    const Array complete = achievements.GetArray("goal_complete");
    ASSERT_EQ(complete.Size(), 1);
    EXPECT_EQ(complete.GetObject(0).Get<Symbol>("goalid"), Symbol("GOAL_TEST_A"));
}

TEST(AchievementGoalList, SaveNewAchievementListRewritesTheNewOnes)
{
    Database database;
    Object achievements = database.CreateObject();
    AchievementGoalList list(achievements);
    // The save has no array of new achievements yet, so this call has to create it.
    list.SaveNewAchievementList({ Symbol("GOAL_TEST_A"), Symbol("GOAL_TEST_B") });
    EXPECT_TRUE(list.HasNewAchievements());
    EXPECT_EQ(achievements.GetArray("goal_new").Size(), 2);
    // Saving no ids replaces the two stored ones, which is how the new achievements are cleared.
    list.SaveNewAchievementList({});
    EXPECT_FALSE(list.HasNewAchievements());
}

} // namespace
} // namespace qf::app
