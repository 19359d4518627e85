// The chat selection table read from a shipped file: elements in order with
// their chances, and a later entry of a trigger replacing an earlier one.
#include "definitions/ActionTestSupport.h"
#include "definitions/ChatSelectionData.h"
#include "data/DataTableTestSupport.h"
#include "game/Random.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

using test::ActionDatabaseBuilder;

// Builds a table in memory with two helpers, writes it out as a shipped file and reads it back
// through LoadDatabase. One local table serves the checks on replacement, weights and absent
// triggers. The same file then goes through AddDatabase, to check the shared table apart from the
// local one.
serialization::Object ChatTestEntry(serialization::Object root, const char* trigger)
{
    serialization::Object entry = ActionDatabaseBuilder::AddElement(root, "distributions");
    entry.Set("trigger", trigger);
    return entry;
}

void ChatTestElement(serialization::Object entry, const char* item, int chance)
{
    serialization::Object element = ActionDatabaseBuilder::AddElement(entry, "elements");
    element.Set("item", item);
    // A negative chance leaves the key out, which is how the test reaches the reader's default of
    // 0.
    if (chance >= 0)
        element.Set<int32_t>("chance", chance);
}

TEST(ChatSelectionData, LaterEntriesReplaceTheirTriggerWhole)
{
    test::DataSetFolders::Get().Reset();
    serialization::Database database;
    serialization::Object root = database.GetRoot();
    serialization::Object replaced = ChatTestEntry(root, "CHAT_TEST_T");
    ChatTestElement(replaced, "ITEM_TEST_OLD_A", 5);
    ChatTestElement(replaced, "ITEM_TEST_OLD_B", 5);
    serialization::Object other = ChatTestEntry(root, "CHAT_TEST_OTHER");
    ChatTestElement(other, "ITEM_TEST_FREE", -1);
    ChatTestElement(other, "ITEM_TEST_PAID", 3);
    // The same trigger as the first entry: its two old items must give way to this single one, not
    // grow to three.
    ChatTestElement(ChatTestEntry(root, "CHAT_TEST_T"), "ITEM_TEST_NEW", 1);
    test::WriteShippedTable("chat_test", database);

    ChatSelectionData table;
    table.LoadDatabase(CString("/published/data/chat_test.sb"));
    // No such file was written. The checks below then show that a failed load keeps what the first
    // load stored.
    table.LoadDatabase(CString("/published/data/chat_missing.sb"));
    const ChatSelectionData::Distribution* t = table.GetDistribution(Symbol("CHAT_TEST_T"));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->GetCount(), 1u);
    EXPECT_EQ(t->GetItem(0), Symbol("ITEM_TEST_NEW"));
    // With a single element of weight 1, slot 0 is the only possible draw.
    EXPECT_EQ(t->GetRandomSlot(), 0);

    const ChatSelectionData::Distribution* weighted = table.GetDistribution(Symbol("CHAT_TEST_OTHER"));
    ASSERT_NE(weighted, nullptr);
    ASSERT_EQ(weighted->GetCount(), 2u);
    EXPECT_EQ(weighted->GetItem(0), Symbol("ITEM_TEST_FREE"));
    // The fixed seed makes the draws repeatable. The weights are 0 and 3, so all 100 draws must
    // land on slot 1.
    Random::Seed(3);
    for (int draw = 0; draw < 100; ++draw)
        EXPECT_EQ(weighted->GetRandomSlot(), 1) << "an element without a chance weighs 0";
    EXPECT_EQ(table.GetDistribution(Symbol("CHAT_TEST_MISSING")), nullptr);

    ChatSelectionData::AddDatabase(CString("/published/data/chat_test.sb"));
    ASSERT_NE(ChatSelectionData::GetInstance(), nullptr);
    EXPECT_NE(ChatSelectionData::GetInstance()->GetDistribution(Symbol("CHAT_TEST_T")), nullptr);
    test::DataSetFolders::Get().Reset();
}

} // namespace
} // namespace qf::app
