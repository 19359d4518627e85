// The goal checks against the definitions the content step publishes: the
// shipped goal databases pass them whole, and a database with one goal
// failing each check (and a twin passing it) is sorted as the checks say.
#include "savegame/GoalFactory.h"
#include "savegame/GoalFactoryTestSupport.h"

#include "savegame/GameDefinitionsTestSupport.h"
#include "savegame/SaveGameTestSupport.h"
#include "data/DataTableTestSupport.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "symbols/UpdatableDatabase.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

namespace qf::app {
namespace {

// Fixture whose goals are judged against real game definitions. The base class prepares the save
// game, and the definitions scope then has to leave a factory instance behind, which the
// shipped-database test queries.
class GoalFactoryContentTest : public test::SaveGameTest {
protected:
    // The base goes first and the definitions come up on top of it. A fatal failure here makes
    // gtest skip the test body, so the tests may dereference the instance unchecked.
    void SetUp() override
    {
        test::SaveGameTest::SetUp();
        m_Definitions.emplace();
        ASSERT_NE(GoalFactory::GetInstance(), nullptr);
    }
    // Undoes SetUp in reverse, so the definitions go while the base is still up. gtest calls this
    // after a failed SetUp too; resetting an empty optional does nothing.
    void TearDown() override
    {
        m_Definitions.reset();
        test::SaveGameTest::TearDown();
    }

    // Optional so that construction waits for SetUp; a plain member would be built with the
    // fixture, before the base has run its own SetUp.
    std::optional<test::ScopedGameDefinitions> m_Definitions;
};

TEST_F(GoalFactoryContentTest, ShippedGoalDatabasesPassEveryCheck)
{
    const GoalFactory& factory = *GoalFactory::GetInstance();
    struct Bucket {
        const char* m_Bucket;
        const char* m_DataSet;
    };
    const Bucket buckets[] = { { GoalFactory::kGoalBucket, GoalFactory::kGoalDataSet },
                               { GoalFactory::kAchievementBucket, GoalFactory::kAchievementDataSet },
                               { GoalFactory::kParallelBucket, GoalFactory::kParallelDataSet } };
    for (const Bucket& bucket : buckets) {
        SCOPED_TRACE(bucket.m_DataSet);
        // The file is opened a second time, apart from the factory, so the expected ids come from
        // the data itself and a goal the factory turned away shows up as missing.
        serialization::Database shipped(CString((std::string("/published/data/") + bucket.m_DataSet + ".sb").c_str()));
        const serialization::Array entries = shipped.GetRoot().GetArray("goals");
        // Without this an empty or unread array would let the loop below pass with nothing
        // compared.
        ASSERT_GT(entries.Size(), 0);
        for (int index = 0; index < entries.Size(); ++index) {
            const Symbol id = entries.GetObject(index).Get<Symbol>("goalid", Symbol());
            // Only goals that pass their checks enter the map, so null is how a rejected entry
            // shows.
            const Goal* goal = factory.GetGoal(id);
            ASSERT_NE(goal, nullptr) << id.c_str() << " failed its checks";
            EXPECT_EQ(goal->GetBucket(), Symbol(bucket.m_Bucket));
            // The index is the position in the goal's own array. An id used twice would fail here
            // or on the bucket, because the first definition keeps its values.
            EXPECT_EQ(goal->m_Index, index);
        }
    }

    const Symbol main(GoalFactory::kGoalBucket);
    for (int32_t version = 1; version <= 12; ++version) {
        // A new vector for each version: the query appends, so a shared one would stay filled
        // after version 1 and hide an empty version 2.
        vnstl::vector<Symbol> goals;
        factory.GetGoalListWithVersion(main, version, goals);
        EXPECT_FALSE(goals.empty()) << "version " << version;
    }
    vnstl::vector<Symbol> order;
    factory.ConstructGoalList(main, order);
    // The tutorial goals in index order. Only this prefix of the order can be compared, since the
    // goals after it are shuffled.
    const char* tutorials[] = { "GOAL_TUTE_USE_TOILET", "GOAL_TUTE_BUY_TOILET",    "GOAL_TUTE_BUY_STEREO",
                                "GOAL_TUTE_KICK_TRASHCAN", "GOAL_TUTE_ADD_ZEB",   "GOAL_TUTE_BUY_BED",
                                "GOAL_TUTE_BUILD_WORK", "GOAL_TUTE_GET_1_JOB",     "GOAL_TUTE_CHECKMAIL",
                                "GOAL_TUTE_WHISTLEFORZEB" };
    // Strictly greater: it keeps the indexing below in range and also demands at least one goal
    // that is no tutorial.
    ASSERT_GT(order.size(), std::size(tutorials));
    for (size_t index = 0; index < std::size(tutorials); ++index)
        EXPECT_EQ(order[index], Symbol(tutorials[index]));

    // Both chains link a set defined later in its array.
    const GoalSet* tutorial = factory.GetGoal(Symbol("GOAL_TUTE_USE_TOILET"))->GetGoalSet();
    // The factory offers no look-up for sets, so a set is reached through one of its goals and the
    // chain is followed from there.
    ASSERT_TRUE(tutorial && tutorial->m_NextSet && tutorial->m_NextSet->m_NextSet);
    EXPECT_EQ(tutorial->m_NextSet->m_ID, Symbol("SET_TOWN_1"));
    EXPECT_EQ(tutorial->m_NextSet->m_NextSet->m_ID, Symbol("SET_TOWN_2"));
    EXPECT_EQ(tutorial->m_GoalCount, int(std::size(tutorials)));
    const GoalSet* event = factory.GetGoal(Symbol("PGOAL_EVENT_FOUNTAIN"))->GetGoalSet();
    ASSERT_TRUE(event && event->m_NextSet);
    EXPECT_EQ(event->m_NextSet->m_ID, Symbol("SET_PARALLEL_FINALE"));
    EXPECT_EQ(factory.GetGoal(Symbol("PGOAL_EVENT_ALL"))->m_GoalType, CompleteCollection);
}

// Each table row yields two goals, one ending in _FAILS and one in _PASSES. They are written to a
// file and loaded into a separate factory to see which enter the map; each entry is then read once
// more by hand to compare the logged text.
TEST_F(GoalFactoryContentTest, EachCheckRejectsItsFailingGoalAndAcceptsItsTwin)
{
    struct Case {
        // Goes into the ids of both goals, which is how a goal is matched to its row again when
        // messages are compared.
        int m_Check;
        const char* m_Type;
        // Also decides where the value is written: a WATCHERTYPE_ name becomes the watcher's type,
        // focus_array, focus_int and zeb_required go into the extra, and the others are symbols on
        // the goal itself.
        const char* m_Key;
        const char* m_Failing;
        // "{own}" stands for the goal's own id, so check 8 passes with GOAL_T_CHECK_8_PASSES as
        // its conditional. Null writes no value.
        const char* m_Passing;
        // Text of the failing goal's message; empty for a check without one.
        const char* m_Message;
    };
    // {id} stands for the failing goal's id. The watcher rows put the value
    // into the watcher's conditional, "focus_array" rows into the extra.
    const Case cases[] = {
        { 1, "Watcher", "focus_object_req", "OBJECT_T_MISSING", "OBJECT_DOG",
          "The focus object OBJECT_T_MISSING on goal {id} doesn't exist" },
        { 2, "Watcher", "focus_action_req", "ACTION_T_MISSING", "ACTION_IDLE",
          "The focus action ACTION_T_MISSING on goal {id} doesn't exist" },
        { 3, "Watcher", "description", "STRING_T_MISSING", "STRING_GOAL_TUTE_USE_TOILET_DESC",
          "The description STRING_T_MISSING on goal {id} doesn't exist" },
        { 4, "Watcher", "WATCHERTYPE_BUYOBJECT", "OBJECT_T_MISSING", "OBJECT_CHAIR_WOOD",
          "The watcher conditional object OBJECT_T_MISSING on goal {id} doesn't exist" },
        { 5, "Watcher", "WATCHERTYPE_ZEBSHAVECAREERX", "CAREER_T_MISSING", "CAREER_CHEF",
          "The watcher conditional career CAREER_T_MISSING on goal {id} doesn't exist" },
        { 6, "Watcher", "WATCHERTYPE_XZEBSDOINGACTION", "ACTION_T_MISSING", "ACTION_CLUB_DANCE",
          "The watcher conditional action ACTION_T_MISSING on goal {id} doesn't exist" },
        { 7, "Watcher", "WATCHERTYPE_RELATIONSHIP", "RELATIONSHIP_T_MISSING", "RELATIONSHIP_FRIEND",
          "The watcher conditional relationship RELATIONSHIP_T_MISSING on goal {id} doesn't exist" },
        { 8, "BuyObject", "WATCHERTYPE_MULTICOMPLETE", "", "{own}",
          "The watcher conditional goal id  on goal {id} is not set correctly." },
        { 9, "Watcher", "WATCHERTYPE_COLLECTIBLES", "HOBBY_T_MISSING", "HOBBY_DIVING",
          "The watcher conditional collection for HOBBY_T_MISSING on goal {id} doesn't exist" },
        { 10, "BuyObject", "WATCHERTYPE_MONEYSPENT", nullptr, nullptr, "" },
        { 11, "CareerOrHobbyLevel", "focus_int", "4", "3", "" },
        { 12, "ZebWithRelationships", "focus_array", "RELATIONSHIP_T_MISSING", "RELATIONSHIP_FRIEND",
          "focus relationship array 1 (RELATIONSHIP_T_MISSING) on goal {id} doesn't exist" },
        { 13, "BuyHouseQuality", "focus_array", "HOUSE_T_MISSING", "HOUSE_PLAYER_HOME",
          "focus object array 1 (HOUSE_T_MISSING) on goal {id} doesn't exist" },
        { 14, "Watcher", "zeb_required", "OBJECT_CAT", nullptr, "" },
    };

    test::GoalDatabaseBuilder builder;
    // The object is taken by value, yet what is set on it lands in the builder's database.
    const auto fill = [](serialization::Object goal, const Case& c, const char* value, const std::string& id) {
        const std::string key = c.m_Key;
        if (key.rfind("WATCHERTYPE_", 0) == 0) {
            const std::string conditional = value && std::string(value) == "{own}" ? id : (value ? value : "");
            // An empty conditional is left out altogether. That is check 8's failing goal, and why
            // its message has two spaces where the id would stand.
            test::GoalDatabaseBuilder::SetWatcher(goal, c.m_Key, conditional.empty() ? nullptr : conditional.c_str());
        } else if (key == "focus_array") {
            // The empty first element is skipped by the check, so the value sits at position 1,
            // the number the messages give.
            test::GoalDatabaseBuilder::SetFocusArray(goal, { "", value });
        } else if (key == "focus_int") {
            // Level 3 passes and level 4 fails for the same hobby, so the pair sits on both sides
            // of the upper limit.
            serialization::Object extra = goal.GetOrCreateObject("extra");
            extra.Set("focus_symbol", "HOBBY_FISHING");
            extra.Set<int32_t>("focus_int", std::stoi(value));
        } else if (key == "zeb_required") {
            if (value)
                goal.GetOrCreateObject("extra").Set("zeb_required", value);
        } else {
            goal.Set(c.m_Key, Symbol(value));
        }
    };
    for (const Case& c : cases) {
        const std::string failing = "GOAL_T_CHECK_" + std::to_string(c.m_Check) + "_FAILS";
        const std::string passing = "GOAL_T_CHECK_" + std::to_string(c.m_Check) + "_PASSES";
        fill(builder.AddGoal(failing.c_str(), c.m_Type), c, c.m_Failing, failing);
        // Check 10's twin is the watcher goal without a goal type.
        fill(builder.AddGoal(passing.c_str(), c.m_Check == 10 ? "Watcher" : c.m_Type), c, c.m_Passing, passing);
    }
    // A career, rather than a hobby, and a name that is neither.
    serialization::Object career = builder.AddGoal("GOAL_T_CHECK_11_CAREER_PASSES", "CareerOrHobbyLevel");
    career.GetOrCreateObject("extra").Set("focus_symbol", "CAREER_CHEF");
    // Ends in _FAILS but belongs to no row, so only its absence from the map is tested, not its
    // message.
    builder.AddGoal("GOAL_T_CHECK_11_UNKNOWN_FAILS", "CareerOrHobbyLevel")
        .GetOrCreateObject("extra")
        .Set("focus_symbol", "CAREER_T_MISSING");
    ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/goal_checks.sb", test::DatabaseImage(builder.GetDatabase())));

    UpdatableDatabase database{ CString("goal_checks") };
    ASSERT_TRUE(database.Reload(CString("/tmp/goal_checks.sb")));
    // Declared after the database and so destroyed before it: goals keep using the extra objects
    // of the database they were read from.
    GoalFactory factory;
    factory.UpdateDatabase(Symbol("GOALBUCKET_T_CHECKS"), database, true);

    // Bound to the same database, because its enums are stored in another order than the program's
    // and have to be translated for the manual read.
    GoalFactory::SerializationContext context = factory.BindContext(database, false);
    const serialization::Array entries = database.GetRoot().GetArray("goals");
    for (int index = 0; index < entries.Size(); ++index) {
        const serialization::Object entry = entries.GetObject(index);
        const std::string id = entry.Get<Symbol>("goalid", Symbol()).c_str();
        SCOPED_TRACE(id);
        // The length test keeps the subtraction from wrapping on a short id; six is the length of
        // "_FAILS".
        const bool fails = id.size() > 6 && id.compare(id.size() - 6, 6, "_FAILS") == 0;
        EXPECT_EQ(factory.GetGoal(Symbol(id.c_str())) == nullptr, fails);

        // The message of the failing goal, read again outside the factory.
        Goal goal;
        // Set before the checks run, since their messages name the goal by this id.
        goal.m_ID = Symbol(id.c_str());
        context.m_Entry = entry;
        factory.DeserializeGoal(goal, context);
        std::ostringstream log;
        ValidateFocusItems(goal, log);
        if (!fails) {
            EXPECT_EQ(log.str(), "");
            continue;
        }
        for (const Case& c : cases) {
            if (id != "GOAL_T_CHECK_" + std::to_string(c.m_Check) + "_FAILS")
                continue;
            std::string expected = c.m_Message;
            const size_t at = expected.find("{id}");
            if (at != std::string::npos)
                expected.replace(at, 4, id);
            // The whole log is compared, so a second check that also fired would be noticed. A row
            // without a message expects silence, not a blank line.
            EXPECT_EQ(log.str(), expected.empty() ? expected : expected + "\n");
        }
    }
}

} // namespace
} // namespace qf::app
