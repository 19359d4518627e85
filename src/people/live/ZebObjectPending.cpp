// What the house, saving and later people work fill in: each body is the
// neutral answer a person gives until then.
#include "people/live/ZebObject.h"

#include "microedition/m3g/Node.h"

#include "definitions/Action.h"
#include "definitions/ActionRelationshipEffect.h"
#include "savegame/ZebRecord.h"

namespace qf::app {

// ---- The rest of a person's life fills these states ----

void ZebObject::ZebUpdateGetAttention(int frameMS) { (void)frameMS; }
void ZebObject::ZebUpdateListen(int frameMS) { (void)frameMS; }
void ZebObject::ZebUpdateSeaSickness(int frameMS) { (void)frameMS; }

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
void ZebObject::HandleSpinChangeCostume() {}
void ZebObject::ApplyCostume() {}
void ZebObject::PerformPhaseUseStairsEnd() {}
bool ZebObject::PoolIsTooDirty() const { return false; }
// ---- walking: pools fill the ladder tutorial ----
void ZebObject::CheckForNoLadderTutorial() {}
// ---- end walking ----

// The pools-and-stairs work fills this; until then no cleaner is at its station.
bool ZebObject::CheckPeeCleanerAtStation(MapObject* station) const
{
    (void)station;
    return false;
}

// ---- phase set-up: later work's operations that the set-up calls ----
// Buffs fill the ageing effect, money and rewards the transient effect.

void ZebObject::AddAgeFX() {}

void ZebObject::SpawnTransientEffect(const Symbol& type, const Symbol& locator)
{
    (void)type;
    (void)locator;
}

// ---- payment phases: money and rewards fill the purchase's answer ----
void ZebObject::BuyConsumableConfirmed(bool confirmed)
{
    // Money and rewards pay for a confirmed purchase; until then no answer buys.
    (void)confirmed;
    FailZebPhase(false);
}

} // namespace qf::app
