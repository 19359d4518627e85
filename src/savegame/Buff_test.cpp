// Buff conditions on a live Zeb: the threshold rule over signed levels, the
// Zeb's motive levels and their average read through its record, completed
// events, the town and the lake as outside, traits that never count as held,
// and the quality of the object the Zeb uses.
#include "savegame/Buff.h"

#include "definitions/ZebObjectTestSupport.h"
#include "savegame/ZebRecordTestSupport.h"
#include "definitions/ObjectTypeTestSupport.h"
#include "symbols/SymbolConstants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qf::app {
namespace {

// Conditions are built directly and asked whether they hold, mostly through tables of inputs and
// expected answers. The threshold rule is a static function and needs no Zeb. The other cases hand
// a fake Zeb to IsSatisfied, with or without a ZebRecord behind it, and change what the condition
// reads through the record, the save or the fake itself. The fixture owns that record, made for
// the player's Zeb within the test game.
TEST(BuffThreshold, PositiveLevelsAskForAtLeastNegativeForAtMostTheMagnitudeZeroForAnything)
{
    struct Case {
        float m_Value;
        float m_Level;
        bool m_Met;
    };
    // Equality meets the level on both sides: 0.7 meets 0.7 and 0.3 meets -0.3, while 0.69 and
    // 0.31 just miss. A NaN value passes only at level 0, where the value does not matter, and a
    // NaN level is never met.
    const Case cases[] = {
        {0.7f, 0.7f, true},    {0.9f, 0.7f, true},    {0.69f, 0.7f, false},
        {0.3f, -0.3f, true},   {0.1f, -0.3f, true},   {0.31f, -0.3f, false},
        {-50.0f, 0.0f, true},  {1e9f, 0.0f, true},    {std::nanf(""), 0.0f, true},
        {std::nanf(""), 0.7f, false}, {std::nanf(""), -0.7f, false}, {0.5f, std::nanf(""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_Value << " against " << c.m_Level);
        EXPECT_EQ(Buff::IsThresholdMet(c.m_Value, c.m_Level), c.m_Met);
    }
}

class BuffConditionTest : public test::ZebRecordTest {
public:
    void SetUp() override
    {
        test::ZebRecordTest::SetUp();
        // The record is built from the game, its database and the player's Zeb, so the base
        // fixture has to be set up first.
        m_Record = std::make_unique<ZebRecord>(&Game(), Game().GetDatabasePointer(), PlayerZeb());
    }
    void TearDown() override
    {
        // The record was given a pointer to the game, so it goes before the base fixture is torn
        // down.
        m_Record.reset();
        test::ZebRecordTest::TearDown();
    }

    std::unique_ptr<ZebRecord> m_Record;
};

TEST_F(BuffConditionTest, MotiveConditionsReadTheRecordsLevelsAndHalfForAMissingMotive)
{
    m_Record->GetMotiveKeeper().AddMotive(SYMBOL_MOTIVE_HUNGER, 0.2f);
    m_Record->GetMotiveKeeper().AddMotive(SYMBOL_MOTIVE_ENERGY, 0.8f);
    test::FakeZebObject zeb(m_Record->GetID(), m_Record.get());
    // Without a record every motive counts as missing, which gives the second column of expected
    // answers.
    test::FakeZebObject withoutRecord(Symbol("ADULT_NO_RECORD"));
    struct Case {
        const char* m_Motive;
        float m_Level;
        bool m_Met;
        bool m_MetWithoutRecord;
    };
    // Hunger at 0.2 is within the 0.3 of level -0.3, but the 0.5 read without a record is not.
    // Energy at -0.79 turns this round: 0.8 is too high and 0.5 fits. Fun is never added, so both
    // Zebs read 0.5 and agree.
    const Case cases[] = {
        {"MOTIVE_HUNGER", -0.3f, true, false},   {"MOTIVE_HUNGER", 0.7f, false, false},
        {"MOTIVE_ENERGY", 0.7f, true, false},    {"MOTIVE_ENERGY", -0.79f, false, true},
        {"MOTIVE_FUN", 0.5f, true, true},        {"MOTIVE_FUN", 0.6f, false, false},
        {"MOTIVE_FUN", -0.4f, false, false},     {"MOTIVE_FUN", 0.0f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_Motive << " " << c.m_Level);
        const Buff::MotiveCondition condition(Symbol(c.m_Motive), c.m_Level);
        EXPECT_EQ(condition.IsSatisfied(zeb), c.m_Met);
        EXPECT_EQ(condition.IsSatisfied(withoutRecord), c.m_MetWithoutRecord);
    }

    // The average of 0.2 and 0.8; a Zeb without motives averages 0.
    struct AverageCase {
        float m_Level;
        bool m_Met;
        bool m_MetWithoutRecord;
    };
    // The average is exactly at the limit for 0.5 and -0.5, and 0.51 and -0.49 fall just outside.
    // Unlike a single missing motive, which reads 0.5, the average without motives is 0 and so
    // meets both negative levels.
    for (const AverageCase& c : {AverageCase{0.5f, true, false}, AverageCase{0.51f, false, false},
                                 AverageCase{-0.5f, true, true}, AverageCase{-0.49f, false, true}}) {
        SCOPED_TRACE(c.m_Level);
        const Buff::MotiveAverageCondition condition(c.m_Level);
        EXPECT_EQ(condition.IsSatisfied(zeb), c.m_Met);
        EXPECT_EQ(condition.IsSatisfied(withoutRecord), c.m_MetWithoutRecord);
    }
}

TEST_F(BuffConditionTest, OutsideIsTheTownOrTheLake)
{
    test::FakeZebObject zeb(m_Record->GetID(), m_Record.get());
    const Buff::IsOutsideCondition outside;
    struct Case {
        Symbol m_Location;
        bool m_Outside;
    };
    const Case cases[] = {
        {SYMBOL_TOWN, true},
        {SYMBOL_LAKE, true},
        {SYMBOL_LIMBO, false},
        {Symbol("HOUSE_PLAYER_HOME"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Location.c_str());
        // Written straight into the save: the record's setter ignores the town.
        PlayerZeb().GetOrCreateObject("event_extra").Set("map_location", c.m_Location);
        // Condition and Zeb are the same for all rows, so the location has to be read from the
        // save at each call.
        EXPECT_EQ(outside.IsSatisfied(zeb), c.m_Outside);
    }
    // Without a record there is no location to read, and the answer is false.
    EXPECT_FALSE(outside.IsSatisfied(test::FakeZebObject(Symbol("ADULT_NO_RECORD"))));
}

TEST_F(BuffConditionTest, EventsCountUntilTheBuffCheckAndTraitsNeverCount)
{
    test::FakeZebObject zeb(m_Record->GetID(), m_Record.get());
    const Buff::EventCondition napped(SYMBOL_EVENT_NAP);
    EXPECT_FALSE(napped.IsSatisfied(zeb));
    zeb.CompleteEvent(SYMBOL_EVENT_NAP);
    EXPECT_TRUE(napped.IsSatisfied(zeb));
    EXPECT_FALSE(Buff::EventCondition(SYMBOL_EVENT_SHOWER).IsSatisfied(zeb));
    // The condition keeps no memory of the event: once the Zeb's list is emptied, it stops
    // holding.
    zeb.m_Events.clear();
    EXPECT_FALSE(napped.IsSatisfied(zeb));

    m_Record->GetTraitKeeper().AddTrait(SYMBOL_TRAIT_NEAT);
    // The record has been given this very trait, so the false answer does not come from a missing
    // one.
    EXPECT_FALSE(Buff::HasTraitCondition(SYMBOL_TRAIT_NEAT).IsSatisfied(zeb));
}

TEST_F(BuffConditionTest, QualityOfThePostureObjectElseOfTheActionTarget)
{
    // The last argument is the quality, 3 for the sofa and 1 for the stool; the levels below are
    // compared with these.
    const test::FakeObjectType sofa(Symbol("OBJECT_TEST_SOFA"), nullptr, 3);
    const test::FakeObjectType stool(Symbol("OBJECT_TEST_STOOL"), nullptr, 1);
    test::FakePlacedObject seat(&sofa);
    test::FakePlacedObject target(&stool);
    test::FakePlacedObject untyped(nullptr);
    struct Case {
        const char* m_Name;
        IMapObject* m_Posture;
        IMapObject* m_Target;
        float m_Level;
        bool m_Met;
    };
    // At level -2 the sofa's 3 is above 2, but the stool's 1 is within it, so the target saves the
    // condition. At level 4 neither is enough. Level 0 accepts any object, even one without a
    // type, yet still needs an object to be there.
    const Case cases[] = {
        {"posture meets the level", &seat, &target, 2.0f, true},
        {"posture fails, the target decides", &seat, &target, -2.0f, true},
        {"both fail", &seat, &target, 4.0f, false},
        {"target alone", nullptr, &seat, 3.0f, true},
        {"untyped posture, the target decides", &untyped, &target, -1.0f, true},
        {"no object never holds", nullptr, nullptr, 0.0f, false},
        {"an object holds for level 0", &untyped, &target, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // A new Zeb for each row, so no posture or target is left over from the row before.
        test::FakeZebObject zeb(Symbol("ADULT_SEATED"));
        zeb.m_Posture = c.m_Posture;
        zeb.m_Target = c.m_Target;
        EXPECT_EQ(Buff::MotiveModifierCondition(c.m_Level).IsSatisfied(zeb), c.m_Met);
    }
}

} // namespace
} // namespace qf::app
