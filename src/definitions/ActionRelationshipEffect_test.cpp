// Relationship effects read from an action's array: amounts, defaults of a
// missing element, and the state condition by the stored enum's bits.
#include "definitions/ActionFactory.h"
#include "definitions/ActionRelationshipEffect.h"
#include "definitions/ActionTestSupport.h"
#include "symbols/SymbolConstants.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

using test::ActionDatabaseBuilder;

// Builds relationship effects in an in-memory database, loads them through an action factory and
// reads them back as small values from the action. The first test crosses four stored conditions
// with state symbols; the second checks stored amounts against the defaults returned when no
// element is there. Indices follow the order in which elements were appended, so the case table
// refers to effects by that position. The factory stays in scope while effects are read, since it
// owns the action.
TEST(ActionRelationshipEffect, StateConditionsByStoredBitsWithNot)
{
    ActionDatabaseBuilder data;
    // The stored order is the file's own: bits are looked up by name.
    const serialization::Enum conditions = test::AddStoredEnum(
        data.GetDatabase(), "RelationshipConditionFlag", {"SPOUSE", "ENEMY", "NOT", "GOODFRIEND", "FRIEND", ""});
    serialization::Object entry = data.Add("ACTION_TEST_SOCIAL");
    struct Condition {
        std::initializer_list<const char*> m_Names;
    };
    // Aggregate initialisation keeps each list's backing array alive as long as the array of sets.
    // Positions 0 to 3 are the effect indices used below; the last set is empty and stores 0.
    const Condition sets[] = {{{"FRIEND", "GOODFRIEND"}}, {{"NOT", "ENEMY"}}, {{"NOT"}}, {{}}};
    for (const Condition& set : sets)
        ActionDatabaseBuilder::AddElement(entry, "relationship_effects")
            .Set("condition_relationship_state", test::StoredBits(conditions, set.m_Names));
    ActionFactory factory;
    ASSERT_TRUE(factory.ApplyDatabase(data.Get()));
    const Action* action = factory.GetAction(Symbol("ACTION_TEST_SOCIAL"));
    ASSERT_EQ(action->GetRelationshipEffectCount(), 4);

    struct Case {
        int m_Effect;
        Symbol m_State;
        bool m_Expected;
    };
    // Traced for effect 1, NOT with ENEMY: ENEMY is held and inverted to false, FRIEND is not held
    // and becomes true, and STRANGER, which the stored enum lacks, has bit 0 and becomes true as
    // well. Effect 2 has NOT alone, so no state is held and each passes. Effect 3 stores 0 and
    // holds before the name is looked at.
    const Case cases[] = {
        {0, Symbol(RELATIONSHIP_FRIEND), true},
        {0, Symbol(RELATIONSHIP_GOODFRIEND), true},
        {0, Symbol(RELATIONSHIP_ENEMY), false},
        {0, Symbol(RELATIONSHIP_SPOUSE), false},
        {1, Symbol(RELATIONSHIP_ENEMY), false},
        {1, Symbol(RELATIONSHIP_FRIEND), true},
        {1, Symbol(RELATIONSHIP_STRANGER), true},
        {2, Symbol(RELATIONSHIP_ENEMY), true},
        {2, Symbol(RELATIONSHIP_SPOUSE), true},
        // A name no longer than the prefix has no bit, not even the
        // member with the empty name.
        {0, Symbol(), false},
        {0, Symbol("RELATIONSHIP_"), false},
        {2, Symbol(), true},
        {3, Symbol(RELATIONSHIP_ENEMY), true},
        {3, Symbol(), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(action->GetRelationshipEffect(c.m_Effect).GetConditionRelationshipStateMatches(c.m_State),
                  c.m_Expected)
            << "effect " << c.m_Effect << " state " << c.m_State.c_str();
}

TEST(ActionRelationshipEffect, AmountsAndAnElementPastTheArrayReadDefaults)
{
    ActionDatabaseBuilder data;
    serialization::Object entry = data.Add("ACTION_TEST_HUG");
    serialization::Object first = ActionDatabaseBuilder::AddElement(entry, "relationship_effects");
    // The values differ from the defaults and from each other, so a getter reading the wrong key
    // would fail its comparison.
    first.Set<int32_t>("effect_flags", 5);
    first.Set("response_action", "ACTION_TEST_BLUSH");
    first.Set("affect_friendship_amount", 1.5f);
    first.Set("affect_romance_amount", -2.0f);
    first.Set("affect_commodity", "COMMODITY_TEST");
    first.Set("affect_commodity_amount", 0.25f);
    first.Set("condition_trait", "TRAIT_TEST");
    first.Set("condition_commodity", "COMMODITY_TEST_NEEDED");
    first.Set("condition_requirescodetrigger", true);
    // A second element without fields makes the count 2, so index 2 below is the first one past
    // the array.
    ActionDatabaseBuilder::AddElement(entry, "relationship_effects");
    ActionFactory factory;
    ASSERT_TRUE(factory.ApplyDatabase(data.Get()));
    const Action* action = factory.GetAction(Symbol("ACTION_TEST_HUG"));

    const ActionRelationshipEffect effect = action->GetRelationshipEffect(0);
    EXPECT_TRUE(effect.IsValid());
    EXPECT_EQ(effect.GetIndex(), 0);
    EXPECT_EQ(effect.GetResponseFlags(), 5);
    EXPECT_EQ(effect.GetResponseAction(), Symbol("ACTION_TEST_BLUSH"));
    EXPECT_EQ(effect.GetAffectFriendshipAmount(), 1.5f);
    EXPECT_EQ(effect.GetAffectRomanceAmount(), -2.0f);
    EXPECT_EQ(effect.GetAffectCommodity(), Symbol("COMMODITY_TEST"));
    EXPECT_EQ(effect.GetAffectCommodityAmount(), 0.25f);
    EXPECT_EQ(effect.GetConditionTrait(), Symbol("TRAIT_TEST"));
    EXPECT_EQ(effect.GetConditionCommodity(), Symbol("COMMODITY_TEST_NEEDED"));
    EXPECT_TRUE(effect.GetConditionRequiresCode());

    // Three ways to have no element: past the end, a negative index and a default-made effect.
    for (const ActionRelationshipEffect& missing :
         {action->GetRelationshipEffect(2), action->GetRelationshipEffect(-1), ActionRelationshipEffect()}) {
        EXPECT_FALSE(missing.IsValid());
        EXPECT_EQ(missing.GetAffectFriendshipAmount(), 0.0f);
        EXPECT_EQ(missing.GetAffectRomanceAmount(), 0.0f);
        EXPECT_EQ(missing.GetAffectCommodityAmount(), 0.0f);
        EXPECT_EQ(missing.GetResponseAction(), Symbol());
        // The absent condition reads as 0, which holds for each state.
        EXPECT_TRUE(missing.GetConditionRelationshipStateMatches(Symbol(RELATIONSHIP_ENEMY)));
    }
    // The requested index is kept although no element answers to it.
    EXPECT_EQ(action->GetRelationshipEffect(2).GetIndex(), 2);
    EXPECT_EQ(ActionRelationshipEffect().GetIndex(), -1);
}

} // namespace
} // namespace qf::app
