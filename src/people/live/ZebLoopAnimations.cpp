// The animation phases of a person: an intro, a loop repeated for the
// phase's time and an outro; a stream of random variations, kept in step
// with a partner; a single feedback animation, timed or played once with
// its one-shot moments. Also the triggers that animation data fires while
// playing, and the person's voices.
#include "people/live/ZebLoopAnimations.h"

#include "people/live/ZebObject.h"

#include "definitions/Action.h"
#include "definitions/Phase.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "game/Time.h"
#include "people/live/DivingHobby.h"
#include "maz/MAZDescription.h"
#include "notifications/ui/GameLayer.h"
#include "people/live/ActionData.h"
#include "people/live/PhaseTimings.h"
#include "people/live/PostureData.h"
#include "people/live/RandomAnimComponent.h"
#include "savegame/MotiveFactory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/ZebRecord.h"
#include "sound/AudioData.h"
#include "sound/MusicManager.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/HUDLayer.h"
#include "worldview/ui/IconLayer.h"

#include <algorithm>
#include <string>

namespace qf::app {

namespace {

constexpr uint32_t kLoopInterrupted = ZebObject::kRuntimeFlagInterrupted;
constexpr uint32_t kLoopFailing = ZebObject::kRuntimeFlagEndedEarly;
constexpr uint32_t kLoopAnimLoops = MapObject::kRuntimeFlagLoop;
constexpr uint32_t kLoopHidden = MapObject::kRuntimeFlagHidden;
// The moment of the current one-shot animation has passed; starting an
// animation clears it.
constexpr uint32_t kLoopMomentPassed = MapObject::kRuntimeFlagAnimStarted;
// Start flags of a support model's animation started directly.
constexpr uint32_t kLoopSupportStart = 16;
constexpr uint32_t kLoopSupportBlend = 32;

// Who speaks in a person's voice: a pet neither male nor female, its age and
// voice from the record; a person without a record as an adult of voice 0.
Vocalisation::Speaker LoopVoiceSpeaker(const ZebObject& person)
{
    Vocalisation::Speaker speaker;
    speaker.m_Object = &person;
    speaker.m_Age = MAZDescription::AgeAdult;
    if (const ZebRecord* record = person.GetZebRecord()) {
        speaker.m_Gender = record->IsPet() ? Vocalisation::Neither
                                           : (record->IsMale() ? Vocalisation::Male : Vocalisation::Female);
        if (record->IsToddler())
            speaker.m_Age = MAZDescription::AgeToddler;
        else if (record->IsTween())
            speaker.m_Age = MAZDescription::AgeTween;
        speaker.m_VoiceIndex = record->GetVoice();
    }
    return speaker;
}

IconLayer* LoopIcons()
{
    GameLayer* layer = GameLayer::GetInstance();
    return layer ? layer->GetIconLayer() : nullptr;
}

const ObjectType* LoopObjectType(const Symbol& id)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    return factory && !id.IsEmpty() ? factory->GetObjectType(id) : nullptr;
}

bool LoopActionIs(const Action* action, const char* id) { return action && action->GetID() == Symbol(id); }

bool LoopActionIsType(const Action* action, const char* id) { return action && action->IsType(Symbol(id)); }

// A target person still turning to face: the person waits for it.
bool LoopTargetStillTurning(const ZebObject& person)
{
    const ZebObject* target = person.GetZebActionArg1ZebObject();
    return target && target->GetCurrentState() == Symbol(ZEB_STATE_FACING_ANIMATION);
}

// Stops the looping of what the model plays, so that it plays out.
void LoopStopLooping(ZebObject& person)
{
    person.UnsetRuntimeFlag(kLoopAnimLoops);
    Model* model = person.GetModel();
    if (AnimPlayer3D* player = model ? model->GetAnimPlayer() : nullptr)
        player->m_StateFlags &= ~uint32_t(AnimPlayer3D::FLAG_LOOP);
}

bool LoopEnergyAboveDanger(const ZebObject& person)
{
    const ZebRecord* record = person.GetZebRecord();
    const MotiveFactory* motives = MotiveFactory::GetInstance();
    return record && motives && record->GetMotiveLevel(Symbol("MOTIVE_ENERGY")) > motives->m_Danger;
}

} // namespace

ZebLoopAnimations::ZebLoopAnimations(ZebObject& person, ISceneGame* scene) : m_Person(person), m_Scene(scene) {}

ZebLoopAnimations::~ZebLoopAnimations() = default;

// ---- Loop animation names ----

Symbol ZebLoopAnimations::LoopAnimGetDefaultAnimForStage(int stage, const std::string& baseName, int sequenceIndex)
{
    switch (stage) {
    case 0:
        return Symbol((baseName + "_INTRO").c_str());
    case 2:
        return Symbol((baseName + "_OUTRO").c_str());
    case 1:
        if (sequenceIndex == -1)
            return Symbol((baseName + "_LOOP").c_str());
        return Symbol((baseName + "_LOOP_" + std::to_string(sequenceIndex)).c_str());
    default:
        return Symbol();
    }
}

Symbol ZebLoopAnimations::LoopAnimGetAnimsImpl(const Phase& phase, int stage, int sequenceIndex, const char* prefix,
                                       const Symbol& chosen)
{
    if (stage == 2 && !chosen.IsEmpty())
        return chosen;
    static const char* const keys[] = {"intro_anim", "loop_anim", "outro_anim"};
    if (stage < 0 || stage > 2)
        return Symbol();
    const std::string start(prefix ? prefix : "");
    const Symbol named = phase.LookupExtra<Symbol>((start + keys[stage]).c_str(), Symbol());
    if (!named.IsEmpty())
        return named;
    const CString base = phase.LookupExtra<CString>((start + "anim_name").c_str(), CString());
    if (!base.empty())
        return LoopAnimGetDefaultAnimForStage(stage, std::string(base.c_str()), sequenceIndex);
    // The shipped loop phases name only their loop clip, as the phase's own
    // animation: it is the person's loop when nothing else names one.
    if (stage == 1 && start.empty())
        return phase.GetAnim();
    return Symbol();
}

Symbol ZebLoopAnimations::LoopAnimGetAnimForStage(const Phase& phase, int stage, int sequenceIndex) const
{
    return LoopAnimGetAnimsImpl(phase, stage, sequenceIndex, "", Symbol());
}

// ---- Loop animation ----

MapObject* ZebLoopAnimations::LoopAnimPartner() const
{
    const ActionData* data = m_Person.GetCurrentActionData();
    if (!data || !m_Scene)
        return nullptr;
    if (data->m_Arg6 > 0)
        return m_Scene->FindObjectBySaveID(data->m_Arg6, false);
    if (data->m_Arg4.IsEmpty())
        return nullptr;
    return dynamic_cast<MapObject*>(m_Scene->GetZeb(data->m_Arg4));
}

bool ZebLoopAnimations::BeginLoopAnim(const Symbol& anim, const Phase& phase)
{
    // From the intro, with no loop done, at the sequence's first clip.
    m_Loop.m_Stage = 0;
    m_Loop.m_LoopsDone = 0;
    m_Loop.m_SequenceIndex = 1;
    m_Loop.m_SequenceLength = phase.GetLoopSequenceCount();
    // The object whose type sets the loops: the target unless it is a person, else the partner;
    // the entry's quality object type when it names one.
    const ActionData* data = m_Person.GetCurrentActionData();
    MapObject* target = m_Person.GetZebActionArg1();
    MapObject* counter = target && !target->ToZebObject() ? target : LoopAnimPartner();
    const ObjectType* type = counter ? counter->GetTypeDefinition() : nullptr;
    if (const ObjectType* quality = data ? LoopObjectType(data->m_QualityObjectType) : nullptr)
        type = quality;
    // As many loops as make up the time the phase asks for.
    m_Loop.m_Loops = CalculateNumLoopsFromRequiredTime(&m_Person, phase, type, anim, data ? data->m_Arg4 : Symbol());
    // No end asked for yet.
    m_Loop.m_EndRequested = false;
    m_Loop.m_EndAnim = Symbol();
    m_Loop.m_ChosenSupportOutro = Symbol();
    // The intro plays, unless the start waits for a target still turning to face.
    if (!PlayNextLoopAnimStage(0))
        return false;
    LoopAnimStageStartSpecialCases(0);
    m_Person.ZebStateTransition(Symbol(ZEB_STATE_LOOPANIM));
    return true;
}

bool ZebLoopAnimations::PlayNextLoopAnimStage(int stage)
{
    const Phase& phase = m_Person.GetZebPhase();
    m_Loop.m_Stage = stage;
    // The stage's clips for the person, its support and the support's partner (of the sequence's
    // current clip, in a sequence).
    const int index = phase.IsLoopSequence() ? m_Loop.m_SequenceIndex : -1;
    const Symbol own = LoopAnimGetAnimsImpl(phase, stage, index, "", m_Loop.m_EndAnim);
    const Symbol support = LoopAnimGetAnimsImpl(phase, stage, index, "support_", m_Loop.m_ChosenSupportOutro);
    const Symbol partnerAnim = LoopAnimGetAnimsImpl(phase, stage, index, "support_support_", Symbol());
    // The person's clip, never blended inside the loop.
    m_Person.UnsetRuntimeFlag(kLoopAnimLoops);
    const bool blend = stage == 1 ? false : phase.GetMagicBlending();
    m_Person.m_StateDeadline = -1;
    m_Person.m_CurrentAnim = Symbol();
    m_Person.SetAnimation(ZebObject::Animation{own, blend}, false);
    // The support clip: on the phase's support model, or on the target's model with a target
    // person as the supporter (waiting while it still turns to face); a herbicide's monster
    // faces the person and plays it.
    MapObject* target = m_Person.GetZebActionArg1();
    if (!support.IsEmpty()) {
        Model* model = m_Person.GetModel();
        if (m_Person.IsActive() && !phase.GetSupportModel().empty()) {
            Model* attached = model ? model->GetSupportModel() : nullptr;
            if (AnimPlayer3D* player = attached ? attached->GetAnimPlayer() : nullptr)
                player->StartAnim(support, kLoopSupportStart | (blend ? kLoopSupportBlend : 0u));
        } else if (target && target->GetModel()) {
            ZebObject* person = target->ToZebObject();
            if (person && person->GetCurrentState() == Symbol(ZEB_STATE_FACING_ANIMATION)) {
                m_Person.InjectPhase(Symbol(PHASE_WAIT_FOR_FACING));
                return false;
            }
            m_Person.SetSupportModel(target->GetModel(), support, Model::SUPPORT_END_END, Model::SUPPORT_ON_END_APART);
            if (person) {
                person->m_SupportController = &m_Person;
                person->ZebStateTransition(Symbol(ZEB_STATE_SUPPORT));
            }
        }
        if (LoopActionIsType(m_Person.GetAction(), "ACTION_ABSTRACT_HERBICIDE") && target && target->GetModel()) {
            target->MonsterSnapToFace(&m_Person);
            target->SetAnim3D(support, false);
        }
    }
    // The partner's clip on the partner's model, which the target carries; a partner person supports.
    if (!partnerAnim.IsEmpty()) {
        if (MapObject* partner = LoopAnimPartner()) {
            if (target && partner->GetModel())
                target->SetSupportModel(partner->GetModel(), partnerAnim, Model::SUPPORT_END_START,
                                        Model::SUPPORT_ON_END_APART);
            if (ZebObject* person = partner->ToZebObject()) {
                person->m_SupportController = &m_Person;
                person->ZebStateTransition(Symbol(ZEB_STATE_SUPPORT));
            }
        }
    }
    // The action's speech bubble shows with the loop.
    const Action* action = m_Person.GetAction();
    if (!m_Person.IsAbstractUpdate() && stage == 1 && action && !action->GetIconGroupID().IsEmpty())
        if (IconLayer* icons = LoopIcons())
            icons->AddSpeech(*action, &m_Person, 3.0f);
    return true;
}

void ZebLoopAnimations::ZebUpdateLoopAnim(int frameMS)
{
    // A target still turning to face is waited for.
    if (LoopTargetStillTurning(m_Person)) {
        m_Person.InjectPhase(Symbol(PHASE_WAIT_FOR_FACING));
        return;
    }
    m_Person.UpdateAnim3D(frameMS);
    // Nothing more while the clip plays, unless an end is asked for in the loop.
    const int stage = m_Loop.m_Stage;
    if (m_Person.IsAnimating3D() && !(m_Loop.m_EndRequested && stage == 1))
        return;
    // In the loop: the sequence's next clip, then the next loop, until the loops are done or an end is asked for.
    if (stage == 1 && !m_Loop.m_EndRequested) {
        ++m_Loop.m_SequenceIndex;
        if (m_Loop.m_SequenceIndex <= m_Loop.m_SequenceLength) {
            PlayNextLoopAnimStage(1);
            return;
        }
        ++m_Loop.m_LoopsDone;
        if (m_Loop.m_LoopsDone < m_Loop.m_Loops) {
            m_Loop.m_SequenceIndex = 1;
            LoopAnimLoopEndSpecialCases();
            if (!m_Loop.m_EndRequested) {
                PlayNextLoopAnimStage(1);
                return;
            }
        } else {
            LoopAnimLoopEndSpecialCases();
        }
    }
    // The next stage, from the intro straight to the outro when an end is asked for. A sequence
    // of no animations has no loop to play.
    int next = stage + 1;
    const bool emptySequence = m_Person.GetZebPhase().IsLoopSequence() && m_Loop.m_SequenceLength <= 0;
    if (stage == 0 && (m_Loop.m_EndRequested || emptySequence))
        next = 2;
    m_Loop.m_Stage = next;
    LoopAnimStageStartSpecialCases(next);
    // After the outro the support model goes and the phase ends (the action, when interrupted).
    if (next >= 3) {
        m_Person.ReleaseSupportModel();
        if (m_Person.GetRuntimeFlag(kLoopInterrupted))
            m_Person.EndZebAction();
        else
            m_Person.EndZebPhase(false);
        return;
    }
    PlayNextLoopAnimStage(next);
}

void ZebLoopAnimations::LoopAnimStageStartSpecialCases(int stage)
{
    const Action* action = m_Person.GetAction();
    if (!action)
        return;
    MapObject* target = m_Person.GetZebActionArg1();
    if (LoopActionIs(action, "ACTION_BECOMEDJ")) {
        if (stage == 0)
            sound::MusicManager::GetInstance().PlayMusic(Symbol("MUSIC_CLUB_DJ"), false);
        if (target)
            target->TurnOnOff(true);
    } else if (LoopActionIs(action, "ACTION_PROPOSEMARRIAGE")) {
        if (stage == 2) {
            const ObjectType* ring = LoopObjectType(m_Person.GetZebActionArg4());
            const int rate = ring ? ring->GetExtraData<int32_t>("success_rate", 0) : 0;
            const bool fails = rate < Random::GetPercent();
            if (fails)
                m_Person.SetRuntimeFlag(kLoopFailing);
            m_Loop.m_EndAnim =
                m_Person.RenameAnimation(Symbol(fails ? "ANIM_SOCIAL_RING1_PROPOSE_FAILURE"
                                                      : "ANIM_SOCIAL_RING1_PROPOSE_SUCCESS"));
            m_Loop.m_ChosenSupportOutro =
                Symbol(fails ? "ANIM_SOCIAL_PROPOSE_FAILURE_LISTEN" : "ANIM_SOCIAL_PROPOSE_SUCCESS_LISTEN");
        }
    } else if (LoopActionIs(action, "ACTION_MAKE_SPEECH") || LoopActionIs(action, "ACTION_PRACTICE_SPEECH") ||
               LoopActionIs(action, "ACTION_WARN_ZEBANITY") || LoopActionIs(action, "ACTION_OCCUPY_PARK") ||
               LoopActionIs(action, "ACTION_THE_END_IS_NIGH")) {
        if (stage == 1)
            PlayZebbishSoundAction(action->GetID(), false);
        else if (stage == 2)
            m_Person.StopSound();
    } else if (LoopActionIsType(action, "ACTION_ABSTRACT_EXTINGUISH")) {
        if (stage == 2 && target && !m_Person.GetRuntimeFlag(kLoopFailing))
            target->PutOutFire();
    }
    const Symbol sound = m_Person.GetZebPhase().GetLoopAnimSound();
    if (!sound.IsEmpty() && target) {
        if (stage == 1)
            target->PlaySound(sound);
        else if (stage == 2)
            target->StopSound();
    }
}

void ZebLoopAnimations::LoopAnimLoopEndSpecialCases()
{
    if (LoopActionIs(m_Person.GetAction(), "ACTION_PASSOUT") && LoopEnergyAboveDanger(m_Person))
        m_Loop.m_EndRequested = true;
}

// ---- Random animations ----

RandomAnimComponent& ZebLoopAnimations::RandomAnim()
{
    if (!m_RandomAnim)
        m_RandomAnim = std::make_unique<RandomAnimComponent>();
    return *m_RandomAnim;
}

void ZebLoopAnimations::ResetRandomAnim() { m_RandomAnim.reset(); }

void ZebLoopAnimations::BeginRandomAnim(const Symbol& anim, const Phase& phase)
{
    RandomAnim();
    if (ActionData* data = m_Person.GetCurrentActionData()) {
        data->m_Arg5 = Symbol();
        data->m_ArgIndex = 0;
    }
    if (phase.GetNumAnimVariations() == 0) {
        m_Person.PerformPhaseFeedback(anim, phase);
        return;
    }
    m_Person.ZebStateTransition(Symbol(ZEB_STATE_RANDOMANIM));
    if (LoopActionIs(m_Person.GetAction(), "ACTION_CONVERSATION_BEFUNNY"))
        if (HUDLayer* hud = GameLayer::GetInstance() ? GameLayer::GetInstance()->GetHUDLayer() : nullptr)
            hud->DoInfoPanelTutorial(Symbol("GOAL_TUTE_INTERACTWITHZEB"), &m_Person);
}

void ZebLoopAnimations::SetRandomAnim()
{
    const Phase& phase = m_Person.GetZebPhase();
    if (phase.GetNumAnimVariations() == 0)
        return;
    RandomAnimComponent& component = RandomAnim();
    // The variation's clip plays once; the partner is the target person.
    m_Person.UnsetRuntimeFlag(kLoopAnimLoops);
    ActionData* data = m_Person.GetCurrentActionData();
    ZebObject* partner = m_Person.GetZebActionArg1ZebObject();
    ActionData* partnerData = partner ? partner->GetCurrentActionData() : nullptr;

    Symbol partnerAnim;
    bool partnerBlend = true;
    Symbol partnerPosture;
    const Phase::AnimVariant* variant = nullptr;
    // A variation that waited for a posture change goes on.
    if (component.m_Index > 0 && component.m_Index <= phase.GetNumAnimVariations() &&
        (!component.m_PendingPosture.IsEmpty() || (partnerData && !partnerData->m_Arg5.IsEmpty()))) {
        variant = &phase.GetAnimVariation(component.m_Index - 1);
        partnerPosture = variant->m_PostureSynced;
        if (partner && component.m_PartnerIndex > 0 && component.m_PartnerIndex <= phase.GetNumAnimVariations()) {
            const Phase::AnimVariant& own = phase.GetAnimVariation(component.m_PartnerIndex - 1);
            partnerAnim = own.m_Anim;
            partnerBlend = own.m_MagicBlending;
            partnerPosture = own.m_Posture;
        }
        if (SetupRandomAnimPostures(variant->m_Posture, partnerPosture))
            return;
    } else {
        // Otherwise a new variation at random among those the flags and hobby levels of the person
        // and its partner allow, other than the one recorded; a partner that the variation shows
        // without a synced clip gets a variation of its own. A phase without a length lasts the clip.
        const uint32_t partnerFlags =
            partner
                ? partner->GetAnimationVariationFlags(partner->IsMaleForAnimation() == m_Person.IsMaleForAnimation())
                : 0;
        const ZebRecord* record = m_Person.GetZebRecord();
        const Phase::AnimVariantMatcher matcher(
            int32_t(m_Person.GetAnimationVariationFlags(false)), int32_t(partnerFlags),
            [record](const Symbol& hobby) { return record ? record->GetHobbyLevel(hobby) : -1; });
        const int recorded = data ? data->m_ArgIndex : -1;
        const int index = phase.GetRandomAnimVariant(matcher, recorded - 1, -1);
        component.m_Index = index + 1;
        component.m_PartnerIndex = 0;
        variant = &phase.GetAnimVariation(index);
        partnerPosture = variant->m_PostureSynced;
        if (partner && variant->m_AnimSynced.IsEmpty() && variant->m_SyncVisibility) {
            const int partnerRecorded = partnerData ? partnerData->m_ArgIndex : -1;
            const int partnerIndex = phase.GetRandomAnimVariant(matcher, partnerRecorded - 1, index);
            const Phase::AnimVariant& own = phase.GetAnimVariation(partnerIndex);
            partnerAnim = own.m_Anim;
            partnerBlend = own.m_MagicBlending;
            partnerPosture = own.m_Posture;
            component.m_PartnerIndex = partnerIndex + 1;
            if (partnerData)
                partnerData->m_ArgIndex = partnerIndex + 1;
        }
        if (m_Person.m_PhaseLength == 0)
            m_Person.m_PhaseLength = LengthOfAnim(m_Person.GetTypeDefinition(), variant->m_Anim);
        if (SetupRandomAnimPostures(variant->m_Posture, partnerPosture))
            return;
    }
    // The postures are reached, so none is pending any more; the person plays the variation,
    // hidden where the variation hides it.
    if (data)
        data->m_Arg5 = Symbol();
    if (partnerData)
        partnerData->m_Arg5 = Symbol();
    component.m_PendingPosture = Symbol();
    component.m_PendingPartnerPosture = Symbol();
    m_Person.SetAnimation(ZebObject::Animation{variant->m_Anim, variant->m_MagicBlending}, false);
    m_Person.SetRuntimeFlag(kLoopHidden, !variant->m_Visibility);
    // The partner plays the synced clip or its own variation, or is hidden where the variation hides it.
    if (partner) {
        if (!variant->m_AnimSynced.IsEmpty()) {
            partnerAnim = variant->m_AnimSynced;
            partnerBlend = variant->m_SyncedMagicBlending;
        }
        if (!partnerAnim.IsEmpty()) {
            partner->UnsetRuntimeFlag(kLoopHidden | kLoopAnimLoops);
            partner->SetAnimation(ZebObject::Animation{partnerAnim, partnerBlend}, false);
        } else if (!variant->m_SyncVisibility) {
            partner->SetRuntimeFlag(kLoopHidden, true);
        }
    }
    // Without a partner person, the target's model plays the synced clip as the support.
    MapObject* target = m_Person.GetZebActionArg1();
    if (target && !partner && !variant->m_AnimSynced.IsEmpty() && target->GetModel())
        m_Person.SetSupportModel(target->GetModel(), variant->m_AnimSynced, Model::SUPPORT_END_END,
                        Model::SUPPORT_ON_END_APART);
}

bool ZebLoopAnimations::SetupRandomAnimPostures(const Symbol& posture, const Symbol& partnerPosture)
{
    RandomAnimComponent& component = RandomAnim();
    component.m_PendingPosture = posture;
    component.m_PendingPartnerPosture = partnerPosture;
    bool wait = false;
    ActionData* data = m_Person.GetCurrentActionData();
    if (!posture.IsEmpty() && posture != m_Person.m_Posture) {
        if (m_Person.IsAbstractUpdate()) {
            m_Person.m_Posture = posture;
            m_Person.SetPostureModel();
        } else if (data) {
            data->m_Arg5 = posture;
            m_Person.InjectPhase(Symbol(PHASE_POSTURE_CHANGE));
            wait = true;
        }
    } else if (data) {
        data->m_Arg5 = Symbol();
    }
    ZebObject* partner = m_Person.GetZebActionArg1ZebObject();
    if (!partner)
        return wait;
    ActionData* partnerData = partner->GetCurrentActionData();
    const bool supporting = partner->IsActive() && partner->GetZebPhaseID() == Symbol(PHASE_SUPPORTANIM);
    if (supporting && !partnerPosture.IsEmpty() && partnerPosture != partner->GetPosture()) {
        if (partner->IsAbstractUpdate()) {
            partner->m_Posture = partnerPosture;
            partner->SetPostureModel();
        } else if (partnerData) {
            partnerData->m_Arg5 = partnerPosture;
            partner->InjectPhase(Symbol(PHASE_POSTURE_CHANGE));
            wait = true;
        }
    } else if (partnerData) {
        partnerData->m_Arg5 = Symbol();
    }
    return wait || !supporting;
}

void ZebLoopAnimations::ZebUpdateRandomAnim(int frameMS)
{
    m_Person.UpdateAnim3D(frameMS);
    // At the phase's length the phase ends once the clip has played out or nearly so; a catch-up
    // ends it itself.
    const bool abstract = m_Person.IsAbstractUpdate();
    const int64_t elapsed = int64_t(m_Person.m_PhaseElapsedTime) + (abstract ? frameMS : 0);
    if (elapsed >= m_Person.m_PhaseLength) {
        if (abstract)
            return;
        if (!m_Person.IsAnimating3D() || m_Person.IsNearEndOfAnim())
            m_Person.EndZebPhase(false);
        return;
    }
    // A clip still playing plays on, except near its end, where the next variation may blend in
    // unless the phase is in its last blend time.
    if (m_Person.IsAnimating3D() && m_Person.m_CurrentAnim != Symbol("ANIM_IDLE")) {
        if (!m_Person.IsNearEndOfAnim())
            return;
        const int64_t left = int64_t(m_Person.m_PhaseLength) - elapsed;
        if (left > 0 && left <= AnimPlayer3D::s_AnimBlendTime)
            return;
        if (m_RandomAnim && !m_RandomAnim->IsBlending(m_Person.GetZebPhase()))
            return;
    }
    // While a variation hides the person, nothing new starts.
    if (m_Person.GetRuntimeFlag(kLoopHidden))
        return;
    // Live, a standing partner busy with a clip of its own (other than the dance) is waited for in
    // the posture's idle.
    ZebObject* partner = m_Person.GetZebActionArg1ZebObject();
    if (!abstract && partner && partner->IsActive() && partner->m_CurrentAnim != Symbol("ANIM_IDLE") &&
        partner->GetPosture() == Symbol("POSTURE_STANDING") &&
        !LoopActionIs(m_Person.GetAction(), "ACTION_CONVERSATION_DANCE")) {
        const PostureData* postures = PostureData::GetInstance();
        const Symbol idle = postures ? postures->GetIdleAnimForPosture(
                                           m_Person.m_Posture, int(partner->GetAnimationVariationFlags(false)))
                                     : Symbol();
        m_Person.SetAnimation(ZebObject::Animation{idle.IsEmpty() ? Symbol("ANIM_IDLE") : idle, true}, false);
        return;
    }
    // The next variation; painting turns the easel to its first canvas.
    m_Person.SetRandomAnim();
    MapObject* target = m_Person.GetZebActionArg1();
    if (LoopActionIs(m_Person.GetAction(), "ACTION_PAINT") && target &&
        target->GetPersistentValue("current_canvas", 0) != 1)
        target->EaselSwitchCanvas(1);
}

// ---- Feedback ----

void ZebLoopAnimations::ZebFeedback(const Symbol& anim, TimeValue duration)
{
    m_Person.m_FeedbackAnim = anim;
    const int32_t ms = duration.GetMilliseconds();
    m_Person.m_FeedbackIsTimed = ms >= 0;
    if (m_Person.m_StateDeadline <= 0 && ms >= 0)
        m_Person.m_StateDeadline = (m_Person.m_LastUpdateTime + ms) / 1000;
    m_Person.ZebStateTransition(Symbol(ZEB_STATE_FEEDBACK));
}

void ZebLoopAnimations::ZebUpdateFeedback(int frameMS)
{
    // A target still turning to face is waited for.
    if (LoopTargetStillTurning(m_Person)) {
        m_Person.InjectPhase(Symbol(PHASE_WAIT_FOR_FACING));
        return;
    }
    // The clip plays on; its one-shot moment may pass.
    m_Person.UpdateAnim3D(frameMS);
    CheckOneShotFeedback();
    // Done: a timed feedback at its deadline, an untimed one when its clip ends or it is interrupted.
    bool done = false;
    if (m_Person.m_FeedbackIsTimed && m_Person.m_StateDeadline > 0) {
        if (Time::Get().NowUTC() >= m_Person.m_StateDeadline) {
            LoopStopLooping(m_Person);
            m_Person.m_FeedbackIsTimed = false;
            m_Person.m_StateDeadline = -1;
            done = true;
        }
    } else if (!m_Person.m_FeedbackIsTimed) {
        done = !m_Person.IsAnimating3D() || m_Person.GetRuntimeFlag(kLoopInterrupted);
    }
    // Running from a fire or panicking stops looping once the target no longer burns.
    const Action* action = m_Person.GetAction();
    if (!done && m_Person.m_FeedbackIsTimed &&
        (LoopActionIs(action, "ACTION_RUNANDNOTICE") || LoopActionIs(action, "ACTION_PANIC"))) {
        MapObject* target = m_Person.GetZebActionArg1();
        if (!target || !target->IsBurning()) {
            LoopStopLooping(m_Person);
            m_Person.m_FeedbackIsTimed = false;
        }
    }
    // Halfway through the spin change, the costume changes.
    if (m_Person.m_CurrentAnim == Symbol("ANIM_SPINCHANGE") && !m_Person.GetRuntimeFlag(kLoopMomentPassed)) {
        Model* model = m_Person.GetModel();
        const AnimPlayer3D* player = model ? model->GetAnimPlayer() : nullptr;
        if (player && int64_t(player->GetAnimTime()) * 2 > int64_t(player->GetAnimDuration())) {
            m_Person.SetRuntimeFlag(kLoopMomentPassed, true);
            m_Person.HandleSpinChangeCostume();
        }
    }
    // Done, the feedback is reset and the phase ends.
    if (done) {
        m_Person.m_FeedbackAnim = Symbol();
        m_Person.m_StateDeadline = -1;
        m_Person.m_FeedbackIsTimed = true;
        m_Person.EndZebPhase(false);
    }
}

void ZebLoopAnimations::CheckOneShotFeedback()
{
    if (m_Person.GetRuntimeFlag(kLoopMomentPassed))
        return;
    const Action* action = m_Person.GetAction();
    Model* model = m_Person.GetModel();
    const AnimPlayer3D* player = model ? model->GetAnimPlayer() : nullptr;
    if (!action || !player || !m_Person.IsAnimating3D())
        return;
    struct Moment {
        const char* m_Action;
        const char* m_Anim;
        int32_t m_From;
    };
    static const Moment moments[] = {{"ACTION_FART", "ANIM_FART", 800},
                                     {"ACTION_JOYBUZZER", "ANIM_GIVE_JOYBUZZ", 1450},
                                     {"ACTION_KICKOVER", "ANIM_KICK", 900},
                                     {"ACTION_KISS", "ANIM_KISS", 1500},
                                     {"ACTION_SLAP", "ANIM_SLAP", 800}};
    const Moment* moment = nullptr;
    for (const Moment& candidate : moments)
        if (action->GetID() == Symbol(candidate.m_Action) && m_Person.m_CurrentAnim == Symbol(candidate.m_Anim))
            moment = &candidate;
    if (!moment || player->GetAnimTime() < moment->m_From)
        return;
    MapObject* target = m_Person.GetZebActionArg1();
    ZebObject* person = target ? target->ToZebObject() : nullptr;
    const Symbol id = action->GetID();
    if (id == Symbol("ACTION_FART")) {
        m_Person.SetRuntimeFlag(kLoopMomentPassed, true);
        const bool selected = m_Scene && m_Scene->GetPlayerZeb() == static_cast<IZebObject*>(&m_Person);
        if (selected && Random::GetPercent() <= 24) {
            m_Person.PlaySound(Symbol("SOUND_AMBIENT_SFXFARTINGFAIL"));
            const Symbol hygiene("MOTIVE_HYGIENE");
            const ZebRecord* record = m_Person.GetZebRecord();
            const float level = record ? record->GetMotiveLevel(hygiene) : 0.0f;
            m_Person.SetMotiveLevel(hygiene, level - 1.0f);
        } else {
            m_Person.PlaySound(Symbol("SOUND_AMBIENT_SFXFARTING"));
        }
    } else if (id == Symbol("ACTION_KISS")) {
        if (person)
            m_Person.SetRuntimeFlag(kLoopMomentPassed, true);
    } else if (id == Symbol("ACTION_SLAP")) {
        if (person) {
            m_Person.SetRuntimeFlag(kLoopMomentPassed, true);
            if (m_Scene)
                m_Scene->AdvertiseEvent(Symbol("ACTION_SLAP"), &m_Person, target, 0);
        }
    } else {
        m_Person.SetRuntimeFlag(kLoopMomentPassed, true);
    }
}

Symbol ZebLoopAnimations::GetAnimationForFeedback(const Action* action, const Phase& phase) const
{
    Symbol anim = phase.GetAnim();
    if (phase.GetID() == Symbol(PHASE_SINGLEANIM) && m_Person.m_Posture == Symbol("POSTURE_SITTING_CHAIR")) {
        const Symbol seated = phase.GetIsSeatedAnim();
        if (!seated.IsEmpty())
            anim = seated;
    }
    const bool sleeping = LoopActionIsType(action, "ACTION_ABSTRACT_SLEEP");
    if (!sleeping && !(anim.IsEmpty() && m_Person.m_Posture == Symbol("POSTURE_LYING_BED")))
        return anim;
    const OccupiedLock& postureLock = m_Person.GetPostureLock();
    if (postureLock.m_Valid && postureLock.m_Object && postureLock.m_Object->IsType(Symbol("OBJECT_ABSTRACT_COUCH")))
        return Symbol("ANIM_SLEEPCOUCH_IDLE");
    if (m_Person.IsType(Symbol("OBJECT_INFANT")))
        return Symbol("ANIM_SLEEP_IDLE");
    return Symbol(m_Person.GetRuntimeFlag(ZebObject::kRuntimeFlagPostureLeftSide) ? "ANIM_LIE_IDLE_LEFTSIDE"
                                                                                   : "ANIM_LIE_IDLE_RIGHTSIDE");
}

void ZebLoopAnimations::PlayDivingAnimations(const Symbol& medal)
{
    const Symbol anim = DivingHobby::GetAnimationForMedal(medal);
    m_Person.ZebFeedback(anim, TimeValue());
    MapObject* target = m_Person.GetZebActionArg1();
    if (target && target->IsType(Symbol("OBJECT_ABSTRACT_DIVING_BOARD")) && target->GetModel())
        m_Person.SetSupportModel(target->GetModel(), anim, Model::SUPPORT_END_START, Model::SUPPORT_ON_END_APART);
}

// ---- Animation triggers ----

void ZebLoopAnimations::MoveInFrontAfterAnim(int tiles, bool centre)
{
    const Point3 to =
        centre ? TileToWorld(m_Person.GetTilePositionInFront(tiles)) : m_Person.GetWalkablePositionInFront(tiles);
    m_Person.Reposition(to, m_Person.GetFacing());
}

void ZebLoopAnimations::OnAnimTrigger(const Symbol& trigger)
{
    const bool abstract = m_Person.IsAbstractUpdate();
    MapObject* target = m_Person.GetZebActionArg1();
    const ActionData* data = m_Person.GetCurrentActionData();
    const Action* action = m_Person.GetAction();
    if (trigger == Symbol("TRIGGER_TREASURE")) {
        if (!abstract)
            m_Person.AwardTreasure();
    } else if (trigger == Symbol("TRIGGER_PICKUP") || trigger == Symbol("PICKUP_FRISBEE")) {
        if (target)
            m_Person.OccupyCarryObject(target);
    } else if (trigger == Symbol("TRIGGER_PUTDOWN")) {
        m_Person.ReleaseCarryObject(Symbol("ANIM_IDLE"));
    } else if (trigger == Symbol("TRIGGER_ANIM_END")) {
        const Symbol& playing = m_Person.m_CurrentAnim;
        if (playing == Symbol("ANIM_PICKUP_FRISBEE") || playing == Symbol("ANIM_POOL_JUMP_IN")) {
            MoveInFrontAfterAnim(1, false);
        } else if (playing == Symbol("ANIM_POOL_CLIMB_OUT")) {
            MoveInFrontAfterAnim(1, false);
        } else if (playing == Symbol("ANIM_WOODWORKING_OUTRO_ALIVE_DOLL_PART_2")) {
            MoveInFrontAfterAnim(3, false);
        } else if (playing == Symbol("ANIM_CLIMB") && m_Person.IsType(Symbol("OBJECT_ABSTRACT_DOLL"))) {
            MoveInFrontAfterAnim(2, true);
        }
    } else if (trigger == Symbol("THROW_FRISBEE")) {
        if (MapObject* carried = m_Person.m_CarryLock.m_Valid ? m_Person.m_CarryLock.m_Object : nullptr) {
            carried->SetFacing(m_Person.GetFacing());
            const int tiles = data ? data->m_ArgIndex : 0;
            const std::string anim = tiles >= 3 && tiles <= 7 ? "ANIM_THROW_" + std::to_string(tiles) + "_TILES"
                                                              : std::string("ANIM_THROW_2_TILES");
            m_Person.ReleaseCarryObject(Symbol(anim.c_str()));
        }
    } else if (trigger == Symbol("MAKE_ZEB_INVISIBLE") || trigger == Symbol("DISAPPEAR")) {
        m_Person.SetRuntimeFlag(kLoopHidden, true);
    } else if (trigger == Symbol("REAPPEAR")) {
        m_Person.SetRuntimeFlag(kLoopHidden, false);
    } else if (trigger == Symbol("APPEAR_FISH")) {
        // The fish's own model comes from the fishing game, which does not
        // name one yet; without a fish the phase cannot go on.
        if (!data || data->m_Arg4.IsEmpty())
            m_Person.FailZebPhase(false);
    } else if (trigger == Symbol("DISAPPEAR_FISH")) {
        m_Person.ReleaseSupportModel();
    } else if (trigger == Symbol("SPAWN_EFFECT_SPLASH")) {
        if (!abstract && !LoopActionIsType(action, "ACTION_ABSTRACT_DIVE") && !LoopActionIs(action, "ACTION_DIVE_WAIT")) {
            m_Person.SetSupportModel(CString("indprop_diving_splash_medium.m3g"), Symbol("ANIM_PEE_PUDDLE_APPEAR"),
                            Model::SUPPORT_END_START, Model::SupportAnimOnEnd(0));
            const Symbol node("USERID_NODE_FIRE_EXTINGUISHER");
            if (m_Person.GetModel() && m_Person.GetModel()->GetLocator(int(node)))
                m_Person.SetSupportNode(node);
        }
    } else if (trigger == Symbol("TAPPABLE_ON")) {
        if (IconLayer* icons = LoopIcons())
            icons->AddHobbyReadyIcon(&m_Person, &m_Person, Symbol("ACTION_FISH_WAIT"));
    } else if (trigger == Symbol("TAPPABLE_OFF")) {
        if (IconLayer* icons = LoopIcons())
            icons->RemoveMapObjectEffect(&m_Person);
    }
}

// ---- Voices ----

void ZebLoopAnimations::BeginVocalisation(const Symbol& sound)
{
    m_Person.m_DelayedSound = Symbol();
    m_Person.StopSoundIfLooping();
    const AudioData* audio = AudioData::GetInstance();
    const Vocalisation* vocalisation = audio && !sound.IsEmpty() ? audio->GetVocalisation(sound) : nullptr;
    if (!vocalisation)
        return;
    m_Person.m_DelayedSound = sound;
    m_Person.m_DelayedSoundCountdown = std::max(m_Person.m_DelayedSoundCountdown, vocalisation->m_StartTime);
    if (m_Person.m_DelayedSoundCountdown == 0 && !m_Person.IsAbstractUpdate())
        m_Person.PlaySound(sound);
}

void ZebLoopAnimations::PlaySound(const Symbol& sound)
{
    const AudioData* audio = AudioData::GetInstance();
    const Vocalisation* vocalisation = audio && !sound.IsEmpty() ? audio->GetVocalisation(sound) : nullptr;
    if (vocalisation && (sound != m_Person.m_DelayedSound || m_Person.m_DelayedSoundCountdown > 0)) {
        m_Person.BeginVocalisation(sound);
    } else if (vocalisation) {
        const Vocalisation::Speaker speaker = LoopVoiceSpeaker(m_Person);
        m_Person.MapObject::PlaySound(vocalisation->GetVocalisation(&speaker));
        if (vocalisation->m_Frequency <= 0) {
            m_Person.m_DelayedSound = Symbol();
            m_Person.StopSoundIfLooping();
        } else {
            m_Person.m_DelayedSoundCountdown += vocalisation->m_Frequency;
        }
    } else {
        m_Person.MapObject::PlaySound(sound);
    }
    m_Person.MuteSound(m_Person.IsAbstractUpdate());
}

void ZebLoopAnimations::PlayZebbishSoundAction(const Symbol& action, bool unused)
{
    (void)unused;
    const AudioData* audio = AudioData::GetInstance();
    Symbol sound;
    if (action == Symbol("ACTION_IDLE_CHAT"))
        sound = Random::GetPercent() > 59 && audio ? audio->GetRandomIdleChat() : Symbol("SOUND_ZEBBISH_CONVO");
    else if (audio)
        sound = audio->GetConversationStyleForAction(action);
    if (!sound.IsEmpty())
        m_Person.PlaySound(sound);
}

// ---- The person's animation phase operations ----

bool ZebObject::BeginLoopAnim(const Symbol& anim, const Phase& phase)
{
    return m_LoopAnimations->BeginLoopAnim(anim, phase);
}
void ZebObject::ZebUpdateLoopAnim(int frameMS) { m_LoopAnimations->ZebUpdateLoopAnim(frameMS); }
Symbol ZebObject::LoopAnimGetAnimForStage(const Phase& phase, int stage, int sequenceIndex) const
{
    return m_LoopAnimations->LoopAnimGetAnimForStage(phase, stage, sequenceIndex);
}
void ZebObject::BeginRandomAnim(const Symbol& anim, const Phase& phase)
{
    m_LoopAnimations->BeginRandomAnim(anim, phase);
}
void ZebObject::SetRandomAnim() { m_LoopAnimations->SetRandomAnim(); }
void ZebObject::ZebUpdateRandomAnim(int frameMS) { m_LoopAnimations->ZebUpdateRandomAnim(frameMS); }
void ZebObject::ZebFeedback(const Symbol& anim, TimeValue duration) { m_LoopAnimations->ZebFeedback(anim, duration); }
void ZebObject::ZebUpdateFeedback(int frameMS) { m_LoopAnimations->ZebUpdateFeedback(frameMS); }
Symbol ZebObject::GetAnimationForFeedback(const Action* action, const Phase& phase) const
{
    return m_LoopAnimations->GetAnimationForFeedback(action, phase);
}
void ZebObject::PlayDivingAnimations(const Symbol& medal) { m_LoopAnimations->PlayDivingAnimations(medal); }
void ZebObject::BeginVocalisation(const Symbol& sound) { m_LoopAnimations->BeginVocalisation(sound); }
void ZebObject::PlayZebbishSoundAction(const Symbol& action, bool unused)
{
    m_LoopAnimations->PlayZebbishSoundAction(action, unused);
}
void ZebObject::OnAnimTrigger(const Symbol& trigger)
{
    MapObject::OnAnimTrigger(trigger);
    m_LoopAnimations->OnAnimTrigger(trigger);
}
void ZebObject::PlaySound(const Symbol& sound) { m_LoopAnimations->PlaySound(sound); }

} // namespace qf::app
