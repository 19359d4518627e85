// Reading phases, their optional settings, the choice of an animation
// variation and the overrides that derived actions apply to copied phases.
#include "definitions/Phase.h"

#include "definitions/ActionFactory.h"
#include "game/ChoiceDistribution.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Field.h"
#include "symbols/SymbolConstants.h"

#include <string_view>

namespace qf::app {

namespace {

// A variation as an element of "anim_variations" without a key reads.
Phase::AnimVariant PhaseStoredVariantDefaults()
{
    // The constructor fills in an idle animation and a standing posture. They are cleared here
    // because an empty symbol has a meaning for the matching code: no animation, or no partner.
    Phase::AnimVariant variant;
    variant.m_Anim = Symbol();
    variant.m_AnimSynced = Symbol();
    variant.m_Posture = Symbol();
    variant.m_PostureSynced = Symbol();
    variant.m_Level = -1;
    variant.m_Visibility = true;
    variant.m_SyncVisibility = true;
    return variant;
}

Phase::AnimVariant PhaseReadVariant(const serialization::Object& element,
                                    const serialization::BoundEnumLayout& variationFlags)
{
    Phase::AnimVariant variant = PhaseStoredVariantDefaults();
    variant.m_Anim = element.Get<Symbol>("anim", variant.m_Anim);
    variant.m_MagicBlending = element.Get<bool>("magic_blending", variant.m_MagicBlending);
    variant.m_AnimSynced = element.Get<Symbol>("anim_synced", variant.m_AnimSynced);
    // The partner's blending has no key of its own here and follows the actor's.
    variant.m_SyncedMagicBlending = variant.m_MagicBlending;
    variant.m_Posture = element.Get<Symbol>("posture", variant.m_Posture);
    variant.m_PostureSynced = element.Get<Symbol>("posture_synced", Symbol());
    // A partner without a posture takes the actor's: with only "posture" stored, both end up in
    // the same one.
    if (variant.m_PostureSynced == Symbol())
        variant.m_PostureSynced = variant.m_Posture;
    variant.m_LoopCount = element.Get<int32_t>("loop_count", 0);
    // The stored bits pass through the layout before use, so that they can be compared with the
    // masks of an AnimVariantMatcher.
    variant.m_Flags = variationFlags.DeserializeBitField(element.Get<int32_t>("flags", 0));
    variant.m_FlagsSync = variationFlags.DeserializeBitField(element.Get<int32_t>("flags_sync", 0));
    variant.m_Hobby = element.Get<Symbol>("hobby", Symbol());
    variant.m_Level = element.Get<int32_t>("level", -1);
    variant.m_Visibility = element.Get<bool>("visibility", true);
    variant.m_SyncVisibility = element.Get<bool>("sync_visibility", true);
    return variant;
}

bool PhaseMasksAgree(int32_t mask, int32_t flags)
{
    // Zero on either side means no restriction. Otherwise one shared bit is enough: mask 1 agrees
    // with flags 3, but not with flags 2.
    return mask == 0 || flags == 0 || (mask & flags) != 0;
}

bool PhaseIsTextType(serialization::PrimitiveType type)
{
    return type == serialization::TYPE_STRING || type == serialization::TYPE_CSTRING;
}

} // namespace

// These values show through GetAnimVariation's fallback. Variations read from data start from
// PhaseStoredVariantDefaults instead.
Phase::AnimVariant::AnimVariant()
    : m_Anim(ANIM_IDLE), m_AnimSynced(ANIM_IDLE), m_Posture(POSTURE_STANDING), m_PostureSynced(POSTURE_STANDING)
{
}

// The hobby function may be empty; Matches then takes the level as -1.
Phase::AnimVariantMatcher::AnimVariantMatcher(int32_t actorMask, int32_t partnerMask, HobbyLevelFunction hobbyLevel)
    : m_ActorMask(actorMask), m_PartnerMask(partnerMask), m_HobbyLevel(std::move(hobbyLevel))
{
}

bool Phase::AnimVariantMatcher::Matches(const AnimVariant& variant) const
{
    if (!PhaseMasksAgree(m_ActorMask, variant.m_Flags))
        return false;
    // The partner's flags count only when the variation has a partner animation. Without one,
    // "flags_sync" is ignored.
    if (variant.m_AnimSynced != Symbol() && !PhaseMasksAgree(m_PartnerMask, variant.m_FlagsSync))
        return false;
    if (variant.m_Hobby != Symbol()) {
        // The level must be equal, not merely reached: a variation for level 2 is refused at level
        // 3. Without a function the level is -1, which is also what a variation without a "level"
        // key holds, so those two match.
        const int32_t level = m_HobbyLevel ? m_HobbyLevel(variant.m_Hobby) : -1;
        if (level != variant.m_Level)
            return false;
    }
    return true;
}

Phase::Phase() = default;

Phase::Phase(const Symbol& id) : m_ID(id) {}

// ---- occupancy: the phase of a person without an action ----
const Phase& Phase::DefaultInstance()
{
    // Built on the first call and shared by all callers, so its address stays the same and may be
    // compared or kept.
    static const Phase s_Default;
    return s_Default;
}

// The common settings are copied into fields here. The rarer ones stay in m_Extra and are looked
// up by key whenever an accessor asks, except for the variations, which are converted once because
// choosing among them walks the whole list.
Phase Phase::Read(const serialization::Object& entry, const serialization::BoundEnumLayout& variationFlags)
{
    Phase phase;
    phase.m_ID = entry.Get<Symbol>("phaseid", Symbol());
    phase.m_Anim = entry.Get<Symbol>("anim", Symbol());
    phase.m_InjectAction = entry.Get<Symbol>("inject_action", Symbol());
    phase.m_LoopTime = entry.Get<int32_t>("loop_time", 0);
    phase.m_SupportModel = entry.Get<CString>("support_model", CString());
    phase.m_SupportAnim = entry.Get<Symbol>("support_anim", Symbol());
    phase.m_Motive = entry.Get<Symbol>("motive", Symbol());
    phase.m_MotiveIncrease = entry.Get<float>("motive_increase", 0.0f);
    phase.m_Posture = entry.Get<Symbol>("posture", Symbol());
    phase.m_ObjectType = entry.Get<Symbol>("object_type", Symbol());
    phase.m_Event = entry.Get<Symbol>("event", Symbol());
    phase.m_Closest = entry.Get<bool>("closest", false);
    phase.m_NeedTable = entry.Get<bool>("need_table", false);
    phase.m_Label = entry.Get<Symbol>("label", Symbol());
    phase.m_SyncConversations = entry.Get<bool>("sync_conversations", false);
    phase.m_Extra = entry.GetObject("phase_extra");
    // A phase without "phase_extra" has no variations; GetAnimVariation then answers with its
    // fallback.
    if (phase.m_Extra.IsValid()) {
        const serialization::Array variations = phase.m_Extra.GetArray("anim_variations");
        const int count = variations.Size();
        phase.m_AnimVariations.reserve(size_t(count));
        for (int index = 0; index < count; ++index)
            phase.m_AnimVariations.push_back(PhaseReadVariant(variations.GetObject(index), variationFlags));
    }
    return phase;
}

Phase Phase::Clone(const ActionFactory& factory) const
{
    Phase copy = *this;
    // ApplyOverrides writes into m_Extra, so the copy gets an object cloned by the factory in
    // place of the one assigned from the source. The variations are already converted and come
    // along with the plain copy.
    copy.m_Extra = factory.ClonePhaseExtraObject(m_Extra);
    return copy;
}

Phase Phase::Clone() const
{
    const ActionFactory* factory = ActionFactory::GetInstance();
    if (factory)
        return Clone(*factory);
    Phase copy = *this;
    // Without a factory there is nothing to clone the extra object with, so the copy starts
    // without one. Its optional settings are lost, while its fields and variations remain.
    copy.m_Extra = serialization::Object();
    return copy;
}

const Phase::AnimVariant& Phase::GetAnimVariation(int index) const
{
    static const AnimVariant s_Fallback;
    // Covers -1 and a phase without variations. The fallback is static, so the returned reference
    // stays valid in this case too.
    if (index < 0 || index >= GetNumAnimVariations())
        return s_Fallback;
    return m_AnimVariations[size_t(index)];
}

// Answers true when `variant` may be played beside the variation at `index`, and false when the
// two would clash. An index out of range means that nothing is in use there.
bool Phase::CheckAnimationDuplication(const AnimVariant& variant, int index) const
{
    if (index < 0 || index >= GetNumAnimVariations())
        return true;
    const AnimVariant& used = m_AnimVariations[size_t(index)];
    const bool variantAnimates = variant.m_Anim != Symbol();
    const bool usedAnimates = used.m_Anim != Symbol();
    // Where only one of the two has an actor animation, they differ enough to go together.
    if (variantAnimates != usedAnimates)
        return true;
    // From here only the partner animation decides. A variant without one cannot clash, and
    // neither can one whose partner animation differs.
    if (variant.m_AnimSynced == Symbol() || variant.m_AnimSynced != used.m_AnimSynced)
        return true;
    // The same partner animation is a clash unless the phase has just this variation, where
    // refusing it would leave no choice. With animated variations whose partner animations are X,
    // X and Y and index 0 in use, the first two are refused and the third passes.
    return GetNumAnimVariations() == 1;
}

// Collects the variations that fit the matcher and clash with neither index, then draws one with
// equal weights. Pass -1 for an index when nothing is in use.
int Phase::GetRandomAnimVariant(const AnimVariantMatcher& matcher, int firstIndex, int secondIndex) const
{
    Random::ChoiceDistribution<int> choices;
    const int count = GetNumAnimVariations();
    for (int index = 0; index < count; ++index) {
        const AnimVariant& variant = m_AnimVariations[size_t(index)];
        if (matcher.Matches(variant) && CheckAnimationDuplication(variant, firstIndex) &&
            CheckAnimationDuplication(variant, secondIndex))
            choices.Add(1.0f, index);
    }
    // When nothing fits, index 0 is returned although it did not pass the tests and may not exist.
    // GetAnimVariation accepts it even for a phase without variations.
    if (choices.GetCount() == 0)
        return 0;
    // The slot is a position among the candidates, not a variation index. If variations 1 and 4
    // passed, slot 1 stands for variation 4.
    return choices.GetItem(size_t(choices.GetRandomSlot()));
}

TimeValue Phase::GetLoopTimer(int quality) const
{
    // Qualities 3 and 2 have keys of their own, and neither falls back to the other's. With a loop
    // time of 10 and an expensive time of 30, quality 3 gives 30 and the others give 10.
    int32_t seconds = -1;
    if (quality == 3)
        seconds = LookupExtra<int32_t>("loop_time_expensive_quality", -1);
    else if (quality == 2)
        seconds = LookupExtra<int32_t>("loop_time_medium_quality", -1);
    // A missing key reads as -1, and a stored 0 is treated the same: both leave the phase's
    // ordinary loop time in force.
    if (seconds > 0)
        return TimeValue(seconds, Denomination::kSeconds);
    return TimeValue(m_LoopTime, Denomination::kSeconds);
}

// Goes through the fields that the override holds and writes them over this phase, so it belongs
// on a clone and not on a phase others share. A value equal to the reading default counts as not
// given, so an override can change a setting but cannot clear it.
void Phase::ApplyOverrides(const serialization::Object& overrides)
{
    using serialization::PrimitiveType;
    const int count = overrides.GetFieldCount();
    for (int index = 0; index < count; ++index) {
        const char* name = overrides.GetField(index).GetName();
        if (!name)
            continue;
        const std::string_view key(name);
        if (key == "anim" || key == "motive" || key == "object_type") {
            const Symbol value = overrides.Get<Symbol>(name, Symbol());
            if (value == Symbol())
                continue;
            // The three keys share one path, and the key picks which field is written.
            Symbol& field = key == "anim" ? m_Anim : key == "motive" ? m_Motive : m_ObjectType;
            field = value;
        } else if (key == "loop_time") {
            const int32_t value = overrides.Get<int32_t>(name, -1);
            // Only -1 is skipped here, so an override may set the loop time to 0.
            if (value != -1)
                m_LoopTime = value;
        } else if (key == "support_model") {
            const CString value = overrides.Get<CString>(name, CString());
            if (!value.empty())
                m_SupportModel = value;
        } else if (key == "motive_increase") {
            const float value = overrides.Get<float>(name, 0.0f);
            // A zero increase is taken as absent, so an override cannot switch the increase off.
            if (value != 0.0f)
                m_MotiveIncrease = value;
        } else {
            // The rest go into the extra object by the override's own type;
            // other types (flags, nested objects) are not overridable.
            const PrimitiveType type = overrides.GetFieldType(name).m_Type;
            // The type comes from the override and not from what m_Extra already holds under that
            // name. The skipped values are the same as above: -1, 0.0 and empty.
            if (type == serialization::TYPE_INT32) {
                const int32_t value = overrides.Get<int32_t>(name, -1);
                if (value != -1)
                    m_Extra.Set(name, value);
            } else if (type == serialization::TYPE_FLOAT) {
                const float value = overrides.Get<float>(name, 0.0f);
                if (value != 0.0f)
                    m_Extra.Set(name, value);
            } else if (PhaseIsTextType(type)) {
                // Both text types are read and written back as CString.
                const CString value = overrides.Get<CString>(name, CString());
                if (!value.empty())
                    m_Extra.Set(name, value);
            } else if (type == serialization::TYPE_SYMBOL) {
                const Symbol value = overrides.Get<Symbol>(name, Symbol());
                if (value != Symbol())
                    m_Extra.Set(name, value);
            }
        }
    }
}

bool Phase::HasMAZType() const
{
    // Tells a phase that names a type from one that does not, which the value from GetMAZType need
    // not show.
    return m_Extra.IsValid() && m_Extra.HasField("maz_type");
}

MAZDescription::Type Phase::GetMAZType() const { return MAZDescription::GetMAZType(m_Extra, "maz_type"); }

// The accessors from here on read m_Extra at each call, so an override written there takes effect
// at once. The second argument is the answer for a missing key.
bool Phase::UseHobbyClothes() const { return LookupExtra<bool>("use_hobby_clothes", false); }
bool Phase::IncludeTimeoutForWait() const { return LookupExtra<bool>("include_timeout_for_wait", true); }
bool Phase::ChooseRandomCloseBy() const { return LookupExtra<bool>("close_by", false); }
bool Phase::ChooseRandomOutside() const { return LookupExtra<bool>("outside", false); }
bool Phase::ChooseRandomPeeCleanerTarget() const { return LookupExtra<bool>("pee_cleaner_target", false); }
bool Phase::ChooseRandomInPool() const { return LookupExtra<bool>("in_pool", false); }
bool Phase::ChooseRandomInRoom() const { return LookupExtra<bool>("in_room", false); }
// The sound switches, like blending and interruption below, are on unless the data turns them off.
bool Phase::GetStartSoundWhenPhaseBegins() const { return LookupExtra<bool>("start_sound_on_phase_begin", true); }
bool Phase::GetStopSoundWhenPhaseEnds() const { return LookupExtra<bool>("stop_sound_on_phase_end", true); }
bool Phase::GetMagicBlending() const { return LookupExtra<bool>("magic_blending", true); }
bool Phase::IsInterruptable() const { return LookupExtra<bool>("interruptable", true); }
Symbol Phase::GetCostume() const { return LookupExtra<Symbol>("costume", Symbol()); }
Symbol Phase::GetOverrideID() const { return LookupExtra<Symbol>("overrideid", Symbol()); }
Symbol Phase::GetSupportMotive() const { return LookupExtra<Symbol>("support_motive", Symbol()); }
Symbol Phase::GetSound() const { return LookupExtra<Symbol>("sound", Symbol()); }
Symbol Phase::GetChannel() const { return LookupExtra<Symbol>("channel", Symbol()); }
Symbol Phase::GetPostureChange() const { return LookupExtra<Symbol>("posture_change", Symbol()); }
Symbol Phase::GetLoopAnimSound() const { return LookupExtra<Symbol>("loop_sound", Symbol()); }
Symbol Phase::GetVocalisationEvent() const { return LookupExtra<Symbol>("vocalisation", Symbol()); }
Symbol Phase::GetIsSeatedAnim() const { return LookupExtra<Symbol>("anim_if_seated", Symbol()); }
Symbol Phase::GetScene() const { return LookupExtra<Symbol>("scene", Symbol()); }
// The state and the two stations fall back to a named symbol, unlike the symbols above, so callers
// cannot tell a missing key from that value.
Symbol Phase::GetStateChange() const { return LookupExtra<Symbol>("state_change", Symbol(ZEB_STATE_IDLE)); }
Symbol Phase::GetStation3D() const { return LookupExtra<Symbol>("station_3d", Symbol(SOUND_STEREO_3DSHUFFLE)); }
Symbol Phase::GetStation2D() const { return LookupExtra<Symbol>("station_2d", Symbol(SOUND_STEREO_2DSHUFFLE)); }

int Phase::GetSupportAnimEndState() const
{
    // A missing key counts as START. START and any unknown symbol give 0, END gives 1 and CONTINUE
    // gives 2.
    const Symbol state = LookupExtra<Symbol>("support_anim_endstate", Symbol(START));
    if (state == END)
        return 1;
    if (state == CONTINUE)
        return 2;
    return 0;
}

int32_t Phase::GetRelationshipUpdateInterval() const { return LookupExtra<int32_t>("update_relationship_interval", 0); }
int32_t Phase::GetZebcoinPrice() const { return LookupExtra<int32_t>("zebcoin_price", 0); }
// The default -1 marks a phase without a sequence, so a stored 0 still makes IsLoopSequence true.
int32_t Phase::GetLoopSequenceCount() const { return LookupExtra<int32_t>("sequence_count", -1); }
bool Phase::IsLoopSequence() const { return GetLoopSequenceCount() != -1; }
// A phase that does not say otherwise has one repeat, not zero.
int32_t Phase::GetLoopRepeats() const { return LookupExtra<int32_t>("loop_repeats", 1); }
float Phase::GetSupportMotiveIncrease() const { return LookupExtra<float>("support_motive_increase", 0.0f); }

} // namespace qf::app
