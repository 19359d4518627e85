// Tests of the save game's progress values: the scrambled storage and its
// renewal, the currency limits, the XP curve's level-up rule and the
// 32-bit saturation of every sum.
#include "savegame/SaveGame.h"

#include "savegame/SaveGameGoals.h"
#include "savegame/SaveGameProgress.h"
#include "savegame/SaveGameTelemetry.h"
#include "savegame/ScrambleKey.h"
#include "data/MetascoreData.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "store/CurrencyValue.h"
#include "store/CurrencyStoreShowing.h"
#include "zorb/LogTelemetry.h"

#include "RecordingTelemetry.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using qf::app::CurrencyValue;
using qf::app::MetascoreData;
using qf::app::SaveGame;
using qf::app::Symbol;
namespace serialization = qf::serialization;

// The stored bits of a progress field, or nullopt when it is absent.
std::optional<unsigned int> StoredProgress(SaveGame& save, const char* object, const char* name)
{
    // Read hands over the raw bits without unscrambling, also for a field stored as a signed int,
    // so tests can compare them with value ^ key.
    unsigned int stored = 0;
    if (!save.GetDatabase().GetRoot().GetObject(object).Read(name, &stored))
        return std::nullopt;
    return stored;
}

// The synchronization value that UpdateSynchronizationValue draws after srand(seed).
uint32_t DrawnSynchronizationValue(unsigned int seed)
{
    // Repeats the draw of UpdateSynchronizationValue step by step: low half first, then high half,
    // again while the result is 0. A change to the order there must be made here too.
    std::srand(seed);
    uint32_t value = 0;
    while (value == 0) {
        const uint32_t low = uint32_t(std::rand()) & 0xFFFFu;
        value = low | ((uint32_t(std::rand()) & 0xFFFFu) << 16);
    }
    // Seeding again rewinds the generator, so the next renewal draws the value just predicted. No
    // other rand call may come between the two.
    std::srand(seed);
    return value;
}

// Installs a level curve (one entry per amount) as the game's metascore
// data for the test's life, from a "/published" of its own.
class ProgressCurve {
public:
    // Builds the curve as a database, saves it to a file and loads it through the virtual file
    // system, so tests use the same loading path as the game rather than filling the data by hand.
    explicit ProgressCurve(std::initializer_list<int> amounts)
    {
        const std::string folder = zt::MakeTempDir("progress-curve");
        std::filesystem::create_directories(folder + "/data");
        serialization::Database database;
        serialization::Array levels = database.GetRoot().GetOrCreateArray(
            "xplevels", serialization::FieldType(serialization::TYPE_OBJECT, 0), int(amounts.size()));
        int index = 0;
        for (int amount : amounts) {
            levels.GetOrCreateObject(index).Set("xp", amount);
            levels.GetOrCreateObject(index).Set("lp", 1);
            ++index;
        }
        qf::MemoryBuffer image;
        qf::MemoryBufferStream stream(image);
        EXPECT_TRUE(database.Save(stream));
        // The image is binary and may contain zero bytes, so the string is built with an explicit
        // length.
        EXPECT_TRUE(zt::WriteFile(folder + "/data/metascore.sb",
                                  std::string(reinterpret_cast<const char*>(image.GetData()), image.GetSize())));
        // Earlier mounts are dropped first, so that "/published" can resolve only to the folder of
        // this curve. Anything a test mounted before creating the curve is gone afterwards.
        qf::VFS::GetVFS()->Clear();
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(folder.c_str()), "/published");
        m_Data.LoadMetascoreData();
        // Checks the load at once; a curve that failed to load would otherwise show up as puzzling
        // level results further on.
        EXPECT_EQ(m_Data.GetMaxLevel(), unsigned(amounts.size()));
        // The former instance is kept and put back by the destructor, so a curve can live in an
        // inner scope and be followed by another one.
        m_Previous = MetascoreData::m_Instance;
        // The global pointer refers to a member of this object, so the object has to stay in scope
        // for as long as the test reads the curve.
        MetascoreData::m_Instance = &m_Data;
    }
    // Only the instance is restored. The mount of the curve's folder stays until the next SetUp or
    // the next curve clears it.
    ~ProgressCurve() { MetascoreData::m_Instance = m_Previous; }

private:
    MetascoreData m_Data;
    MetascoreData* m_Previous = nullptr;
};

// Each test starts with nothing mounted: a save game made here holds an
// empty database with synchronization value 0.
class SaveGameProgress : public testing::Test {
protected:
    void SetUp() override { qf::VFS::GetVFS()->Clear(); }
    // The showing flag outlives a single test, so it is reset here even when a test ends early
    // with the flag set.
    void TearDown() override { qf::app::SetCurrencyStoreShowing(false); }
};

// The key is a save format constant: these stored values were worked out by
// hand from the byte order and mask, and must never change.
TEST(ScrambleKey, PinnedStoredValues)
{
    struct Case {
        uint32_t m_Synchronization;
        int m_Value;
        uint32_t m_Stored;
    };
    // The third row can be followed by hand: 1000 is 0x3E8, and 0x3E8 ^ 0x08D2D94F gives
    // 0x08D2DAA7. The last row sets all bits, which turns the key into its complement.
    const Case cases[] = {
        {0, 100000000, 100000000},           // no key: stored plainly
        {1, 0, 0x5EC0A07Bu},                 // the key itself
        {0x12345678u, 1000, 0x08D2DAA7u},    // key 0x08D2D94F
        {0xFFFFFFFFu, -1, 0x5EC0A17Bu},      // key 0xA13F5E84
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unsigned(c.m_Value) ^ qf::app::GetScrambleKey(c.m_Synchronization), c.m_Stored)
            << std::hex << c.m_Synchronization;

        // A new database for each row means the field does not exist yet, so the type checked
        // below is the one the write itself chooses.
        serialization::Database database;
        serialization::Object object = database.GetRoot();
        qf::app::WriteScrambledValue(object, "value", c.m_Value, c.m_Synchronization);
        EXPECT_EQ(object.Get<unsigned int>("value", 0), c.m_Stored);
        EXPECT_EQ(object.GetFieldType("value").m_Type, serialization::TYPE_UINT32);
        EXPECT_EQ(qf::app::ReadScrambledValue(object, "value", c.m_Synchronization), c.m_Value);
    }
}

// A field of a type that cannot hold every 32-bit pattern would lose the
// value at the next write or re-keying.
TEST(ScrambleKey, FieldOfANarrowOrFloatingTypeBecomesUnsigned32Bit)
{
    serialization::Database database;
    serialization::Object object = database.GetRoot();
    object.Set<float>("float", 1.5f);
    object.Set<bool>("bool", true);
    object.Set<int64_t>("wide", 7);
    // Each field already exists with another type when it is written. 123456789 has too many
    // significant bits for a float and cannot fit a bool, so keeping either type would lose it.
    for (const char* name : {"float", "bool", "wide"}) {
        qf::app::WriteScrambledValue(object, name, 123456789, 0x12345678u);
        EXPECT_EQ(qf::app::ReadScrambledValue(object, name, 0x12345678u), 123456789) << name;
    }
    EXPECT_EQ(object.GetFieldType("float").m_Type, serialization::TYPE_UINT32);
    EXPECT_EQ(object.GetFieldType("bool").m_Type, serialization::TYPE_UINT32);
    // A 64-bit field can hold every 32-bit pattern, so it keeps its type.
    EXPECT_EQ(object.GetFieldType("wide").m_Type, serialization::TYPE_INT64);

    SaveGame save;
    // The same rule seen through a whole save. A float would round 99999999 to 100000000, so the
    // final check would notice a field that had stayed a float.
    save.GetDatabase().GetRoot().GetOrCreateObject("player_data").Set<float>("money", 3.0f);
    save.SetMoney(99999999);
    std::srand(3);
    save.GetProgress().UpdateSynchronizationValue();
    EXPECT_EQ(save.GetMoney(), 99999999);
}

TEST(ScrambleKey, ExistingFieldKeepsItsTypeAndAbsentFieldReadsZero)
{
    serialization::Database database;
    serialization::Object object = database.GetRoot();
    // A signed 32-bit field holds the same bits as an unsigned one, so the write has no cause to
    // replace it.
    object.Set<int>("signed", 5);
    qf::app::WriteScrambledValue(object, "signed", 1000, 0x12345678u);
    EXPECT_EQ(object.GetFieldType("signed").m_Type, serialization::TYPE_INT32);
    EXPECT_EQ(qf::app::ReadScrambledValue(object, "signed", 0x12345678u), 1000);
    // Not the bare key: a save lacking a field has none of it.
    EXPECT_EQ(qf::app::ReadScrambledValue(object, "absent", 0x12345678u), 0);
    // An object that does not exist behaves like a missing field and gives 0, even though the key
    // for 1 is not 0.
    EXPECT_EQ(qf::app::ReadScrambledValue(serialization::Object(), "absent", 1u), 0);
}

TEST_F(SaveGameProgress, SynchronizationZeroStoresPlainValues)
{
    SaveGame save;
    // The stored bits equal the values below only because the synchronization value is 0; this
    // check secures that condition first.
    EXPECT_EQ(save.GetSynchronizationValue(), 0u);
    save.SetMoney(1234);
    save.SetLifestylePoints(56);
    save.GetProgress().SetCurrency3(7);
    save.SetMetascoreLevel(8);
    EXPECT_EQ(StoredProgress(save, "player_data", "money"), 1234u);
    EXPECT_EQ(StoredProgress(save, "player_data", "lifeStylePoints"), 56u);
    EXPECT_EQ(StoredProgress(save, "player_data", "currency3"), 7u);
    EXPECT_EQ(StoredProgress(save, "metascore", "level"), 8u);
}

TEST_F(SaveGameProgress, RenewalKeepsEveryValueAndReKeysTheStoredFields)
{
    SaveGame save;
    save.SetMetascoreLevel(4);
    save.SetMoney(99999);
    // A negative value and INT_MAX are included so that re-keying is tested on the sign bit and on
    // nearly full bit patterns.
    save.SetLifestylePoints(-3);
    save.GetProgress().SetCurrency3(INT_MAX);
    // There is no setter for XP, so the field is written directly. This is correct only because
    // the synchronization value is still 0 and the stored form is the plain one.
    save.GetDatabase().GetRoot().GetOrCreateObject("metascore").Set<int>("xp", 321);

    // The first round re-keys from 0, the later ones from a real key. A renewal that forgot to
    // remove the old key would pass the first round and fail the second.
    for (unsigned int seed : {11u, 12u, 13u}) {
        const uint32_t expected = DrawnSynchronizationValue(seed);
        save.GetProgress().UpdateSynchronizationValue();
        ASSERT_EQ(save.GetSynchronizationValue(), expected);
        const uint32_t key = qf::app::GetScrambleKey(expected);
        // With a key of 0 the stored bits would equal the plain values, and the comparisons below
        // would say nothing about scrambling.
        ASSERT_NE(key, 0u);

        EXPECT_EQ(save.GetMetascoreLevel(), 4);
        EXPECT_EQ(save.GetMetascoreXP(), 321);
        EXPECT_EQ(save.GetMoney(), 99999);
        EXPECT_EQ(save.GetLifestylePoints(), -3);
        EXPECT_EQ(save.GetCurrency3(), INT_MAX);
        EXPECT_EQ(StoredProgress(save, "player_data", "money"), 99999u ^ key);
        EXPECT_EQ(StoredProgress(save, "metascore", "xp"), 321u ^ key);
    }
    // The XP field was made as a signed field and stays one.
    EXPECT_EQ(save.GetDatabase().GetRoot().GetObject("metascore").GetFieldType("xp").m_Type,
              serialization::TYPE_INT32);
}

TEST_F(SaveGameProgress, AbsentFieldReadsZeroAndStaysAbsentThroughRenewal)
{
    SaveGame save;
    // Money alone is written, so "player_data" exists but has no third currency, and "metascore"
    // does not exist at all. Both kinds of absence go through the renewal.
    save.SetMoney(10);
    std::srand(5);
    save.GetProgress().UpdateSynchronizationValue();
    EXPECT_EQ(save.GetCurrency3(), 0);
    EXPECT_EQ(save.GetMetascoreXP(), 0);
    // This second renewal starts from a key other than 0. If it wrote the absent field, the field
    // would then exist, which the next check would catch.
    save.GetProgress().UpdateSynchronizationValue();
    EXPECT_FALSE(StoredProgress(save, "player_data", "currency3").has_value());
    EXPECT_EQ(save.GetCurrency3(), 0);
    EXPECT_EQ(save.GetMoney(), 10);
}

TEST_F(SaveGameProgress, ResetWritesPlainStartValues)
{
    SaveGame save;
    save.SetMoney(500);
    save.SetMetascoreLevel(9);
    // The synchronization value is still 0 here, so the plain start values are also the correctly
    // stored ones.
    save.GetProgress().ResetObfuscatedValues();
    EXPECT_EQ(StoredProgress(save, "metascore", "level"), 1u);
    for (const char* name : {"money", "lifeStylePoints", "currency3"})
        EXPECT_EQ(StoredProgress(save, "player_data", name), 0u) << name;
    EXPECT_EQ(StoredProgress(save, "metascore", "xp"), 0u);
    std::srand(9);
    // The renewal turns the plain start values into scrambled ones. Level 1 and money 0 must read
    // the same through the new key.
    save.GetProgress().UpdateSynchronizationValue();
    EXPECT_EQ(save.GetMetascoreLevel(), 1);
    EXPECT_EQ(save.GetMoney(), 0);
}

// The save's watcher entries: an unconditional and a conditional money
// watcher and one of another type.
void AddMoneyWatchers(SaveGame& save)
{
    serialization::Object goalData = save.GetDatabase().GetRoot().GetOrCreateObject("goal_data");
    serialization::Array watchers =
        goalData.GetOrCreateArray("watcher_list", serialization::FieldType(serialization::TYPE_OBJECT, 0), 3);
    const char* const types[] = {"WATCHERTYPE_MONEYSPENT", "WATCHERTYPE_MONEYSPENT", "WATCHERTYPE_CONSTRUCTBUILDING"};
    for (int index = 0; index < 3; ++index) {
        serialization::Object entry = watchers.GetOrCreateObject(index);
        entry.Set("watcher_type", Symbol(types[index]));
        // Counts start at 10 rather than 0, so a count that was reset can be told from one that
        // was left alone.
        entry.Set<int>("current_count", 10);
    }
    // Only the middle entry gets a condition. Entry 0 is therefore the one expected to count
    // spending, and the tests check that entries 1 and 2 stay at 10.
    watchers.GetOrCreateObject(1).Set("conditional", Symbol("OBJECT_TEST_CONDITION"));
}

int WatcherCount(SaveGame& save, int index)
{
    // The fallback of -1 keeps a missing count apart from a real count of 0.
    return save.GetDatabase().GetRoot().GetObject("goal_data").GetArray("watcher_list").GetObject(index).Get<int>(
        "current_count", -1);
}

TEST_F(SaveGameProgress, MoneyAdjustmentsKeepTheLimitsAndCountSpending)
{
    struct Case {
        int m_Start;
        int m_Delta;
        int m_Money;
        int m_Spent;
    };
    // The rows give start, delta, resulting money and counted spending. In the second, 200 minus
    // 500 ends at 0 while the full 500 counts as spent; in the seventh, the amount spent is held
    // to INT_MAX because -INT_MIN does not fit.
    const Case cases[] = {
        {99999990, 50, 100000000, 0},
        {200, -500, 0, 500},
        {1000, -1, 999, 1},
        // A balance past the cap (a save may hold any value) never wraps.
        {INT_MAX, 1, 100000000, 0},
        {INT_MAX, -1, 100000000, 1},
        {INT_MIN, -1, 0, 1},
        {0, INT_MIN, 0, INT_MAX},
        {5, INT_MAX, 100000000, 0},
    };
    for (const Case& c : cases) {
        // Every row gets its own save, so the counts start from 10 again and no balance carries
        // over.
        SaveGame save;
        AddMoneyWatchers(save);
        std::srand(21);
        // With a key in use, the sums come out right only if the balance is unscrambled before
        // adding and scrambled again after.
        save.GetProgress().UpdateSynchronizationValue();
        // SetMoney applies no limits, which is what allows a row to start from INT_MAX or INT_MIN.
        save.SetMoney(c.m_Start);
        save.AdjustMoneyNoTelemetry(c.m_Delta);
        EXPECT_EQ(save.GetMoney(), c.m_Money) << c.m_Start << " " << c.m_Delta;
        // The expected count saturates as well: 10 plus INT_MAX is expected as INT_MAX, not as a
        // wrapped negative number.
        EXPECT_EQ(WatcherCount(save, 0), int(std::min<int64_t>(10LL + c.m_Spent, INT_MAX)))
            << c.m_Start << " " << c.m_Delta;
        EXPECT_EQ(WatcherCount(save, 1), 10);
        EXPECT_EQ(WatcherCount(save, 2), 10);
    }
}

TEST_F(SaveGameProgress, ZeroMoneyAdjustmentWritesAndCountsNothing)
{
    SaveGame save;
    AddMoneyWatchers(save);
    save.AdjustMoneyNoTelemetry(0);
    // The field was never written before, so its absence proves that the zero change returned
    // before reaching the write.
    EXPECT_FALSE(StoredProgress(save, "player_data", "money").has_value());
    EXPECT_EQ(WatcherCount(save, 0), 10);
    // Lifestyle points are rewritten even by a zero change.
    save.AdjustLifestylePointsNoTelemetry(0);
    EXPECT_EQ(StoredProgress(save, "player_data", "lifeStylePoints"), 0u);
}

TEST_F(SaveGameProgress, UnboundedValuesSaturateAndStayAboveZero)
{
    // The curve has one entry and the level is set to 1, which is its end. The XP therefore cannot
    // be spent on levels, and the test sees the saturation alone.
    ProgressCurve curve({100});
    SaveGame save;
    save.EnableMetascore(true);
    save.SetMetascoreLevel(1);
    save.SetLifestylePoints(INT_MAX);
    save.GetProgress().SetCurrency3(INT_MAX);
    save.GetDatabase().GetRoot().GetOrCreateObject("metascore").Set<int>("xp", INT_MAX);
    save.AdjustLifestylePointsNoTelemetry(1);
    save.GetProgress().AdjustCurrency3NoTelemetry(INT_MAX);
    save.AdjustMetascoreXPNoTelemetry(1);
    EXPECT_EQ(save.GetLifestylePoints(), INT_MAX);
    EXPECT_EQ(save.GetCurrency3(), INT_MAX);
    EXPECT_EQ(save.GetMetascoreXP(), INT_MAX);
    EXPECT_EQ(save.GetMetascoreLevel(), 1);

    save.SetLifestylePoints(INT_MIN);
    // INT_MIN minus 1 is saturated back to INT_MIN before the floor of 0 applies. Arithmetic in 32
    // bits would overflow here.
    save.AdjustLifestylePointsNoTelemetry(-1);
    EXPECT_EQ(save.GetLifestylePoints(), 0);
    // The first call takes INT_MAX to -1, which is held to 0; the second starts from 0 and reaches
    // INT_MIN, which is held to 0 too.
    save.GetProgress().AdjustCurrency3NoTelemetry(INT_MIN);
    save.GetProgress().AdjustCurrency3NoTelemetry(INT_MIN);
    EXPECT_EQ(save.GetCurrency3(), 0);
    save.AdjustMetascoreXPNoTelemetry(INT_MIN);
    EXPECT_EQ(save.GetMetascoreXP(), 0);
}

TEST_F(SaveGameProgress, XPCurveRaisesSeveralLevelsInOneGain)
{
    ProgressCurve curve({100, 200, 300});
    SaveGame save;
    save.EnableMetascore(true);
    save.SetMetascoreLevel(0);
    // 350 pays 100 to leave level 0 and 200 to leave level 1. The remaining 50 is less than the
    // 300 that level 2 needs.
    save.AdjustMetascoreXPNoTelemetry(350);
    EXPECT_EQ(save.GetMetascoreLevel(), 2);
    EXPECT_EQ(save.GetMetascoreXP(), 50);
    // Passing false only looks at the flag, so the next call still finds it set. That call clears
    // it, and the third finds nothing.
    EXPECT_TRUE(save.CheckLevelUp(false));
    EXPECT_TRUE(save.CheckLevelUp(true));
    EXPECT_FALSE(save.CheckLevelUp(true));
    EXPECT_TRUE(save.GetProgress().CheckLevelUpOfferPending());
    EXPECT_FALSE(save.GetProgress().CheckLevelUpOfferPending());

    qf::app::SetCurrencyStoreShowing(true);
    // The 50 left over plus 1000 pays the 300 of level 2 and leaves 750. The level is then 3, the
    // end of the curve.
    save.AdjustMetascoreXPNoTelemetry(1000);
    qf::app::SetCurrencyStoreShowing(false);
    EXPECT_EQ(save.GetMetascoreLevel(), 3);
    EXPECT_EQ(save.GetMetascoreXP(), 750);
    EXPECT_TRUE(save.CheckLevelUp(true));
    // No offer while the currency store shows.
    EXPECT_FALSE(save.GetProgress().CheckLevelUpOfferPending());
    EXPECT_TRUE(save.GetProgress().IsLevelMaxed());
    EXPECT_EQ(save.GetProgress().GetXPRequiredForNextLevel(), 99999999);

    // At the end of the curve XP goes on adding up. Even an amount that matches the price of an
    // unpriced level buys nothing.
    save.AdjustMetascoreXPNoTelemetry(99999999);
    EXPECT_EQ(save.GetMetascoreLevel(), 3);
    EXPECT_EQ(save.GetMetascoreXP(), 750 + 99999999);
    EXPECT_FALSE(save.CheckLevelUp(true));
}

// Each level reached is reported as it is written, the gain after them all.
TEST_F(SaveGameProgress, XPGainReportsEachLevelUpThenTheGain)
{
    ProgressCurve curve({100, 200, 300});
    SaveGame save;
    save.EnableMetascore(true);
    save.SetMetascoreLevel(0);
    // The recorder is created after the level is set up and before the gain, so the list holds the
    // events of the gain.
    qf::zorb::RecordingTelemetry telemetry;
    save.GetProgress().AdjustMetascoreXP(350, L"goal");
    const std::vector<qf::zorb::TelemetryEvent> events = telemetry.Get();
    // Four events belong to level 1, four to level 2 and the last two to the gain. The level-up
    // events show the new level because it is stored before they are logged.
    const std::pair<int, const wchar_t*> expected[] = {
        {70005, L"001"}, {70006, L"001"}, {40028, L"001"}, {40029, L"001"}, {70005, L"002"},
        {70006, L"002"}, {40028, L"002"}, {40029, L"002"}, {70008, L"goal"}, {70009, L"002"},
    };
    // The loop and the check after it index the events, so a wrong count has to stop the test
    // here.
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].m_EventType, expected[i].first) << i;
        EXPECT_EQ(events[i].m_Value2, expected[i].second) << i;
    }
    // The gain is reported as the full 350, not as the 50 left after paying for levels.
    EXPECT_EQ(events[8].m_Value1, L"350");
}

TEST_F(SaveGameProgress, XPRuleNeedsMetascoreAndALevelInsideTheCurve)
{
    ProgressCurve curve({100, 200, 300});
    SaveGame save;
    // Metascore is still disabled in this new save, so the 500 XP is dropped rather than kept for
    // later.
    save.AdjustMetascoreXPNoTelemetry(500);
    EXPECT_EQ(save.GetMetascoreXP(), 0);

    save.EnableMetascore(true);
    struct Case {
        int m_Level;
    };
    // A damaged level outside the curve never rises and is never priced
    // from the curve.
    for (const Case c : {Case{-3}, Case{INT_MIN}, Case{INT_MAX}, Case{7}}) {
        save.SetMetascoreLevel(c.m_Level);
        // XP is set back to 0 in each round, so the gain of INT_MAX lands exactly on INT_MAX and
        // any XP spent on a level would show.
        save.GetDatabase().GetRoot().GetOrCreateObject("metascore").Set<int>("xp", 0);
        save.AdjustMetascoreXPNoTelemetry(INT_MAX);
        EXPECT_EQ(save.GetMetascoreLevel(), c.m_Level);
        EXPECT_EQ(save.GetMetascoreXP(), INT_MAX);
        EXPECT_EQ(save.GetXPRequiredForLevel(c.m_Level), 99999999);
    }
    // One check after the loop is enough, as nothing in it clears the flag.
    EXPECT_FALSE(save.CheckLevelUp(true));
}

TEST_F(SaveGameProgress, XPRequiredForLevels)
{
    SaveGame save;
    {
        // An empty curve prices level 0 at 0, which any XP would cover. The level must stay put
        // because it is already at the curve's end of 0, and the 10 XP is kept.
        ProgressCurve empty({});
        EXPECT_EQ(save.GetXPRequiredForLevel(0), 0);
        EXPECT_EQ(save.GetXPRequiredForLevel(1), 99999999);
        save.EnableMetascore(true);
        save.AdjustMetascoreXPNoTelemetry(10);
        EXPECT_EQ(save.GetMetascoreLevel(), 0);
        EXPECT_EQ(save.GetMetascoreXP(), 10);
        EXPECT_TRUE(save.GetProgress().IsLevelMaxed());
    }
    // The same save is now judged by another curve. Level 0 is below its three levels, so it no
    // longer counts as maxed.
    ProgressCurve curve({100, 200, 300});
    EXPECT_EQ(save.GetXPRequiredForLevel(0), 100);
    EXPECT_EQ(save.GetXPRequiredForLevel(2), 300);
    EXPECT_EQ(save.GetXPRequiredForLevel(5), 99999999);
    EXPECT_FALSE(save.GetProgress().IsLevelMaxed());
}

TEST_F(SaveGameProgress, CurrencyTestsAndAdjustmentsLeaveTheThirdCurrencyAlone)
{
    SaveGame save;
    save.SetMoney(0);
    save.SetLifestylePoints(0);
    save.GetProgress().SetCurrency3(0);
    CurrencyValue onlyThird;
    onlyThird.m_Currency3 = 50;
    // The save holds none of the third currency, yet a price of 50 in it alone passes, because it
    // has no positive amount in the two currencies that are compared.
    EXPECT_TRUE(save.GetProgress().HasEnoughCurrency(onlyThird));
    EXPECT_TRUE(save.GetProgress().HasEnoughCurrency(CurrencyValue::Free));

    CurrencyValue price;
    price.m_Zebcoins = 5;
    price.m_LifestylePoints = 2;
    price.m_Currency3 = 9;
    save.SetMoney(5);
    // The money covers the price exactly while the lifestyle points are one short, so the refusal
    // comes from the points alone.
    save.SetLifestylePoints(1);
    EXPECT_FALSE(save.GetProgress().HasEnoughCurrency(price));
    EXPECT_FALSE(save.GetProgress().HasSufficientFunds(5, 2));
    save.SetLifestylePoints(2);
    EXPECT_TRUE(save.GetProgress().HasEnoughCurrency(price));

    CurrencyValue charge;
    charge.m_Zebcoins = -5;
    charge.m_LifestylePoints = -3;
    charge.m_Currency3 = -9;
    // Money goes from 5 to 0. Lifestyle points would go from 2 to -1 and are held at 0, and the
    // third currency ignores its -9.
    save.GetProgress().AdjustCurrencyNoTelemetry(charge);
    EXPECT_EQ(save.GetMoney(), 0);
    EXPECT_EQ(save.GetLifestylePoints(), 0);
    EXPECT_EQ(save.GetCurrency3(), 0);
    // The positive amounts of the same struct are added this time: 5 and 2 arrive, the 9 does not.
    save.GetProgress().AdjustCurrency(price, L"test");
    EXPECT_EQ(save.GetMoney(), 5);
    EXPECT_EQ(save.GetLifestylePoints(), 2);
    EXPECT_EQ(save.GetCurrency3(), 0);
}

TEST_F(SaveGameProgress, PurchaseRatiosReadTheirDefaults)
{
    SaveGame save;
    // The save has no "metascore" object yet, so the first two checks also cover a lookup in an
    // absent object.
    EXPECT_FLOAT_EQ(save.GetProgress().GetPurchaseToXPRatio(), 0.01f);
    EXPECT_FLOAT_EQ(save.GetProgress().GetPurchaseToXPCurveRatio(), 1.0f);
    serialization::Object metascore = save.GetDatabase().GetRoot().GetOrCreateObject("metascore");
    metascore.Set("xp_ratio_for_purchases", 0.5f);
    metascore.Set("xp_ratio_curve_factor", 2.0f);
    EXPECT_FLOAT_EQ(save.GetProgress().GetPurchaseToXPRatio(), 0.5f);
    EXPECT_FLOAT_EQ(save.GetProgress().GetPurchaseToXPCurveRatio(), 2.0f);
}

// The progress values across saves: every save re-keys them, and a fresh
// start lists the save with the same values.
TEST_F(SaveGameProgress, SavesReKeyTheValuesAndAFreshStartReadsThemBack)
{
    const std::string root = zt::MakeTempDir("progress-saves");
    std::filesystem::create_directories(root + "/savegames");
    std::filesystem::create_directories(root + "/tmp");
    auto posix = std::make_shared<qf::PosixFileSystem>();
    qf::VFS::GetVFS()->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
    qf::VFS::GetVFS()->Mount(posix, qf::CString((root + "/savegames").c_str()), "/savegames");
    qf::VFS::GetVFS()->Mount(posix, qf::CString((root + "/tmp").c_str()), "/tmp");
    // The save file is reopened only after the mounts are in place, so that it is opened in this
    // test's own folder.
    ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
    std::srand(31);

    SaveGame game;
    ASSERT_TRUE(game.IsLoaded());
    EXPECT_NE(game.GetSynchronizationValue(), 0u);
    game.SetMoney(4321);
    game.SetLifestylePoints(77);
    game.GetProgress().SetCurrency3(5);
    game.SetMetascoreLevel(3);
    game.EnableMetascore(true);
    game.AdjustMetascoreXPNoTelemetry(12);
    ASSERT_TRUE(game.Save());
    // The money does not change between the two saves. Different stored bits can therefore only
    // come from a new key drawn by the second save.
    const std::optional<unsigned int> firstMoney = StoredProgress(game, "player_data", "money");
    ASSERT_TRUE(game.Save());
    EXPECT_NE(StoredProgress(game, "player_data", "money"), firstMoney);

    // Reopening before listing makes the values come from the written file rather than from the
    // game object still in memory.
    ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
    const SaveGame::SaveGameList list = SaveGame::LoadSaveGames();
    ASSERT_EQ(list.size(), 1u);
    const SaveGame& loaded = *list.front();
    // The key has to be stored along with the values it scrambles; without the same key none of
    // the checks below could succeed.
    EXPECT_EQ(loaded.GetSynchronizationValue(), game.GetSynchronizationValue());
    EXPECT_EQ(loaded.GetMoney(), 4321);
    EXPECT_EQ(loaded.GetLifestylePoints(), 77);
    EXPECT_EQ(loaded.GetCurrency3(), 5);
    // Level and XP are compared with the running game instead of fixed numbers, because the result
    // of the 12 XP gain depends on the mounted curve.
    EXPECT_EQ(loaded.GetMetascoreLevel(), game.GetMetascoreLevel());
    EXPECT_EQ(loaded.GetMetascoreXP(), game.GetMetascoreXP());
    EXPECT_EQ(SaveGame::GetMoneyFromDb(list.front()->GetDatabase()), 4321);
    EXPECT_EQ(SaveGame::GetMetascoreXPFromDb(list.front()->GetDatabase()), game.GetMetascoreXP());

    // The mounts are removed and the save file reopened, so later tests do not go on working in
    // this test's folder.
    qf::VFS::GetVFS()->Clear();
    SaveGame::ReopenSafeSaveFile();
}


// The progress view over a database that holds nothing else: the values
// read 0, the first write makes "player_data" and "metascore", and XP counts
// only once a session has started, as in a save before its initialisation.
TEST(SaveGameProgressView, WorksOnABareDatabaseAndCountsXPOnlyInASession)
{
    // Progress and telemetry refer to each other, so one must be given a reference to the other
    // before it is built. The progress constructor only stores its references, which makes this
    // member order work. The database comes first because each constructor takes it.
    struct Views {
        std::shared_ptr<serialization::Database> m_Database = std::make_shared<serialization::Database>();
        serialization::Object m_PlayerData;
        qf::app::SaveGameGoals m_Goals { m_Database, m_PlayerData };
        qf::app::SaveGameProgress m_Progress { m_Database, m_Telemetry, m_Goals };
        qf::app::SaveGameTelemetry m_Telemetry { m_Database, m_Progress };
    } views;
    qf::app::SaveGameProgress& progress = views.m_Progress;
    // A key other than 0 is adopted while no field exists, so nothing needs re-keying and the
    // first write is already scrambled.
    progress.SetSynchronizationValue(0x5A5A1234u);
    EXPECT_EQ(progress.GetMoney(), 0);
    EXPECT_EQ(progress.GetMetascoreLevel(), 0);
    // The two reads above must not have created the object; only a write may do that.
    EXPECT_FALSE(views.m_Database->GetRoot().GetObject("player_data").IsValid());

    progress.AdjustMoneyNoTelemetry(250);
    EXPECT_EQ(progress.GetMoney(), 250);
    const serialization::Object playerData = views.m_Database->GetRoot().GetObject("player_data");
    ASSERT_TRUE(playerData.IsValid());
    EXPECT_NE(playerData.Get<int32_t>("money", 0), 250) << "stored scrambled";

    const ProgressCurve curve { 0, 100, 200 };
    progress.SetMetascoreLevel(1);
    // Without a session this gain would reach level 2 if it counted, since level 1 costs 100. Both
    // the XP and the level must stay as they were.
    progress.AdjustMetascoreXPNoTelemetry(150);
    EXPECT_EQ(progress.GetMetascoreXP(), 0) << "no session yet";
    EXPECT_EQ(progress.GetMetascoreLevel(), 1);
    progress.StartSession();
    // Of the 150 XP, 100 pays to leave level 1. The other 50 does not cover the 200 of level 2.
    // The result also shows that the earlier 150 was not saved up.
    progress.AdjustMetascoreXPNoTelemetry(150);
    EXPECT_EQ(progress.GetMetascoreLevel(), 2);
    EXPECT_EQ(progress.GetMetascoreXP(), 50);
    EXPECT_TRUE(progress.CheckLevelUp(true));
}

} // namespace
