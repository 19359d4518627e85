// The goal lists and watcher entries against a goal factory over goal
// databases built in the test: ids the factory does not know are passed
// over but kept, a fresh order puts the tutorial goals first, and watchers
// count conditional events within their goal's focus time.
#include "savegame/GoalList.h"

#include "data/DataTableTestSupport.h"
#include "game/Random.h"
#include "savegame/GoalFactory.h"
#include "savegame/GoalFactoryTestSupport.h"
#include "goals/IGoalKeeper.h"
#include "goals/Watcher.h"
#include "qf/serialization/Database.h"
#include "RecordingSceneGame.h"
#include "TestAppEngine.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

using serialization::Array;
using serialization::Database;
using serialization::Object;
using test::DataSetFolders;
using test::GoalDatabaseBuilder;

// A keeper whose focus time excludes one goal.
class FocusGoalKeeper final : public IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return true; }
    bool IsWithinFocusTime(const Goal& goal) const override { return goal.GetID() != Symbol("GOAL_T_OUT_OF_FOCUS"); }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
};

// Writes three goal databases, registers them with a factory of its own and installs that factory
// as the global instance while a test runs.
class GoalListFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DataSetFolders::Get().Reset();
        GoalDatabaseBuilder goals;
        for (const char* id : { "GOAL_T_A", "GOAL_T_B", "GOAL_T_IN_FOCUS", "GOAL_T_OUT_OF_FOCUS" })
            goals.AddGoal(id);
        // The tutorial goals are added as 2 before 1, with a plain goal between them, so an order
        // by index can be told from one by name. With the four goals above, the main database
        // holds 4 + 1 + 1 + 1 = 7 goals.
        goals.SetFlags(goals.AddGoal("GOAL_T_TUTE_2"), { "Tutorial" });
        goals.AddGoal("GOAL_T_C");
        goals.SetFlags(goals.AddGoal("GOAL_T_TUTE_1"), { "Tutorial" });
        Ship("goals", goals);
        GoalDatabaseBuilder achievements;
        achievements.AddGoal("GOAL_T_ACHIEVEMENT");
        Ship("achievements", achievements);
        GoalDatabaseBuilder parallel;
        // A tutorial goal that exists only in the parallel database, so that a new order drawing
        // on that bucket would show it.
        parallel.SetFlags(parallel.AddGoal("GOAL_T_PARALLEL_TUTE"), { "Tutorial" });
        Ship("parallel_goals", parallel);
        m_Factory.AddDatabase(Symbol(GoalFactory::kGoalBucket), CString(GoalFactory::kGoalDataSet));
        m_Factory.AddDatabase(Symbol(GoalFactory::kAchievementBucket), CString(GoalFactory::kAchievementDataSet));
        m_Factory.AddDatabase(Symbol(GoalFactory::kParallelBucket), CString(GoalFactory::kParallelDataSet));
        // The global pointer refers to a member of the fixture, so it is valid only until the
        // fixture is destroyed.
        GoalFactory::m_Instance = &m_Factory;
    }
    void TearDown() override
    {
        // Cleared while m_Factory still exists; otherwise the pointer would dangle once the
        // fixture is gone.
        GoalFactory::m_Instance = nullptr;
        DataSetFolders::Get().Reset();
    }

    static void Ship(const char* name, const GoalDatabaseBuilder& builder)
    {
        // A failed ASSERT_TRUE leaves only this helper, so SetUp carries on, but googletest then
        // does not run the test body.
        ASSERT_TRUE(DataSetFolders::Get().WriteShipped(name, test::DatabaseImage(builder.GetDatabase())));
    }

    // An array of "goalid" entries under `key` of `owner`.
    static void WriteIds(Object owner, const char* key, std::initializer_list<const char*> ids)
    {
        // The array is created with one element for each id, and the loop below then fills them by
        // index.
        Array entries = owner.GetOrCreateArray(key, serialization::FieldType(serialization::TYPE_OBJECT, 0),
                                               int(ids.size()));
        int index = 0;
        for (const char* id : ids)
            entries.GetOrCreateObject(index++).Set("goalid", Symbol(id));
    }

    GoalFactory m_Factory;
    Database m_Database;
};

TEST_F(GoalListFactoryTest, OrdersAndAchievementListsPassOverUnknownIdsAndKeepThem)
{
    Object goalData = m_Database.CreateObject();
    Object achievementData = m_Database.CreateObject();
    // GOAL_T_REMOVED and the empty id are in none of the databases, so two of these four ids are
    // expected back, in their stored order.
    WriteIds(goalData, "goal_order", { "GOAL_T_B", "GOAL_T_REMOVED", "GOAL_T_A", "" });
    WriteIds(achievementData, "goal_new", { "GOAL_T_REMOVED", "GOAL_T_ACHIEVEMENT" });
    WriteIds(achievementData, "goal_complete", { "GOAL_T_ACHIEVEMENT", "GOAL_T_GONE" });
    GoalList goals(goalData, achievementData, m_Database.CreateObject());

    // Starts with an id already in it, to show that the call adds to the caller's list.
    GoalIdList order { Symbol("GOAL_T_KEPT") };
    goals.GetMainGoalList().GetGoalOrderList(order);
    EXPECT_EQ(order, (GoalIdList { Symbol("GOAL_T_KEPT"), Symbol("GOAL_T_B"), Symbol("GOAL_T_A") }))
        << "appended, never cleared";
    EXPECT_EQ(goalData.GetArray("goal_order").Size(), 4) << "the save keeps every id";
    GoalIdList fresh;
    goals.GetAchievementGoalList().GetNewAchievementList(fresh);
    EXPECT_EQ(fresh, (GoalIdList { Symbol("GOAL_T_ACHIEVEMENT") }));
    EXPECT_TRUE(goals.GetAchievementGoalList().HasNewAchievements());
    GoalIdList complete;
    goals.GetAchievementGoalList().GetCompleteAchievementList(complete);
    EXPECT_EQ(complete, (GoalIdList { Symbol("GOAL_T_ACHIEVEMENT") }));
}

TEST_F(GoalListFactoryTest, NewGoalOrderListPutsTheMainTutorialsByIndexFirstOnEitherList)
{
    Object goalData = m_Database.CreateObject();
    Object parallelData = m_Database.CreateObject();
    GoalList goals(goalData, m_Database.CreateObject(), parallelData);
    // A fixed seed makes the run repeatable; the checks below rely only on the size, the first two
    // places and the absent parallel goal.
    Random::Seed(5);
    for (SimpleGoalList* list : { &goals.GetMainGoalList(), &goals.GetParallelGoalList() }) {
        list->NewGoalOrderList();
        GoalIdList order;
        list->GetGoalOrderList(order);
        // Seven is the size of the main database. The assertion also guards the indexing below.
        ASSERT_EQ(order.size(), 7u);
        EXPECT_EQ(order[0], Symbol("GOAL_T_TUTE_2"));
        EXPECT_EQ(order[1], Symbol("GOAL_T_TUTE_1"));
        EXPECT_EQ(std::count(order.begin(), order.end(), Symbol("GOAL_T_PARALLEL_TUTE")), 0)
            << "always the main bucket";
    }
}

TEST_F(GoalListFactoryTest, ConditionalChangesCountWithinFocusTimeAndForGoalsNoLongerKnown)
{
    // Keeper and scene are handed on by pointer. Being declared before the engine, they are
    // destroyed after it.
    FocusGoalKeeper keeper;
    RecordingSceneGame scene;
    scene.SetGoalKeeper(&keeper);
    TestAppEngine engine;
    engine.SetSceneGame(&scene);

    Object goalData = m_Database.CreateObject();
    WatcherList watchers(goalData);
    struct Entry {
        const char* m_Goal;
        const char* m_Conditional;
        int m_Expected;
    };
    // Every count starts at 1 and the chair event adds 2, so a counted entry reaches 3 and the
    // others stay at 1. The second is out of focus, the fourth names another conditional and the
    // fifth has none. The third counts although its goal is in no database.
    const Entry entries[] = {
        { "GOAL_T_IN_FOCUS", "OBJECT_T_CHAIR", 3 },
        { "GOAL_T_OUT_OF_FOCUS", "OBJECT_T_CHAIR", 1 },
        { "GOAL_T_REMOVED", "OBJECT_T_CHAIR", 3 },
        { "GOAL_T_A", "OBJECT_T_TABLE", 1 },
        { "GOAL_T_B", "", 1 },
    };
    for (const Entry& entry : entries) {
        Watcher watcher;
        watcher.m_GoalID = Symbol(entry.m_Goal);
        watcher.m_WatcherType = Symbol("WATCHERTYPE_T_BUY");
        watcher.m_Conditional = Symbol(entry.m_Conditional);
        watcher.m_Count = 3;
        // One of three is already counted, so the change by 2 lands exactly on the goal's count.
        watcher.m_CurrentCount = 1;
        watchers.AddWatcher(watcher);
    }
    EXPECT_TRUE(watchers.RegisterConditionalChange(Symbol("WATCHERTYPE_T_BUY"), Symbol("OBJECT_T_CHAIR"), 2));
    // No watcher has this type, so the call reports false and must leave the counts checked below
    // alone.
    EXPECT_FALSE(watchers.RegisterConditionalChange(Symbol("WATCHERTYPE_T_OTHER"), Symbol("OBJECT_T_CHAIR"), 2));
    EXPECT_FALSE(watchers.RegisterChange(Symbol("WATCHERTYPE_T_OTHER"), 2));
    for (const Entry& entry : entries)
        EXPECT_EQ(watchers.GetCount(Symbol(entry.m_Goal)), entry.m_Expected) << entry.m_Goal;
    // The condition is met at 3 of 3, but not at 1 of 3 for the goal out of focus.
    EXPECT_TRUE(watchers.CheckConditionMet(Symbol("GOAL_T_IN_FOCUS")));
    EXPECT_FALSE(watchers.CheckConditionMet(Symbol("GOAL_T_OUT_OF_FOCUS")));

    // An empty conditional counts the entries without one.
    EXPECT_TRUE(watchers.RegisterConditionalChange(Symbol("WATCHERTYPE_T_BUY"), Symbol(), 5));
    // 1 + 5 = 6, which passes the watcher's m_Count of 3: the count is not capped there.
    EXPECT_EQ(watchers.GetCount(Symbol("GOAL_T_B")), 6);
    // This entry has a conditional, so the event without one passes it by.
    EXPECT_EQ(watchers.GetCount(Symbol("GOAL_T_A")), 1);
}

} // namespace
} // namespace qf::app
