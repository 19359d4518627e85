// The goal-list migrations over a test goal set: the two fixes guarded by
// "goal_version", new goals placed behind the tutorial run and shuffled into
// the rest, the refill of an empty order, achievements, and the tutorial run
// sorted by release without losing or doubling an entry.
#include "savegame/SaveGame.h"

#include "savegame/SaveGameMigrationTestSupport.h"
#include "maz/MAZDescription.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using test::SaveMigrationTest;

using GoalMigration = SaveMigrationTest;

using GoalIds = std::vector<std::string>;

// The object is a handle into the open save, so writes through it change the game that the
// migrations then work on.
serialization::Object GoalData(SaveGame& game)
{
    return game.GetRoot().GetObject("goal_data");
}

Symbol CurrentGoal(SaveGame& game)
{
    return GoalData(game).GetArray("goal_list").GetObject(0).Get<Symbol>("goalid", Symbol());
}

void SetCurrentGoal(SaveGame& game, const char* id)
{
    GoalData(game).GetArray("goal_list").GetObject(0).Set("goalid", Symbol(id));
}

// The ids become strings, so that a failed comparison prints readable names and the expected lists
// can be written as literals.
GoalIds Ids(const serialization::Array& array)
{
    GoalIds ids;
    for (int i = 0; i < array.Size(); ++i)
        ids.emplace_back(array.GetObject(i).Get<Symbol>("goalid", Symbol()).c_str());
    return ids;
}

// The entries from a position on, without regard to order: a shuffle makes their order random,
// while a multiset still notices a lost or doubled goal. The start is clamped to the length, so a
// list that is too short gives an empty set instead of an iterator past the end.
std::multiset<std::string> Tail(const GoalIds& ids, size_t from)
{
    return std::multiset<std::string>(ids.begin() + std::ptrdiff_t(std::min(from, ids.size())), ids.end());
}

// The v01 save holds the retired goal twice in its order and once as the current goal, which shows
// that the first entry and slot zero change while the later entry stays.
TEST_F(GoalMigration, UpdateFromVersion1ReplacesTheRetiredGoalOnceInTheOrderAndInSlotZero)
{
    std::unique_ptr<SaveGame> game = OpenWithoutInit("v01");
    ASSERT_EQ(CurrentGoal(*game), Symbol("GOAL_BUYHOUSE_1_QUALITY"));
    SaveGameMigration(*game).UpdateGoalsFromVersion1();
    EXPECT_EQ(game->GetRoot().Get<int32_t>("goal_version", 0), 2);
    EXPECT_EQ(GoalOrder(*game),
              (GoalIds { "GOAL_TUTE_V1_A", "GOAL_ZEBCOUNT_3", "GOAL_REPEAT_V1", "GOAL_BUYHOUSE_1_QUALITY" }));
    EXPECT_EQ(CurrentGoal(*game), Symbol("GOAL_ZEBCOUNT_3"));

    // Guarded by the goal version: a second run leaves the second entry.
    SaveGameMigration(*game).UpdateGoalsFromVersion1();
    // With goal_version now 2 the second call returns at its guard. Without the guard it would
    // find the remaining entry and replace that as well.
    EXPECT_EQ(GoalOrder(*game).back(), "GOAL_BUYHOUSE_1_QUALITY");
}

TEST_F(GoalMigration, UpdateFromVersion2RecountsCareerWatchersOnlyUnderACareerGoal)
{
    // A current goal with the career count expected under it. An ordinary goal and an empty id
    // must both leave the stored count at 0.
    struct Case {
        const char* m_Current;
        int32_t m_Expected;
    };
    for (const Case c : { Case { "GOAL_CAREERS_V2", 2 }, Case { "GOAL_ZEBCOUNT_3", 0 }, Case { "", 0 } }) {
        std::unique_ptr<SaveGame> game = OpenWithoutInit("v01");
        // Version 2 gets past the guard of the update under test and makes the version 1 fix
        // return at once.
        game->GetRoot().Set<int32_t>("goal_version", 2);
        // Only the goal update is under test: no layout step runs.
        game->SetCurrentSaveVersion(SaveGame::kCurrentSaveVersion);
        SetCurrentGoal(*game, c.m_Current);
        serialization::Array zebs = game->GetRoot().GetArray("zebs");
        // The ages are written before the initialisation, because the records that the recount
        // reads are built from this data.
        for (int i = 0; i < zebs.Size(); ++i)
            zebs.GetObject(i).GetObject("event_extra").GetOrCreateObject("maz_description").Set(
                "age", Symbol(MAZDescription::AgeAdult));
        // The counts need the Zeb and house records: the initialisation runs
        // the update after building them. The layout is marked current so
        // that no version step rewrites the event data set above.
        game->SetCurrentSaveVersion(SaveGame::kCurrentSaveVersion);
        game->Init(false);
        // The version rises to 3 in the cases without a recount as well, since the update stores
        // it before looking at the current goal.
        EXPECT_EQ(game->GetRoot().Get<int32_t>("goal_version", 0), 3) << c.m_Current;
        // The default of -1 tells a missing field from a count of 0.
        EXPECT_EQ(GoalData(*game).GetArray("watcher_list").GetObject(0).Get<int32_t>("current_count", -1),
                  c.m_Expected)
            << c.m_Current;
    }
}

TEST_F(GoalMigration, AddGoalsPlacesTutorialsBehindTheRunAndShufflesTheRestIntoTheGoalsToCome)
{
    std::unique_ptr<SaveGame> game = OpenWithoutInit("v04");
    // [T1, T2, A, B] with the new goals [T3, C, D] of release 3.
    SetGoalOrder(*game, { "GOAL_TUTE_V1_A", "GOAL_TUTE_V1_B", "GOAL_REPEAT_V1", "GOAL_BUYHOUSE_1_QUALITY" });
    // T3 takes index 2 and sends the repeatable goal to the back; the two other new goals are then
    // shuffled with the two old ones.
    SaveGameMigration(*game).AddGoalsFromVersion(3);
    const GoalIds order = GoalOrder(*game);
    ASSERT_EQ(order.size(), 7u);
    // The run is compared in exact order because the shuffle starts behind it; the remaining four
    // goals are compared as a set.
    EXPECT_EQ(GoalIds(order.begin(), order.begin() + 3), (GoalIds { "GOAL_TUTE_V1_A", "GOAL_TUTE_V1_B", "GOAL_TUTE_V3" }));
    EXPECT_EQ(Tail(order, 3), (std::multiset<std::string> { "GOAL_REPEAT_V1", "GOAL_BUYHOUSE_1_QUALITY",
                                                            "GOAL_NEW_V3_A", "GOAL_NEW_V3_B" }));
}

// The refill takes place before the new goals are added, so the new tutorial ends up at the front
// although the order was empty.
TEST_F(GoalMigration, AddGoalsOnAnEmptyOrderRefillsItWithRepeatableGoalsOfEarlierReleases)
{
    std::unique_ptr<SaveGame> game = OpenWithoutInit("v04");
    SetGoalOrder(*game, {});
    SaveGameMigration(*game).AddGoalsFromVersion(3);
    const GoalIds order = GoalOrder(*game);
    // Eight entries: five repeatable goals of earlier releases, and the tutorial and two ordinary
    // goals of release 3.
    ASSERT_EQ(order.size(), 8u);
    EXPECT_EQ(order.front(), "GOAL_TUTE_V3") << "the new tutorial stands before the refilled goals";
    // Once-only and tutorial goals of earlier releases are not re-added.
    EXPECT_EQ(Tail(order, 1), (std::multiset<std::string> { "GOAL_BUYHOUSE_1_QUALITY", "GOAL_ZEBCOUNT_3",
                                                            "GOAL_REPEAT_V1", "GOAL_PLAIN_V2", "GOAL_CAREERS_V2",
                                                            "GOAL_NEW_V3_A", "GOAL_NEW_V3_B" }));
}

TEST_F(GoalMigration, InsertAfterLastTuteTakesThePlaceOfTheFirstGoalAfterTheRun)
{
    struct Case {
        std::vector<const char*> m_Order;
        GoalIds m_Expected;
    };
    // The first case has an undefined entry inside the run, which does not end it: the new goal
    // takes index 2 and the repeatable goal moves to the back. The second has no goal behind the
    // run and the third no entry at all, so both simply append.
    const Case cases[] = {
        { { "GOAL_TUTE_V1_A", "GOAL_UNDEFINED_X", "GOAL_REPEAT_V1", "GOAL_ZEBCOUNT_3" },
          { "GOAL_TUTE_V1_A", "GOAL_UNDEFINED_X", "GOAL_TUTE_V4", "GOAL_ZEBCOUNT_3", "GOAL_REPEAT_V1" } },
        { { "GOAL_TUTE_V1_A", "GOAL_TUTE_V1_B" }, { "GOAL_TUTE_V1_A", "GOAL_TUTE_V1_B", "GOAL_TUTE_V4" } },
        { {}, { "GOAL_TUTE_V4" } },
    };
    for (const Case& c : cases) {
        std::unique_ptr<SaveGame> game = OpenWithoutInit("v04");
        SetGoalOrder(*game, c.m_Order);
        // The function takes the array by value; reading the result through this same handle shows
        // that both refer to one stored array.
        const serialization::Array order = GoalData(*game).GetArray("goal_order");
        SaveGameMigration::InsertAfterLastTute(order, Symbol("GOAL_TUTE_V4"));
        EXPECT_EQ(Ids(order), c.m_Expected);
    }
}

TEST_F(GoalMigration, AchievementsOfAReleaseAreAppendedToTheNewOnes)
{
    std::unique_ptr<SaveGame> game = OpenWithoutInit("v20");
    serialization::Object root = game->GetRoot();
    ASSERT_FALSE(root.GetObject("achievement_data").IsValid());
    // Adding a release to a save without achievement data must not create the object, since its
    // presence would make AddAchievements return early.
    SaveGameMigration(*game).AddAchievementsFromVersion(8);
    EXPECT_FALSE(root.GetObject("achievement_data").IsValid()) << "nothing to append to";

    SaveGameMigration(*game).AddAchievements();
    const serialization::Object data = root.GetObject("achievement_data");
    ASSERT_TRUE(data.IsValid());
    EXPECT_EQ(Ids(data.GetArray("goal_new")), (GoalIds { "ACHIEVEMENT_V1_A", "ACHIEVEMENT_V1_B" }));
    EXPECT_EQ(data.GetArray("goal_list").Size(), 0);
    // An empty list has no entry to inspect, so the struct name is looked up through the array's
    // element type: goal_list holds full goals, unlike the order lists.
    EXPECT_STREQ(game->GetDatabase().GetStruct(data.GetArray("goal_list").GetElementType().m_Parameter).GetName(),
                 "Goal");
    EXPECT_EQ(data.GetArray("goal_complete").Size(), 0);
    SaveGameMigration(*game).AddAchievementsFromVersion(8);
    // The test goal set has no achievement of release 5, so this call adds nothing and the list
    // ends at three entries.
    SaveGameMigration(*game).AddAchievementsFromVersion(5);
    EXPECT_EQ(Ids(data.GetArray("goal_new")), (GoalIds { "ACHIEVEMENT_V1_A", "ACHIEVEMENT_V1_B", "ACHIEVEMENT_V8" }));
}

TEST_F(GoalMigration, AddAchievementsDropsWatchersWithoutAnIdUnlessTheSaveHasAchievements)
{
    for (const bool hasAchievements : { false, true }) {
        std::unique_ptr<SaveGame> game = OpenWithoutInit("v04");
        serialization::Array watchers = GoalData(*game).GetArray("watcher_list");
        // Growing the list adds two entries without an id. The last one is given a watcher type,
        // which shows that the id alone decides about removal.
        watchers.Resize(3);
        watchers.GetObject(2).Set("watcher_type", Symbol("WATCHERTYPE_MONEYSPENT"));
        // An empty object is enough to make the migration return, so the three watchers stay and
        // goal_new is not created.
        if (hasAchievements)
            game->GetRoot().Set("achievement_data", game->GetDatabase().CreateObject());
        SaveGameMigration(*game).AddAchievements();
        EXPECT_EQ(watchers.Size(), hasAchievements ? 3 : 1);
        EXPECT_EQ(watchers.GetObject(0).Get<Symbol>("watcherid", Symbol()), Symbol("GOAL_CAREERS_V2"));
        EXPECT_EQ(game->GetRoot().GetObject("achievement_data").GetArray("goal_new").IsValid(), !hasAchievements);
    }
}

TEST_F(GoalMigration, SortTuteGoalsOrdersTheRunByReleaseAndKeepsPassedOverEntriesInPlace)
{
    // The order and current goal before the sort, and both after it. An empty id stands for no
    // current goal.
    struct Case {
        const char* m_Name;
        std::vector<const char*> m_Order;
        const char* m_Current;
        GoalIds m_Expected;
        const char* m_CurrentAfter;
    };
    // In the first case the scan stops at the repeatable goal at index 3, so the tutorial behind
    // it stays at index 4 despite its low release. In the fourth, the head's release 1 is below
    // the current goal's 4, so that goal enters at index 2 and slot zero is emptied. In the last,
    // the head's release 2 is not below 1, and the current goal stays.
    const Case cases[] = {
        { "versions 3, 1, 2", { "GOAL_TUTE_V3", "GOAL_TUTE_V1_A", "GOAL_TUTE_V2", "GOAL_REPEAT_V1", "GOAL_TUTE_V1_B" },
          "GOAL_REPEAT_V1",
          { "GOAL_TUTE_V1_A", "GOAL_TUTE_V2", "GOAL_TUTE_V3", "GOAL_REPEAT_V1", "GOAL_TUTE_V1_B" }, "GOAL_REPEAT_V1" },
        { "equal versions stay in order", { "GOAL_TUTE_V2", "GOAL_TUTE_V1_B", "GOAL_TUTE_V1_A", "GOAL_ZEBCOUNT_3" }, "",
          { "GOAL_TUTE_V1_B", "GOAL_TUTE_V1_A", "GOAL_TUTE_V2", "GOAL_ZEBCOUNT_3" }, "" },
        // An undefined entry in the run keeps its place; nothing is doubled.
        { "undefined entry", { "GOAL_TUTE_V3", "GOAL_UNDEFINED_X", "GOAL_TUTE_V1_A", "GOAL_ZEBCOUNT_3" }, "",
          { "GOAL_TUTE_V1_A", "GOAL_UNDEFINED_X", "GOAL_TUTE_V3", "GOAL_ZEBCOUNT_3" }, "" },
        { "current tutorial joins the run",
          { "GOAL_TUTE_V1_A", "GOAL_TUTE_V2", "GOAL_TUTE_V5", "GOAL_ZEBCOUNT_3" }, "GOAL_TUTE_V4",
          { "GOAL_TUTE_V1_A", "GOAL_TUTE_V2", "GOAL_TUTE_V4", "GOAL_TUTE_V5", "GOAL_ZEBCOUNT_3" }, "" },
        { "current tutorial of a lower release stays",
          { "GOAL_TUTE_V2", "GOAL_TUTE_V5", "GOAL_ZEBCOUNT_3" }, "GOAL_TUTE_V1_A",
          { "GOAL_TUTE_V2", "GOAL_TUTE_V5", "GOAL_ZEBCOUNT_3" }, "GOAL_TUTE_V1_A" },
    };
    for (const Case& c : cases) {
        std::unique_ptr<SaveGame> game = OpenWithoutInit("v04");
        SetGoalOrder(*game, c.m_Order);
        SetCurrentGoal(*game, c.m_Current);
        SaveGameMigration(*game).SortTuteGoalsByVersion();
        EXPECT_EQ(GoalOrder(*game), c.m_Expected) << c.m_Name;
        EXPECT_EQ(CurrentGoal(*game), Symbol(c.m_CurrentAfter)) << c.m_Name;
    }
}

} // namespace
} // namespace qf::app
