// Newer "actions" files refresh the table in place: pointers handed out stay
// valid, actions a newer file drops keep reading their own data, phase copies
// keep their extra objects, and super types that now form a loop still end
// every walk.
#include "definitions/ActionFactory.h"
#include "definitions/ActionTestSupport.h"
#include "data/DataTableTestSupport.h"
#include "symbols/DataFileImageTestSupport.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

using test::ActionDatabaseBuilder;
using test::DataSetFolders;

// Runs one factory through two successive loads and checks the actions through pointers taken
// after the first, so a replaced action would show up as a changed pointer or wrong data. The file
// test writes database images into the shared data-set folders and applies them by path; the loop
// test hands the same in-memory database over twice. Those folders outlive a single test, so the
// fixture resets them before and after each one to keep a leftover newer file from being read.
class ActionFactoryReload : public ::testing::Test {
protected:
    void SetUp() override { DataSetFolders::Get().Reset(); }
    void TearDown() override { DataSetFolders::Get().Reset(); }
};

// One action is listed by both files, one only by the first and one only by the second, which
// covers refresh, retention and addition in a single reload.
TEST_F(ActionFactoryReload, NewerFileRefreshesInPlaceAndKeepsDroppedActionsReadable)
{
    ActionDatabaseBuilder first;
    serialization::Object kept = first.Add("ACTION_TEST_KEPT");
    kept.Set("description", "STRING_TEST_OLD");
    serialization::Object keptPhase = ActionDatabaseBuilder::AddPhase(kept, "PHASE_TEST_LOOP");
    keptPhase.GetOrCreateObject("phase_extra").Set("sound", "SOUND_TEST_OLD");
    serialization::Object dropped = first.Add("ACTION_TEST_DROPPED");
    ActionDatabaseBuilder::AddElement(dropped, "relationship_effects").Set("affect_friendship_amount", 4.5f);
    dropped.GetOrCreateObject("extra").Set("celebrate_action", "ACTION_TEST_KEPT");
    ActionDatabaseBuilder::AddPhase(dropped, "PHASE_TEST_DROPPED")
        .GetOrCreateObject("phase_extra")
        .Set("costume", "COSTUME_TEST_OLD");
    ASSERT_TRUE(DataSetFolders::Get().WriteShipped("actions", test::DatabaseImage(first.GetDatabase())));

    ActionFactory factory;
    factory.ApplyDatabaseUpdate(CString("/published/data/actions.sb"));
    const Action* keptAction = factory.GetAction(Symbol("ACTION_TEST_KEPT"));
    const Action* droppedAction = factory.GetAction(Symbol("ACTION_TEST_DROPPED"));
    ASSERT_TRUE(keptAction && droppedAction);
    // Copied by value before the reload, so its extra object still refers to the first database;
    // the sound is compared again once the second is current.
    const Phase heldCopy = keptAction->GetPhase(0);

    ActionDatabaseBuilder second;
    serialization::Object renewed = second.Add("ACTION_TEST_KEPT");
    renewed.Set("description", "STRING_TEST_NEW");
    ActionDatabaseBuilder::AddPhase(renewed, "PHASE_TEST_LOOP")
        .GetOrCreateObject("phase_extra")
        .Set("sound", "SOUND_TEST_NEW");
    // Its super type precedes it in the file, so the link resolves while this entry is being
    // added.
    second.Add("ACTION_TEST_ADDED", "ACTION_TEST_KEPT");
    ASSERT_TRUE(DataSetFolders::Get().WriteDownloaded("actions", test::DatabaseImage(second.GetDatabase())));
    factory.ApplyDatabaseUpdate(CString("/updates/actions.sb"));
    // The databases built here go away: only the factory's copies remain.
    first = ActionDatabaseBuilder();
    second = ActionDatabaseBuilder();

    EXPECT_EQ(factory.GetAction(Symbol("ACTION_TEST_KEPT")), keptAction) << "refreshed in place";
    EXPECT_EQ(keptAction->GetDescription(), Symbol("STRING_TEST_NEW"));
    EXPECT_EQ(keptAction->GetPhase(0).GetSound(), Symbol("SOUND_TEST_NEW"));
    EXPECT_EQ(heldCopy.GetSound(), Symbol("SOUND_TEST_OLD")) << "an earlier copy keeps its extra";
    EXPECT_EQ(factory.GetAction(Symbol("ACTION_TEST_ADDED"))->GetSuperAction(), keptAction);

    // The second file has no such entry, so these values can only come from the first database,
    // which the factory retains.
    ASSERT_EQ(factory.GetAction(Symbol("ACTION_TEST_DROPPED")), droppedAction);
    ASSERT_EQ(droppedAction->GetRelationshipEffectCount(), 1);
    EXPECT_EQ(droppedAction->GetRelationshipEffect(0).GetAffectFriendshipAmount(), 4.5f);
    EXPECT_EQ(droppedAction->GetExtra().Get<Symbol>("celebrate_action", Symbol()), Symbol("ACTION_TEST_KEPT"));
    EXPECT_EQ(droppedAction->GetPhase(0).GetCostume(), Symbol("COSTUME_TEST_OLD"));
    EXPECT_TRUE(factory.ValidateAction(*droppedAction));

    // A file that does not load leaves everything as it was.
    ASSERT_TRUE(DataSetFolders::Get().WriteDownloaded("actions_damaged", test::MakeDamagedDataFileImage()));
    // The call returns nothing, so the failed load is judged by the description still being the
    // second file's.
    factory.ApplyDatabaseUpdate(CString("/updates/actions_damaged.sb"));
    EXPECT_EQ(keptAction->GetDescription(), Symbol("STRING_TEST_NEW"));
}

TEST_F(ActionFactoryReload, SuperTypeLoopAfterAReloadEndsEveryWalk)
{
    // On the first load "A" comes before its super type and stays
    // unresolved; on the reload both resolve, into a loop.
    ActionDatabaseBuilder data;
    data.Add("ACTION_TEST_LOOP_A", "ACTION_TEST_LOOP_B");
    data.Add("ACTION_TEST_LOOP_B", "ACTION_TEST_LOOP_A");
    ActionFactory factory;
    ASSERT_TRUE(factory.ApplyDatabase(data.Get()));
    const Action* a = factory.GetAction(Symbol("ACTION_TEST_LOOP_A"));
    const Action* b = factory.GetAction(Symbol("ACTION_TEST_LOOP_B"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetSuperAction(), nullptr);
    // By now B is in the table, so A's missing link counts as an inconsistency.
    EXPECT_FALSE(factory.ValidateAction(*a));

    // Both ids are in the table from the first pass, so A finds B this time and the links run A,
    // B, A.
    ASSERT_TRUE(factory.ApplyDatabase(data.Get()));
    EXPECT_EQ(a->GetSuperAction(), b);
    EXPECT_EQ(b->GetSuperAction(), a);
    EXPECT_TRUE(factory.ValidateAction(*a)) << "the walk for a celebration ends";
    EXPECT_TRUE(factory.ValidateAction(*b));
    EXPECT_TRUE(a->IsType(Symbol("ACTION_TEST_LOOP_B")));
    // No action on the loop has this name, so the walk returns only because it is bounded.
    EXPECT_FALSE(a->IsType(Symbol("ACTION_TEST_ELSEWHERE")));
}

} // namespace
} // namespace qf::app
