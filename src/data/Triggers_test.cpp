// Tests of the trigger store over a save game: the time window rules, the
// consuming and non-consuming queries, culling, and the rebuild on another
// save game. Every fixture is a save game built in code.
#include "data/Triggers.h"

#include "TestAppEngine.h"
#include "game/Time.h"
#include "qf/serialization/Array.h"
#include "save/TestSaveGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace {

using qf::app::TestAppEngine;
using qf::app::TestSaveGame;
using qf::app::Symbol;
using qf::app::Time;
using qf::app::Triggers;
using TriggerRecord = qf::app::ISaveGame::TriggerData;
using TriggerRecords = qf::app::ISaveGame::TriggerList;

const Symbol kTriggerKeyA("TRIGGER_TEST_A");
const Symbol kTriggerKeyB("TRIGGER_TEST_B");
const Symbol kTriggerFirst("TRIGGER_TEST_FIRST");
const Symbol kTriggerSecond("TRIGGER_TEST_SECOND");
// Put into the value slot before a query, to show that a query answering false leaves the slot
// alone. It also serves as a key that no record has.
const Symbol kTriggerUntouched("TRIGGER_TEST_UNTOUCHED");

// Takes the value last so that it can be left out, while the record's constructor expects it
// second.
TriggerRecord TriggerOneShot(Symbol key, int64_t start, int64_t end, Symbol value = Symbol())
{
    return TriggerRecord(key, value, TriggerRecord::kOneShot, start, end);
}

TriggerRecord TriggerLasting(Symbol key, int64_t start, int64_t end, Symbol value = Symbol())
{
    return TriggerRecord(key, value, TriggerRecord::kLasting, start, end);
}

// A game layer host with a save game of the given records and a fixed clock.
class TriggerStore : public ::testing::Test {
protected:
    // The windows in the fixture's tests are laid out around 1000: an end of 1000 is "ending now",
    // 999 is expired and 2000 is still to come.
    void SetUp() override { Time::m_Time.SetFixedNowUTC(1000); }
    // The clock is a static shared with other tests, which would otherwise go on seeing the fixed
    // time.
    void TearDown() override { Time::m_Time.ClearFixedNowUTC(); }

    // A new save game holding `records`, made the current one.
    std::shared_ptr<TestSaveGame> Load(const TriggerRecords& records)
    {
        auto save = std::make_shared<TestSaveGame>();
        for (const TriggerRecord& record : records)
            save->AddTrigger(record);
        // Made current only once it is filled. The next Triggers::Get sees another save game than
        // the one it read, rebuilds its records from this one and culls them.
        m_Engine.SetSaveGame(save);
        return save;
    }

    // New for each test, whereas the Triggers instance is static and lives on between tests. A
    // test therefore loads its own save game before it calls Get.
    TestAppEngine m_Engine;
};

// Needs neither clock nor save game, because both rules are static functions that take the time as
// an argument.
TEST(TriggerWindow, ActiveAndExpiredOnSigned64BitTimes)
{
    struct Case {
        int64_t m_Start;
        int64_t m_End;
        int64_t m_Now;
        bool m_Active;
        bool m_Expired;
    };
    // The low 32 bits of this value are all zero, so a comparison cut to 32 bits would take
    // kBeyond32Bits + 5 for 5 and give a wrong answer in the cases below.
    constexpr int64_t kBeyond32Bits = int64_t(1) << 40;
    // The start belongs to the window and the end does not, while expiry needs a time strictly
    // after the end. At 200 a record of 100 to 200 is therefore neither active nor expired, and at
    // 201 it is expired.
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
        // A lasting record will do for all cases, as neither rule looks at the type.
        const TriggerRecord record = TriggerLasting(kTriggerKeyA, c.m_Start, c.m_End);
        EXPECT_EQ(Triggers::IsRecordActive(record, c.m_Now), c.m_Active)
            << c.m_Start << ".." << c.m_End << " at " << c.m_Now;
        EXPECT_EQ(Triggers::HasRecordExpired(record, c.m_Now), c.m_Expired)
            << c.m_Start << ".." << c.m_End << " at " << c.m_Now;
    }
}

// Each case checks four things after one query: the answer, the value slot, the records left in
// the save and the cached copy.
TEST_F(TriggerStore, IsTriggeredCases)
{
    struct Case {
        const char* m_Name;
        TriggerRecords m_Records;
        Symbol m_Key;
        bool m_Expected;
        // The preset symbol where the answer is false, the record's value where it is true.
        Symbol m_ExpectedValue;
        // The save's records afterwards.
        TriggerRecords m_Remaining;
    };
    const Symbol untouched = kTriggerUntouched;
    // Get culls before the query runs, so no record here may have expired at 1000, or it would be
    // gone for another reason than the query. In the last case the third record answers: the three
    // records of key A are removed, then the first and the fourth are appended again, which puts
    // both behind the record of key B.
    const Case cases[] = {
        { "a one-shot record is consumed", { TriggerOneShot(kTriggerKeyA, 0, -1, kTriggerFirst) }, kTriggerKeyA, true, kTriggerFirst, {} },
        { "a lasting record stays", { TriggerLasting(kTriggerKeyA, 0, -1, kTriggerFirst) }, kTriggerKeyA, true, kTriggerFirst,
          { TriggerLasting(kTriggerKeyA, 0, -1, kTriggerFirst) } },
        { "a record starting now answers", { TriggerLasting(kTriggerKeyA, 1000, 2000) }, kTriggerKeyA, true, Symbol(),
          { TriggerLasting(kTriggerKeyA, 1000, 2000) } },
        { "a record ending now does not", { TriggerOneShot(kTriggerKeyA, 0, 1000, kTriggerFirst) }, kTriggerKeyA, false, untouched,
          { TriggerOneShot(kTriggerKeyA, 0, 1000, kTriggerFirst) } },
        { "no record of the key", { TriggerLasting(kTriggerKeyB, 0, -1) }, kTriggerKeyA, false, untouched, { TriggerLasting(kTriggerKeyB, 0, -1) } },
        { "the empty key is never triggered", { TriggerLasting(Symbol(), 0, -1) }, Symbol(), false, untouched,
          { TriggerLasting(Symbol(), 0, -1) } },
        // The record that answers is the one consumed: the earlier record of
        // the key, not yet started, survives.
        { "a not-yet-started record survives the one-shot after it",
          { TriggerOneShot(kTriggerKeyA, 5000, -1, kTriggerFirst), TriggerOneShot(kTriggerKeyA, 0, -1, kTriggerSecond) }, kTriggerKeyA, true, kTriggerSecond,
          { TriggerOneShot(kTriggerKeyA, 5000, -1, kTriggerFirst) } },
        { "the first of two active one-shots is consumed",
          { TriggerOneShot(kTriggerKeyA, 0, -1, kTriggerFirst), TriggerOneShot(kTriggerKeyA, 0, -1, kTriggerSecond) }, kTriggerKeyA, true, kTriggerFirst,
          { TriggerOneShot(kTriggerKeyA, 0, -1, kTriggerSecond) } },
        // Kept records of the key are appended again, after other keys'.
        { "kept records of the key move after other keys",
          { TriggerOneShot(kTriggerKeyA, 5000, -1, kTriggerFirst), TriggerLasting(kTriggerKeyB, 0, -1), TriggerOneShot(kTriggerKeyA, 0, -1, kTriggerSecond),
            TriggerLasting(kTriggerKeyA, 6000, -1) },
          kTriggerKeyA, true, kTriggerSecond,
          { TriggerLasting(kTriggerKeyB, 0, -1), TriggerOneShot(kTriggerKeyA, 5000, -1, kTriggerFirst), TriggerLasting(kTriggerKeyA, 6000, -1) } },
    };
    for (const Case& c : cases) {
        const std::shared_ptr<TestSaveGame> save = Load(c.m_Records);
        // Fetched after each Load: a rebuild destroys the old instance, so a reference kept from
        // the case before would dangle.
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
    // At 1000 the first record is still waiting for 5000, so the second one answers although it
    // comes later in the save.
    const std::shared_ptr<TestSaveGame> save = Load({ TriggerOneShot(kTriggerKeyA, 5000, -1, kTriggerFirst), TriggerOneShot(kTriggerKeyA, 0, -1, kTriggerSecond) });
    Triggers& triggers = Triggers::Get();
    Symbol value;
    ASSERT_TRUE(triggers.IsTriggered(kTriggerKeyA, value));
    EXPECT_EQ(value, kTriggerSecond);
    // The second record is consumed and the first has not started, so nothing answers.
    EXPECT_FALSE(triggers.IsTriggered(kTriggerKeyA, value));

    // No reload is needed after the clock moves, because each query compares the cached windows
    // with the current time.
    Time::m_Time.SetFixedNowUTC(5000);
    ASSERT_TRUE(triggers.IsTriggered(kTriggerKeyA, value));
    EXPECT_EQ(value, kTriggerFirst);
    EXPECT_FALSE(triggers.IsTriggered(kTriggerKeyA, value));
    // Both one-shots have answered once each, and each removal reached the save game as well as
    // the cached copy.
    EXPECT_TRUE(save->GetAllTriggers().empty());
}

TEST_F(TriggerStore, IsActiveNeverConsumes)
{
    const std::shared_ptr<TestSaveGame> save = Load({ TriggerOneShot(kTriggerKeyA, 0, -1, kTriggerFirst) });
    Triggers& triggers = Triggers::Get();
    // Asked three times, since a consuming query would still answer true the first time and fail
    // from the second.
    for (int ask = 0; ask < 3; ++ask) {
        Symbol value;
        EXPECT_TRUE(triggers.IsActive(kTriggerKeyA, value)) << ask;
        EXPECT_EQ(value, kTriggerFirst);
    }
    EXPECT_EQ(save->GetAllTriggers().size(), 1u);
    // One slot goes through both failing queries, an unknown key and the empty key, and must come
    // out unchanged.
    Symbol value = kTriggerUntouched;
    EXPECT_FALSE(triggers.IsActive(kTriggerKeyB, value));
    EXPECT_FALSE(triggers.IsActive(Symbol(), value));
    EXPECT_EQ(value, kTriggerUntouched);
}

// The clock stands at 1000, so just the records with an end below 1000, other than -1, are to go.
TEST_F(TriggerStore, CullRemovesExactlyTheExpiredRecords)
{
    struct Case {
        const char* m_Name;
        TriggerRecords m_Records;
        TriggerRecords m_Remaining;
    };
    // In the first case both records of key A are taken out and the live one is appended again;
    // removing one record by key would have hit the live one. In the last case the record of 0 to
    // 10 goes, while the one of 2000 to 3000 stays, since a record not yet started has not
    // expired.
    const Case cases[] = {
        // The first record of the key is live: it stays, the expired one goes.
        { "a live lasting record before an expired one of its key",
          { TriggerLasting(kTriggerKeyA, 0, -1, kTriggerFirst), TriggerLasting(kTriggerKeyA, 0, 500, kTriggerSecond) }, { TriggerLasting(kTriggerKeyA, 0, -1, kTriggerFirst) } },
        { "ending now is not expired", { TriggerLasting(kTriggerKeyA, 0, 1000) }, { TriggerLasting(kTriggerKeyA, 0, 1000) } },
        { "no end is never culled", { TriggerOneShot(kTriggerKeyA, 0, -1) }, { TriggerOneShot(kTriggerKeyA, 0, -1) } },
        { "past its end", { TriggerLasting(kTriggerKeyA, 0, 999), TriggerLasting(kTriggerKeyB, 0, -1) }, { TriggerLasting(kTriggerKeyB, 0, -1) } },
        { "the key's live records keep their order and move after other keys",
          { TriggerLasting(kTriggerKeyA, 0, -1, kTriggerFirst), TriggerLasting(kTriggerKeyB, 0, -1), TriggerLasting(kTriggerKeyA, 0, 10),
            TriggerLasting(kTriggerKeyA, 2000, 3000, kTriggerSecond) },
          { TriggerLasting(kTriggerKeyB, 0, -1), TriggerLasting(kTriggerKeyA, 0, -1, kTriggerFirst), TriggerLasting(kTriggerKeyA, 2000, 3000, kTriggerSecond) } },
    };
    for (const Case& c : cases) {
        const std::shared_ptr<TestSaveGame> save = Load(c.m_Records);
        // The rebuild culls.
        Triggers& triggers = Triggers::Get();
        // The save and the cached copy are both compared, because the cull rewrites the save first
        // and then rereads it.
        EXPECT_EQ(save->GetAllTriggers(), c.m_Remaining) << c.m_Name;
        EXPECT_EQ(triggers.GetRecords(), c.m_Remaining) << c.m_Name;
    }
}

TEST_F(TriggerStore, EndingNowIsCulledOnlyOnceTheClockPassesIt)
{
    const std::shared_ptr<TestSaveGame> save = Load({ TriggerLasting(kTriggerKeyA, 0, 1000) });
    Triggers& triggers = Triggers::Get();
    // The rebuild in Get has culled once already, at 1000, and kept the record because its end is
    // not below the time.
    EXPECT_EQ(save->GetAllTriggers().size(), 1u);
    Time::m_Time.SetFixedNowUTC(1001);
    // Called directly, since Get culls only when it rebuilds and the save game is still the same
    // one.
    triggers.CullOldTriggers();
    EXPECT_TRUE(save->GetAllTriggers().empty());
}

TEST_F(TriggerStore, RecordWithoutToReadsEndZeroAndIsCulledAtTheNextRebuild)
{
    // This record is put together field by field, because the TriggerRecord constructor requires
    // an end and a type and so cannot express their absence.
    auto save = std::make_shared<TestSaveGame>();
    // A record as an older save wrote it: no "to", no "oneshot".
    qf::serialization::Object record = save->GetDatabase().CreateObject();
    record.Set("triggerid", kTriggerKeyA);
    record.Set("payload", kTriggerFirst);
    record.Set<int64_t>("from", 10);
    // Placed in the array that the save game's trigger records are read from, with room for one
    // record.
    qf::serialization::Array array = save->GetPlayerData().GetOrCreateArray(
        qf::app::ISaveGame::kTriggersName, qf::serialization::FieldType(qf::serialization::TYPE_OBJECT, 0), 1);
    array.Set(0, record);
    // Added through the normal call, to show that it joins the existing array behind the hand-made
    // record.
    save->AddTrigger(TriggerLasting(kTriggerKeyB, 0, -1));
    // Read before the save game becomes current, so nothing has been culled: the missing "to"
    // shows as end 0 and the missing "oneshot" as a lasting record.
    EXPECT_EQ(save->GetAllTriggers(), (TriggerRecords { TriggerLasting(kTriggerKeyA, 10, 0, kTriggerFirst), TriggerLasting(kTriggerKeyB, 0, -1) }));

    m_Engine.SetSaveGame(save);
    Triggers& triggers = Triggers::Get();
    // End 0 is an ordinary time and not the -1 for no end, so at 1000 the record of key A counts
    // as expired and the rebuild drops it.
    EXPECT_EQ(triggers.GetRecords(), (TriggerRecords { TriggerLasting(kTriggerKeyB, 0, -1) }));
    EXPECT_EQ(save->GetAllTriggers(), (TriggerRecords { TriggerLasting(kTriggerKeyB, 0, -1) }));
}

TEST_F(TriggerStore, AnotherSaveGameIsReadAndCulledByTheNextGet)
{
    Load({ TriggerLasting(kTriggerKeyA, 0, -1) });
    // Valid only until the next Get with another save game, which destroys this instance; the test
    // does not use the pointer after that.
    Triggers* first = &Triggers::Get();
    EXPECT_EQ(first->GetActive(), (vnstl::vector<Symbol> { kTriggerKeyA }));

    // The second record ended at 5, so the rebuild has to remove it from the new save game too.
    const std::shared_ptr<TestSaveGame> other = Load({ TriggerLasting(kTriggerKeyB, 0, -1), TriggerLasting(kTriggerKeyB, 0, 5) });
    Triggers& second = Triggers::Get();
    EXPECT_EQ(second.GetActive(), (vnstl::vector<Symbol> { kTriggerKeyB }));
    EXPECT_EQ(other->GetAllTriggers(), (TriggerRecords { TriggerLasting(kTriggerKeyB, 0, -1) }));

    // Without a save game the store is empty and ignores changes.
    m_Engine.SetSaveGame(nullptr);
    // The instance before was read from a save game, so having none counts as a change and leads
    // to a rebuild with no records.
    Triggers& none = Triggers::Get();
    EXPECT_TRUE(none.GetRecords().empty());
    // With no save game there is nowhere to store the record, and the reload that follows leaves
    // the cached list empty.
    none.AddPermanent(kTriggerKeyA);
    Symbol value;
    EXPECT_FALSE(none.IsTriggered(kTriggerKeyA, value));
}

// Get is called once. The later changes go through the same instance, which rereads its records
// after each of them.
TEST_F(TriggerStore, AddRemoveGetActiveAndEndTimes)
{
    const std::shared_ptr<TestSaveGame> save = Load({});
    Triggers& triggers = Triggers::Get();
    EXPECT_EQ(triggers.GetEndTime(kTriggerKeyA), 0);

    triggers.AddPermanent(kTriggerKeyA);
    triggers.Add(kTriggerKeyB, kTriggerFirst, TriggerRecord::kOneShot, 2000, 3000);
    // Already expired at 1000, yet it stays in the save: adding rereads the records but does not
    // cull them.
    triggers.Add(kTriggerKeyA, Symbol(), TriggerRecord::kLasting, 0, 50);
    triggers.Add(Symbol(), kTriggerFirst, TriggerRecord::kLasting, 0, -1);
    EXPECT_EQ(save->GetAllTriggers().size(), 3u) << "the empty key is not added";
    // The first record of key A decides, so the answer is -1 and not the 50 of the later one.
    EXPECT_EQ(triggers.GetEndTime(kTriggerKeyA), -1);
    // The end is given although the record does not start until 2000, because GetEndTime does not
    // look at the window.
    EXPECT_EQ(triggers.GetEndTime(kTriggerKeyB), 3000);
    EXPECT_EQ(triggers.GetActive(), (vnstl::vector<Symbol> { kTriggerKeyA }));

    Time::m_Time.SetFixedNowUTC(2000);
    triggers.Add(kTriggerKeyA, Symbol(), TriggerRecord::kLasting, 0, -1);
    // Key A appears twice, once for each of its active records, with key B between them in record
    // order. The record that ended at 50 adds nothing.
    EXPECT_EQ(triggers.GetActive(), (vnstl::vector<Symbol> { kTriggerKeyA, kTriggerKeyB, kTriggerKeyA }));

    triggers.Remove(kTriggerKeyA);
    // Only the first record of key A is gone. The others keep their places, as a plain removal
    // does not append the remaining records of the key again.
    EXPECT_EQ(save->GetAllTriggers(),
              (TriggerRecords { TriggerOneShot(kTriggerKeyB, 2000, 3000, kTriggerFirst), TriggerLasting(kTriggerKeyA, 0, 50), TriggerLasting(kTriggerKeyA, 0, -1) }));
    // Removing a key that has no record leaves the three records as they are.
    triggers.Remove(kTriggerUntouched);
    EXPECT_EQ(triggers.GetRecords().size(), 3u);
}

TEST_F(TriggerStore, ChangesMadeDirectlyInTheSaveShowAfterReload)
{
    const std::shared_ptr<TestSaveGame> save = Load({});
    // Fetched while the save is still empty, so the cached copy holds no records when the save is
    // changed behind it.
    Triggers& triggers = Triggers::Get();
    save->AddTrigger(TriggerLasting(kTriggerKeyA, 0, -1));
    Symbol value;
    // The save game is still the same object, so even another Get would not reread it; the new
    // record stays unseen until ReloadTriggers.
    EXPECT_FALSE(triggers.IsActive(kTriggerKeyA, value));
    triggers.ReloadTriggers();
    EXPECT_TRUE(triggers.IsActive(kTriggerKeyA, value));
}

} // namespace
