// A relationship handle over its shared record: the state history, levels
// held by the current state's thresholds, and commodities held by the tuning
// values.
#include "savegame/ZebRelationship.h"

#include "savegame/RelationshipTestSupport.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Struct.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

using test::MakeRelationship;
using test::StoreRelationshipLevels;

// The tuning values the commodity rules read, set for one test.
class ZebRelationshipCommodityTest : public testing::Test {
public:
    // The tuning values are statics shared by the whole process, so each one is swapped for the
    // test's value and the old one kept in a single step. TearDown puts them back, and gtest runs
    // it even after a failed assertion, so no later test reads these numbers.
    void SetUp() override
    {
        m_Max = std::exchange(Tweaks::REL_COMMODITY_MAX, 100.0f);
        m_Others = std::exchange(Tweaks::REL_COMMODITY_ADJUST_OTHERS, -1.5f);
    }
    void TearDown() override
    {
        Tweaks::REL_COMMODITY_MAX = m_Max;
        Tweaks::REL_COMMODITY_ADJUST_OTHERS = m_Others;
    }

    using Values = std::vector<std::pair<std::string, float>>;
    // Goes from the entry through its "bilateral" record to the stored array, not through the
    // handle's own getters, so the tests see each value and the order in which commodities were
    // added. A missing id reads as the empty symbol and a missing value as 0, which then fails the
    // comparison instead of stopping the read.
    static Values Read(const ZebRelationship& relationship)
    {
        Values values;
        const serialization::Array commodities = relationship.GetEntry().GetObject("bilateral").GetArray("commodities");
        for (int index = 0; index < commodities.Size(); ++index) {
            const serialization::Object element = commodities.GetObject(index);
            values.emplace_back(element.Get<Symbol>("commodityid", Symbol()).c_str(), element.Get<float>("value", 0.0f));
        }
        return values;
    }

private:
    float m_Max = 0.0f;
    float m_Others = 0.0f;
};

TEST(ZebRelationship, ANewRelationshipIsAStrangerWithoutHistoryLevelsOrCommodities)
{
    serialization::Database save;
    const ZebRelationship relationship = MakeRelationship(save, "ADULT_7");
    EXPECT_TRUE(relationship.IsValid());
    EXPECT_EQ(relationship.GetTarget(), Symbol("ADULT_7"));
    EXPECT_EQ(relationship.GetRelationshipState(), SYMBOL_RELATIONSHIP_STRANGER);
    EXPECT_EQ(relationship.GetFriendshipLevel(), 0.0f);
    EXPECT_EQ(relationship.GetRomanceLevel(), 0.0f);
    EXPECT_EQ(relationship.GetDominantCommodity(), Symbol());
    // The current state does not count as history: a new record is already a stranger, yet a
    // stranger is not found among its past states.
    EXPECT_FALSE(relationship.IsStateInHistory(SYMBOL_RELATIONSHIP_STRANGER));

    // A handle made without an entry must still answer its getters, with the empty symbol and 0.
    const ZebRelationship empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.GetRelationshipState(), Symbol());
    EXPECT_EQ(empty.GetFriendshipLevel(), 0.0f);
}

TEST(ZebRelationship, StateHistoryKeepsTheTwoStatesBeforeTheCurrentOne)
{
    serialization::Database save;
    ZebRelationship relationship = MakeRelationship(save);
    relationship.SetRelationshipState(Symbol("A"));
    // After the first change the older history is still empty.
    EXPECT_TRUE(relationship.IsStateInHistory(SYMBOL_RELATIONSHIP_STRANGER));
    // Only one of the two history places is filled so far. The other holds the empty symbol, so
    // asking for the empty symbol finds it.
    EXPECT_TRUE(relationship.IsStateInHistory(Symbol()));

    // Each change pushes the old state in front and drops the oldest. After B the history is A and
    // stranger, after C it is B and A, after D it is C and B.
    relationship.SetRelationshipState(Symbol("B"));
    relationship.SetRelationshipState(Symbol("C"));
    relationship.SetRelationshipState(Symbol("D"));
    EXPECT_EQ(relationship.GetRelationshipState(), Symbol("D"));
    struct Case {
        const char* m_State;
        bool m_InHistory;
    };
    // A has been pushed out, D is current and so not history, and the empty symbol no longer
    // matches because both places are now filled.
    const Case cases[] = {{"C", true}, {"B", true}, {"A", false}, {"D", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(relationship.IsStateInHistory(Symbol(c.m_State)), c.m_InHistory) << c.m_State;
}

TEST(ZebRelationship, LevelsAreHeldByTheCurrentStatesThresholds)
{
    test::RelationshipDatabaseBuilder builder;
    // The state name must be the one a new relationship starts in, since the thresholds are looked
    // up by the current state. Each entry begins with a friendship and a romance threshold. The
    // upper holds come out as 40 and 30, not the 60 of the second entry, and that entry's romance
    // of 0 does not hold romance at 0.
    builder.AddState("RELATIONSHIP_STRANGER", {{40, 30, "ACTION_HUG", "A"}, {60, 0, nullptr, "B"}, {-10, -20, nullptr, "C"}});
    RelationshipData data(builder.Get());
    // Declared after the data it points to, so it is destroyed first, while that data still
    // exists.
    test::ScopedRelationshipData installed(&data);

    serialization::Database save;
    ZebRelationship relationship = MakeRelationship(save);
    struct Case {
        float m_Value;
        float m_Friendship;
        float m_Romance;
    };
    // 75 is cut to 40 and 30, 12.5 lies inside both ranges and passes unchanged, and -50 is raised
    // to -10 and -20. The NaN case runs last, when the levels are -10 and -20, so reading 0 shows
    // that the old level is not simply kept.
    const Case cases[] = {{75.0f, 40.0f, 30.0f},
                          {12.5f, 12.5f, 12.5f},
                          {-50.0f, -10.0f, -20.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Value);
        relationship.SetFriendshipLevel(c.m_Value);
        relationship.SetRomanceLevel(c.m_Value);
        EXPECT_EQ(relationship.GetFriendshipLevel(), c.m_Friendship);
        EXPECT_EQ(relationship.GetRomanceLevel(), c.m_Romance);
    }
    // A damaged stored level reads 0.
    StoreRelationshipLevels(relationship, std::numeric_limits<float>::quiet_NaN(), 3.0f);
    EXPECT_EQ(relationship.GetFriendshipLevel(), 0.0f);
}

TEST(ZebRelationship, BothHandlesOnOneSharedRecordReadTheSameChanges)
{
    serialization::Database save;
    ZebRelationship mine = MakeRelationship(save, "ADULT_2");
    serialization::Object theirEntry = save.CreateObject();
    theirEntry.Set("target", Symbol("ADULT_1"));
    // Both entries must refer to one record, not to copies: every write below happens after the
    // second handle is made and has to show through it.
    theirEntry.Set("bilateral", mine.GetEntry().GetObject("bilateral"));
    const ZebRelationship theirs(theirEntry);

    mine.SetRelationshipState(SYMBOL_RELATIONSHIP_FRIEND);
    mine.SetFriendshipLevel(12.0f);
    mine.SetRomanceLevel(3.0f);
    mine.AdjustCommodity(Symbol("COMMODITY_NICE"), 5.0f);
    EXPECT_EQ(theirs.GetRelationshipState(), SYMBOL_RELATIONSHIP_FRIEND);
    EXPECT_TRUE(theirs.IsStateInHistory(SYMBOL_RELATIONSHIP_STRANGER));
    EXPECT_EQ(theirs.GetFriendshipLevel(), 12.0f);
    EXPECT_EQ(theirs.GetRomanceLevel(), 3.0f);
    EXPECT_EQ(theirs.GetDominantCommodity(), Symbol("COMMODITY_NICE"));
    // The target belongs to each entry and not to the shared record, so the two handles keep
    // different targets.
    EXPECT_EQ(theirs.GetTarget(), Symbol("ADULT_1"));
}

TEST(ZebRelationship, AnEntryWithoutASharedRecordGetsOneWhenWritten)
{
    serialization::Database save;
    serialization::Object entry = save.CreateObject();
    entry.Set("target", Symbol("ADULT_2"));
    ZebRelationship relationship(entry);
    // With no shared record there is no state to read, so the answer is the empty symbol and not
    // stranger.
    EXPECT_EQ(relationship.GetRelationshipState(), Symbol());
    relationship.SetRelationshipState(SYMBOL_RELATIONSHIP_FRIEND);
    relationship.SetFriendshipLevel(4.0f);
    EXPECT_EQ(relationship.GetRelationshipState(), SYMBOL_RELATIONSHIP_FRIEND);
    // The record made by the first write starts as a stranger before the new state is applied,
    // which is why stranger is already history after a single change.
    EXPECT_TRUE(relationship.IsStateInHistory(SYMBOL_RELATIONSHIP_STRANGER));
    EXPECT_EQ(relationship.GetFriendshipLevel(), 4.0f);
}

// Saves whose shared records are laid out differently (ad-hoc, declared in
// one field order, declared in another with other number types), read and
// written in turn: each answers with its own record's values, as the reads
// by name show, however the ones before it were laid out.
TEST(ZebRelationship, RecordsOfDifferentLayoutsReadInTurnGiveTheirOwnValues)
{
    using serialization::FieldType;
    struct Layout {
        const char* m_Name;
        std::vector<std::pair<const char*, FieldType>> m_Fields;
    };
    // An empty field list declares no struct, which leaves that save's record ad-hoc. The third
    // layout moves every field it shares with the second to another place and stores friendship as
    // an integer and romance as a double, so neither a remembered position nor a remembered type
    // would fit the next record.
    const Layout layouts[] = {
        {"ad-hoc", {}},
        {"declared",
         {{"state", FieldType(serialization::TYPE_SYMBOL, 0)},
          {"friendship_level", FieldType(serialization::TYPE_FLOAT, 0)},
          {"romance_level", FieldType(serialization::TYPE_FLOAT, 0)},
          {"extra", FieldType(serialization::TYPE_OBJECT, 0)}}},
        {"reordered",
         {{"padding", FieldType(serialization::TYPE_INT64, 0)},
          {"romance_level", FieldType(serialization::TYPE_DOUBLE, 0)},
          {"extra", FieldType(serialization::TYPE_OBJECT, 0)},
          {"friendship_level", FieldType(serialization::TYPE_INT32, 0)},
          {"state", FieldType(serialization::TYPE_SYMBOL, 0)}}},
    };
    constexpr int kLayouts = int(std::size(layouts));
    // Declared before the handles, so the databases outlive the handles that refer to their
    // records.
    serialization::Database saves[kLayouts];
    std::vector<ZebRelationship> relationships;
    for (int i = 0; i < kLayouts; ++i) {
        if (!layouts[i].m_Fields.empty()) {
            // The struct has to be declared before MakeRelationship creates the record, and under
            // this name, for the record to take its layout. The assertion below checks that it
            // did; otherwise all three records could be ad-hoc and the test would compare nothing.
            serialization::Struct bilateral = saves[i].CreateStruct("BilateralRelationship2");
            for (const auto& [name, type] : layouts[i].m_Fields)
                bilateral.AddField(name, type);
        }
        relationships.push_back(MakeRelationship(saves[i]));
        ASSERT_EQ(relationships.back().GetEntry().GetObject("bilateral").GetStruct().IsValid(),
                  !layouts[i].m_Fields.empty());
    }
    const char* states[] = {"STATE_A", "STATE_B", "STATE_C"};
    // Within a round each record gets its own values: friendship is 10, 20, 30 and then 11, 21,
    // 31, and romance is -1, -2, -3 and then -2, -3, -4. They are whole numbers, so the integer
    // field holds them exactly. The states go from A, B, C to B, C, A, so in the second round
    // every record changes state.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kLayouts; ++i) {
            SCOPED_TRACE(layouts[i].m_Name);
            ZebRelationship& relationship = relationships[size_t(i)];
            relationship.SetFriendshipLevel(float(10 * (i + 1) + round));
            relationship.SetRomanceLevel(float(-(i + 1) - round));
            relationship.SetRelationshipState(Symbol(states[(i + round) % kLayouts]));
        }
        // All records are written before any is read, and they are read in the opposite order, so
        // each handle is used right after one with another layout, in both directions.
        for (int i = kLayouts - 1; i >= 0; --i) {
            SCOPED_TRACE(layouts[i].m_Name);
            const ZebRelationship& relationship = relationships[size_t(i)];
            const serialization::Object bilateral = relationship.GetEntry().GetObject("bilateral");
            EXPECT_EQ(relationship.GetFriendshipLevel(), float(10 * (i + 1) + round));
            EXPECT_EQ(relationship.GetFriendshipLevel(), bilateral.Get<float>("friendship_level", 0.0f));
            EXPECT_EQ(relationship.GetRomanceLevel(), float(-(i + 1) - round));
            EXPECT_EQ(relationship.GetRomanceLevel(), bilateral.Get<float>("romance_level", 0.0f));
            EXPECT_EQ(relationship.GetRelationshipState(), Symbol(states[(i + round) % kLayouts]));
            EXPECT_EQ(relationship.GetRelationshipState(), bilateral.Get<Symbol>("state", Symbol()));
            EXPECT_TRUE(relationship.IsStateInHistory(SYMBOL_RELATIONSHIP_STRANGER));
            // This is the state set in round 0. It is current then, so not history, and round 1
            // pushes it into the history, next to stranger.
            EXPECT_EQ(relationship.IsStateInHistory(Symbol(states[i % kLayouts])), round == 1);
            EXPECT_EQ(relationship.GetTarget(), Symbol("ADULT_2"));
        }
    }
}

TEST(ZebRelationship, MagnitudeComparesRomanceAndFriendshipTogether)
{
    serialization::Database save;
    const ZebRelationship a = MakeRelationship(save);
    const ZebRelationship b = MakeRelationship(save);
    // The levels are added: 10 + 5 = 15 is below 2 + 14 = 16, although a has the higher
    // friendship.
    StoreRelationshipLevels(a, 10.0f, 5.0f);
    StoreRelationshipLevels(b, 2.0f, 14.0f);
    EXPECT_TRUE(ZebRelationship::CompareMagnetitude(a, b));
    EXPECT_FALSE(ZebRelationship::CompareMagnetitude(b, a));
    // Now both sums are 15, and neither comes before the other. A sort needs this strict order;
    // answering true both ways for equal elements would break it.
    StoreRelationshipLevels(b, 14.0f, 1.0f);
    EXPECT_FALSE(ZebRelationship::CompareMagnetitude(a, b));
    EXPECT_FALSE(ZebRelationship::CompareMagnetitude(b, a));
}

TEST_F(ZebRelationshipCommodityTest, AdjustingHoldsTheCommodityWithinZeroAndTheMaximum)
{
    serialization::Database save;
    ZebRelationship relationship = MakeRelationship(save);
    relationship.AdjustCommodity(Symbol("NICE"), 30.0f);
    relationship.AdjustCommodity(Symbol("FUNNY"), 2.0f);
    // Adding FUNNY moves every other commodity by -1.5, so NICE goes from 30 to 28.5.
    EXPECT_EQ(Read(relationship), (Values{{"NICE", 28.5f}, {"FUNNY", 2.0f}}));

    relationship.AdjustCommodity(Symbol("NICE"), 500.0f);
    // 28.5 + 500 is held at the maximum of 100, while FUNNY drops from 2 to 0.5.
    EXPECT_EQ(Read(relationship), (Values{{"NICE", 100.0f}, {"FUNNY", 0.5f}}));
    relationship.AdjustCommodity(Symbol("NICE"), -500.0f);
    // Both stop at 0: NICE would reach -400 and FUNNY 0.5 - 1.5 = -1.
    EXPECT_EQ(Read(relationship), (Values{{"NICE", 0.0f}, {"FUNNY", 0.0f}}));
    // A damaged amount changes nothing of its own commodity.
    relationship.AdjustCommodity(Symbol("FUNNY"), std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Read(relationship), (Values{{"NICE", 0.0f}, {"FUNNY", 0.0f}}));
}

TEST_F(ZebRelationshipCommodityTest, ANewCommodityTakesTheRawAmountAfterTheOthersMove)
{
    serialization::Database save;
    ZebRelationship relationship = MakeRelationship(save);
    relationship.AdjustCommodity(Symbol("NICE"), 10.0f);
    relationship.AdjustCommodity(Symbol("MEAN"), -4.0f);
    // The limits apply when an existing commodity is adjusted, not when one is added, so MEAN is
    // stored as -4 while NICE moves from 10 to 8.5.
    EXPECT_EQ(Read(relationship), (Values{{"NICE", 8.5f}, {"MEAN", -4.0f}}));
    EXPECT_EQ(relationship.GetDominantCommodity(), Symbol("NICE"));
}

TEST_F(ZebRelationshipCommodityTest, TheFirstOfEqualTopValuesIsDominant)
{
    // With no step for the others, the values below stay exactly as added and a tie can be made.
    // TearDown still restores the value from before SetUp, so this needs no undoing here.
    Tweaks::REL_COMMODITY_ADJUST_OTHERS = 0.0f;
    serialization::Database save;
    ZebRelationship relationship = MakeRelationship(save);
    relationship.AdjustCommodity(Symbol("MEAN"), -2.0f);
    // A commodity below zero is never dominant, even when it is the only one.
    EXPECT_EQ(relationship.GetDominantCommodity(), Symbol());
    relationship.AdjustCommodity(Symbol("FUNNY"), 6.0f);
    relationship.AdjustCommodity(Symbol("NICE"), 6.0f);
    // FUNNY and NICE both stand at 6, and the one stored earlier wins.
    EXPECT_EQ(relationship.GetDominantCommodity(), Symbol("FUNNY"));
    relationship.AdjustCommodity(Symbol("NICE"), 0.5f);
    // 6.5 against 6: a strictly higher value wins whatever its place in the array.
    EXPECT_EQ(relationship.GetDominantCommodity(), Symbol("NICE"));
}

} // namespace
} // namespace qf::app
