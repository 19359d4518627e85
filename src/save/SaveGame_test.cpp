// Tests of the save game's trigger records over its object database.
#include "save/SaveGame.h"

#include "qf/serialization/Array.h"

#include <gtest/gtest.h>

namespace {

using qf::app::SaveGame;
using qf::app::Symbol;
using Trigger = SaveGame::TriggerData;

TEST(SaveGame, TriggerRecordsRoundTripInOrder)
{
    SaveGame save;
    EXPECT_TRUE(save.GetAllTriggers().empty());
    // The times come before the type in this constructor, while ISaveGame's record takes the type
    // before the times. The end needs more than 32 bits.
    const Trigger a(Symbol("SAVE_TEST_A"), Symbol("SAVE_TEST_VALUE"), -5, 7'000'000'000LL, Trigger::kOneShot);
    const Trigger b(Symbol("SAVE_TEST_B"), Symbol(), 0, -1, Trigger::kLasting);
    save.AddTrigger(a);
    save.AddTrigger(b);
    // The repeated record must be appended as a third one, not merged.
    save.AddTrigger(a);
    const SaveGame::TriggerList expected = { a, b, a };
    EXPECT_EQ(save.GetAllTriggers(), expected);
}
} // namespace
