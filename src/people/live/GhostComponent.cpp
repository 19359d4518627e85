// The ghost hunt: each tap speeds the ghost up by its item's tap speeds
// until the last tap catches it; which ghost appears depends on how
// haunted the house is.
#include "people/live/GhostComponent.h"

#include "definitions/Action.h"
#include "game/ChoiceDistribution.h"
#include "game/ISceneGame.h"
#include "goals/Collectibles.h"
#include "house/live/House.h"
#include "people/live/GhostData.h"
#include "people/live/PathfindComponent.h"
#include "people/live/ZebObject.h"
#include "savegame/ObjectType.h"
#include "sound/GameSoundManager.h"
#include "symbols/Tweaks.h"
#include "world/live/ZebWorld.h"

#include <vector>

namespace qf::app {

namespace {

// Gives null both for a null actor and for an actor whose object type is not an ObjectType. The
// callers pass that null straight on to GhostData.
const ObjectType* GhostTypeOf(const ZebObject* actor)
{
    return actor ? dynamic_cast<const ObjectType*>(actor->GetObjectType()) : nullptr;
}

} // namespace

// The tap limit has to come from the actor's type here, because the base class is built before
// this body runs. The body then sets the starting speed, index 0, before any tap.
GhostComponent::GhostComponent(ZebObject* actor) : MinigameComponent(GhostData::GetMaxTaps(GhostTypeOf(actor)))
{
    ApplySpeed(actor, 0);
}

// Keeps the unscaled speed in m_Speed and hands the pathfinder the scaled one from
// GetMovementSpeed, so m_Speed must be set first. Without an actor or a pathfinder only the stored
// value changes.
void GhostComponent::ApplySpeed(ZebObject* actor, int tapIndex)
{
    m_Speed = GhostData::GetMovementSpeed(GhostTypeOf(actor), tapIndex);
    if (PathfindComponent* path = actor ? actor->GetPathfindComponent() : nullptr)
        path->SetSpeed(GetMovementSpeed());
}

float GhostComponent::GetMovementSpeed() const { return m_Speed * Tweaks::MOVE_SPEED_GHOST; }

Symbol GhostComponent::GetRunaroundAction(ZebObject* actor) const
{
    return GhostData::GetRunaroundAction(GhostTypeOf(actor));
}

Symbol GhostComponent::GetGhostDeathEffect(ZebObject* actor) const
{
    return GhostData::GetDeathEffectID(GhostTypeOf(actor));
}

// The actor must not be null. A ghost still playing its tapped animation refuses further taps, and
// one with no action at all accepts them.
bool GhostComponent::IsTappable(ZebObject* actor)
{
    if (actor->m_CurrentAnim == Symbol(ANIM_TAPPED))
        return false;
    const Action* action = actor->GetAction();
    if (!action)
        return true;
    // The action's own "ignore_ghost_taps", else its nearest parent's that
    // says one.
    const serialization::Object extra = action->FindExtraWithKey("ignore_ghost_taps");
    return !extra.Get<bool>("ignore_ghost_taps", false);
}

void GhostComponent::WhenTapped(ZebObject* actor)
{
    // The tap count serves as the speed index, following on from the index 0 used at construction.
    ApplySpeed(actor, GetTapCount());
    actor->AwardTreasure();
    sound::GameSoundManager::GetInstance().PlaySound(Symbol("SOUND_GHOSTS_GHOSTTAPPED"), actor->GetPos());
}

void GhostComponent::StartTappedAction(ZebObject* actor)
{
    actor->StartOneShotMovementAnim(Symbol(ANIM_TAPPED));
    actor->SpawnTransientEffect(GhostData::GetTapEffectID(GhostTypeOf(actor)), Symbol());
    actor->ContinueNextPhaseDoLoop(false);
}

void GhostComponent::StartCaughtAction(ZebObject* actor)
{
    actor->FailZebPhase(false);
    actor->QueueZebAction(Symbol(ACTION_GHOST_CAUGHT), nullptr, Tile::NotSet, Symbol(), -1);
}

void GhostComponent::OnActorCaught(ZebObject* actor)
{
    Collect(Symbol("HOBBY_GHOSTHUNTER"), actor);
    RemoveActor(actor);
}

void GhostComponent::OnActorEscape(ZebObject* actor) { RemoveActor(actor); }

// Shared ending for a caught and an escaped ghost; only the caught path collects first. Without a
// world or house there is no haunting to stop, but the icons still come back.
void GhostComponent::RemoveActor(ZebObject* actor)
{
    CompleteMinigame(actor);
    const ZebWorld* world = actor->GetZebWorld();
    if (House* house = world ? world->GetHouse().get() : nullptr)
        house->StopHaunting();
    ShowObjectIcons(*actor);
}

// Picks among unlocked ghosts, blending ticket shares with an even chance. With tickets 3 and 1
// the shares are 0.75 and 0.25: a fraction of 0 keeps them as weights, 0.5 gives 0.875 and 0.625,
// and 1 gives both 1. Higher fractions therefore favour rare ghosts more.
Symbol GhostComponent::GetGhostTypeToSpawn(float hauntingFraction)
{
    Collectibles* collectibles = Collectibles::GetInstance();
    if (!collectibles)
        return Symbol();
    const std::vector<CollectibleItem> ghosts = collectibles->GetCollection(Symbol("HOBBY_GHOSTHUNTER"))
                                                    .SelectItemsMatching([](const CollectibleItem& item) { return item.IsUnlocked(); }, true);
    float total = 0.0f;
    for (const CollectibleItem& ghost : ghosts)
        total += float(GetSpawnTickets(ghost));
    Random::ChoiceDistribution<Symbol> draw;
    for (const CollectibleItem& ghost : ghosts) {
        // Without tickets at all only the fraction's even share is left.
        const float share = total > 0.0f ? float(GetSpawnTickets(ghost)) / total : 0.0f;
        // Weights need not add up to 1; in the 0.5 case above they total 1.5.
        draw.Add(hauntingFraction + (1.0f - hauntingFraction) * share, ghost.GetID());
    }
    const int slot = draw.GetRandomSlot();
    // A negative slot means nothing was drawn, so the caller gets an empty Symbol, just as when
    // there is no Collectibles instance.
    return slot < 0 ? Symbol() : draw.GetItem(size_t(slot));
}

} // namespace qf::app
