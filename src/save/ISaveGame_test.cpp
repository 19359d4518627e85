// Tests of the trigger records and flags every save game keeps over its object database,
// with records written as older saves hold them.
#include "save/TestSaveGame.h"

#include "qf/serialization/Array.h"

#include <gtest/gtest.h>

namespace {

using qf::app::TestSaveGame;
using qf::app::Symbol;
using qf::serialization::Array;
using qf::serialization::FieldType;
using qf::serialization::Object;
using qf::serialization::TYPE_OBJECT;
using Trigger = qf::app::ISaveGame::TriggerData;

TEST(ISaveGame, TriggerRecordsRoundTripInOrder)
{
    TestSaveGame save;
    EXPECT_TRUE(save.GetAllTriggers().empty());
    const Trigger a(Symbol("SAVE_TEST_A"), Symbol("SAVE_TEST_VALUE"), -5, 7'000'000'000LL, Trigger::kOneShot);
    const Trigger b(Symbol("SAVE_TEST_B"), Symbol(), 0, -1, Trigger::kLasting);
    save.AddTrigger(a);
    save.AddTrigger(b);
    save.AddTrigger(a);
    EXPECT_EQ(save.GetAllTriggers(), (qf::app::ISaveGame::TriggerList { a, b, a }));

    const Object first = save.GetPlayerData().GetArray(qf::app::ISaveGame::kTriggersName).GetObject(0);
    EXPECT_EQ(Symbol(first.GetSymbol("triggerid")), Symbol("SAVE_TEST_A"));
    EXPECT_EQ(Symbol(first.GetSymbol("payload")), Symbol("SAVE_TEST_VALUE"));
    EXPECT_EQ(first.Get<int64_t>("to", 0), 7'000'000'000LL);
    EXPECT_TRUE(first.Get<bool>("oneshot", false));
}

TEST(ISaveGame, RemoveTriggerTakesTheFirstRecordOfTheKeyOnly)
{
    TestSaveGame save;
    const Trigger a1(Symbol("SAVE_TEST_A"), Symbol("SAVE_TEST_1"), 0, -1, Trigger::kLasting);
    const Trigger b(Symbol("SAVE_TEST_B"), Symbol(), 0, -1, Trigger::kLasting);
    const Trigger a2(Symbol("SAVE_TEST_A"), Symbol("SAVE_TEST_2"), 0, -1, Trigger::kOneShot);
    save.AddTrigger(a1);
    save.AddTrigger(b);
    save.AddTrigger(a2);
    save.RemoveTrigger(Symbol("SAVE_TEST_A"));
    EXPECT_EQ(save.GetAllTriggers(), (qf::app::ISaveGame::TriggerList { b, a2 }));
    save.RemoveTrigger(Symbol("SAVE_TEST_NONE"));
    EXPECT_EQ(save.GetAllTriggers(), (qf::app::ISaveGame::TriggerList { b, a2 }));
}

TEST(ISaveGame, MissingFieldsReadAsZeroAndLastingAndNonObjectsArePassedOver)
{
    TestSaveGame save;
    Array triggers = save.GetPlayerData().GetOrCreateArray(qf::app::ISaveGame::kTriggersName, FieldType(TYPE_OBJECT, 0), 3);
    Object bare = save.GetDatabase().CreateObject();
    bare.Set("triggerid", Symbol("SAVE_TEST_BARE"));
    triggers.Set(0, bare);
    // Element 1 stays a null reference.
    Object narrow = save.GetDatabase().CreateObject();
    narrow.Set("triggerid", Symbol("SAVE_TEST_NARROW"));
    narrow.Set<int32_t>("from", 7);
    narrow.Set<int32_t>("to", -1);
    narrow.Set("oneshot", true);
    triggers.Set(2, narrow);

    const qf::app::ISaveGame::TriggerList expected = {
        Trigger(Symbol("SAVE_TEST_BARE"), Symbol(), 0, 0, Trigger::kLasting),
        Trigger(Symbol("SAVE_TEST_NARROW"), Symbol(), 7, -1, Trigger::kOneShot),
    };
    EXPECT_EQ(save.GetAllTriggers(), expected);
    save.AddTrigger(expected[0]);
    EXPECT_EQ(save.GetAllTriggers().size(), 3u);
}

TEST(ISaveGame, RewardRatesFlagAndHouseCount)
{
    TestSaveGame save;
    EXPECT_FALSE(save.GetUseNewRewardRates());
    save.SetUseNewRewardRates(true);
    EXPECT_TRUE(save.GetUseNewRewardRates());
    EXPECT_TRUE(save.GetPlayerData().Get<bool>("use_new_reward_rates", false));
    EXPECT_EQ(save.GetHouseCount(), 0);
    save.SetHouseCount(4);
    EXPECT_EQ(save.GetHouseCount(), 4);
    EXPECT_TRUE(save.GetDatabase().IsValid());
}

} // namespace
