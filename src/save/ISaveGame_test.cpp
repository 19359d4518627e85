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

// Record a goes in twice, so comparing the whole list shows both that the order is kept and that a
// repeated key adds a second record instead of merging with the first.
TEST(ISaveGame, TriggerRecordsRoundTripInOrder)
{
    TestSaveGame save;
    EXPECT_TRUE(save.GetAllTriggers().empty());
    // The end of 7,000,000,000 does not fit in 32 bits and the start is negative, so a time cut to
    // 32 bits or read as unsigned would fail the comparison.
    const Trigger a(Symbol("SAVE_TEST_A"), Symbol("SAVE_TEST_VALUE"), Trigger::kOneShot, -5, 7'000'000'000LL);
    const Trigger b(Symbol("SAVE_TEST_B"), Symbol(), Trigger::kLasting, 0, -1);
    save.AddTrigger(a);
    save.AddTrigger(b);
    save.AddTrigger(a);
    EXPECT_EQ(save.GetAllTriggers(), (qf::app::ISaveGame::TriggerList { a, b, a }));

    // The fields are read straight from the database here, because a writer and a reader that
    // agreed on a wrong field name would still pass the round trip above.
    const Object first = save.GetPlayerData().GetArray(qf::app::ISaveGame::kTriggersName).GetObject(0);
    EXPECT_EQ(Symbol(first.GetSymbol("triggerid")), Symbol("SAVE_TEST_A"));
    EXPECT_EQ(Symbol(first.GetSymbol("payload")), Symbol("SAVE_TEST_VALUE"));
    EXPECT_EQ(first.Get<int64_t>("from", 0), -5);
    EXPECT_EQ(first.Get<int64_t>("to", 0), 7'000'000'000LL);
    EXPECT_TRUE(first.Get<bool>("oneshot", false));
}

TEST(ISaveGame, TriggerTypeIsStoredAsTheOneShotFlag)
{
    struct Case {
        const char* m_Name;
        Trigger::Type m_Written;
        bool m_OneShot;
        Trigger::Type m_Read;
    };
    // Only kOneShot is stored as true. The values 7 and -1 are stored as false and so come back as
    // kLasting: the flag keeps one bit of the type, not its number.
    const Case cases[] = {
        { "one-shot", Trigger::kOneShot, true, Trigger::kOneShot },
        { "permanent", Trigger::kLasting, false, Trigger::kLasting },
        { "any other type", Trigger::Type(7), false, Trigger::kLasting },
        { "negative type", Trigger::Type(-1), false, Trigger::kLasting },
    };
    for (const Case& c : cases) {
        // Each case gets a save of its own, so that index 0 and the search by key both reach the
        // record just added.
        TestSaveGame save;
        save.AddTrigger(Trigger(Symbol("SAVE_TEST_TYPE"), Symbol(), c.m_Written, 1, 2));
        const Object entry = save.GetPlayerData().GetArray(qf::app::ISaveGame::kTriggersName).GetObject(0);
        // The fallback is the opposite of the expected value, so a missing "oneshot" fails in
        // every case. With a fixed fallback of false, the lasting cases would pass without the
        // field being written.
        EXPECT_EQ(entry.Get<bool>("oneshot", !c.m_OneShot), c.m_OneShot) << c.m_Name;
        EXPECT_EQ(save.GetTrigger(Symbol("SAVE_TEST_TYPE")).m_Type, c.m_Read) << c.m_Name;
    }
}

// Two records share key A with B between them, and they differ in value, type and times, so each
// step shows which of the two was acted on.
TEST(ISaveGame, SearchesActOnTheFirstRecordOfTheKey)
{
    TestSaveGame save;
    const Trigger a1(Symbol("SAVE_TEST_A"), Symbol("SAVE_TEST_1"), Trigger::kLasting, 0, -1);
    const Trigger b(Symbol("SAVE_TEST_B"), Symbol(), Trigger::kLasting, 0, -1);
    const Trigger a2(Symbol("SAVE_TEST_A"), Symbol("SAVE_TEST_2"), Trigger::kOneShot, 3, 4);
    save.AddTrigger(a1);
    save.AddTrigger(b);
    save.AddTrigger(a2);
    EXPECT_EQ(save.GetTrigger(Symbol("SAVE_TEST_A")), a1);

    const Trigger replaced(Symbol("SAVE_TEST_A"), Symbol("SAVE_TEST_3"), Trigger::kOneShot, 9, 10);
    // The record is overwritten where it stands: the list goes from a1, b, a2 to replaced, b, a2,
    // and the later record of the same key is untouched.
    save.ReplaceTrigger(Symbol("SAVE_TEST_A"), replaced);
    EXPECT_EQ(save.GetAllTriggers(), (qf::app::ISaveGame::TriggerList { replaced, b, a2 }));

    // This takes out the replaced record at the front. The others keep their order, and a2 is now
    // the first match for its key.
    save.RemoveTrigger(Symbol("SAVE_TEST_A"));
    EXPECT_EQ(save.GetAllTriggers(), (qf::app::ISaveGame::TriggerList { b, a2 }));
    EXPECT_EQ(save.GetTrigger(Symbol("SAVE_TEST_A")), a2) << "the second record stays until a second removal";
    // The second removal takes a2 and leaves only b. The two calls after it name a key no record
    // has, so nothing may change; in particular, replacing must not append a1.
    save.RemoveTrigger(Symbol("SAVE_TEST_A"));
    save.RemoveTrigger(Symbol("SAVE_TEST_NONE"));
    save.ReplaceTrigger(Symbol("SAVE_TEST_NONE"), a1);
    EXPECT_EQ(save.GetAllTriggers(), (qf::app::ISaveGame::TriggerList { b }));
}

TEST(ISaveGame, ReplaceTriggerCanRenameTheRecord)
{
    TestSaveGame save;
    save.AddTrigger(Trigger(Symbol("SAVE_TEST_OLD"), Symbol(), Trigger::kLasting, 0, -1));
    const Trigger renamed(Symbol("SAVE_TEST_NEW"), Symbol("SAVE_TEST_VALUE"), Trigger::kOneShot, 5, 6);
    // The key passed in only finds the record; the key stored afterwards is the one inside the new
    // record.
    save.ReplaceTrigger(Symbol("SAVE_TEST_OLD"), renamed);
    EXPECT_EQ(save.GetAllTriggers(), (qf::app::ISaveGame::TriggerList { renamed }));
    EXPECT_EQ(save.GetTrigger(Symbol("SAVE_TEST_OLD")).m_Key, Symbol());
}

TEST(ISaveGame, TriggerNotFoundIsTheEmptyPermanentRecord)
{
    // Without "triggers", and with records none of which has the key: the
    // record found is fully defined, not left over from anything.
    const Trigger empty(Symbol(), Symbol(), Trigger::kLasting, 0, 0);
    TestSaveGame bare;
    EXPECT_EQ(bare.GetTrigger(Symbol("SAVE_TEST_A")), empty);
    TestSaveGame save;
    // Every field here differs from the empty record's, so a search that handed back its last
    // visited record would be caught.
    save.AddTrigger(Trigger(Symbol("SAVE_TEST_B"), Symbol("SAVE_TEST_VALUE"), Trigger::kOneShot, 7, 8));
    EXPECT_EQ(save.GetTrigger(Symbol("SAVE_TEST_A")), empty);
    // A default record must equal the not-found result. Its end is 0, not the -1 that stands for
    // no end.
    EXPECT_EQ(Trigger(), empty);
}

TEST(ISaveGame, MissingFieldsReadAsZeroAndLastingAndNonObjectsArePassedOver)
{
    TestSaveGame save;
    // The array is built by hand with three slots, since AddTrigger writes all the fields and
    // could produce neither a sparse record nor an empty slot.
    Array triggers = save.GetPlayerData().GetOrCreateArray(qf::app::ISaveGame::kTriggersName, FieldType(TYPE_OBJECT, 0), 3);
    Object bare = save.GetDatabase().CreateObject();
    bare.Set("triggerid", Symbol("SAVE_TEST_BARE"));
    triggers.Set(0, bare);
    // Element 1 stays a null reference.
    Object narrow = save.GetDatabase().CreateObject();
    narrow.Set("triggerid", Symbol("SAVE_TEST_NARROW"));
    // The times are stored as 32-bit integers but read back as 64-bit ones. The -1 must keep its
    // sign when widened, or a record without an end would gain a huge one.
    narrow.Set<int32_t>("from", 7);
    narrow.Set<int32_t>("to", -1);
    narrow.Set("oneshot", true);
    triggers.Set(2, narrow);

    // Three slots give two records, so a position in this list is not a position in the array: the
    // second record here sits at index 2 there.
    const qf::app::ISaveGame::TriggerList expected = {
        Trigger(Symbol("SAVE_TEST_BARE"), Symbol(), Trigger::kLasting, 0, 0),
        Trigger(Symbol("SAVE_TEST_NARROW"), Symbol(), Trigger::kOneShot, 7, -1),
    };
    EXPECT_EQ(save.GetAllTriggers(), expected);
    EXPECT_EQ(save.GetTrigger(Symbol("SAVE_TEST_NARROW")), expected[1]);
    save.AddTrigger(expected[0]);
    // Two readable records and the appended one make 3; the null slot is still not counted.
    EXPECT_EQ(save.GetAllTriggers().size(), 3u);
}

TEST(ISaveGame, AddTriggerOnADamagedArrayKeepsTheArrayAsItWas)
{
    TestSaveGame save;
    // An array of integers stands under the triggers' name, so AddTrigger finds an array that
    // cannot hold its object.
    save.GetPlayerData().GetOrCreateArray(qf::app::ISaveGame::kTriggersName,
                                          FieldType(qf::serialization::TYPE_INT32, 0), 1);
    save.AddTrigger(Trigger(Symbol("SAVE_TEST_A"), Symbol(), Trigger::kLasting, 0, -1));
    // The size of 1 shows that the array was neither grown nor replaced by a new one. Its integer
    // element is no object, so the list of records is empty.
    EXPECT_EQ(save.GetPlayerData().GetArray(qf::app::ISaveGame::kTriggersName).Size(), 1);
    EXPECT_TRUE(save.GetAllTriggers().empty());
}

TEST(ISaveGame, RewardRatesFlagAndHouseCount)
{
    TestSaveGame save;
    EXPECT_FALSE(save.GetUseNewRewardRates());
    save.SetUseNewRewardRates(true);
    EXPECT_TRUE(save.GetUseNewRewardRates());
    // Reading the field directly pins down its name and its place in "player_data", which the
    // getter and setter alone would not show.
    EXPECT_TRUE(save.GetPlayerData().Get<bool>("use_new_reward_rates", false));
    EXPECT_EQ(save.GetHouseCount(), 0);
    save.SetHouseCount(4);
    EXPECT_EQ(save.GetHouseCount(), 4);
    EXPECT_TRUE(save.GetDatabase().IsValid());
}

} // namespace
