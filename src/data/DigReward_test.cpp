// Dig rewards: frequencies and timeouts per object type, the weighted choice
// of a reward and the award codes named by the treasure file's enumeration.
#include "data/DigReward.h"

#include "DataTableTestSupport.h"
#include "game/ChoiceDistribution.h"
#include "definitions/ObjectTypeTestSupport.h"
#include "game/Random.h"
#include "qf/serialization/Enum.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <vector>

namespace {

using qf::app::DigReward;
using qf::app::test::FakeObjectType;
using qf::app::Symbol;
using qf::app::TimeValue;
namespace Random = qf::app::Random;
namespace serialization = qf::serialization;
namespace test = qf::app::test;

// Checks DigReward against treasure files built on the spot, and the weighted draw beneath it on
// its own. WriteTreasure turns plain records into a serialized table and writes it as the shipped
// file; a test must call it before constructing a DigReward, which reads the file only in its
// constructor. The reward tests give an entry at most one chance, so their results don't depend on
// random numbers. The two ChoiceDistribution tests need no file: one passes fixed draws to the
// slot search, the other counts many seeded draws.
struct ChanceRecord {
    std::optional<int> m_Quality;
    int m_Chance = 1;
    int m_Award = 0;
    const char* m_AwardId = nullptr;
    // A value name of AwardType, or null for no "award_type".
    const char* m_AwardType = nullptr;
};

// One treasure entry. A null object type leaves the field out of the record, while the two times
// are written even when they are zero or negative.
struct EntryRecord {
    const char* m_ObjectType;
    int m_FrequencySecs;
    int m_TimeoutSecs;
    std::vector<ChanceRecord> m_Chances;
};

// Writes "/published/data/treasure.sb" with the entries; the enumeration
// AwardType lists `awardNames` in order (none when empty).
void WriteTreasure(const std::vector<EntryRecord>& entries, std::initializer_list<const char*> awardNames)
{
    // Starts from clean data folders, so a table written by an earlier test cannot answer for this
    // one.
    test::DataSetFolders::Get().Reset();
    serialization::Database database;
    serialization::Enum awardTypes;
    // With no names the file gets no AwardType enumeration at all. The chances must then leave
    // m_AwardType null, because a named one is looked up in this enumeration below.
    if (awardNames.size() > 0) {
        serialization::Array names =
            database.CreateArray(serialization::FieldType(serialization::TYPE_STRING, 0), int(awardNames.size()));
        int index = 0;
        for (const char* name : awardNames)
            names.Set(index++, name);
        awardTypes = database.CreateEnumWithArray("AwardType", names.GetObjectIndex());
    }
    serialization::Array array = test::MakeRecords(database.GetRoot(), "treasureArray", int(entries.size()));
    for (size_t e = 0; e < entries.size(); ++e) {
        const EntryRecord& entry = entries[e];
        serialization::Object record = array.GetOrCreateObject(int(e));
        if (entry.m_ObjectType)
            record.Set("objectType", entry.m_ObjectType);
        record.Set("frequency_secs", entry.m_FrequencySecs);
        record.Set("timeout_secs", entry.m_TimeoutSecs);
        serialization::Array chances = test::MakeRecords(record, "chances", int(entry.m_Chances.size()));
        for (size_t c = 0; c < entry.m_Chances.size(); ++c) {
            const ChanceRecord& chance = entry.m_Chances[c];
            serialization::Object object = chances.GetOrCreateObject(int(c));
            // An unset quality leaves the field out, which is a different file from an explicit
            // -1; the reader has to treat both as fitting any quality.
            if (chance.m_Quality)
                object.Set("quality", *chance.m_Quality);
            object.Set("chance", chance.m_Chance);
            object.Set("award", chance.m_Award);
            if (chance.m_AwardId)
                object.Set("awardid", chance.m_AwardId);
            // The value is stored as a member of the enumeration created above, so the number in
            // the file depends on the order of `awardNames` and only the name gives it a meaning.
            if (chance.m_AwardType)
                object.Set("award_type", awardTypes.GetValue(chance.m_AwardType),
                           serialization::FieldType(serialization::TYPE_ENUM, awardTypes.GetIndex()));
        }
    }
    test::WriteShippedTable("treasure", database);
}

// The enumeration's codes in an order of the file's own choosing.
const std::initializer_list<const char*> kDigRewardAwardNames = {"Object", "None", "XP", "Lifepoints", "Zebcoins"};

// The dog has an entry of its own, but its parent type's entry stands earlier in the file. The
// expected 10000 ms therefore comes from the pet's 10 seconds, not from the dog's 20.
TEST(DigReward, FrequencyAndTimeoutOfTheFirstEntryTheTypeIs)
{
    WriteTreasure({{"OBJECT_TEST_PET", 10, -1, {}},
                   {"OBJECT_TEST_DOG", 20, 30, {}},
                   {"OBJECT_TEST_ROCK", 0, 0, {}}},
                  kDigRewardAwardNames);
    const FakeObjectType pet(Symbol("OBJECT_TEST_PET"), nullptr);
    const FakeObjectType dog(Symbol("OBJECT_TEST_DOG"), &pet);
    const FakeObjectType rock(Symbol("OBJECT_TEST_ROCK"), nullptr);
    const FakeObjectType tree(Symbol("OBJECT_TEST_TREE"), nullptr);
    DigReward rewards;
    ASSERT_EQ(rewards.GetEntryCount(), 3u);

    struct Case {
        const FakeObjectType* m_Type;
        bool m_Frequency;
        int64_t m_FrequencyMs;
        bool m_Timeout;
        int64_t m_TimeoutMs;
    };
    // A start value that no entry holds: finding it again after a call shows that `out` was not
    // written, whereas the rock's 0 shows a write that was still reported as absent.
    const int64_t untouched = 12345;
    const Case cases[] = {
        // The dog is a pet, and the pet's entry comes first.
        {&dog, true, 10000, true, -1},
        {&pet, true, 10000, true, -1},  // a timeout of -1 stays -1 and counts as present
        {&rock, false, 0, false, 0},    // zero values are stored but reported absent
        {&tree, false, untouched, false, untouched},
        {nullptr, false, untouched, false, untouched},
    };
    for (const Case& c : cases) {
        // Both times are set anew for each case, so a value left by the previous one cannot pass
        // as a result.
        TimeValue frequency(int(untouched), qf::app::Denomination::kMilliseconds);
        TimeValue timeout(int(untouched), qf::app::Denomination::kMilliseconds);
        EXPECT_EQ(rewards.GetFrequency(c.m_Type, frequency), c.m_Frequency);
        EXPECT_EQ(frequency.GetMilliseconds(), c.m_FrequencyMs);
        EXPECT_EQ(rewards.GetTimeout(c.m_Type, timeout), c.m_Timeout);
        EXPECT_EQ(timeout.GetMilliseconds(), c.m_TimeoutMs);
    }
}

// The file lists its award names in another order than AwardCode, so returning the stored number
// instead of translating it by name would fail here.
TEST(DigReward, RewardCodesFollowTheChanceAndTheEnumerationNames)
{
    // Each entry has a single chance of weight 1 or none, so a draw can only pick that chance or
    // nothing, and no seed is needed.
    WriteTreasure({{"OBJECT_TEST_COINS", 1, 1, {{std::nullopt, 1, 50, nullptr, "Zebcoins"}}},
                   {"OBJECT_TEST_LIFEPOINTS", 1, 1, {{std::nullopt, 1, 5, nullptr, "Lifepoints"}}},
                   {"OBJECT_TEST_XP", 1, 1, {{std::nullopt, 1, 20, nullptr, "XP"}}},
                   {"OBJECT_TEST_QUALITY2", 1, 1, {{2, 1, 1, "OBJECT_TEST_BONE", "Object"}}},
                   {"OBJECT_TEST_ANYQUALITY", 1, 1, {{-1, 1, 3, "OBJECT_TEST_STICK", "Object"}}},
                   {"OBJECT_TEST_NONE", 1, 1, {{std::nullopt, 1, 9, nullptr, "None"}}},
                   {"OBJECT_TEST_NOCHANCES", 1, 1, {}}},
                  kDigRewardAwardNames);
    DigReward rewards;

    struct Case {
        const char* m_Type;
        int m_Quality;
        int m_Code;
        int m_Award;
        const char* m_AwardId; // null: left as it was
    };
    const Case cases[] = {
        {"OBJECT_TEST_COINS", 0, DigReward::kAwardZebcoins, 50, ""},
        {"OBJECT_TEST_LIFEPOINTS", 7, DigReward::kAwardLifepoints, 5, ""},
        {"OBJECT_TEST_XP", 1, DigReward::kAwardXP, 20, ""},
        {"OBJECT_TEST_QUALITY2", 2, DigReward::kAwardObject, 1, "OBJECT_TEST_BONE"},
        // Quality 2 only: a request for quality 1 has no chance to choose.
        {"OBJECT_TEST_QUALITY2", 1, DigReward::kAwardNone, 0, nullptr},
        {"OBJECT_TEST_ANYQUALITY", 5, DigReward::kAwardObject, 3, "OBJECT_TEST_STICK"},
        // A value the four names do not cover: the amount is set, the code is 0.
        {"OBJECT_TEST_NONE", 0, DigReward::kAwardNone, 9, ""},
        {"OBJECT_TEST_NOCHANCES", 0, DigReward::kAwardNone, 0, nullptr},
        {"OBJECT_TEST_UNLISTED", 0, DigReward::kAwardNone, 0, nullptr},
    };
    for (const Case& c : cases) {
        const FakeObjectType type(Symbol(c.m_Type), nullptr);
        // Neither start value is an expected result. An award of 0 shows that the amount is
        // cleared even when nothing is chosen, while the identifier must survive, since it is
        // written only after a successful choice.
        int award = -99;
        Symbol awardId("OBJECT_TEST_BEFORE");
        EXPECT_EQ(rewards.CalculateReward(&type, c.m_Quality, award, awardId), c.m_Code) << c.m_Type;
        EXPECT_EQ(award, c.m_Award) << c.m_Type;
        // A null expected identifier stands for the starting symbol, which means the call left it
        // alone.
        EXPECT_EQ(awardId, Symbol(c.m_AwardId ? c.m_AwardId : "OBJECT_TEST_BEFORE")) << c.m_Type;
    }
}

TEST(DigReward, WithoutTheAwardEnumerationEveryCodeIsNone)
{
    // The chance has no award type either, as there is no enumeration to take a value from.
    WriteTreasure({{"OBJECT_TEST_COINS", 1, 1, {{std::nullopt, 1, 50, nullptr, nullptr}}}}, {});
    DigReward rewards;
    const FakeObjectType type(Symbol("OBJECT_TEST_COINS"), nullptr);
    int award = 0;
    Symbol awardId;
    EXPECT_EQ(rewards.CalculateReward(&type, 0, award, awardId), DigReward::kAwardNone);
    // The amount is stored before the enumeration is looked up, so it arrives although the code is
    // none.
    EXPECT_EQ(award, 50);
}

TEST(DigReward, WithoutTheTreasureFileThereAreNoEntries)
{
    // Only the reset is done and no table is written, so the constructor finds no valid database
    // and returns early.
    test::DataSetFolders::Get().Reset();
    DigReward rewards;
    EXPECT_EQ(rewards.GetEntryCount(), 0u);
    const FakeObjectType type(Symbol("OBJECT_TEST_COINS"), nullptr);
    // Starts above zero so that the final check proves the award is cleared before the entry is
    // searched for.
    int award = 5;
    Symbol awardId;
    TimeValue frequency;
    EXPECT_FALSE(rewards.GetFrequency(&type, frequency));
    EXPECT_EQ(rewards.CalculateReward(&type, 0, award, awardId), DigReward::kAwardNone);
    EXPECT_EQ(award, 0);
}

// The weights 0, 5, 5 have the running sums 0, 5, 10. A draw of 5.0 stops at slot 1, whose sum
// equals it, and 5.001 moves on to slot 2.
TEST(ChoiceDistribution, ADrawSelectsTheFirstRunningSumNotBelowIt)
{
    struct Case {
        std::vector<float> m_Weights;
        float m_Draw;
        int m_Slot;
    };
    const Case cases[] = {
        {{0, 5, 5}, 0.0f, 0},       // exactly 0 takes the first item, weight 0 or not
        {{0, 5, 5}, 0.001f, 1},
        {{0, 5, 5}, 5.0f, 1},
        {{0, 5, 5}, 5.001f, 2},
        {{0, 5, 5}, 10.0f, 2},
        {{0, 0, 0}, 0.0f, 0},       // all weights 0: the first item
        {{3}, 3.0f, 0},
        {{}, 0.0f, -1},             // no items: no choice
    };
    for (const Case& c : cases) {
        const vnstl::vector<float> weights(c.m_Weights.begin(), c.m_Weights.end());
        EXPECT_EQ(Random::GetSlotForDraw(weights, c.m_Draw), c.m_Slot) << c.m_Draw;
    }
    // Negative weights (damaged data) leave the sums unordered: any draw
    // still names an item.
    const vnstl::vector<float> damaged = {5, -10, 2, -1};
    // The running sums are 5, -5, -3, -4, and the draws lie below, among and above them. Only the
    // range of the slot is checked, not which one is named.
    for (float draw : {-20.0f, -3.0f, 0.0f, 1.0f, 4.0f, 100.0f}) {
        const int slot = Random::GetSlotForDraw(damaged, draw);
        EXPECT_GE(slot, 0);
        EXPECT_LT(slot, 4);
    }
}

TEST(ChoiceDistribution, ZeroWeightItemsAreAlmostNeverChosenAndEqualWeightsShare)
{
    Random::ChoiceDistribution<int> choice;
    EXPECT_EQ(choice.GetRandomSlot(), -1);
    choice.Add(0.0f, 10);
    choice.Add(5.0f, 20);
    choice.Add(5.0f, 30);
    // A fixed seed makes the 4000 draws the same on each run, so the tolerances below cannot fail
    // by chance now and then.
    Random::Seed(11);
    int counts[3] = {};
    const int draws = 4000;
    for (int draw = 0; draw < draws; ++draw) {
        const int slot = choice.GetRandomSlot();
        // These assertions end the test at a bad slot, before it is used as an index into
        // `counts`.
        ASSERT_GE(slot, 0);
        ASSERT_LT(slot, 3);
        ++counts[slot];
    }
    // Only a draw of exactly 0 (one chance in 2^24) takes the first item.
    EXPECT_LE(counts[0], 1);
    // Two equal weights should get about 2000 draws each; a tenth of all draws is allowed either
    // way, so 1600 to 2400 passes.
    EXPECT_NEAR(counts[1], draws / 2, draws / 10);
    EXPECT_NEAR(counts[2], draws / 2, draws / 10);
    // Items keep the order in which they were added, so a slot number can be used directly to
    // fetch its item.
    EXPECT_EQ(choice.GetItem(2), 30);
}

} // namespace
