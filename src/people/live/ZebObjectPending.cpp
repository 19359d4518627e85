// What the movement, animation, saving and later people work fill in: each
// body is the neutral answer a person gives until then.
#include "people/live/ZebObject.h"

#include "microedition/m3g/Node.h"

#include "definitions/Action.h"
#include "definitions/ActionRelationshipEffect.h"
#include "game/IAppEngine.h"
#include "savegame/MotiveFactory.h"
#include "savegame/ZebRecord.h"

#include <utility>

namespace qf::app {

namespace {

ZebObject::PhaseSetupFunction& InstalledPhaseSetup()
{
    static ZebObject::PhaseSetupFunction s_Setup;
    return s_Setup;
}

} // namespace

// ---- Per-state handlers: movement, postures, animations, autonomy and the
// rest of a person's life fill them; until then the state does nothing ----

void ZebObject::ZebUpdateIdle(int frameMS) { (void)frameMS; }
void ZebObject::ZebUpdateChangePosture(int frameMS) { (void)frameMS; }
void ZebObject::ZebUpdateWalking(int frameMS) { (void)frameMS; }
void ZebObject::ZebUpdateFacingAnimation(int frameMS) { (void)frameMS; }
void ZebObject::ZebUpdateFeedback(int frameMS) { (void)frameMS; }
void ZebObject::ZebUpdateGetAttention(int frameMS) { (void)frameMS; }
void ZebObject::ZebUpdateListen(int frameMS) { (void)frameMS; }
void ZebObject::ZebUpdateWaitForPosture(int frameMS) { (void)frameMS; }
void ZebObject::ZebUpdateSeaSickness(int frameMS) { (void)frameMS; }
void ZebObject::ZebUpdateLoopAnim(int frameMS) { (void)frameMS; }
void ZebObject::ZebUpdateRandomAnim(int frameMS) { (void)frameMS; }

// ---- A phase's own set-up: the phase kinds' set-up work fills it ----

void ZebObject::BeginZebPhaseSpecificActions(const Phase& phase)
{
    if (InstalledPhaseSetup())
        InstalledPhaseSetup()(*this, phase);
}

void ZebObject::InstallPhaseSetup(PhaseSetupFunction setup)
{
    InstalledPhaseSetup() = std::move(setup);
}

// ---- Animation selection fills these: the named animation starts
// unchanged ----

void ZebObject::SetAnimation(const Animation& request, bool force)
{
    (void)force;
    m_CurrentAnim = request.m_Anim;
    if (GetModel())
        SetAnim3D(request.m_Anim, !request.m_Blend || IsAbstractUpdate());
}

Symbol ZebObject::GetAnimationForFeedback(const Action* action, const Phase& phase) const
{
    (void)action;
    return phase.GetAnim();
}

Symbol ZebObject::GetChatAnimation(const ObjectType* partnerType) const
{
    (void)partnerType;
    return Symbol(ANIM_CHAT);
}

Symbol ZebObject::LoopAnimGetAnimForStage(const Phase& phase, int stage, int index) const
{
    (void)stage;
    (void)index;
    return phase.GetAnim();
}

uint32_t ZebObject::GetAnimationVariationFlags(bool otherGender) const
{
    (void)otherGender;
    return 0;
}

void ZebObject::SetRandomAnim() {}
void ZebObject::BeginVocalisation(const Symbol& sound) { (void)sound; }
void ZebObject::ZebStateTransitionChangePosture() {}

// ---- Movement and positioning fill these ----

void ZebObject::UpdateFacing(int frameMS) { (void)frameMS; }
void ZebObject::SetWalkToMarkerVisible(bool show) { (void)show; }
void ZebObject::SetFacingFromInterestPoint(MapObject* object) { (void)object; }
void ZebObject::RepositionForChairSitting() {}
void ZebObject::RepositionForUpHigh() {}
void ZebObject::RepositionToObject(MapObject* object) { (void)object; }
void ZebObject::SnapFacingAngle() {}

// ---- Needs fill this: until then needs are held at half while the game's
// motive decay is off ----

void ZebObject::UpdateMotives(int ms)
{
    (void)ms;
    const IAppEngine* engine = IAppEngine::GetCanvas();
    if (!m_ZebRecord || !engine || engine->IsMotiveDecayEnabled())
        return;
    const MotiveFactory* motives = MotiveFactory::GetInstance();
    if (!motives)
        return;
    const float half = motives->m_Highest * 0.5f;
    const serialization::Array& elements = m_ZebRecord->GetMotiveKeeper().GetArray();
    for (int index = 0; index < elements.Size(); ++index) {
        const Symbol motive = elements.GetObject(index).Get<Symbol>("motiveid", Symbol());
        if (m_ZebRecord->GetMotiveKeeper().HasMotive(motive))
            m_ZebRecord->GetMotiveKeeper().SetMotiveLevel(motive, half);
    }
}

void ZebObject::SetMotiveLevel(const Symbol& motive, float level)
{
    if (m_ZebRecord)
        m_ZebRecord->SetMotiveLevel(motive, level);
}

// ---- The person's saved state and the catch-up fill these ----

void ZebObject::Serialize(bool force)
{
    (void)force;
}

bool ZebObject::DeserializeActions(const serialization::Object& object, bool fromRecord)
{
    (void)object;
    (void)fromRecord;
    return false;
}

void ZebObject::SerializeActions(serialization::Object& object) { (void)object; }

bool ZebObject::RestoreRealTimeActionState(float seconds)
{
    (void)seconds;
    return false;
}

bool ZebObject::IsPersistenceValid(const Symbol& place) const
{
    return m_PersistenceMarkedValid && place == m_PersistencePlace;
}

void ZebObject::SetPersistence(bool markedValid, const Symbol& place)
{
    m_PersistenceMarkedValid = markedValid;
    m_PersistencePlace = place;
}

// ---- Buffs, relationships, work, money, appearance, pools and the
// interface's hooks fill these ----

void ZebObject::UpdateExistingBuffs(int ms) { (void)ms; }
void ZebObject::CheckForNewBuffs() {}
void ZebObject::ReapplyBuffFX() {}
void ZebObject::SetConversation(ZebObject* a, ZebObject* b)
{
    (void)a;
    (void)b;
}
void ZebObject::ClearConversation() {}
void ZebObject::ChangeRelationshipState(ZebObject* other, const Symbol& newState)
{
    (void)other;
    (void)newState;
}

ActionRelationshipEffect ZebObject::GetRelationshipEffect(const Symbol& actionId, const Symbol& targetId) const
{
    (void)actionId;
    (void)targetId;
    return ActionRelationshipEffect();
}

void ZebObject::AdjustXP(int amount, const std::wstring* reason)
{
    (void)amount;
    (void)reason;
}
void ZebObject::AwardTreasure() {}
float ZebObject::GetSkillIncreaseFactor() const { return 0.0f; }
void ZebObject::HandleHobbySkillIncrease(const Symbol& hobby, float amount)
{
    (void)hobby;
    (void)amount;
}

Symbol ZebObject::GetActionCompleteCelebration(bool cancelled, MapObject*& target)
{
    (void)cancelled;
    target = nullptr;
    return Symbol();
}

bool ZebObject::HasHobbyWaitIcon() const { return false; }
void ZebObject::TryShowBusyBar() {}
void ZebObject::PutOnHomeClothes() {}

bool ZebObject::GetWorkOutfit(MAZDescription& description, bool& isFullOutfit) const
{
    (void)description;
    isFullOutfit = false;
    return false;
}

void ZebObject::PerformPhaseWorkEnd() {}
void ZebObject::PerformPhaseCompeteEnd() {}
void ZebObject::HandleSpinChangeCostume() {}
void ZebObject::ApplyCostume() {}
void ZebObject::UpdateNakedState(const Action* action) { (void)action; }
void ZebObject::PerformPhaseUseStairsEnd() {}
bool ZebObject::PoolIsTooDirty() const { return false; }

// The pools-and-stairs work fills this; until then no cleaner is at its station.
bool ZebObject::CheckPeeCleanerAtStation(MapObject* station) const
{
    (void)station;
    return false;
}

} // namespace qf::app
