// The player's collections over new games from the published template: found
// counts made on first use, cleared in place, and the last group and unlock
// recorded per id.
#include "savegame/SaveGame.h"

#include "savegame/SaveGameTestSupport.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Struct.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace qf::app {
namespace {

using SaveGameCollectionsTest = test::SaveGameTest;

// Starts from a player without the array and follows two items, so that the writes to one can be
// seen to leave the other alone.
TEST_F(SaveGameCollectionsTest, FoundItemsAreCountedInTheSavesStructAndClearedInPlace)
{
    SaveGame game;
    ASSERT_TRUE(game.IsLoaded());
    const Symbol shell("COLLECTIBLE_TEST_SHELL");
    const Symbol stone("COLLECTIBLE_TEST_STONE");
    // Unset first, so that the test begins without the array whatever the template holds.
    game.GetPlayerData().Unset("collectibles");
    EXPECT_EQ(game.GetCollections().GetCollectibleCount(shell), 0);
    // Clearing an item that has no element has nothing to set to 0, and must not make the array
    // just to store one.
    game.GetCollections().ClearCollectibleCount(shell);
    EXPECT_FALSE(game.GetPlayerData().HasField("collectibles")) << "reading and clearing make nothing";

    EXPECT_EQ(game.GetCollections().AddFoundCollectible(shell), 1);
    EXPECT_EQ(game.GetCollections().AddFoundCollectible(stone), 1);
    EXPECT_EQ(game.GetCollections().AddFoundCollectible(shell), 2);
    EXPECT_EQ(game.GetCollections().GetCollectibleCount(shell), 2);
    // One handle serves the rest of the test: no later step appends an element, so it keeps
    // showing the array's two.
    const serialization::Array found = game.GetPlayerData().GetArray("collectibles");
    ASSERT_EQ(found.Size(), 2);
    // The array made on first use must hold elements of the database's own struct, which the
    // indexes of the two structs compare.
    EXPECT_EQ(found.GetObject(0).GetStruct().GetIndex(), game.GetDatabase().GetStruct("InventoryObject").GetIndex());

    game.GetCollections().ClearCollectibleCount(shell);
    EXPECT_EQ(game.GetCollections().GetCollectibleCount(shell), 0);
    EXPECT_EQ(game.GetCollections().GetCollectibleCount(stone), 1);
    EXPECT_EQ(found.Size(), 2) << "the element stays";
    // The cleared element is counted up again from 0, so the answer is 1 and not 3.
    EXPECT_EQ(game.GetCollections().AddFoundCollectible(shell), 1);

    // A count at the top of the range stays there.
    ASSERT_TRUE(found.GetObject(1).Set<int32_t>("quantity", INT_MAX));
    // Stone was found second, so it is element 1. Its quantity went from 1 to INT_MAX through the
    // database, so the find must start from the record and not from a count kept earlier, and
    // adding 1 must not overflow.
    EXPECT_EQ(game.GetCollections().AddFoundCollectible(stone), INT_MAX);
}

TEST_F(SaveGameCollectionsTest, ClearingReachesEveryElementOfTheItem)
{
    SaveGame game;
    const Symbol shell("COLLECTIBLE_TEST_SHELL");
    game.GetCollections().AddFoundCollectible(shell);
    // A second element of the same item, as an older save may hold.
    serialization::Array found = game.GetPlayerData().GetArray("collectibles");
    // The array has one element after the find, so growing it to two leaves the counted one at
    // index 0 and gives the duplicate index 1.
    found.Resize(2);
    ASSERT_TRUE(found.GetObject(1).Set("objectid", shell));
    ASSERT_TRUE(found.GetObject(1).Set<int32_t>("quantity", 4));
    // The quantities are 1 and 4: the answer is the first one, neither the last nor the sum 5.
    EXPECT_EQ(game.GetCollections().GetCollectibleCount(shell), 1) << "the first element answers";
    game.GetCollections().ClearCollectibleCount(shell);
    // The fallback of -1 tells a stored 0 from a missing field.
    EXPECT_EQ(found.GetObject(0).Get<int32_t>("quantity", -1), 0);
    EXPECT_EQ(found.GetObject(1).Get<int32_t>("quantity", -1), 0);
}

TEST_F(SaveGameCollectionsTest, LastGroupAndUnlockAreWrittenForKnownIdsAndAddedOnlyWhenNotEmpty)
{
    SaveGame game;
    const Symbol set("COLLECTION_TEST_SEA");
    const Symbol other("COLLECTION_TEST_WOODS");
    EXPECT_EQ(game.GetCollections().CollectibleGetLastGroup(set), Symbol());
    EXPECT_FALSE(game.GetPlayerData().HasField("collectibles_unlocked"));

    // The id has no entry yet and the value is empty: the call makes the array but leaves it
    // without elements.
    game.GetCollections().CollectibleSetLastGroup(set, Symbol());
    const serialization::Array unlocked = game.GetPlayerData().GetArray("collectibles_unlocked");
    ASSERT_TRUE(unlocked.IsValid()) << "the array is made on a write";
    EXPECT_EQ(unlocked.Size(), 0) << "an empty value adds no entry";

    // Three writes for two ids make two entries: the last one finds the entry that the first made
    // for the set and fills its other field.
    game.GetCollections().CollectibleSetLastGroup(set, Symbol("GROUP_TEST_1"));
    game.GetCollections().CollectibleSetLastUnlocked(other, Symbol("UNLOCK_TEST_HAT"));
    game.GetCollections().CollectibleSetLastUnlocked(set, Symbol("UNLOCK_TEST_BOAT"));
    ASSERT_EQ(unlocked.Size(), 2);
    EXPECT_EQ(game.GetCollections().CollectibleGetLastGroup(set), Symbol("GROUP_TEST_1"));
    EXPECT_EQ(game.GetCollections().CollectibleGetLastUnlocked(set), Symbol("UNLOCK_TEST_BOAT"));
    // Only the unlock was written for this id, so its group reads as the empty symbol although the
    // entry exists.
    EXPECT_EQ(game.GetCollections().CollectibleGetLastGroup(other), Symbol());
    EXPECT_EQ(game.GetCollections().CollectibleGetLastUnlocked(other), Symbol("UNLOCK_TEST_HAT"));

    // A known id takes the empty value too.
    game.GetCollections().CollectibleSetLastGroup(set, Symbol());
    game.GetCollections().CollectibleSetLastUnlocked(other, Symbol());
    EXPECT_EQ(unlocked.Size(), 2);
    EXPECT_EQ(game.GetCollections().CollectibleGetLastGroup(set), Symbol());
    // Emptying the group touches that field alone; the unlock in the same entry keeps its value.
    EXPECT_EQ(game.GetCollections().CollectibleGetLastUnlocked(set), Symbol("UNLOCK_TEST_BOAT"));
    EXPECT_EQ(game.GetCollections().CollectibleGetLastUnlocked(other), Symbol());
}

// The save keeps every item's count beside its records; whatever writes the
// records, through the save's own calls or the database, each count read
// next is the one the records hold (the first record of the item).
TEST_F(SaveGameCollectionsTest, TheKeptCountsFollowEveryWriteOfTheRecords)
{
    SaveGame game;
    SaveGameCollections& records = game.GetCollections();
    const Symbol items[] = {Symbol("COLLECTIBLE_TEST_SHELL"), Symbol("COLLECTIBLE_TEST_STONE"),
                            Symbol("COLLECTIBLE_TEST_PEARL")};
    // Fetched anew at each use, because the steps move, remove and remake the array.
    const auto found = [&game] { return game.GetPlayerData().GetArray("collectibles"); };
    // Works out the expected count by walking the records from the front, without the kept counts,
    // so that it can check them. An absent array or item gives 0.
    const auto recorded = [&](const Symbol& item) {
        const serialization::Array array = found();
        for (int index = 0; index < (array.IsValid() ? array.Size() : 0); ++index) {
            if (array.GetObject(index).Get<Symbol>("objectid") == item)
                return array.GetObject(index).Get<int32_t>("quantity", 0);
        }
        return 0;
    };
    struct Step {
        const char* m_What;
        std::function<void()> m_Write;
    };
    // The order matters, as each step works on the records left by those before it. As shell,
    // stone and pearl: after the rename in place the records are shell 0, pearl 7; the append adds
    // stone 5; renaming record 0 gives stone 0, pearl 7, stone 5. Two finds raise the first stone
    // to 2, and removing it leaves pearl 7, stone 5.
    const Step steps[] = {
        {"found through the save", [&] { records.AddFoundCollectible(items[0]); }},
        // Made after the records (no write to any value), so that the next
        // record appended moves the records elsewhere in the data.
        {"an object made after the records", [&] { (void)game.GetDatabase().CreateObject(); }},
        {"another found", [&] { records.AddFoundCollectible(items[1]); }},
        {"found again", [&] { records.AddFoundCollectible(items[0]); }},
        {"cleared through the save", [&] { records.ClearCollectibleCount(items[0]); }},
        {"a count written in place", [&] { found().GetObject(1).Set<int32_t>("quantity", 7); }},
        {"a record renamed in place", [&] { found().GetObject(1).Set("objectid", items[2]); }},
        {"a record appended",
         [&] {
             serialization::Array array = found();
             array.Resize(3);
             array.GetObject(2).Set("objectid", items[1]);
             array.GetObject(2).Set<int32_t>("quantity", 5);
         }},
        {"an earlier record of the same item",
         [&] {
             // Only the id changes; the quantity of 0 stays. Stone therefore reads 0 from this
             // record and no longer 5 from the later one.
             serialization::Array array = found();
             array.GetObject(0).Set("objectid", items[1]);
         }},
        {"found after the database's writes", [&] { records.AddFoundCollectible(items[1]); }},
        {"cleared after the database's writes", [&] { records.ClearCollectibleCount(items[0]); }},
        {"found again after the clear", [&] { records.AddFoundCollectible(items[1]); }},
        // The records that follow the removed one move down a place.
        {"a record removed", [&] { found().RemoveAtIndex(0); }},
        {"found after a record moved", [&] { records.AddFoundCollectible(items[1]); }},
        {"cleared after a record moved", [&] { records.ClearCollectibleCount(items[1]); }},
        {"the records removed", [&] { game.GetPlayerData().Unset("collectibles"); }},
        {"found anew", [&] { records.AddFoundCollectible(items[2]); }},
    };
    for (const Step& step : steps) {
        // The counts are read before each write, so that the write must reach them.
        (void)records.GetCollectibleCounts();
        step.m_Write();
        // All three items are checked after every step, so a write that wrongly changes the count
        // of another item shows too.
        for (const Symbol& item : items) {
            EXPECT_EQ(records.GetCollectibleCount(item), recorded(item)) << step.m_What << ", " << item.c_str();
            EXPECT_EQ(records.GetCollectibleCounts().Get(item), recorded(item)) << step.m_What << ", " << item.c_str();
        }
    }
    // Pearl had 7 before the records were removed; a count surviving the removal would give 8
    // here.
    EXPECT_EQ(records.GetCollectibleCount(items[2]), 1);
}

TEST_F(SaveGameCollectionsTest, CollectionsSurviveSavingAndLoading)
{
    // Two finds of one item and one recorded group go into the generation, which must load as the
    // count 2 and the same group.
    WriteGeneration([](SaveGame& game) {
        game.GetCollections().AddFoundCollectible(Symbol("COLLECTIBLE_TEST_SHELL"));
        game.GetCollections().AddFoundCollectible(Symbol("COLLECTIBLE_TEST_SHELL"));
        game.GetCollections().CollectibleSetLastGroup(Symbol("COLLECTION_TEST_SEA"), Symbol("GROUP_TEST_2"));
    });
    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetCollections().GetCollectibleCount(Symbol("COLLECTIBLE_TEST_SHELL")), 2);
    EXPECT_EQ(loaded->GetCollections().CollectibleGetLastGroup(Symbol("COLLECTION_TEST_SEA")), Symbol("GROUP_TEST_2"));
}

} // namespace
} // namespace qf::app
