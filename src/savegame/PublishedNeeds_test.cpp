// The shipped needs, buffs and traits load as the game reads them: every
// motive with its decay rates and drain bands, buffs whose chains and
// exclusions name shipped buffs, and personas with the spiritual animation.
#include "savegame/BuffFactory.h"
#include "savegame/MotiveFactory.h"
#include "savegame/MotiveKeeper.h"
#include "savegame/ObjectFactory.h"
#include "savegame/SaveGameTestSupport.h"
#include "data/DataTableTestSupport.h"
#include "savegame/TraitData.h"
#include "definitions/ActionFactory.h"
#include "symbols/DataUpdater.h"
#include "symbols/SymbolConstants.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>

namespace qf::app {
namespace {

using PublishedNeedsTest = test::SaveGameTest;

// Loads the motives, checks that the thresholds are in strict order, builds a keeper for each of
// four Zeb types and finally samples the drain adjustment on both sides of a band's edge.
TEST_F(PublishedNeedsTest, MotivesDecayPerKindOfZebWithThreeDrainBands)
{
    MotiveFactory factory;
    // The local factory becomes the shared instance before its data is applied, so a lookup
    // through m_Instance finds this test's motives.
    MotiveFactory::m_Instance = &factory;
    factory.ApplyDatabaseUpdate(DataUpdater::GetLatestFileFor(MotiveFactory::kDataSetName));
    EXPECT_EQ(factory.GetMotives().size(), 6u);
    EXPECT_GT(factory.m_Highest, factory.m_High);
    EXPECT_GT(factory.m_High, factory.m_Low);
    EXPECT_GT(factory.m_Low, factory.m_Danger);

    struct Case {
        const char* m_Type;
        size_t m_Motives;
    };
    // Only the adult has all six motives; an infant lacks one of them and the two pets lack two
    // each.
    const Case cases[] = {{"OBJECT_ADULT", 6}, {"OBJECT_INFANT", 5}, {"OBJECT_CAT", 4}, {"OBJECT_DOG", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Type);
        // Each case gets a new database, so the motives recorded for one type cannot be counted
        // for the next.
        serialization::Database save;
        MotiveKeeper keeper(test::MakeRecords(save.GetRoot(), "motives", 0));
        // The order is fixed: the factory first fills the keeper for the type, then the keeper
        // builds its list, and only then is the list read.
        factory.InitializeKeeper(keeper, Symbol(c.m_Type), 70.0f);
        keeper.ConstructMotiveList();
        EXPECT_EQ(keeper.GetMotives().size(), c.m_Motives);
        // Every motive must have a negative decay for the type, so that it falls with time; a rate
        // of zero fails too.
        for (const Motive* motive : keeper.GetMotives())
            EXPECT_LT(keeper.GetMotiveDecay(Symbol(c.m_Type), motive->GetID()), 0.0f) << motive->GetID().c_str();
    }
    // The inputs 9 and 10 straddle the edge between the first two bands, where the factor drops
    // from 1.0 to 0.8. The input 500 lies in the third band, at 0.6.
    EXPECT_FLOAT_EQ(factory.GetMotiveDrainAdjustment(9), 1.0f);
    EXPECT_FLOAT_EQ(factory.GetMotiveDrainAdjustment(10), 0.8f);
    EXPECT_FLOAT_EQ(factory.GetMotiveDrainAdjustment(500), 0.6f);
}

TEST_F(PublishedNeedsTest, BuffsChainAndExcludeShippedBuffsWithConditionsOfEveryKind)
{
    // Buffs are selected by object type, so the object types must be loaded as well before the
    // lists can be asked for.
    BuffFactory buffs;
    buffs.AddDatabase("/published/data/buffs.sb");
    ObjectFactory objects;
    objects.ReloadObjects();
    const ObjectType* adult = objects.GetObjectType(Symbol("OBJECT_ADULT"));
    const ObjectType* tween = objects.GetObjectType(SYMBOL_OBJECT_TWEEN);
    ASSERT_NE(adult, nullptr);
    ASSERT_NE(tween, nullptr);

    const vnstl::vector<const Buff*> adultBuffs = buffs.GetBuffsFor(adult);
    ASSERT_GT(adultBuffs.size(), 20u);
    // Tweens share the adults' buffs.
    EXPECT_EQ(buffs.GetBuffsFor(tween).size(), adultBuffs.size());

    // A buff's idle action is run by the Zeb, so it must be a shipped action.
    ActionFactory actions;
    actions.ApplyDatabaseUpdate(CString("/published/data/actions.sb"));
    // A set, so that a condition kind used by many buffs counts once.
    std::set<std::string> conditionKinds;
    for (const Buff* buff : adultBuffs) {
        SCOPED_TRACE(buff->m_ID.c_str());
        // A symbol that converts to 0 is empty and means that the buff has no idle action, which
        // is allowed; only a named action has to exist.
        if (int(buff->GetIdleAction()) != 0) {
            EXPECT_NE(actions.GetAction(buff->GetIdleAction()), nullptr) << buff->GetIdleAction().c_str();
        }
        for (const Symbol& named : buff->m_Excludes)
            EXPECT_NE(buffs.GetBuff(named), nullptr) << named.c_str();
        // An empty chain ends the sequence. A named one must lead to a loaded buff, or the timeout
        // would have nothing to go on to.
        if (int(buff->m_TimeoutChain) != 0) {
            const Buff* next = buffs.GetBuff(buff->m_TimeoutChain);
            ASSERT_NE(next, nullptr);
        }
        EXPECT_GT(buff->m_Timeout.GetMilliseconds(), 0);
        // Start and end conditions are pooled. Applied to the dereferenced pointer, typeid gives
        // the condition's actual class rather than the base class, so the final count of six is
        // one of distinct classes over all the adult buffs.
        for (const auto* conditions : {&buff->m_StartConditions, &buff->m_EndConditions})
            for (const BuffCondition* condition : *conditions)
                conditionKinds.insert(typeid(*condition).name());
    }
    EXPECT_EQ(conditionKinds.size(), 6u);

    const Buff* starving = buffs.GetBuff(SYMBOL_BUFF_STARVING);
    ASSERT_NE(starving, nullptr);
    // The whole mask is compared, so an additional flag fails the test just as a missing one does.
    EXPECT_EQ(starving->m_Flags, Buff::ChainTarget | Buff::Event);
    EXPECT_EQ(buffs.GetBuff(SYMBOL_BUFF_HUNGRY)->m_TimeoutChain, SYMBOL_BUFF_STARVING);
    const Buff* buzzed = buffs.GetBuff(SYMBOL_BUFF_BUZZED);
    ASSERT_NE(buzzed, nullptr);
    EXPECT_EQ(buzzed->m_Flags, Buff::Positive | Buff::MustTimeout);
    // Must stay fatal, because the next lines index the first modifier without a bounds check.
    ASSERT_FALSE(buzzed->m_Modifiers.empty());
    EXPECT_EQ(buzzed->m_Modifiers[0]->m_EventKind, ModifierData::Arbitrary);
    EXPECT_EQ(buzzed->m_Modifiers[0]->m_Modifier, SYMBOL_MOTIVE_ENERGY);
    EXPECT_EQ(buffs.GetBuff(SYMBOL_BUFF_GRIEF)->m_Modifiers.at(0)->m_EventKind, -1);
}

TEST_F(PublishedNeedsTest, PersonasAndTraitsWithTheSpiritualAnimationsFemaleForm)
{
    TraitData traits;
    traits.AddDatabase("/published/data/traits.sb");
    const Persona* spiritual = traits.GetPersona(Symbol("PERSONA_SPIRITUAL"));
    ASSERT_NE(spiritual, nullptr);
    // Both calls read the same persona: its stored animation is the male form, and GetAnim swaps
    // in the female one when asked with false.
    EXPECT_EQ(spiritual->GetAnim(false), SYMBOL_ANIM_PERSONALITY_SPIRITUAL_FEMALE);
    EXPECT_EQ(spiritual->GetAnim(true), SYMBOL_ANIM_PERSONALITY_SPIRITUAL);
    EXPECT_GE(traits.GetPersonas().size(), 4u);
    EXPECT_EQ(traits.GetMaximumTraits(), 3);
    for (const char* id : {"TRAIT_NEAT", "TRAIT_SLOB", "TRAIT_GSOH", "TRAIT_NSOH"}) {
        SCOPED_TRACE(id);
        const Trait* trait = traits.GetTrait(Symbol(id));
        ASSERT_NE(trait, nullptr);
        // The exclusion is looked up without a check for an empty symbol, so each of these four
        // traits must name another loaded trait.
        EXPECT_NE(traits.GetTrait(trait->m_Excludes), nullptr);
        EXPECT_FALSE(trait->m_Modifiers.empty());
    }
    // The first modifier is the one checked, so its position in the data matters; at() throws on
    // an empty list instead of reading past its end.
    EXPECT_EQ(traits.GetTrait(SYMBOL_TRAIT_NEAT)->m_Modifiers.at(0)->m_EventKind, ModifierData::MotiveIncrease);
    EXPECT_EQ(traits.GetTrait(SYMBOL_TRAIT_INSANE)->m_Modifiers.at(0)->m_EventKind, ModifierData::Price);
}

} // namespace
} // namespace qf::app
