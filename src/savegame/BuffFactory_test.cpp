// The buffs database: fields, flags and event kinds by name whatever the
// stored order, conditions by struct name, the first definition of an id
// winning, and the buffs offered to each kind of Zeb.
#include "savegame/BuffFactory.h"

#include "savegame/NeedsTestSupport.h"
#include "definitions/ObjectTypeTestSupport.h"
#include "qf/serialization/Struct.h"
#include "symbols/SymbolConstants.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

// Checks BuffFactory end to end: the tests build a database in memory, ship it under a name, load
// it with AddDatabase and compare the resulting Buff objects with what was stored. The two helpers
// write condition objects of a chosen struct and put them in a buff's condition array. A test must
// ship its database before it calls AddDatabase, since the factory reads from the path and not
// from the object in memory.
class BuffFactoryTest : public test::DefinitionTablesTest {
public:
    static constexpr const char* kPath = "/published/data/buffs.sb";

    // An object of a struct declared with the fields given (all floats but
    // those ending in "id", which are symbols).
    static serialization::Object MakeCondition(serialization::Database& database, const char* structName,
                                               std::initializer_list<const char*> fields)
    {
        // A struct is declared once per database. A later call with the same name reuses it and
        // ignores its field list, as with the two Unrecognised objects of one test below.
        serialization::Struct definition = database.GetStruct(structName);
        if (!definition.IsValid()) {
            definition = database.CreateStruct(structName);
            for (const char* field : fields) {
                const std::string name(field);
                // The length check keeps size() - 2 from wrapping on short names. For "motiveid",
                // 8 characters long, the comparison starts at 6 and finds "id", so the field is a
                // symbol; "level" ends in "el" and becomes a float.
                const bool symbol = name.size() > 2 && name.compare(name.size() - 2, 2, "id") == 0;
                definition.AddField(field, serialization::FieldType(symbol ? serialization::TYPE_SYMBOL
                                                                          : serialization::TYPE_FLOAT, 0));
            }
        }
        return database.CreateObject(definition);
    }

    static void SetConditions(serialization::Object buff, const char* key,
                              std::initializer_list<serialization::Object> conditions)
    {
        // The array gets exactly as many elements as there are conditions, so the loop fills it
        // without a gap and keeps the order of the list.
        serialization::Array array = test::MakeRecords(buff, key, int(conditions.size()));
        int index = 0;
        for (const serialization::Object& condition : conditions)
            array.Set(index++, condition);
    }
};

TEST_F(BuffFactoryTest, ReadsEveryFieldWithFlagsAndEventKindsByName)
{
    serialization::Database database;
    // The position in this list is the stored bit: ChainTarget is bit 0, Unheard bit 1, Event bit
    // 2, Positive bit 3 and MustTimeout bit 4. The order differs from Buff::Flag on purpose of the
    // check, so copying the number unchanged would fail it.
    test::AddStoredEnum(database, "BuffFlag", {"ChainTarget", "Unheard", "Event", "Positive", "MustTimeout"});
    // Here the position is the stored value itself: Price is 0, Arbitrary 1, MotiveDecrease 2,
    // SkillIncrease 3 and MotiveIncrease 4.
    test::AddStoredEnum(database, "EventType",
                        {"Price", "Arbitrary", "MotiveDecrease", "SkillIncrease", "MotiveIncrease"});
    serialization::Array buffs = test::MakeRecords(database.GetRoot(), "buffs", 1);
    serialization::Object buff = buffs.GetOrCreateObject(0);
    buff.Set("buffid", Symbol("BUFF_SLEEPY"));
    buff.Set("name", Symbol("STR_BUFF_SLEEPY"));
    buff.Set("description", Symbol("STR_BUFF_SLEEPY_DESC"));
    buff.Set("zebtypeid", Symbol("OBJECT_ADULT_ZEB"));
    buff.Set("timeoutChain", Symbol("BUFF_EXHAUSTED"));
    buff.Set("trigger_event", Symbol("EVENT_GOT_SLEEPY"));
    buff.Set("icon_path", "ui/buffs/sleepy.png");
    buff.Set<int32_t>("timeout", 90);
    buff.Set<int32_t>("motive_score", -3);
    // Stored ChainTarget, Unheard, Positive and MustTimeout.
    buff.Set<int32_t>("flags", 0b11011);

    // Elements 0 and 4 name an idle action and elements 1 to 3 are modifiers, so the modifiers
    // must come out as three with the two actions left out.
    serialization::Array effects = test::MakeRecords(buff, "effects", 5);
    effects.GetOrCreateObject(0).Set("actionid", Symbol("ACTION_YAWN"));
    struct Effect {
        int32_t m_StoredEvent;
        const char* m_Modifier;
        float m_Value;
    };
    // By the enum above, stored event 4 is MotiveIncrease, 1 is Arbitrary and 0 is Price, a kind
    // the factory does not ask for.
    const Effect stored[] = {{4, "MOTIVE_ENERGY", 1.5f}, {1, "MOTIVE_FUN", -20.0f}, {0, "", 0.8f}};
    for (int i = 0; i < 3; ++i) {
        // Shifted by one because element 0 already holds the first idle action.
        serialization::Object effect = effects.GetOrCreateObject(i + 1);
        effect.Set<int32_t>("event", stored[i].m_StoredEvent);
        effect.Set("modifier", Symbol(stored[i].m_Modifier));
        effect.Set("action", Symbol("ACTION_SLEEP"));
        effect.Set<float>("value", stored[i].m_Value);
    }
    effects.GetOrCreateObject(4).Set("actionid", Symbol("ACTION_STRETCH"));

    // Excludes are plain symbols in an array, not records with fields, so the array is created
    // with a symbol element type.
    serialization::Array excludes =
        buff.GetOrCreateArray("excludes", serialization::FieldType(serialization::TYPE_SYMBOL, 0), 2);
    excludes.Set(0, Symbol("BUFF_WELLRESTED"));
    excludes.Set(1, Symbol("BUFF_BUZZED"));
    Ship("buffs", database);

    BuffFactory factory;
    factory.AddDatabase(kPath);
    const Buff* sleepy = factory.GetBuff(SYMBOL_BUFF_SLEEPY);
    ASSERT_NE(sleepy, nullptr);
    EXPECT_EQ(sleepy->m_Name, Symbol("STR_BUFF_SLEEPY"));
    EXPECT_EQ(sleepy->m_Description, Symbol("STR_BUFF_SLEEPY_DESC"));
    EXPECT_EQ(sleepy->m_ZebType, SYMBOL_OBJECT_ADULT_ZEB);
    EXPECT_EQ(sleepy->m_TimeoutChain, SYMBOL_BUFF_EXHAUSTED);
    EXPECT_EQ(sleepy->m_TriggerEvent, Symbol("EVENT_GOT_SLEEPY"));
    EXPECT_STREQ(sleepy->m_IconPath.c_str(), "ui/buffs/sleepy.png");
    // 90 stored seconds are 90 * 1000 milliseconds.
    EXPECT_EQ(sleepy->m_Timeout.GetMilliseconds(), 90000);
    EXPECT_EQ(sleepy->m_MotiveScore, -3);
    // The stored number is 27, with bits 0, 1, 3 and 4 set. Bit 1 is Unheard, which the program
    // has no flag for and which drops out; the others give 8 + 1 + 2 = 11.
    EXPECT_EQ(sleepy->m_Flags, Buff::ChainTarget | Buff::Positive | Buff::MustTimeout);
    // The later idle action wins.
    EXPECT_EQ(sleepy->GetIdleAction(), Symbol("ACTION_STRETCH"));
    // An assertion that stops the test, because the loop below indexes the three modifiers.
    ASSERT_EQ(sleepy->m_Modifiers.size(), 3u);
    // The Price effect keeps its place, action and value but gets the kind -1, since Price is not
    // among the three kinds AddDatabase binds.
    const int kinds[] = {ModifierData::MotiveIncrease, ModifierData::Arbitrary, -1};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sleepy->m_Modifiers[size_t(i)]->m_EventKind, kinds[i]);
        EXPECT_EQ(sleepy->m_Modifiers[size_t(i)]->m_Modifier, Symbol(stored[i].m_Modifier));
        EXPECT_EQ(sleepy->m_Modifiers[size_t(i)]->m_Action, Symbol("ACTION_SLEEP"));
        EXPECT_FLOAT_EQ(sleepy->m_Modifiers[size_t(i)]->m_Value, stored[i].m_Value);
    }
    // Compared as a whole vector, so the order of the excludes counts as well as their number.
    EXPECT_EQ(sleepy->m_Excludes, (vnstl::vector<Symbol>{SYMBOL_BUFF_WELLRESTED, SYMBOL_BUFF_BUZZED}));
    // The record has no condition arrays at all, which must read as empty lists and not stop the
    // load.
    EXPECT_TRUE(sleepy->m_StartConditions.empty());
    EXPECT_TRUE(sleepy->m_EndConditions.empty());
}

TEST_F(BuffFactoryTest, ConditionsAreChosenByStructNameAndOtherObjectsAddNone)
{
    serialization::Database database;
    serialization::Array buffs = test::MakeRecords(database.GetRoot(), "buffs", 2);
    serialization::Object buff = buffs.GetOrCreateObject(0);
    buff.Set("buffid", Symbol("BUFF_HUNGRY"));
    serialization::Object motive = MakeCondition(database, "Motive", {"motiveid", "level"});
    motive.Set("motiveid", Symbol("MOTIVE_HUNGER"));
    motive.Set<float>("level", -0.3f);
    serialization::Object event = MakeCondition(database, "Event", {"eventid"});
    event.Set("eventid", Symbol("EVENT_ATE"));
    serialization::Object average = MakeCondition(database, "MotiveAverage", {"level"});
    average.Set<float>("level", 0.7f);
    serialization::Object modifier = MakeCondition(database, "MotiveModifier", {"level"});
    modifier.Set<float>("level", 2.0f);
    serialization::Object trait = MakeCondition(database, "HasTrait", {"traitid"});
    trait.Set("traitid", Symbol("TRAIT_NEAT"));
    // Five objects go in and three conditions come out. The unrecognised struct at 1 and the
    // object without a struct at 3 are dropped, so the entries stored at 0, 2 and 4 are found at
    // 0, 1 and 2.
    SetConditions(buff, "startConditions",
                  {motive, MakeCondition(database, "Unrecognised", {"level"}), MakeCondition(database, "IsOutside", {}),
                   database.CreateObject(), average});
    SetConditions(buff, "endConditions", {event, modifier, trait});

    // A second buff whose only start condition is of an unknown struct, to show what remains when
    // nothing is recognised.
    serialization::Object only = buffs.GetOrCreateObject(1);
    only.Set("buffid", Symbol("BUFF_SAD"));
    SetConditions(only, "startConditions", {MakeCondition(database, "Unrecognised", {"level"})});
    Ship("buffs", database);

    BuffFactory factory;
    factory.AddDatabase(kPath);
    const Buff* hungry = factory.GetBuff(SYMBOL_BUFF_HUNGRY);
    ASSERT_NE(hungry, nullptr);
    ASSERT_EQ(hungry->m_StartConditions.size(), 3u);
    // The list holds base pointers, so the cast both proves which class was chosen and gives
    // access to its fields; it yields null for any other class.
    const auto* motiveCondition = dynamic_cast<const Buff::MotiveCondition*>(hungry->m_StartConditions[0]);
    ASSERT_NE(motiveCondition, nullptr);
    EXPECT_EQ(motiveCondition->m_MotiveID, SYMBOL_MOTIVE_HUNGER);
    EXPECT_FLOAT_EQ(motiveCondition->m_Level, -0.3f);
    // IsOutside has no fields, so its class is the whole check.
    EXPECT_NE(dynamic_cast<const Buff::IsOutsideCondition*>(hungry->m_StartConditions[1]), nullptr);
    const auto* averageCondition = dynamic_cast<const Buff::MotiveAverageCondition*>(hungry->m_StartConditions[2]);
    ASSERT_NE(averageCondition, nullptr);
    EXPECT_FLOAT_EQ(averageCondition->m_Level, 0.7f);

    ASSERT_EQ(hungry->m_EndConditions.size(), 3u);
    const auto* eventCondition = dynamic_cast<const Buff::EventCondition*>(hungry->m_EndConditions[0]);
    ASSERT_NE(eventCondition, nullptr);
    EXPECT_EQ(eventCondition->m_EventID, Symbol("EVENT_ATE"));
    const auto* modifierCondition = dynamic_cast<const Buff::MotiveModifierCondition*>(hungry->m_EndConditions[1]);
    ASSERT_NE(modifierCondition, nullptr);
    EXPECT_FLOAT_EQ(modifierCondition->m_Level, 2.0f);
    const auto* traitCondition = dynamic_cast<const Buff::HasTraitCondition*>(hungry->m_EndConditions[2]);
    ASSERT_NE(traitCondition, nullptr);
    EXPECT_EQ(traitCondition->m_TraitID, SYMBOL_TRAIT_NEAT);

    const Buff* sad = factory.GetBuff(SYMBOL_BUFF_SAD);
    // The buff itself is still defined, just without start conditions.
    ASSERT_NE(sad, nullptr);
    EXPECT_TRUE(sad->m_StartConditions.empty());
}

TEST_F(BuffFactoryTest, FirstDefinitionOfAnIdWinsAndEmptyIdsAreSkipped)
{
    serialization::Database database;
    // A row gives the buff id, the Zeb type and the idle action. The two BUFF_SAD rows differ in
    // both other columns, so the checks below can tell which of them was kept.
    test::FillBuffTable(database, {{"", "OBJECT_ADULT", "ACTION_NONE"},
                                   {"BUFF_SAD", "OBJECT_ADULT", "ACTION_CRY"},
                                   {"BUFF_SAD", "OBJECT_CAT", "ACTION_SULK"}});
    Ship("buffs", database);
    BuffFactory factory;
    factory.AddDatabase(kPath);
    // A second database cannot redefine it either.
    serialization::Database later;
    test::FillBuffTable(later, {{"BUFF_SAD", "OBJECT_DOG", "ACTION_HOWL"}, {"BUFF_BORED", "OBJECT_ADULT", ""}});
    Ship("more_buffs", later);
    // Loaded into the same factory: BUFF_SAD is refused once more, while BUFF_BORED from the same
    // database is new and must be added.
    factory.AddDatabase("/published/data/more_buffs.sb");

    const Buff* sad = factory.GetBuff(SYMBOL_BUFF_SAD);
    ASSERT_NE(sad, nullptr);
    // ACTION_CRY comes from the first row; ACTION_SULK or ACTION_HOWL would mean that a later
    // definition replaced it.
    EXPECT_EQ(sad->GetIdleAction(), Symbol("ACTION_CRY"));
    EXPECT_EQ(sad->m_ZebType, Symbol("OBJECT_ADULT"));
    EXPECT_NE(factory.GetBuff(SYMBOL_BUFF_BORED), nullptr);
    EXPECT_EQ(factory.GetBuff(Symbol()), nullptr);
    // An id that no database defined gives null.
    EXPECT_EQ(factory.GetBuff(SYMBOL_BUFF_SICK), nullptr);
}

TEST_F(BuffFactoryTest, MissingDatabaseAddsNothing)
{
    BuffFactory factory;
    // Nothing was shipped at this path, so the database is not valid and AddDatabase returns
    // before it reads a record.
    factory.AddDatabase(kPath);
    const test::FakeObjectType adult(SYMBOL_OBJECT_ADULT_ZEB, nullptr);
    EXPECT_TRUE(factory.GetBuffsFor(&adult).empty());
    EXPECT_EQ(factory.GetBuff(SYMBOL_BUFF_SAD), nullptr);
}

TEST_F(BuffFactoryTest, BuffsForATypeFollowItsParentsAndTweensGetAdultBuffs)
{
    serialization::Database database;
    // One buff for each relation to be tested: adult, toddler, tween, the common parent, and a cat
    // type that none of the cases below belongs to.
    test::FillBuffTable(database, {{"BUFF_SAD", "OBJECT_ADULT_ZEB", ""},
                                   {"BUFF_TODDLER_BORED", "OBJECT_TODDLER", ""},
                                   {"BUFF_BORED", "OBJECT_TWEEN", ""},
                                   {"BUFF_HUNGRY", "OBJECT_ABSTRACT_ZEB", ""},
                                   {"BUFF_FOUL", "OBJECT_CAT", ""}});
    Ship("buffs", database);
    BuffFactory factory;
    factory.AddDatabase(kPath);

    // The second argument is the parent type. Parents are declared before their children, which
    // take their addresses, so they also outlive them.
    const test::FakeObjectType zeb(SYMBOL_OBJECT_ABSTRACT_ZEB, nullptr);
    const test::FakeObjectType adult(SYMBOL_OBJECT_ADULT_ZEB, &zeb);
    const test::FakeObjectType tween(SYMBOL_OBJECT_TWEEN, &zeb);
    const test::FakeObjectType toddler(Symbol("OBJECT_TODDLER"), &zeb);
    // Its parent is the tween and not the adult, so it can reach the adult buffs only through the
    // tween rule.
    const test::FakeObjectType adultFromTween(Symbol("OBJECT_ADULT_FROM_TWEEN"), &tween);
    struct Case {
        const test::FakeObjectType* m_Type;
        vnstl::vector<Symbol> m_Buffs;
    };
    // Expected ids stand in table order, not by closeness of the type. The tween gets BUFF_SAD
    // through the adult rule, BUFF_BORED as its own and BUFF_HUNGRY from its parent; the toddler
    // gets no adult buff, and BUFF_FOUL appears in no list.
    const Case cases[] = {
        {&adult, {SYMBOL_BUFF_SAD, SYMBOL_BUFF_HUNGRY}},
        {&tween, {SYMBOL_BUFF_SAD, SYMBOL_BUFF_BORED, SYMBOL_BUFF_HUNGRY}},
        {&toddler, {SYMBOL_BUFF_TODDLER_BORED, SYMBOL_BUFF_HUNGRY}},
        {&adultFromTween, {SYMBOL_BUFF_SAD, SYMBOL_BUFF_BORED, SYMBOL_BUFF_HUNGRY}},
    };
    for (const Case& c : cases) {
        // Names the type in a failure message, since the same comparison runs for four types.
        SCOPED_TRACE(c.m_Type->GetID().c_str());
        vnstl::vector<Symbol> ids;
        for (const Buff* buff : factory.GetBuffsFor(c.m_Type))
            ids.push_back(buff->m_ID);
        EXPECT_EQ(ids, c.m_Buffs);
    }
    // A null type is answered with an empty list rather than looked into.
    EXPECT_TRUE(factory.GetBuffsFor(nullptr).empty());
}

} // namespace
} // namespace qf::app
