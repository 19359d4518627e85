// Tests of the trigger store over a save game: the time window rules, the
// consuming and non-consuming queries, culling, and the rebuild on another
// save game. Every fixture is a save game built in code.
#include "data/Triggers.h"

#include "game/AppEngine.h"
#include "game/Time.h"
#include "qf/serialization/Array.h"
#include "save/SaveGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace {

using qf::app::AppEngine;
using qf::app::SaveGame;
using qf::app::Symbol;
using qf::app::Time;
using qf::app::Triggers;
using Record = SaveGame::TriggerData;
using Records = SaveGame::TriggerList;

const Symbol kKeyA("TRIGGER_TEST_A");
const Symbol kKeyB("TRIGGER_TEST_B");
const Symbol kFirst("TRIGGER_TEST_FIRST");
const Symbol kSecond("TRIGGER_TEST_SECOND");
const Symbol kUntouched("TRIGGER_TEST_UNTOUCHED");

Record OneShot(Symbol key, int64_t start, int64_t end, Symbol value = Symbol())
{
    return Record(key, value, start, end, Record::kOneShot);
}

Record Lasting(Symbol key, int64_t start, int64_t end, Symbol value = Symbol())
{
    return Record(key, value, start, end, Record::kLasting);
}

// A game layer host with a save game of the given records and a fixed clock.
class TriggerStore : public ::testing::Test {
protected:
    void SetUp() override { Time::m_Time.SetFixedNowUTC(1000); }
    void TearDown() override { Time::m_Time.ClearFixedNowUTC(); }

    // A new save game holding `records`, made the current one.
    std::shared_ptr<SaveGame> Load(const Records& records)
    {
        auto save = std::make_shared<SaveGame>();
        for (const Record& record : records)
            save->AddTrigger(record);
        m_Engine.SetSaveGame(save);
        return save;
    }

    AppEngine m_Engine;
};

TEST(TriggerWindow, ActiveAndExpiredOnSigned64BitTimes)
{
    struct Case {
        int64_t m_Start;
        int64_t m_End;
        int64_t m_Now;
        bool m_Active;
        bool m_Expired;
    };
    constexpr int64_t kBeyond32Bits = int64_t(1) << 40;
    const Case cases[] = {
        { 100, 200, 100, true, false },   // starts now
        { 100, 200, 99, false, false },   // not yet started
        { 100, 200, 199, true, false },   // last second
        { 100, 200, 200, false, false },  // ends now: neither active nor expired
        { 100, 200, 201, false, true },   // past its end
        { 100, -1, 100, true, false },    // no end
        { 100, -1, kBeyond32Bits, true, false },
        { 100, -1, 99, false, false },
        { 0, 0, 1000, false, true },      // a record without "from" and "to"
        { -50, -2, -3, true, false },     // negative times are times, only -1 means no end
        { -50, -2, -1, false, true },
        { 0, 0xFFFFFFFFLL, 0x100000000LL, false, true },  // only both halves all ones mean no end
        { kBeyond32Bits, kBeyond32Bits + 10, kBeyond32Bits + 5, true, false },
        { kBeyond32Bits, kBeyond32Bits + 10, 5, false, false },  // not the low 32 bits compared
        { INT64_MIN, INT64_MAX, 0, true, false },
    };
    for (const Case& c : cases) {
        const Record record = Lasting(kKeyA, c.m_Start, c.m_End);
        EXPECT_EQ(Triggers::IsRecordActive(record, c.m_Now), c.m_Active)
            << c.m_Start << ".." << c.m_End << " at " << c.m_Now;
        EXPECT_EQ(Triggers::HasRecordExpired(record, c.m_Now), c.m_Expired)
            << c.m_Start << ".." << c.m_End << " at " << c.m_Now;
    }
}

TEST_F(TriggerStore, IsTriggeredCases)
{
    struct Case {
        const char* m_Name;
        Records m_Records;
        Symbol m_Key;
        bool m_Expected;
        Symbol m_ExpectedValue;
        // The save's records afterwards.
        Records m_Remaining;
    };
    const Symbol untouched = kUntouched;
    const Case cases[] = {
        { "a one-shot record is consumed", { OneShot(kKeyA, 0, -1, kFirst) }, kKeyA, true, kFirst, {} },
        { "a lasting record stays", { Lasting(kKeyA, 0, -1, kFirst) }, kKeyA, true, kFirst,
          { Lasting(kKeyA, 0, -1, kFirst) } },
        { "a record starting now answers", { Lasting(kKeyA, 1000, 2000) }, kKeyA, true, Symbol(),
          { Lasting(kKeyA, 1000, 2000) } },
        { "a record ending now does not", { OneShot(kKeyA, 0, 1000, kFirst) }, kKeyA, false, untouched,
          { OneShot(kKeyA, 0, 1000, kFirst) } },
        { "no record of the key", { Lasting(kKeyB, 0, -1) }, kKeyA, false, untouched, { Lasting(kKeyB, 0, -1) } },
        { "the empty key is never triggered", { Lasting(Symbol(), 0, -1) }, Symbol(), false, untouched,
          { Lasting(Symbol(), 0, -1) } },
        // The record that answers is the one consumed: the earlier record of
        // the key, not yet started, survives.
        { "a not-yet-started record survives the one-shot after it",
          { OneShot(kKeyA, 5000, -1, kFirst), OneShot(kKeyA, 0, -1, kSecond) }, kKeyA, true, kSecond,
          { OneShot(kKeyA, 5000, -1, kFirst) } },
        { "the first of two active one-shots is consumed",
          { OneShot(kKeyA, 0, -1, kFirst), OneShot(kKeyA, 0, -1, kSecond) }, kKeyA, true, kFirst,
          { OneShot(kKeyA, 0, -1, kSecond) } },
        // Kept records of the key are appended again, after other keys'.
        { "kept records of the key move after other keys",
          { OneShot(kKeyA, 5000, -1, kFirst), Lasting(kKeyB, 0, -1), OneShot(kKeyA, 0, -1, kSecond),
            Lasting(kKeyA, 6000, -1) },
          kKeyA, true, kSecond,
          { Lasting(kKeyB, 0, -1), OneShot(kKeyA, 5000, -1, kFirst), Lasting(kKeyA, 6000, -1) } },
    };
    for (const Case& c : cases) {
        const std::shared_ptr<SaveGame> save = Load(c.m_Records);
        Triggers& triggers = Triggers::Get();
        Symbol value = untouched;
        EXPECT_EQ(triggers.IsTriggered(c.m_Key, value), c.m_Expected) << c.m_Name;
        EXPECT_EQ(value, c.m_ExpectedValue) << c.m_Name;
        EXPECT_EQ(save->GetAllTriggers(), c.m_Remaining) << c.m_Name;
        EXPECT_EQ(triggers.GetRecords(), c.m_Remaining) << c.m_Name << ": the cache mirrors the save";
    }
}

TEST_F(TriggerStore, NotYetStartedRecordAnswersOnceItsStartIsReached)
{
    const std::shared_ptr<SaveGame> save = Load({ OneShot(kKeyA, 5000, -1, kFirst), OneShot(kKeyA, 0, -1, kSecond) });
    Triggers& triggers = Triggers::Get();
    Symbol value;
    ASSERT_TRUE(triggers.IsTriggered(kKeyA, value));
    EXPECT_EQ(value, kSecond);
    EXPECT_FALSE(triggers.IsTriggered(kKeyA, value));

    Time::m_Time.SetFixedNowUTC(5000);
    ASSERT_TRUE(triggers.IsTriggered(kKeyA, value));
    EXPECT_EQ(value, kFirst);
    EXPECT_FALSE(triggers.IsTriggered(kKeyA, value));
    EXPECT_TRUE(save->GetAllTriggers().empty());
}

TEST_F(TriggerStore, IsActiveNeverConsumes)
{
    const std::shared_ptr<SaveGame> save = Load({ OneShot(kKeyA, 0, -1, kFirst) });
    Triggers& triggers = Triggers::Get();
    for (int ask = 0; ask < 3; ++ask) {
        Symbol value;
        EXPECT_TRUE(triggers.IsActive(kKeyA, value)) << ask;
        EXPECT_EQ(value, kFirst);
    }
    EXPECT_EQ(save->GetAllTriggers().size(), 1u);
    Symbol value = kUntouched;
    EXPECT_FALSE(triggers.IsActive(kKeyB, value));
    EXPECT_FALSE(triggers.IsActive(Symbol(), value));
    EXPECT_EQ(value, kUntouched);
}

TEST_F(TriggerStore, CullRemovesExactlyTheExpiredRecords)
{
    struct Case {
        const char* m_Name;
        Records m_Records;
        Records m_Remaining;
    };
    const Case cases[] = {
        // The first record of the key is live: it stays, the expired one goes.
        { "a live lasting record before an expired one of its key",
          { Lasting(kKeyA, 0, -1, kFirst), Lasting(kKeyA, 0, 500, kSecond) }, { Lasting(kKeyA, 0, -1, kFirst) } },
        { "ending now is not expired", { Lasting(kKeyA, 0, 1000) }, { Lasting(kKeyA, 0, 1000) } },
        { "no end is never culled", { OneShot(kKeyA, 0, -1) }, { OneShot(kKeyA, 0, -1) } },
        { "past its end", { Lasting(kKeyA, 0, 999), Lasting(kKeyB, 0, -1) }, { Lasting(kKeyB, 0, -1) } },
        { "the key's live records keep their order and move after other keys",
          { Lasting(kKeyA, 0, -1, kFirst), Lasting(kKeyB, 0, -1), Lasting(kKeyA, 0, 10),
            Lasting(kKeyA, 2000, 3000, kSecond) },
          { Lasting(kKeyB, 0, -1), Lasting(kKeyA, 0, -1, kFirst), Lasting(kKeyA, 2000, 3000, kSecond) } },
    };
    for (const Case& c : cases) {
        const std::shared_ptr<SaveGame> save = Load(c.m_Records);
        // The rebuild culls.
        Triggers& triggers = Triggers::Get();
        EXPECT_EQ(save->GetAllTriggers(), c.m_Remaining) << c.m_Name;
        EXPECT_EQ(triggers.GetRecords(), c.m_Remaining) << c.m_Name;
    }
}

TEST_F(TriggerStore, EndingNowIsCulledOnlyOnceTheClockPassesIt)
{
    const std::shared_ptr<SaveGame> save = Load({ Lasting(kKeyA, 0, 1000) });
    Triggers& triggers = Triggers::Get();
    EXPECT_EQ(save->GetAllTriggers().size(), 1u);
    Time::m_Time.SetFixedNowUTC(1001);
    triggers.CullOldTriggers();
    EXPECT_TRUE(save->GetAllTriggers().empty());
}

TEST_F(TriggerStore, RecordWithoutToReadsEndZeroAndIsCulledAtTheNextRebuild)
{
    auto save = std::make_shared<SaveGame>();
    // A record as an older save wrote it: no "to", no "oneshot".
    qf::serialization::Object record = save->GetDatabase().CreateObject();
    record.Set("triggerid", kKeyA);
    record.Set("payload", kFirst);
    record.Set<int64_t>("from", 10);
    qf::serialization::Array array = save->GetPlayerData().GetOrCreateArray(
        SaveGame::kTriggersName, qf::serialization::FieldType(qf::serialization::TYPE_OBJECT, 0), 1);
    array.Set(0, record);
    save->AddTrigger(Lasting(kKeyB, 0, -1));
    EXPECT_EQ(save->GetAllTriggers(), (Records { Lasting(kKeyA, 10, 0, kFirst), Lasting(kKeyB, 0, -1) }));

    m_Engine.SetSaveGame(save);
    Triggers& triggers = Triggers::Get();
    EXPECT_EQ(triggers.GetRecords(), (Records { Lasting(kKeyB, 0, -1) }));
    EXPECT_EQ(save->GetAllTriggers(), (Records { Lasting(kKeyB, 0, -1) }));
}

TEST_F(TriggerStore, AnotherSaveGameIsReadAndCulledByTheNextGet)
{
    Load({ Lasting(kKeyA, 0, -1) });
    Triggers* first = &Triggers::Get();
    EXPECT_EQ(first->GetActive(), (vnstl::vector<Symbol> { kKeyA }));

    const std::shared_ptr<SaveGame> other = Load({ Lasting(kKeyB, 0, -1), Lasting(kKeyB, 0, 5) });
    Triggers& second = Triggers::Get();
    EXPECT_EQ(second.GetActive(), (vnstl::vector<Symbol> { kKeyB }));
    EXPECT_EQ(other->GetAllTriggers(), (Records { Lasting(kKeyB, 0, -1) }));

    // Without a save game the store is empty and ignores changes.
    m_Engine.SetSaveGame(nullptr);
    Triggers& none = Triggers::Get();
    EXPECT_TRUE(none.GetRecords().empty());
    none.AddPermanent(kKeyA);
    Symbol value;
    EXPECT_FALSE(none.IsTriggered(kKeyA, value));
}

TEST_F(TriggerStore, AddRemoveGetActiveAndEndTimes)
{
    const std::shared_ptr<SaveGame> save = Load({});
    Triggers& triggers = Triggers::Get();
    EXPECT_EQ(triggers.GetEndTime(kKeyA), 0);

    triggers.AddPermanent(kKeyA);
    triggers.Add(kKeyB, kFirst, Record::kOneShot, 2000, 3000);
    triggers.Add(kKeyA, Symbol(), Record::kLasting, 0, 50);
    triggers.Add(Symbol(), kFirst, Record::kLasting, 0, -1);
    EXPECT_EQ(save->GetAllTriggers().size(), 3u) << "the empty key is not added";
    EXPECT_EQ(triggers.GetEndTime(kKeyA), -1);
    EXPECT_EQ(triggers.GetEndTime(kKeyB), 3000);
    EXPECT_EQ(triggers.GetActive(), (vnstl::vector<Symbol> { kKeyA }));

    Time::m_Time.SetFixedNowUTC(2000);
    triggers.Add(kKeyA, Symbol(), Record::kLasting, 0, -1);
    EXPECT_EQ(triggers.GetActive(), (vnstl::vector<Symbol> { kKeyA, kKeyB, kKeyA }));

    triggers.Remove(kKeyA);
    EXPECT_EQ(save->GetAllTriggers(),
              (Records { OneShot(kKeyB, 2000, 3000, kFirst), Lasting(kKeyA, 0, 50), Lasting(kKeyA, 0, -1) }));
    triggers.Remove(kUntouched);
    EXPECT_EQ(triggers.GetRecords().size(), 3u);
}

TEST_F(TriggerStore, ChangesMadeDirectlyInTheSaveShowAfterReload)
{
    const std::shared_ptr<SaveGame> save = Load({});
    Triggers& triggers = Triggers::Get();
    save->AddTrigger(Lasting(kKeyA, 0, -1));
    Symbol value;
    EXPECT_FALSE(triggers.IsActive(kKeyA, value));
    triggers.ReloadTriggers();
    EXPECT_TRUE(triggers.IsActive(kKeyA, value));
}

} // namespace
