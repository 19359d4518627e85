// The goal factory over goal databases built in the test: buckets, stored
// enums translated by name, first definitions winning, sets and their
// chains, reloads in place that keep counts, and the goal lists.
#include "savegame/GoalFactory.h"
#include "savegame/GoalFactoryTestSupport.h"

#include "data/DataTableTestSupport.h"
#include "game/Random.h"
#include "symbols/DataUpdater.h"
#include "symbols/Updatable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

namespace qf::app {
namespace {

using test::DataSetFolders;
using test::GoalDatabaseBuilder;

// Fixture with a factory of its own for each test. A test ships its databases, registers them with
// AddAll, and may then deliver newer copies with Update; that order matters, because registering
// is what loads the files.
class GoalFactoryTest : public ::testing::Test {
protected:
    // The folders are shared by all tests of the program, so they are emptied on both sides:
    // leftovers of another test would be loaded by AddAll.
    void SetUp() override { DataSetFolders::Get().Reset(); }
    void TearDown() override { DataSetFolders::Get().Reset(); }

    // Has to run before AddAll, which reads what is there at that moment. A failed assertion
    // leaves only this helper, not the calling test.
    static void Ship(const char* name, const GoalDatabaseBuilder& builder)
    {
        ASSERT_TRUE(DataSetFolders::Get().WriteShipped(name, test::DatabaseImage(builder.GetDatabase())));
    }
    // Delivers a newer copy the way the data updater does.
    static void Update(const char* name, const GoalDatabaseBuilder& builder)
    {
        ASSERT_TRUE(DataSetFolders::Get().WriteDownloaded(name, test::DatabaseImage(builder.GetDatabase())));
        // The owner is found by data set name, so this works only once AddAll has registered the
        // name; before that the assertion below stops the update.
        Updatable* owner = DataUpdater::GetDataInstanceFromName(CString(name));
        ASSERT_NE(owner, nullptr);
        owner->ApplyDatabaseUpdate(CString((std::string("/updates/") + name + ".sb").c_str()));
    }
    // Registers in the start-up order, goals first, so a set of the parallel goals is still
    // unknown while the main goals are read. A data set the test did not ship is registered too
    // and adds no goals.
    void AddAll()
    {
        m_Factory.AddDatabase(Symbol(GoalFactory::kGoalBucket), CString(GoalFactory::kGoalDataSet));
        m_Factory.AddDatabase(Symbol(GoalFactory::kAchievementBucket), CString(GoalFactory::kAchievementDataSet));
        m_Factory.AddDatabase(Symbol(GoalFactory::kParallelBucket), CString(GoalFactory::kParallelDataSet));
    }
    const Goal& Get(const char* id) const
    {
        const Goal* goal = m_Factory.GetGoal(Symbol(id));
        EXPECT_NE(goal, nullptr) << id;
        // ASSERT_ macros cannot be used in a function that returns a value, so a missing goal is
        // reported and this blank one returned. It is static so that the reference outlives the
        // call.
        static const Goal kMissing;
        return goal ? *goal : kMissing;
    }
    // The ids of the sets along the chain from the goal's set, each once.
    vnstl::vector<Symbol> Chain(const char* goalId) const
    {
        vnstl::vector<Symbol> chain;
        std::unordered_set<const GoalSet*> seen;
        // Inserting a set already seen yields false and ends the walk, so a chain that loops gives
        // a finite list and a failed comparison, not a hang.
        for (const GoalSet* set = Get(goalId).GetGoalSet(); set && seen.insert(set).second; set = set->m_NextSet)
            chain.push_back(set->m_ID);
        return chain;
    }

    GoalFactory m_Factory;
};

TEST_F(GoalFactoryTest, BucketsAndStoredNamesTranslate)
{
    GoalDatabaseBuilder goals;
    serialization::Object tutorial = goals.AddGoal("GOAL_T_FIRST", "BuyObject");
    // StoredOnlyFlag has no counterpart in the program and must vanish. Repeatable is stored first
    // but is 0x1000 here, so copying the stored bits unchanged would give the wrong flags.
    goals.SetFlags(tutorial, { "Tutorial", "StoredOnlyFlag", "Repeatable" });
    tutorial.Set<int32_t>("priority", 3);
    tutorial.Set("icon_path", "icons/first.png");
    serialization::Array prereqs = tutorial.GetOrCreateArray("prereqs", serialization::FieldType(serialization::TYPE_SYMBOL, 0), 2);
    prereqs.Set(0, Symbol("GOAL_T_A"));
    prereqs.Set(1, Symbol("GOAL_T_B"));
    serialization::Object watched = goals.AddGoal("GOAL_T_WATCHED");
    GoalDatabaseBuilder::SetWatcher(watched, "WATCHERTYPE_MONEYSPENT", "SOMETHING", 500);
    // Replaces the type AddGoal stored with a number beyond the seven stored names; the goal must
    // still load, with no goal type.
    goals.AddGoal("GOAL_T_BAD_TYPE").Set<int32_t>("goal_type", 40);
    goals.AddGoal(nullptr, "BuyObject");
    Ship("goals", goals);
    GoalDatabaseBuilder achievements;
    achievements.AddGoal("GOAL_T_ACHIEVEMENT", "MaxMotive");
    Ship("achievements", achievements);
    GoalDatabaseBuilder parallel;
    parallel.AddGoal("GOAL_T_PARALLEL", "DoAction");
    Ship("parallel_goals", parallel);
    AddAll();

    // Three of the four entries in goals, plus one achievement and one parallel goal.
    EXPECT_EQ(m_Factory.GetGoalMap().size(), 5u) << "the entry without an id is skipped";
    const Goal& first = Get("GOAL_T_FIRST");
    EXPECT_EQ(first.GetBucket(), Symbol(GoalFactory::kGoalBucket));
    EXPECT_EQ(first.m_Index, 0);
    EXPECT_EQ(first.m_Flags, GoalFactory::Tutorial | GoalFactory::Repeatable);
    EXPECT_EQ(first.m_GoalType, BuyObject);
    EXPECT_EQ(first.m_Priority, 3);
    EXPECT_STREQ(first.m_IconPath.c_str(), "icons/first.png");
    EXPECT_EQ(first.m_PrereqGoals, (vnstl::vector<Symbol>{ Symbol("GOAL_T_A"), Symbol("GOAL_T_B") }));
    // Without a watcher both counts read -1; with one, as in the next goal, the current count
    // starts at 0.
    EXPECT_EQ(first.m_Watcher.m_Count, -1);
    EXPECT_EQ(first.m_Watcher.m_CurrentCount, -1);

    const Goal& watched2 = Get("GOAL_T_WATCHED");
    EXPECT_EQ(watched2.m_Index, 1);
    EXPECT_EQ(watched2.m_GoalType, GoalTypeNone);
    // The watcher takes the id of the goal that holds it; the test stores no such field in the
    // watcher.
    EXPECT_EQ(watched2.m_Watcher.m_GoalID, Symbol("GOAL_T_WATCHED"));
    EXPECT_EQ(watched2.m_Watcher.m_WatcherType, Symbol("WATCHERTYPE_MONEYSPENT"));
    EXPECT_EQ(watched2.m_Watcher.m_Count, 500);
    EXPECT_EQ(watched2.m_Watcher.m_CurrentCount, 0);
    EXPECT_EQ(watched2.m_Priority, 0) << "an absent priority reads 0";
    EXPECT_EQ(Get("GOAL_T_BAD_TYPE").m_GoalType, GoalTypeNone);

    EXPECT_EQ(Get("GOAL_T_ACHIEVEMENT").GetBucket(), Symbol(GoalFactory::kAchievementBucket));
    EXPECT_EQ(Get("GOAL_T_ACHIEVEMENT").m_GoalType, MaxMotive);
    EXPECT_EQ(Get("GOAL_T_PARALLEL").GetBucket(), Symbol(GoalFactory::kParallelBucket));
    // Numbering starts again in each database, so this goal shares index 0 with GOAL_T_FIRST. An
    // index identifies a goal only within its bucket.
    EXPECT_EQ(Get("GOAL_T_PARALLEL").m_Index, 0);
}

// On the first load a repeated id is ignored; on an update each entry is read over the existing
// goal, so the last one stands.
TEST_F(GoalFactoryTest, FirstDefinitionWinsUntilAnUpdateRereadsInPlace)
{
    GoalDatabaseBuilder first;
    first.AddGoal("GOAL_T_OTHER");
    first.AddGoal("GOAL_T_TWICE", "BuyObject").Set<int32_t>("priority", 1);
    first.AddGoal("GOAL_T_TWICE", "DoAction").Set<int32_t>("priority", 2);
    Ship("goals", first);
    AddAll();
    // Kept across the updates, to prove that the goal is refilled and not replaced by a new
    // object.
    const Goal* twice = m_Factory.GetGoal(Symbol("GOAL_T_TWICE"));
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->m_Priority, 1);
    EXPECT_EQ(twice->m_Index, 1);

    GoalDatabaseBuilder second;
    serialization::Object renewed = second.AddGoal("GOAL_T_TWICE", "MaxMotive");
    renewed.Set<int32_t>("priority", 5);
    // Only the first of the two new entries has a prerequisite. The second is read over it without
    // one, so the list must come out empty.
    serialization::Array prereqs = renewed.GetOrCreateArray("prereqs", serialization::FieldType(serialization::TYPE_SYMBOL, 0), 1);
    prereqs.Set(0, Symbol("GOAL_T_OTHER"));
    second.AddGoal("GOAL_T_TWICE", "DoAction").Set<int32_t>("priority", 6);
    second.AddGoal("GOAL_T_NEW");
    Update("goals", second);
    // The second delivery finds all its goals known already and must change nothing; lists that
    // grew or indices that moved would show below.
    Update("goals", second);

    EXPECT_EQ(m_Factory.GetGoal(Symbol("GOAL_T_TWICE")), twice) << "re-read in place";
    // The new file's entries set 5 and then 6 on the same goal.
    EXPECT_EQ(twice->m_Priority, 6) << "the new file's last entry";
    EXPECT_EQ(twice->m_GoalType, DoAction);
    EXPECT_TRUE(twice->m_PrereqGoals.empty()) << "lists are those of the new entry, never appended";
    EXPECT_EQ(twice->m_Index, 1) << "keeps its index";
    EXPECT_EQ(twice->GetBucket(), Symbol(GoalFactory::kGoalBucket));
    EXPECT_EQ(Get("GOAL_T_NEW").m_Index, 2);
    EXPECT_NE(m_Factory.GetGoal(Symbol("GOAL_T_OTHER")), nullptr) << "nothing is removed";
}

// SET_T_A and SET_T_C each name a set defined further down, so their links wait for the end of the
// array. The repeated SET_T_A lies between them and must neither stop the reading nor change the
// first one.
TEST_F(GoalFactoryTest, DuplicateSetIdInTheMiddleDoesNotCutOffTheSetsAfterIt)
{
    GoalDatabaseBuilder goals;
    goals.AddSet("SET_T_A", "SET_T_C").Set<int32_t>("bonus_xp", 10);
    goals.AddSet("SET_T_B");
    goals.AddSet("SET_T_A", "SET_T_B").Set<int32_t>("bonus_xp", 99);
    goals.AddSet("SET_T_C", "SET_T_D");
    goals.AddSet("SET_T_D");
    goals.AddGoal("GOAL_T_IN_A", "Watcher", "SET_T_A");
    goals.AddGoal("GOAL_T_IN_D", "Watcher", "SET_T_D");
    Ship("goals", goals);
    AddAll();

    EXPECT_EQ(Get("GOAL_T_IN_A").GetGoalSet()->m_BonusXP, 10) << "the first definition wins";
    // The duplicate names SET_T_B as its successor; had it been read, the chain would turn to
    // SET_T_B after SET_T_A.
    EXPECT_EQ(Chain("GOAL_T_IN_A"), (vnstl::vector<Symbol>{ Symbol("SET_T_A"), Symbol("SET_T_C"), Symbol("SET_T_D") }));
    ASSERT_NE(Get("GOAL_T_IN_D").GetGoalSet(), nullptr) << "sets after the duplicate are read";
    EXPECT_EQ(Get("GOAL_T_IN_D").GetGoalSet()->m_ID, Symbol("SET_T_D"));
}

// Three sets that name each other in a circle, and one that names itself. One link of the circle
// has to stay open, because code that follows m_NextSet to its end would otherwise never stop.
TEST_F(GoalFactoryTest, LinkThatWouldCloseALoopIsNotMade)
{
    GoalDatabaseBuilder goals;
    goals.AddSet("SET_T_X", "SET_T_Y").Set<bool>("display_sequence_count", false);
    goals.AddSet("SET_T_Y", "SET_T_Z");
    goals.AddSet("SET_T_Z", "SET_T_X");
    goals.AddSet("SET_T_SELF", "SET_T_SELF");
    goals.AddGoal("GOAL_T_X", "Watcher", "SET_T_X");
    goals.AddGoal("GOAL_T_Y", "Watcher", "SET_T_Y");
    goals.AddGoal("GOAL_T_Z", "Watcher", "SET_T_Z");
    goals.AddGoal("GOAL_T_SELF", "Watcher", "SET_T_SELF");
    Ship("goals", goals);
    AddAll();

    // Z links to X at once; X to Y and Y to Z wait for the end of the array,
    // and Y to Z would then close the loop.
    EXPECT_EQ(Chain("GOAL_T_Z"), (vnstl::vector<Symbol>{ Symbol("SET_T_Z"), Symbol("SET_T_X"), Symbol("SET_T_Y") }));
    // The refused link leaves this set as the end of the chain, with no successor at all.
    EXPECT_EQ(Get("GOAL_T_Y").GetGoalSet()->m_NextSet, nullptr);
    EXPECT_EQ(Get("GOAL_T_SELF").GetGoalSet()->m_NextSet, nullptr);
    // A set shows its sequence count unless it says otherwise.
    EXPECT_FALSE(Get("GOAL_T_X").GetGoalSet()->m_DisplaySequenceCount);
    EXPECT_TRUE(Get("GOAL_T_Y").GetGoalSet()->m_DisplaySequenceCount);

    // Reloading the same file keeps every chain open.
    Update("goals", goals);
    // On a reload all the sets are known from the start, so links may be made in another order
    // than before. Hence the test asks only that each chain ends, not which sets it holds.
    for (const char* id : { "GOAL_T_X", "GOAL_T_Y", "GOAL_T_Z", "GOAL_T_SELF" }) {
        SCOPED_TRACE(id);
        const GoalSet* set = Get(id).GetGoalSet();
        int steps = 0;
        // The limit of ten is more than the four sets could fill. If a loop exists the walk stops
        // there with a set still in hand, and the check below fails.
        for (; set && steps < 10; set = set->m_NextSet)
            ++steps;
        EXPECT_EQ(set, nullptr);
    }
}

// Goals are counted into their sets as they are read, so reading the same goals again must not
// count them twice.
TEST_F(GoalFactoryTest, ReloadingTheSameFileKeepsCountsIndicesAndSequenceCount)
{
    GoalDatabaseBuilder goals;
    goals.AddSet("SET_T_FIRST", "SET_T_SECOND");
    goals.AddSet("SET_T_SECOND");
    goals.AddGoal("GOAL_T_1", "Watcher", "SET_T_FIRST");
    goals.AddGoal("GOAL_T_2", "Watcher", "SET_T_FIRST");
    goals.AddGoal("GOAL_T_3", "Watcher", "SET_T_SECOND");
    // Rejected by its checks: never counted into its set.
    goals.AddGoal("GOAL_T_REJECTED", "Watcher", "SET_T_FIRST").GetOrCreateObject("extra").Set("zeb_required", "CAT");
    Ship("goals", goals);
    AddAll();
    ASSERT_EQ(m_Factory.GetGoal(Symbol("GOAL_T_REJECTED")), nullptr);

    // These pointers are used after every reload, which works only because known sets are re-read
    // in place.
    const GoalSet* first = Get("GOAL_T_1").GetGoalSet();
    const GoalSet* second = Get("GOAL_T_3").GetGoalSet();
    ASSERT_TRUE(first && second);
    // Pass 0 checks the first load, passes 1 to 3 each follow one more update.
    for (int reload = 0; reload <= 3; ++reload) {
        SCOPED_TRACE(reload);
        if (reload > 0)
            Update("goals", goals);
        EXPECT_EQ(first->m_GoalCount, 2);
        EXPECT_EQ(second->m_GoalCount, 1);
        EXPECT_EQ(Get("GOAL_T_1").m_IndexInSet, 0);
        EXPECT_EQ(Get("GOAL_T_2").m_IndexInSet, 1);
        EXPECT_EQ(Get("GOAL_T_3").m_IndexInSet, 0);
        // Two goals in the first set plus one in the set that follows it.
        EXPECT_EQ(first->GetSequenceCount(), 3);
    }

    // A goal that moves to another set leaves the count of its old one.
    GoalDatabaseBuilder moved;
    // The new file holds this goal alone and no sets. SET_T_SECOND is found all the same, since
    // sets from earlier loads stay known.
    moved.AddGoal("GOAL_T_2", "Watcher", "SET_T_SECOND");
    Update("goals", moved);
    // The counts move from 2 and 1 to 1 and 2. GOAL_T_1 is absent from the new file but still
    // counts for its set.
    EXPECT_EQ(first->m_GoalCount, 1);
    EXPECT_EQ(second->m_GoalCount, 2);
    EXPECT_EQ(Get("GOAL_T_2").GetGoalSet(), second);
    // One goal was in the set already, at 0, so the newcomer gets 1.
    EXPECT_EQ(Get("GOAL_T_2").m_IndexInSet, 1);
}

// A link to a set of a database read later cannot be made on the first load, and reading that
// later database does not go back to it. Only the next read of the naming set's own database makes
// it.
TEST_F(GoalFactoryTest, NextSetOfALaterDatabaseIsLinkedWhenItsOwnDatabaseIsReread)
{
    GoalDatabaseBuilder goals;
    goals.AddSet("SET_T_MAIN", "SET_T_PARALLEL");
    goals.AddGoal("GOAL_T_MAIN", "Watcher", "SET_T_MAIN");
    Ship("goals", goals);
    GoalDatabaseBuilder parallel;
    parallel.AddSet("SET_T_PARALLEL");
    Ship("parallel_goals", parallel);
    AddAll();
    EXPECT_EQ(Get("GOAL_T_MAIN").GetGoalSet()->m_NextSet, nullptr);
    Update("goals", goals);
    EXPECT_EQ(Chain("GOAL_T_MAIN"), (vnstl::vector<Symbol>{ Symbol("SET_T_MAIN"), Symbol("SET_T_PARALLEL") }));
}

// The version is held in the entry's extra object, which belongs to the database the goal came
// from. A goal no newer file mentions still depends on that old database.
TEST_F(GoalFactoryTest, GoalsDroppedByANewerFileOrARegistrationKeepTheirExtra)
{
    GoalDatabaseBuilder first;
    first.AddGoal("GOAL_T_DROPPED").GetOrCreateObject("extra").Set<int32_t>("version", 4);
    Ship("goals", first);
    AddAll();
    GoalDatabaseBuilder second;
    second.AddGoal("GOAL_T_OTHER");
    Update("goals", second);
    // After a second update the goal's database is two generations old, so keeping just the latest
    // replaced one would not be enough.
    Update("goals", second);
    EXPECT_EQ(Get("GOAL_T_DROPPED").GetVersion(), 4);
    // Registering the bucket a second time keeps the earlier databases too.
    m_Factory.AddDatabase(Symbol(GoalFactory::kGoalBucket), CString(GoalFactory::kGoalDataSet));
    EXPECT_EQ(Get("GOAL_T_DROPPED").GetVersion(), 4);
}

// File order gives the indices 0 to 4: V2_A, V1_A, V1_B, V3, V2_B. The goals without a stored
// version are expected to count as version 1.
TEST_F(GoalFactoryTest, ListsByVersionAndSet)
{
    GoalDatabaseBuilder goals;
    goals.AddSet("SET_T_LIST");
    goals.AddGoal("GOAL_T_V2_A", "Watcher", "SET_T_LIST").GetOrCreateObject("extra").Set<int32_t>("version", 2);
    goals.AddGoal("GOAL_T_V1_A", "Watcher", "SET_T_LIST");
    goals.AddGoal("GOAL_T_V1_B");
    goals.AddGoal("GOAL_T_V3").GetOrCreateObject("extra").Set<int32_t>("version", 3);
    goals.AddGoal("GOAL_T_V2_B").GetOrCreateObject("extra").Set<int32_t>("version", 2);
    Ship("goals", goals);
    GoalDatabaseBuilder achievements;
    achievements.AddGoal("GOAL_T_ACH_V1");
    Ship("achievements", achievements);
    AddAll();
    const Symbol bucket(GoalFactory::kGoalBucket);

    vnstl::vector<Symbol> out;
    // The bound is exclusive, so nothing lies before version 1, and the vector is still empty for
    // the next query.
    m_Factory.GetGoalListBeforeVersion(bucket, 1, out);
    EXPECT_TRUE(out.empty());
    m_Factory.GetGoalListWithVersion(bucket, 1, out);
    EXPECT_EQ(out, (vnstl::vector<Symbol>{ Symbol("GOAL_T_V1_A"), Symbol("GOAL_T_V1_B") }));
    out.clear();
    m_Factory.GetGoalListWithVersion(Symbol(), 1, out);
    // The two version 1 goals of the main bucket and the one achievement.
    EXPECT_EQ(out.size(), 3u) << "the empty bucket stands for all";
    out.clear();
    m_Factory.GetGoalListBeforeVersion(bucket, 3, out);
    // This query returns goals in the order of the hash map, which is not fixed, so the test sorts
    // before comparing. Version 3 itself is left out.
    std::sort(out.begin(), out.end(), [this](const Symbol& a, const Symbol& b) { return m_Factory.SortByIndex(a, b); });
    EXPECT_EQ(out, (vnstl::vector<Symbol>{ Symbol("GOAL_T_V2_A"), Symbol("GOAL_T_V1_A"), Symbol("GOAL_T_V1_B"),
                                           Symbol("GOAL_T_V2_B") }));
    // V3 has index 3 and is put in beforehand; the query adds indices 0 and 1, and the sort moves
    // V3 to the end.
    out.assign({ Symbol("GOAL_T_V3") });
    m_Factory.GetGoalListFromSet(bucket, Symbol("SET_T_LIST"), out);
    EXPECT_EQ(out, (vnstl::vector<Symbol>{ Symbol("GOAL_T_V2_A"), Symbol("GOAL_T_V1_A"), Symbol("GOAL_T_V3") }))
        << "appended, then the whole vector sorted";
    out.clear();
    m_Factory.GetGoalListFromSet(bucket, Symbol("SET_T_UNKNOWN"), out);
    EXPECT_TRUE(out.empty());
}

TEST_F(GoalFactoryTest, FreshOrderPutsTutorialsByIndexFirstAndShufflesTheRest)
{
    GoalDatabaseBuilder goals;
    const char* ids[] = { "GOAL_T_0", "GOAL_T_1", "GOAL_T_2", "GOAL_T_3", "GOAL_T_4",
                          "GOAL_T_5", "GOAL_T_6", "GOAL_T_7", "GOAL_T_8", "GOAL_T_9" };
    for (const char* id : ids) {
        serialization::Object goal = goals.AddGoal(id);
        // Compares pointers, not text, which works because id is itself an element of ids. The
        // marking order 7, 2, 5 plays no part; the result must follow the indices.
        if (id == ids[7] || id == ids[2] || id == ids[5])
            goals.SetFlags(goal, { "Tutorial" });
    }
    Ship("goals", goals);
    GoalDatabaseBuilder parallel;
    parallel.AddGoal("GOAL_T_PARALLEL_ONLY");
    Ship("parallel_goals", parallel);
    AddAll();

    // A fixed seed makes the four draws the same on each run, so the comparison at the end cannot
    // fail by chance now and then.
    Random::Seed(11);
    vnstl::vector<vnstl::vector<Symbol>> orders;
    for (int draw = 0; draw < 4; ++draw) {
        vnstl::vector<Symbol> order;
        m_Factory.ConstructGoalList(Symbol(GoalFactory::kGoalBucket), order);
        // Ten, not eleven: the goal from the parallel bucket must stay out.
        ASSERT_EQ(order.size(), 10u);
        EXPECT_EQ(order[0], Symbol("GOAL_T_2"));
        EXPECT_EQ(order[1], Symbol("GOAL_T_5"));
        EXPECT_EQ(order[2], Symbol("GOAL_T_7"));
        vnstl::vector<Symbol> rest(order.begin() + 3, order.end());
        // Sorting undoes the shuffle, so the comparison shows that all seven other goals are there
        // exactly once, whatever order was drawn.
        std::sort(rest.begin(), rest.end(), [this](const Symbol& a, const Symbol& b) { return m_Factory.SortByIndex(a, b); });
        EXPECT_EQ(rest, (vnstl::vector<Symbol>{ Symbol("GOAL_T_0"), Symbol("GOAL_T_1"), Symbol("GOAL_T_3"),
                                                Symbol("GOAL_T_4"), Symbol("GOAL_T_6"), Symbol("GOAL_T_8"),
                                                Symbol("GOAL_T_9") }));
        orders.push_back(order);
    }
    // Seven goals have 5040 orders, so three later draws that all equal the first would mean that
    // nothing is shuffled.
    EXPECT_TRUE(std::any_of(orders.begin() + 1, orders.end(), [&](const auto& order) { return order != orders[0]; }));
    vnstl::vector<Symbol> none;
    // Unlike the list queries, where an empty bucket stands for all of them, here it matches no
    // goal.
    m_Factory.ConstructGoalList(Symbol(), none);
    EXPECT_TRUE(none.empty()) << "the bucket is compared exactly";
}

} // namespace
} // namespace qf::app
