// Town-value milestones: the cursor, the next reward and the milestones
// granted to the game scene as the town value grows.
#include "data/TownValueRewardData.h"

#include "DataTableTestSupport.h"
#include "RecordingSceneGame.h"
#include "TestAppEngine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

namespace qf::app {

// Readable failures: the milestone's fields, not its bytes.
void PrintTo(const TownValueReward& reward, std::ostream* out)
{
    *out << "{at " << reward.m_At << ", lsp " << reward.m_GiveLsp << ", zebcoins " << reward.m_GiveZebcoins << "}";
}
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in qf::app, the
// namespace that encloses the printed type.
void PrintTo(const RecordingSceneGame::ReceivedReward& received, std::ostream* out)
{
    *out << "{new value " << received.m_NewTownValue << ", ";
    PrintTo(received.m_Reward, out);
    *out << "}";
}

} // namespace qf::app

namespace {

using qf::app::RecordingSceneGame;
using qf::app::TestAppEngine;
using qf::app::TownValueReward;
using qf::app::TownValueRewardData;
namespace serialization = qf::serialization;
namespace test = qf::app::test;

// The same value as the sentinel's "at", which makes it the edge where a real milestone and the
// sentinel compare equal.
constexpr int kLargestInt = 2147483647;

// Writes "/published/data/townvalue_rewards_test.sb" with milestones at
// `ats`; each gives at / 100 lifestyle points and at Zebcoins.
void WriteMilestones(const std::vector<int>& ats)
{
    test::DataSetFolders::Get().Reset();
    serialization::Database database;
    serialization::Array rewards = test::MakeRecords(database.GetRoot(), "rewards", int(ats.size()));
    for (size_t index = 0; index < ats.size(); ++index) {
        serialization::Object reward = rewards.GetOrCreateObject(int(index));
        reward.Set("at", ats[index]);
        // Integer division: a milestone at 50 gives 0 lifestyle points, one at 300 gives 3.
        reward.Set("give_lsp", ats[index] / 100);
        reward.Set("give_zebcoins", ats[index]);
    }
    test::WriteShippedTable("townvalue_rewards_test", database);
}

// The record expected back for a milestone that WriteMilestones wrote. Both use the same formulas,
// so a change to one needs the same change in the other.
TownValueReward Milestone(int at)
{
    return TownValueReward{at, at / 100, at};
}

// Each case gets its own file contents, scene and data object, so the cursor starts at 0 and no
// grant carries over from the case before.
TEST(TownValueRewardData, EveryMilestoneAnIncreaseCrossesIsGrantedInOrder)
{
    struct Case {
        const char* m_Name;
        std::vector<int> m_Milestones;
        // Increases (old, new), in order.
        std::vector<std::pair<int, int>> m_Increases;
        // Every grant: the new value and the milestone's "at".
        std::vector<std::pair<int, int>> m_Granted;
        // GetNextReward after the increases, for this town value.
        int m_NextFor;
        // Compared whole, gifts included, so the sentinel is told apart from a real milestone at
        // the largest int.
        TownValueReward m_Next;
    };
    // In "one at a time", 0 to 150 grants 100 with new value 150; 150 to 350 then crosses 200 and
    // 300, and both grants carry 350. In "reaching a milestone exactly", 99 to 100 grants 100, 100
    // to 199 grants nothing and 199 to 200 grants 200. The cursor is then 2, so asking for town
    // value 0 still gives the sentinel.
    const Case cases[] = {
        {"two milestones in one increase", {100, 200}, {{50, 250}}, {{250, 100}, {250, 200}}, 250,
         TownValueRewardData::kSentinel},
        {"nothing left to pass", {100, 200}, {{50, 250}, {250, 260}}, {{250, 100}, {250, 200}}, 260,
         TownValueRewardData::kSentinel},
        {"between milestones", {100, 200}, {{150, 180}}, {}, 180, Milestone(200)},
        {"reaching a milestone exactly", {100, 200}, {{99, 100}, {100, 199}, {199, 200}}, {{100, 100}, {200, 200}},
         0, TownValueRewardData::kSentinel},
        {"one at a time", {100, 200, 300}, {{0, 150}, {150, 350}}, {{150, 100}, {350, 200}, {350, 300}}, 0,
         TownValueRewardData::kSentinel},
        {"a decrease grants nothing", {100}, {{90, 50}}, {}, 50, Milestone(100)},
        {"up to the largest int", {100, kLargestInt}, {{0, kLargestInt}}, {{kLargestInt, 100}, {kLargestInt, kLargestInt}},
         kLargestInt, TownValueRewardData::kSentinel},
        {"no milestones", {}, {{0, 1000}}, {}, 0, TownValueRewardData::kSentinel},
    };
    for (const Case& c : cases) {
        WriteMilestones(c.m_Milestones);
        TestAppEngine engine;
        RecordingSceneGame scene;
        // OnTownValueIncrease looks the scene up through the app engine on each call, so the scene
        // has to be set before the increases run.
        engine.SetSceneGame(&scene);
        TownValueRewardData data;
        data.LoadDatabase("/published/data/townvalue_rewards_test.sb");
        for (const auto& [oldValue, newValue] : c.m_Increases)
            data.OnTownValueIncrease(oldValue, newValue);

        std::vector<RecordingSceneGame::ReceivedReward> expected;
        for (const auto& [newValue, at] : c.m_Granted)
            expected.push_back({newValue, Milestone(at)});
        // Copied into a vector so that it can be compared with the expected list, order and length
        // included.
        const std::vector<RecordingSceneGame::ReceivedReward> received(scene.GetReceivedRewards().begin(),
                                                                       scene.GetReceivedRewards().end());
        EXPECT_EQ(received, expected) << c.m_Name;
        // Asked last, since GetNextReward moves the cursor itself and an earlier call could pass
        // milestones that an increase should grant.
        EXPECT_EQ(data.GetNextReward(c.m_NextFor), c.m_Next) << c.m_Name;
    }
}

// One data object serves all the cases, so their order matters: each starts from the cursor the
// one before left.
TEST(TownValueRewardData, NextRewardMovesTheCursorForwardOnlyAndStopsAtTheSentinel)
{
    WriteMilestones({100, 200});
    TownValueRewardData data;
    data.LoadDatabase("/published/data/townvalue_rewards_test.sb");
    struct Case {
        int m_TownValue;
        TownValueReward m_Next;
        int m_Cursor;
    };
    // The value 100 counts as reached, so the cursor steps to 1 and the answer is 200. The
    // following 50 still answers 200, because the search starts at the cursor and not at the first
    // record.
    const Case cases[] = {
        {50, Milestone(100), 0},
        {100, Milestone(200), 1},
        {50, Milestone(200), 1},  // the cursor never moves back
        {199, Milestone(200), 1},
        {200, TownValueRewardData::kSentinel, 2},
        // The sentinel's own value must not send the cursor past it for ever.
        {kLargestInt, TownValueRewardData::kSentinel, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(data.GetNextReward(c.m_TownValue), c.m_Next) << c.m_TownValue;
        // Read after GetNextReward, as that call is what moves the cursor.
        EXPECT_EQ(data.GetCursor(), c.m_Cursor) << c.m_TownValue;
    }
    EXPECT_EQ(TownValueRewardData::kSentinel, (TownValueReward{kLargestInt, 0, 0}));
}

TEST(TownValueRewardData, AnUpdatedTableIsSearchedFromItsFirstMilestone)
{
    WriteMilestones({100, 200});
    TownValueRewardData data;
    data.LoadDatabase("/published/data/townvalue_rewards_test.sb");
    // This passes both milestones and leaves the cursor at 2, the state the second load has to
    // undo.
    EXPECT_EQ(data.GetNextReward(250), TownValueRewardData::kSentinel);
    // The update adds milestones above and below the value reached.
    WriteMilestones({50, 300, 400});
    data.LoadDatabase("/published/data/townvalue_rewards_test.sb");
    EXPECT_EQ(data.GetCursor(), 0);
    // From cursor 0 the search passes 50 and stops at 300. Had the cursor stayed at 2, the answer
    // would be 400 and the milestone at 300 would be lost.
    EXPECT_EQ(data.GetNextReward(250), Milestone(300));
}

TEST(TownValueRewardData, TheLargestTownValueEndsOnTheSentinel)
{
    WriteMilestones({100});
    TestAppEngine engine;
    RecordingSceneGame scene;
    engine.SetSceneGame(&scene);
    TownValueRewardData data;
    data.LoadDatabase("/published/data/townvalue_rewards_test.sb");
    // The old value already covers the milestone at 100, so the cursor passes it without a grant
    // and the loop finds nothing left.
    data.OnTownValueIncrease(kLargestInt, kLargestInt);
    EXPECT_TRUE(scene.GetReceivedRewards().empty());
    EXPECT_EQ(data.GetNextReward(kLargestInt), TownValueRewardData::kSentinel);

    // Nothing loaded (and the shared instance before it loads): no milestones.
    TownValueRewardData empty;
    // An empty table counts as past its last milestone from the start, so neither the skipping nor
    // the granting loop runs.
    empty.OnTownValueIncrease(0, kLargestInt);
    EXPECT_TRUE(scene.GetReceivedRewards().empty());
    EXPECT_EQ(empty.GetNextReward(0), TownValueRewardData::kSentinel);
    ASSERT_NE(TownValueRewardData::GetInstance(), nullptr);
    EXPECT_EQ(TownValueRewardData::GetInstance(), TownValueRewardData::GetInstance());
}

// No engine or scene is set up here. The increase still moves the cursor past 100, so that
// milestone is used up without being handed to anyone.
TEST(TownValueRewardData, WithoutAGameSceneNothingIsGranted)
{
    WriteMilestones({100, 200});
    TownValueRewardData data;
    data.LoadDatabase("/published/data/townvalue_rewards_test.sb");
    data.OnTownValueIncrease(50, 150);
    EXPECT_EQ(data.GetNextReward(150), Milestone(200));
}

} // namespace
