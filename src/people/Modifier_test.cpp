// The modifier rule: which modifiers of a list scale a value.
#include "people/Modifier.h"

#include "symbols/SymbolConstants.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

// Runs the table with one modifier per list, so a single factor decides each result: 2.0 turns 10
// into 20, 0.5 turns it into 5, and a modifier that does not apply leaves 10.
TEST(Modifier, EveryRestrictionButTheEmptyOneLimitsAModifier)
{
    // Built from text rather than a predefined constant. The cases that use it expect 10, not 30,
    // so such a restriction must not be mistaken for an empty one that matches anything.
    const Symbol dataOnly("A_NAME_ONLY_DATA_KNOWS");
    struct Case {
        const char* m_Name;
        ModifierData m_Modifier;
        float m_Expected;
    };
    // Asked: MotiveIncrease of MOTIVE_HUNGER by ACTION_EAT, value 10.
    const Case cases[] = {
        {"kind and both symbols match", {ModifierData::MotiveIncrease, SYMBOL_ACTION_EAT, SYMBOL_MOTIVE_HUNGER, 2.0f},
         20.0f},
        {"other kind", {ModifierData::MotiveDecrease, SYMBOL_ACTION_EAT, SYMBOL_MOTIVE_HUNGER, 2.0f}, 10.0f},
        {"empty action and modifier match anything", {ModifierData::MotiveIncrease, Symbol(), Symbol(), 0.5f}, 5.0f},
        {"other predefined action", {ModifierData::MotiveIncrease, SYMBOL_ACTION_WALKTO, Symbol(), 2.0f}, 10.0f},
        {"other predefined target", {ModifierData::MotiveIncrease, Symbol(), SYMBOL_ACTION_WALKTO, 2.0f}, 10.0f},
        {"data-only action does not match", {ModifierData::MotiveIncrease, dataOnly, SYMBOL_MOTIVE_HUNGER, 3.0f},
         10.0f},
        {"data-only target does not match", {ModifierData::MotiveIncrease, SYMBOL_ACTION_EAT, dataOnly, 3.0f},
         10.0f},
    };
    for (const Case& c : cases) {
        // The cases share one expectation, so the trace tells which of them failed.
        SCOPED_TRACE(c.m_Name);
        const vnstl::vector<const ModifierData*> list {&c.m_Modifier};
        EXPECT_FLOAT_EQ(Modifier::GetModifier(list, ModifierData::MotiveIncrease, SYMBOL_MOTIVE_HUNGER, 10.0f,
                                              SYMBOL_ACTION_EAT),
                        c.m_Expected);
    }
}

TEST(Modifier, ADataOnlyRestrictionMatchesItsOwnSymbol)
{
    const Symbol dataAction("A_DATA_ONLY_ACTION");
    const Symbol dataMotive("A_DATA_ONLY_MOTIVE");
    const ModifierData both {ModifierData::MotiveDecrease, dataAction, dataMotive, 2.0f};
    const ModifierData predefined {ModifierData::MotiveDecrease, SYMBOL_ACTION_EAT, Symbol(), 5.0f};
    const vnstl::vector<const ModifierData*> list {&both, &predefined};
    // Asked with the data action, `both` applies alone, 1 * 2 = 2, because `predefined` wants
    // ACTION_EAT. The next call turns this round: `both` drops out and the empty modifier of
    // `predefined` accepts the motive, giving 5. A result of 10 would mean that both had applied.
    EXPECT_FLOAT_EQ(Modifier::GetModifier(list, ModifierData::MotiveDecrease, dataMotive, 1.0f, dataAction), 2.0f);
    EXPECT_FLOAT_EQ(Modifier::GetModifier(list, ModifierData::MotiveDecrease, dataMotive, 1.0f, SYMBOL_ACTION_EAT),
                    5.0f);
}

TEST(Modifier, EveryApplyingModifierMultipliesAndNullEntriesAreSkipped)
{
    const ModifierData doubles {ModifierData::Price, Symbol(), Symbol(), 2.0f};
    const ModifierData thirds {ModifierData::Price, SYMBOL_ACTION_EAT, Symbol(), 1.5f};
    // The large factor makes a modifier of another kind show at once if it slips into the product.
    const ModifierData other {ModifierData::Relationship, Symbol(), Symbol(), 100.0f};
    const vnstl::vector<const ModifierData*> list {&doubles, nullptr, &thirds, &other};
    // 4 * 2 * 1.5 = 12: the null between the two factors is passed over and does not end the walk.
    // An empty list, asked next, gives the value back unchanged.
    EXPECT_FLOAT_EQ(Modifier::GetModifier(list, ModifierData::Price, Symbol(), 4.0f, SYMBOL_ACTION_EAT), 12.0f);
    EXPECT_FLOAT_EQ(Modifier::GetModifier({}, ModifierData::Price, Symbol(), 4.0f, SYMBOL_ACTION_EAT), 4.0f);
}

} // namespace
} // namespace qf::app
