// Phases read from actions built in code: defaults by origin, loop timers by
// quality, the optional settings, variation matching and choice, overrides.
#include "definitions/ActionFactory.h"
#include "definitions/ActionTestSupport.h"
#include "definitions/Phase.h"
#include "game/Random.h"
#include "symbols/SymbolConstants.h"

#include <gtest/gtest.h>

#include <set>

namespace qf::app {
namespace {

using test::ActionDatabaseBuilder;

// One action "ACTION_TEST_PHASES" whose phases the test fills, loaded into
// the fixture's factory on demand.
class PhaseTest : public ::testing::Test {
protected:
    // m_Entry is made from m_Data, so the builder has to be constructed first; the declaration
    // order of the members below ensures it.
    PhaseTest() : m_Entry(m_Data.Add("ACTION_TEST_PHASES")) {}

    // Phases are appended in call order, and the tests read them back by that index through
    // Action::GetPhase.
    serialization::Object AddPhase(const char* id = "PHASE_TEST") { return ActionDatabaseBuilder::AddPhase(m_Entry, id); }
    // The first call on a phase creates its "phase_extra" object and later calls find the same
    // one, so variations gather in one array in call order. The returned element has no fields
    // yet, which lets a test see the reading defaults.
    static serialization::Object AddVariation(serialization::Object phase)
    {
        return ActionDatabaseBuilder::AddElement(phase.GetOrCreateObject("phase_extra"), "anim_variations");
    }
    // Call this after the phases and any child actions are filled in. It uses EXPECT because the
    // fatal ASSERT macros of gtest compile only in functions that return void.
    const Action& Load()
    {
        EXPECT_TRUE(m_Factory.ApplyDatabase(m_Data.Get()));
        const Action* action = m_Factory.GetAction(Symbol("ACTION_TEST_PHASES"));
        EXPECT_NE(action, nullptr);
        return *action;
    }

    // Must stay declared before m_Entry, since members are initialised in declaration order and
    // m_Entry's initialiser uses the builder.
    ActionDatabaseBuilder m_Data;
    serialization::Object m_Entry;
    ActionFactory m_Factory;
};

// A missing loop time means -1 for a phase made in code but 0 for one read from data, and both
// must pass through GetLoopTimer without being mixed up.
TEST_F(PhaseTest, LoopTimeDefaultsDifferByOriginAndQualityTimesFallBack)
{
    AddPhase("PHASE_TEST_BARE");
    serialization::Object timed = AddPhase("PHASE_TEST_TIMED");
    timed.Set<int32_t>("loop_time", 9);
    serialization::Object extra = timed.GetOrCreateObject("phase_extra");
    extra.Set<int32_t>("loop_time_expensive_quality", 40);
    // A stored 0 is not above 0 s, so quality 2 must return the phase's own 9 s, just as if the
    // key were absent.
    extra.Set<int32_t>("loop_time_medium_quality", 0);
    const Action& action = Load();

    EXPECT_EQ(Phase().GetLoopTime(), -1);
    // Checked in milliseconds because the unset mark stays -1 and is not scaled to -1000 as a real
    // duration of -1 s would be.
    EXPECT_EQ(Phase().GetLoopTimer(3).GetMilliseconds(), -1) << "a phase made in code is unset";
    const Phase bare = action.GetPhase(0);
    EXPECT_EQ(bare.GetLoopTime(), 0);
    EXPECT_EQ(bare.GetLoopTimer(2).GetMilliseconds(), 0) << "read without loop_time: a zero duration";

    const Phase phase = action.GetPhase(1);
    struct Case {
        int m_Quality;
        int64_t m_Seconds;
    };
    // 3 reads the expensive time, 2 the medium one (0 falls back), others
    // never read the quality keys.
    for (const Case& c : {Case{3, 40}, Case{2, 9}, Case{1, 9}, Case{0, 9}, Case{4, 9}})
        EXPECT_EQ(phase.GetLoopTimer(c.m_Quality).Get(Denomination::kSeconds), c.m_Seconds) << c.m_Quality;
}

// Phase 0 has no "phase_extra" at all, so each getter must supply its own fallback. Phase 1 sets
// several keys, and phases 2 and 3 exist only for the remaining end states.
TEST_F(PhaseTest, OptionalSettingsReadTheirDefaultsWithoutExtra)
{
    AddPhase("PHASE_TEST_BARE");
    serialization::Object set = AddPhase("PHASE_TEST_SET").GetOrCreateObject("phase_extra");
    set.Set("support_anim_endstate", Symbol(CONTINUE));
    // A count of 4 turns the phase into a loop sequence, whereas the fallback of -1 on the bare
    // phase means it is none.
    set.Set<int32_t>("sequence_count", 4);
    set.Set<int32_t>("loop_repeats", 3);
    set.Set("interruptable", false);
    // Written as plain text but read back as a Symbol by GetStateChange, so the comparison below
    // also covers that conversion.
    set.Set("state_change", "ZEB_STATE_TEST");
    set.Set("maz_type", "bunny");
    AddPhase("PHASE_TEST_END").GetOrCreateObject("phase_extra").Set("support_anim_endstate", Symbol(END));
    // A name that is neither END nor CONTINUE must give 0, the same result as a missing key.
    AddPhase("PHASE_TEST_OTHER").GetOrCreateObject("phase_extra").Set("support_anim_endstate", "SOMETHING");
    const Action& action = Load();

    const Phase bare = action.GetPhase(0);
    EXPECT_FALSE(bare.IsLoopSequence());
    EXPECT_EQ(bare.GetLoopSequenceCount(), -1);
    EXPECT_EQ(bare.GetLoopRepeats(), 1);
    EXPECT_TRUE(bare.IsInterruptable());
    EXPECT_TRUE(bare.IncludeTimeoutForWait());
    EXPECT_TRUE(bare.GetStartSoundWhenPhaseBegins());
    EXPECT_FALSE(bare.ChooseRandomInPool());
    EXPECT_FALSE(bare.HasMAZType());
    EXPECT_EQ(bare.GetMAZType(), MAZDescription::Default);
    EXPECT_EQ(bare.GetStateChange(), Symbol(ZEB_STATE_IDLE));
    EXPECT_EQ(bare.GetStation3D(), Symbol(SOUND_STEREO_3DSHUFFLE));
    EXPECT_EQ(bare.GetStation2D(), Symbol(SOUND_STEREO_2DSHUFFLE));
    EXPECT_EQ(bare.GetSupportAnimEndState(), 0);
    EXPECT_EQ(bare.GetNumAnimVariations(), 0);

    const Phase set0 = action.GetPhase(1);
    EXPECT_TRUE(set0.IsLoopSequence());
    EXPECT_EQ(set0.GetLoopRepeats(), 3);
    EXPECT_FALSE(set0.IsInterruptable());
    EXPECT_TRUE(set0.HasMAZType());
    EXPECT_EQ(set0.GetStateChange(), Symbol("ZEB_STATE_TEST"));
    EXPECT_EQ(set0.GetSupportAnimEndState(), 2);
    EXPECT_EQ(action.GetPhase(2).GetSupportAnimEndState(), 1);
    EXPECT_EQ(action.GetPhase(3).GetSupportAnimEndState(), 0);
}

// A variation read with no fields differs from the shared fallback: it has an empty animation,
// level -1 and is visible, while the fallback is idle, level 0 and hidden. Mixing up the two sets
// of defaults would fail here.
TEST_F(PhaseTest, VariationsReadTheirDefaultsAndOutOfRangeGivesTheFallback)
{
    serialization::Object phase = AddPhase();
    AddVariation(phase);
    serialization::Object posed = AddVariation(phase);
    // Only the actor's posture is set, so the synced posture has to be taken from it.
    posed.Set("posture", "POSTURE_TEST_SIT");
    // These are the bits of the stored enum, which reading maps by name to the flags of Phase. The
    // result must be 1024 | 1 = 1025 wherever the database places the two names.
    posed.Set<int32_t>("flags", m_Data.VariationBits({"AdultMale", "Infant"}));
    const Phase read = Load().GetPhase(0);
    // Fatal on purpose: with fewer than two variations the accesses below would return the
    // fallback, and the checks would be comparing the wrong object.
    ASSERT_EQ(read.GetNumAnimVariations(), 2);

    const Phase::AnimVariant& plain = read.GetAnimVariation(0);
    EXPECT_EQ(plain.m_Anim, Symbol());
    EXPECT_TRUE(plain.m_MagicBlending);
    EXPECT_EQ(plain.m_Level, -1);
    EXPECT_TRUE(plain.m_Visibility);
    EXPECT_TRUE(plain.m_SyncVisibility);
    const Phase::AnimVariant& withPosture = read.GetAnimVariation(1);
    EXPECT_EQ(withPosture.m_PostureSynced, Symbol("POSTURE_TEST_SIT")) << "the synced posture follows";
    EXPECT_EQ(withPosture.m_Flags, Phase::AdultMale | Phase::Infant) << "translated by name";

    // With two variations the valid indices are 0 and 1, so these are one below the range, the
    // first past its end and one far beyond.
    for (int index : {-1, 2, 1000}) {
        const Phase::AnimVariant& fallback = read.GetAnimVariation(index);
        EXPECT_EQ(fallback.m_Anim, Symbol(ANIM_IDLE));
        EXPECT_EQ(fallback.m_AnimSynced, Symbol(ANIM_IDLE));
        EXPECT_EQ(fallback.m_Posture, Symbol(POSTURE_STANDING));
        EXPECT_EQ(fallback.m_Level, 0);
        EXPECT_FALSE(fallback.m_Visibility);
        EXPECT_FALSE(fallback.m_SyncVisibility);
    }
}

// Needs no database: each variant is a copy of `any` with only the fields under test changed, so a
// failing row points at one rule.
TEST(PhaseMatcher, MasksAndHobbyLevelsDecide)
{
    Phase::AnimVariant any;
    // The default constructor sets an idle synced animation, and a synced animation makes the
    // partner's flags count. Clearing it here is what lets the unsynced partner case below be
    // tested.
    any.m_AnimSynced = Symbol();
    Phase::AnimVariant male = any;
    male.m_Flags = Phase::AdultMale;
    Phase::AnimVariant synced = any;
    synced.m_AnimSynced = Symbol("ANIM_TEST_PARTNER");
    synced.m_FlagsSync = Phase::AdultFemale;
    Phase::AnimVariant unsyncedPartnerFlags = any;
    unsyncedPartnerFlags.m_FlagsSync = Phase::AdultFemale;
    Phase::AnimVariant hobby = any;
    hobby.m_Hobby = Symbol("HOBBY_TEST");
    // Level -1 is compared for equality, not as a minimum: a performer at level 0 is refused
    // although 0 is higher.
    hobby.m_Level = -1;

    // The inner lambda copies `value` because it outlives the call that makes it. It answers the
    // same level for any hobby.
    const auto level = [](int value) { return [value](const Symbol&) { return int32_t(value); }; };
    struct Case {
        const char* m_Name;
        const Phase::AnimVariant& m_Variant;
        int32_t m_Actor;
        int32_t m_Partner;
        int m_HobbyLevel;
        bool m_Expected;
    };
    // A mask passes when it shares at least one bit with the flags, or when either side is 0. For
    // the male variant (1024), an actor of 2048 shares nothing and fails, while 2048 | 1024 = 3072
    // shares a bit and passes.
    const Case cases[] = {
        {"flags 0 match every actor", any, Phase::Infant, Phase::Adult, 0, true},
        {"male only", male, Phase::AdultFemale, 0, 0, false},
        {"male shares a bit", male, Phase::AdultFemale | Phase::AdultMale, 0, 0, true},
        {"no actor mask", male, 0, 0, 0, true},
        {"partner checked when synced", synced, 0, Phase::AdultMale, 0, false},
        {"partner agrees", synced, 0, Phase::AdultFemale, 0, true},
        {"no partner mask", synced, 0, 0, 0, true},
        {"partner ignored without sync", unsyncedPartnerFlags, 0, Phase::AdultMale, 0, true},
        {"hobby level -1 needs -1", hobby, 0, 0, -1, true},
        {"hobby level differs", hobby, 0, 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Phase::AnimVariantMatcher(c.m_Actor, c.m_Partner, level(c.m_HobbyLevel)).Matches(c.m_Variant),
                  c.m_Expected)
            << c.m_Name;
}

// A repeat is judged by the synced animation, not by the index or the actor's own animation, so
// variations 0 and 2 exclude each other although their own animations differ.
TEST_F(PhaseTest, RandomVariantSkipsRepeatedSyncedAnimations)
{
    serialization::Object several = AddPhase("PHASE_TEST_SEVERAL");
    struct Variation {
        const char* m_Anim;
        const char* m_Synced;
    };
    // 0 and 2 share a synced animation; 1 has none; 3 has its own.
    for (const Variation& v : {Variation{"ANIM_A", "ANIM_PAIR"}, Variation{"ANIM_B", nullptr},
                               Variation{"ANIM_C", "ANIM_PAIR"}, Variation{"ANIM_D", "ANIM_OTHER"}}) {
        serialization::Object variation = AddVariation(several);
        variation.Set("anim", v.m_Anim);
        // The key is left out for variation 1, so it has no synced animation and can never count
        // as a repeat.
        if (v.m_Synced)
            variation.Set("anim_synced", v.m_Synced);
    }
    serialization::Object single = AddPhase("PHASE_TEST_SINGLE");
    AddVariation(single).Set("anim_synced", "ANIM_PAIR");
    serialization::Object picky = AddPhase("PHASE_TEST_PICKY");
    AddVariation(picky).Set<int32_t>("flags", m_Data.VariationBits({"Infant"}));
    const Action& action = Load();
    const Phase phase = action.GetPhase(0);
    // Masks of 0 restrict nobody. The hobby level function may be empty because no variation here
    // names a hobby; calling an empty std::function would throw.
    const Phase::AnimVariantMatcher anyone(0, 0, nullptr);

    EXPECT_FALSE(phase.CheckAnimationDuplication(phase.GetAnimVariation(0), 0)) << "itself included";
    EXPECT_FALSE(phase.CheckAnimationDuplication(phase.GetAnimVariation(2), 0));
    // Even compared with itself, a variation without a synced animation may follow.
    EXPECT_TRUE(phase.CheckAnimationDuplication(phase.GetAnimVariation(1), 1)) << "no synced animation";
    EXPECT_TRUE(phase.CheckAnimationDuplication(phase.GetAnimVariation(3), 0));
    // Index -1 stands for no earlier variation, and 4 is the first index past the four, so neither
    // has anything to repeat.
    EXPECT_TRUE(phase.CheckAnimationDuplication(phase.GetAnimVariation(0), -1));
    EXPECT_TRUE(phase.CheckAnimationDuplication(phase.GetAnimVariation(0), 4));

    // A fixed seed makes the draws repeatable. With 200 equal draws from four variations, the
    // chance of missing a given one is 0.75^200, about 1e-25, so the sets show the full range of
    // results.
    Random::Seed(7);
    std::set<int> afterPair;
    std::set<int> fresh;
    for (int draw = 0; draw < 200; ++draw) {
        afterPair.insert(phase.GetRandomAnimVariant(anyone, 2, -1));
        fresh.insert(phase.GetRandomAnimVariant(anyone, -1, -1));
    }
    // Variation 2 was used last and shares its synced animation with 0, so both drop out, leaving
    // 1 and 3. The second index of -1 excludes nothing.
    EXPECT_EQ(afterPair, (std::set<int>{1, 3}));
    EXPECT_EQ(fresh, (std::set<int>{0, 1, 2, 3}));

    const Phase alone = action.GetPhase(1);
    // Variation 0 was used both times and repeats its own synced animation, yet it remains the
    // answer because there is no other.
    EXPECT_EQ(alone.GetRandomAnimVariant(anyone, 0, 0), 0) << "a single variation is never excluded";
    const Phase infantOnly = action.GetPhase(2);
    // The actor's Adult bit (512) shares nothing with Infant (1). The result is still 0, so a
    // returned index is no proof that the variation matched.
    EXPECT_EQ(infantOnly.GetRandomAnimVariant(Phase::AnimVariantMatcher(Phase::Adult, 0, nullptr), -1, -1), 0)
        << "no match gives the first variation";
    // With no variations the index is 0 too, which GetAnimVariation turns into the fallback
    // variation.
    EXPECT_EQ(Phase().GetRandomAnimVariant(anyone, -1, -1), 0);
}

// An element of the child's "loop_times" applies to each inherited phase with the same
// "overrideid". Those phases are cloned before the values are written, so the super action must
// come out unchanged.
TEST_F(PhaseTest, OverridesGoToClonesByTheOverrideFieldType)
{
    serialization::Object loop = AddPhase("PHASE_TEST_LOOP");
    loop.Set("anim", "ANIM_TEST_BASE");
    loop.Set<int32_t>("loop_time", 5);
    loop.Set("motive", "MOTIVE_TEST");
    serialization::Object extra = loop.GetOrCreateObject("phase_extra");
    extra.Set("overrideid", "LOOP");
    extra.Set("use_hobby_clothes", false);
    extra.Set("sound", "SOUND_TEST_BASE");
    AddPhase("PHASE_TEST_UNTOUCHED").Set<int32_t>("loop_time", 2);
    serialization::Object again = AddPhase("PHASE_TEST_LOOP_AGAIN");
    // Shares its id with phase 0, so a single element has to change phases 0 and 2 but not the one
    // between them.
    again.GetOrCreateObject("phase_extra").Set("overrideid", "LOOP");

    serialization::Object child = m_Data.Add("ACTION_TEST_CHILD", "ACTION_TEST_PHASES");
    serialization::Object change = ActionDatabaseBuilder::AddElement(child, "loop_times");
    change.Set("overrideid", "LOOP");
    change.Set("anim", "ANIM_TEST_OVERRIDE");
    // An empty symbol, like the -1 values here, counts as no override, so the motive and the loop
    // time of 5 must survive.
    change.Set("motive", Symbol());
    change.Set<int32_t>("loop_time", -1);
    change.Set("use_hobby_clothes", true);
    change.Set("sound", "SOUND_TEST_OVERRIDE");
    // The base phase has no such key, so this checks that an override can add a field to the
    // clone's extra object as well as replace one.
    change.Set<int32_t>("loop_repeats", 6);
    change.Set<int32_t>("sequence_count", -1);
    change.Set("support_motive_increase", 0.5f);
    // Without an id this element must match nothing, not even PHASE_TEST_UNTOUCHED, which has no
    // id either.
    ActionDatabaseBuilder::AddElement(child, "loop_times").Set("anim", "ANIM_TEST_NO_ID");
    const Action& super = Load();
    const Action* derived = m_Factory.GetAction(Symbol("ACTION_TEST_CHILD"));
    ASSERT_NE(derived, nullptr);
    // The child adds no phases of its own, so all three come from the super action and keep its
    // indices.
    ASSERT_EQ(derived->GetPhaseCount(), 3);

    for (int index : {0, 2}) {
        SCOPED_TRACE(index);
        const Phase overridden = derived->GetPhase(index);
        EXPECT_EQ(overridden.GetAnim(), Symbol("ANIM_TEST_OVERRIDE"));
        EXPECT_EQ(overridden.GetSound(), Symbol("SOUND_TEST_OVERRIDE"));
        EXPECT_EQ(overridden.GetLoopRepeats(), 6);
        EXPECT_EQ(overridden.GetSupportMotiveIncrease(), 0.5f);
        EXPECT_FALSE(overridden.UseHobbyClothes()) << "a bool override changes nothing";
        EXPECT_FALSE(overridden.IsLoopSequence()) << "-1 is no override";
        // Compares which object is held: the clone must own a separate extra object, or its
        // overrides would be written into the super action's data.
        EXPECT_NE(overridden.GetExtra(), super.GetPhase(index).GetExtra());
    }
    EXPECT_EQ(derived->GetPhase(0).GetLoopTime(), 5);
    EXPECT_EQ(derived->GetPhase(0).GetMotive(), Symbol("MOTIVE_TEST"));
    EXPECT_EQ(derived->GetPhase(1).GetExtra(), super.GetPhase(1).GetExtra()) << "unmatched phases are shared";

    // The super action's phases keep their values.
    const Phase original = super.GetPhase(0);
    EXPECT_EQ(original.GetAnim(), Symbol("ANIM_TEST_BASE"));
    EXPECT_EQ(original.GetSound(), Symbol("SOUND_TEST_BASE"));
    // Back to the default of 1, which shows that the 6 written for the child did not leak into the
    // shared object.
    EXPECT_EQ(original.GetLoopRepeats(), 1);
    EXPECT_EQ(super.GetPhase(2).GetAnim(), Symbol());
}

// Several children override the same phase with different values. If they shared one clone, the
// last sound written would show up in all of them.
TEST_F(PhaseTest, SiblingsOverridingOnePhaseEachGetTheirOwnCopy)
{
    AddPhase("PHASE_TEST_LOOP").GetOrCreateObject("phase_extra").Set("overrideid", "LOOP");
    struct Sibling {
        const char* m_Id;
        const char* m_Sound;
    };
    // The third sibling names no sound, so it would reveal a value left behind by the first two.
    const Sibling siblings[] = {{"ACTION_TEST_FIRST", "SOUND_TEST_FIRST"}, {"ACTION_TEST_SECOND", "SOUND_TEST_SECOND"},
                                {"ACTION_TEST_THIRD", nullptr}};
    for (const Sibling& sibling : siblings) {
        serialization::Object change =
            ActionDatabaseBuilder::AddElement(m_Data.Add(sibling.m_Id, "ACTION_TEST_PHASES"), "loop_times");
        change.Set("overrideid", "LOOP");
        if (sibling.m_Sound)
            change.Set("sound", sibling.m_Sound);
    }
    const Action& super = Load();
    for (const Sibling& sibling : siblings) {
        SCOPED_TRACE(sibling.m_Id);
        const Action* action = m_Factory.GetAction(Symbol(sibling.m_Id));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetPhase(0).GetSound(), Symbol(sibling.m_Sound ? sibling.m_Sound : ""));
        // Holds for the third sibling too: matching the id is enough to get a separate copy, even
        // with no value to change.
        EXPECT_NE(action->GetPhase(0).GetExtra(), super.GetPhase(0).GetExtra());
    }
    EXPECT_EQ(super.GetPhase(0).GetSound(), Symbol());
}

} // namespace
} // namespace qf::app
