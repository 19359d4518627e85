// The traits database and a Zeb's traits: personas with the spiritual
// animation's female form, traits with their modifiers, the maximum and
// exclusion rules, and the answers kept as the game's data relies on them.
#include "savegame/TraitData.h"

#include "savegame/NeedsTestSupport.h"
#include "savegame/TraitKeeper.h"
#include "qf/serialization/Struct.h"
#include "symbols/SymbolConstants.h"

#include "definitions/ZebObjectTestSupport.h"

#include <gtest/gtest.h>

#include <tuple>

namespace qf::app {
namespace {

// Checks the trait tables, and the TraitKeeper that works on a Zeb's saved array of traits. Tests
// ship a traits database, load it into m_Data and query that, or build a keeper over an array and
// watch how it uses the definitions. The keepers are not handed a table, so the fixture installs
// m_Data as the shared instance before each test. The test of live modifiers also puts a fake Zeb
// in the scene, whose current action decides which modifiers count.
class TraitDataTest : public test::DefinitionTablesTest {
public:
    static constexpr const char* kPath = "/published/data/traits.sb";

    void SetUp() override
    {
        test::DefinitionTablesTest::SetUp();
        // No matching tear-down is needed: m_Data goes away with the fixture, and its destructor
        // clears the instance.
        TraitData::m_Instance = &m_Data;
    }

    // One trait to ship. The initializer lists do not own their elements, so a row is meant for
    // use within the call that spells it out and must not be kept.
    struct TraitEntry {
        const char* m_Id;
        const char* m_Excludes;
        // (stored event, modifier, action, value) of each modifier.
        std::initializer_list<std::tuple<int32_t, const char*, const char*, float>> m_Modifiers;
    };

    // Stored event kinds in an order of their own.
    static void ShipTraits(test::DefinitionTablesTest& test, int32_t maximum, std::initializer_list<TraitEntry> traits)
    {
        serialization::Database database;
        // A modifier's event number is a position in this list: 0 Price, 1 MotiveDecrease, 2
        // Arbitrary, 3 MotiveIncrease, 4 SkillIncrease. The order is unrelated to the ModifierData
        // values, so only matching by name gives the right kinds.
        test::AddStoredEnum(database, "EventType",
                            {"Price", "MotiveDecrease", "Arbitrary", "MotiveIncrease", "SkillIncrease"});
        serialization::Object root = database.GetRoot();
        root.Set<int32_t>("maximumtraits", maximum);
        serialization::Array array = test::MakeRecords(root, "traits", int(traits.size()));
        int index = 0;
        for (const TraitEntry& given : traits) {
            serialization::Object trait = array.GetOrCreateObject(index++);
            trait.Set("traitid", Symbol(given.m_Id));
            trait.Set("excludes", Symbol(given.m_Excludes));
            trait.Set("name", Symbol("STR_TRAIT"));
            trait.Set("icon_path", "ui/traits/icon.png");
            serialization::Array modifiers = test::MakeRecords(trait, "modifiers", int(given.m_Modifiers.size()));
            int slot = 0;
            for (const auto& [event, modifier, action, value] : given.m_Modifiers) {
                serialization::Object entry = modifiers.GetOrCreateObject(slot++);
                entry.Set<int32_t>("event", event);
                entry.Set("modifier", Symbol(modifier));
                entry.Set("action", Symbol(action));
                entry.Set<float>("value", value);
            }
        }
        test.Ship("traits", database);
    }

    // A new Zeb's traits array: the save's "Trait" struct with `count`
    // default elements.
    serialization::Array MakeTraits(int count)
    {
        serialization::Struct trait = m_Save.CreateStruct("Trait");
        trait.AddField("traitid", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
        trait.AddField("observed", serialization::FieldType(serialization::TYPE_INT32, 0));
        // The default elements have an empty trait id but still take up places: with a count of 5,
        // the first trait appended lands at position 5.
        serialization::Array array = m_Save.CreateArray(trait, count);
        m_Save.GetRoot().Set("traits", array);
        return array;
    }

    TraitData m_Data;
    // Holds the arrays made by MakeTraits. As a member of the fixture it outlives the keepers that
    // the tests build over those arrays.
    serialization::Database m_Save;
};

TEST_F(TraitDataTest, PersonasInFileOrderWithTheSpiritualAnimationsFemaleForm)
{
    serialization::Database database;
    serialization::Array personas = test::MakeRecords(database.GetRoot(), "personas", 3);
    // The first and last persona share id and animation and differ only in name, so the name tells
    // which of them a look-up returned.
    const char* ids[] = {"PERSONA_SPIRITUAL", "PERSONA_SPORTY", "PERSONA_SPIRITUAL"};
    const char* anims[] = {"ANIM_PERSONALITY_SPIRITUAL", "ANIM_PERSONALITY_SPORTY", "ANIM_PERSONALITY_SPIRITUAL"};
    for (int i = 0; i < 3; ++i) {
        serialization::Object persona = personas.GetOrCreateObject(i);
        persona.Set("personaid", Symbol(ids[i]));
        persona.Set("name", Symbol(i == 2 ? "STR_PERSONA_LATER" : "STR_PERSONA"));
        persona.Set("persona_anim", Symbol(anims[i]));
    }
    Ship("traits", database);
    m_Data.AddDatabase(kPath);

    // The repeated id does not shorten the list: both elements stay in file order, and only the
    // look-up by id prefers the later one.
    ASSERT_EQ(m_Data.GetPersonas().size(), 3u);
    EXPECT_EQ(m_Data.GetPersonas()[1].m_ID, Symbol("PERSONA_SPORTY"));
    // A later persona with the same id takes the look-up.
    const Persona* spiritual = m_Data.GetPersona(Symbol("PERSONA_SPIRITUAL"));
    ASSERT_NE(spiritual, nullptr);
    EXPECT_EQ(spiritual->m_Name, Symbol("STR_PERSONA_LATER"));
    EXPECT_EQ(m_Data.GetPersona(Symbol("PERSONA_GRUMPY")), nullptr);

    struct Case {
        const char* m_Persona;
        bool m_Male;
        Symbol m_Anim;
    };
    // Only the spiritual animation has a form of its own for female Zebs; the sporty one is the
    // same for both, so GetAnim must hand back the stored symbol there.
    const Case cases[] = {
        {"PERSONA_SPIRITUAL", false, SYMBOL_ANIM_PERSONALITY_SPIRITUAL_FEMALE},
        {"PERSONA_SPIRITUAL", true, SYMBOL_ANIM_PERSONALITY_SPIRITUAL},
        {"PERSONA_SPORTY", false, Symbol("ANIM_PERSONALITY_SPORTY")},
        {"PERSONA_SPORTY", true, Symbol("ANIM_PERSONALITY_SPORTY")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_Persona) + (c.m_Male ? " male" : " female"));
        EXPECT_EQ(m_Data.GetPersona(Symbol(c.m_Persona))->GetAnim(c.m_Male), c.m_Anim);
    }
}

TEST_F(TraitDataTest, TraitsWithModifierKindsByNameAndLaterTraitsReplacingEarlier)
{
    ShipTraits(*this, 4,
               {{"TRAIT_NEAT", "TRAIT_SLOB",
                 {{3, "MOTIVE_HYGIENE", "", 1.5f}, {0, "", "", 0.8f}, {2, "MOTIVE_FUN", "", 2.0f}}},
                {"", "", {{3, "MOTIVE_FUN", "", 9.0f}}},
                {"TRAIT_SLOB", "", {{1, "MOTIVE_HYGIENE", "", 3.0f}}},
                {"TRAIT_SLOB", "TRAIT_NEAT", {{4, "", "", 0.5f}}}});
    m_Data.AddDatabase(kPath);
    EXPECT_EQ(m_Data.GetMaximumTraits(), 4);

    // Of the four shipped rows, the one with the empty id is skipped, and the second TRAIT_SLOB
    // replaces the first.
    const Trait* neat = m_Data.GetTrait(SYMBOL_TRAIT_NEAT);
    ASSERT_NE(neat, nullptr);
    EXPECT_EQ(neat->m_Excludes, SYMBOL_TRAIT_SLOB);
    EXPECT_EQ(neat->m_Name, Symbol("STR_TRAIT"));
    EXPECT_STREQ(neat->m_IconPath.c_str(), "ui/traits/icon.png");
    ASSERT_EQ(neat->m_Modifiers.size(), 3u);
    // "Arbitrary" is none of the kinds traits read.
    const int kinds[] = {ModifierData::MotiveIncrease, ModifierData::Price, -1};
    // A modifier of an unknown kind is kept with -1 and not dropped, so the positions still match
    // the file.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(neat->m_Modifiers[size_t(i)]->m_EventKind, kinds[i]) << i;
    EXPECT_FLOAT_EQ(neat->m_Modifiers[0]->m_Value, 1.5f);
    EXPECT_EQ(neat->m_Modifiers[0]->m_Modifier, SYMBOL_MOTIVE_HYGIENE);

    const Trait* slob = m_Data.GetTrait(SYMBOL_TRAIT_SLOB);
    ASSERT_NE(slob, nullptr);
    EXPECT_EQ(slob->m_Excludes, SYMBOL_TRAIT_NEAT);
    // Replacing does not merge: the earlier TRAIT_SLOB had a MotiveDecrease modifier, and only the
    // SkillIncrease of the later one, stored as 4, is found.
    ASSERT_EQ(slob->m_Modifiers.size(), 1u);
    EXPECT_EQ(slob->m_Modifiers[0]->m_EventKind, ModifierData::SkillIncrease);
    // The row without an id was never entered, so the empty symbol finds nothing.
    EXPECT_EQ(m_Data.GetTrait(Symbol()), nullptr);
}

TEST_F(TraitDataTest, MissingDatabaseLeavesNoPersonasNoTraitsAndMaximumZero)
{
    // Nothing has been shipped at this path, so the load returns before it touches the tables, and
    // the values below are those of a new TraitData.
    m_Data.AddDatabase(kPath);
    EXPECT_TRUE(m_Data.GetPersonas().empty());
    EXPECT_EQ(m_Data.GetTrait(SYMBOL_TRAIT_NEAT), nullptr);
    EXPECT_EQ(m_Data.GetMaximumTraits(), 0);

    // With no definitions and a maximum of 0, neither way of adding may put an element into the
    // array.
    TraitKeeper keeper(MakeTraits(0), Symbol("ADULT_1"), Symbol());
    EXPECT_FALSE(keeper.TryAddTrait(SYMBOL_TRAIT_NEAT));
    keeper.SetTrait(SYMBOL_TRAIT_NEAT, true);
    EXPECT_EQ(keeper.GetArray().Size(), 0);
}

TEST_F(TraitDataTest, MaximumCountsEveryElementAndExclusionHoldsBelowIt)
{
    ShipTraits(*this, 3,
               {{"TRAIT_NEAT", "TRAIT_SLOB", {}}, {"TRAIT_SLOB", "", {}}, {"TRAIT_GSOH", "", {}}});
    m_Data.AddDatabase(kPath);
    struct Case {
        const char* m_Name;
        // The ids placed in the Zeb's array. TRAIT_INSANE and TRAIT_NSOH are not among the shipped
        // traits, but their elements count toward the maximum of 3 all the same.
        std::initializer_list<const char*> m_Held;
        const char* m_Asked;
        bool m_WithMaximum;
        bool m_IgnoringMaximum;
    };
    // Two rules are told apart by the two flags. Three held elements meet the maximum of 3, so a
    // trait is refused unless the maximum is ignored; an exclusion refuses in both cases.
    // TRAIT_NEAT names TRAIT_SLOB as excluded but not the other way round, so TRAIT_SLOB cannot
    // join TRAIT_NEAT, while TRAIT_NEAT can join TRAIT_SLOB.
    const Case cases[] = {
        {"three held reach the maximum", {"TRAIT_GSOH", "TRAIT_INSANE", "TRAIT_NSOH"}, "TRAIT_SLOB", false, true},
        {"an excluding trait refuses even ignoring the maximum", {"TRAIT_NEAT", "TRAIT_GSOH", "TRAIT_INSANE"},
         "TRAIT_SLOB", false, false},
        {"an excluding trait refuses below the maximum", {"TRAIT_NEAT"}, "TRAIT_SLOB", false, false},
        {"empty default elements count", {"", "", ""}, "TRAIT_SLOB", false, true},
        {"below the maximum", {"TRAIT_GSOH"}, "TRAIT_SLOB", true, true},
        {"a held trait is not refused", {"TRAIT_GSOH"}, "TRAIT_GSOH", true, true},
        {"exclusion is one way", {"TRAIT_SLOB"}, "TRAIT_NEAT", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // Each case gets a database of its own, so no elements carry over from the one before.
        serialization::Database save;
        serialization::Array array = test::MakeRecords(save.GetRoot(), "traits", int(c.m_Held.size()));
        int index = 0;
        for (const char* held : c.m_Held)
            array.GetOrCreateObject(index++).Set("traitid", Symbol(held));
        const TraitKeeper keeper(array, Symbol("ADULT_1"), Symbol());
        // The second argument tells CanAddTrait to ignore the maximum; exclusions are checked
        // either way.
        EXPECT_EQ(keeper.CanAddTrait(Symbol(c.m_Asked), false), c.m_WithMaximum);
        EXPECT_EQ(keeper.CanAddTrait(Symbol(c.m_Asked), true), c.m_IgnoringMaximum);
    }
}

TEST_F(TraitDataTest, AddedTraitsAreNeverReportedHeldAndNeverRemoved)
{
    ShipTraits(*this, 8,
               {{"TRAIT_NEAT", "", {{3, "MOTIVE_HYGIENE", "", 1.5f}}}, {"TRAIT_GSOH", "", {{0, "", "", 0.5f}}}});
    m_Data.AddDatabase(kPath);
    // A new Zeb's five empty elements.
    TraitKeeper keeper(MakeTraits(5), Symbol("ADULT_1"), Symbol("PERSONA_SPORTY"));
    EXPECT_EQ(keeper.GetPersona(), Symbol("PERSONA_SPORTY"));
    keeper.SetPersona(Symbol("PERSONA_SPIRITUAL"));
    EXPECT_EQ(keeper.GetPersona(), Symbol("PERSONA_SPIRITUAL"));

    // Five of eight places are taken, so there is room. The new trait is appended at position 5
    // and does not fill one of the empty elements.
    EXPECT_TRUE(keeper.TryAddTrait(SYMBOL_TRAIT_NEAT));
    EXPECT_FALSE(keeper.HasTrait(SYMBOL_TRAIT_NEAT));
    keeper.SetTrait(SYMBOL_TRAIT_NEAT, false);
    keeper.SetTrait(SYMBOL_TRAIT_GSOH, true);
    keeper.AddTrait(Symbol("TRAIT_UNDEFINED"));
    // The five empty elements plus TRAIT_NEAT, TRAIT_GSOH and TRAIT_UNDEFINED make 8: AddTrait
    // appends an id even when the data has no definition for it.
    ASSERT_EQ(keeper.GetArray().Size(), 8);
    EXPECT_EQ(keeper.GetArray().GetObject(5).Get<Symbol>("traitid"), SYMBOL_TRAIT_NEAT);
    EXPECT_EQ(keeper.GetArray().GetObject(6).Get<Symbol>("traitid"), SYMBOL_TRAIT_GSOH);
    // The maximum of 8 is reached now.
    EXPECT_FALSE(keeper.TryAddTrait(SYMBOL_TRAIT_INSANE));

    // Modifiers of the defined traits in array order; an undefined one adds none.
    ASSERT_EQ(keeper.GetModifiers().size(), 2u);
    EXPECT_EQ(keeper.GetModifiers()[0]->m_Modifier, SYMBOL_MOTIVE_HYGIENE);
    EXPECT_EQ(keeper.GetModifiers()[1]->m_EventKind, ModifierData::Price);

    // The 4 is written straight into the array element, so reading it back shows that the keeper
    // takes its count from the saved array. A trait that is not in the array counts 0.
    keeper.GetArray().GetObject(5).Set<int32_t>("observed", 4);
    keeper.SetTraitObservedCount(SYMBOL_TRAIT_NEAT, 9);
    EXPECT_EQ(keeper.GetTraitObservedCount(SYMBOL_TRAIT_NEAT), 4);
    EXPECT_EQ(keeper.GetTraitObservedCount(SYMBOL_TRAIT_INSANE), 0);
}

TEST_F(TraitDataTest, ModifiersScaleTheLiveZebsChangesAndPricesForItsCurrentAction)
{
    // Stored kinds: 0 Price, 1 MotiveDecrease, 3 MotiveIncrease.
    ShipTraits(*this, 8,
               {{"TRAIT_NEAT", "", {{3, "MOTIVE_HYGIENE", "ACTION_IDLE_LAUGH", 1.5f}}},
                {"TRAIT_SLOB", "", {{1, "", "", 0.5f}}},
                {"TRAIT_INSANE", "",
                 {{0, "", "", 0.8f}, {0, "MOTIVE_FUN", "", 0.1f}, {0, "PRICE_BY_DATA", "", 0.5f}}}});
    m_Data.AddDatabase(kPath);
    TraitKeeper keeper(MakeTraits(0), Symbol("ADULT_TRAITS"), Symbol());
    // The order of adding is the order of the array, and with it the order in which the keeper
    // gathers the modifiers.
    for (const Symbol& trait : {SYMBOL_TRAIT_NEAT, SYMBOL_TRAIT_SLOB, SYMBOL_TRAIT_INSANE})
        keeper.AddTrait(trait);
    // Not in the scene: everything is handed back unchanged.
    EXPECT_FLOAT_EQ(keeper.MotiveModifier(SYMBOL_MOTIVE_HYGIENE, 10.0f), 10.0f);
    EXPECT_FLOAT_EQ(keeper.PriceModifier(Symbol("ACTION_IDLE_LAUGH"), 100.0f), 100.0f);

    // The fake carries the id the keeper was made with, which is how the keeper finds its Zeb. It
    // must be created only after the checks above, as they rely on no such Zeb being in the scene.
    test::FakeZebObject zeb(Symbol("ADULT_TRAITS"));
    zeb.m_ActionID = Symbol("ACTION_IDLE_LAUGH");
    struct Case {
        const char* m_Name;
        const char* m_Action;
        Symbol m_Motive;
        float m_Change;
        float m_Result;
    };
    // The sign of the change selects the kind of modifier. An increase of 10 in hygiene while
    // laughing gives 10 * 1.5 = 15, but fun or another action leaves it at 10. The 0.5 for
    // decreases names neither motive nor action, so it halves any loss: -4 becomes -2.
    const Case cases[] = {
        {"increase for the action and motive", "ACTION_IDLE_LAUGH", SYMBOL_MOTIVE_HYGIENE, 10.0f, 15.0f},
        {"increase of another motive", "ACTION_IDLE_LAUGH", SYMBOL_MOTIVE_FUN, 10.0f, 10.0f},
        {"decrease halved by the unrestricted modifier", "ACTION_IDLE_LAUGH", SYMBOL_MOTIVE_HYGIENE, -10.0f, -5.0f},
        {"zero counts as a decrease and stays zero", "ACTION_IDLE_LAUGH", SYMBOL_MOTIVE_HYGIENE, 0.0f, 0.0f},
        {"another action, the restricted increase does not apply", "ACTION_IDLE", SYMBOL_MOTIVE_HYGIENE, 10.0f, 10.0f},
        {"another action, the decrease still applies", "ACTION_IDLE", SYMBOL_MOTIVE_FUN, -4.0f, -2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The action is set on the Zeb and not passed to MotiveModifier, which looks it up at the
        // time of the call.
        zeb.m_ActionID = Symbol(c.m_Action);
        EXPECT_FLOAT_EQ(keeper.MotiveModifier(c.m_Motive, c.m_Change), c.m_Result);
    }
    // Price modifiers without a target apply; one naming a target does not,
    // whether the symbol is predefined or named by data alone.
    EXPECT_FLOAT_EQ(keeper.PriceModifier(Symbol("ACTION_ANY"), 100.0f), 80.0f);
    // All 1 + 1 + 3 modifiers are held, so the 80 above comes from passing over the two price
    // modifiers with a target, not from losing them on load. Applying all three would give 100 *
    // 0.8 * 0.1 * 0.5 = 4.
    EXPECT_EQ(keeper.GetModifiers().size(), 5u);
}

} // namespace
} // namespace qf::app
