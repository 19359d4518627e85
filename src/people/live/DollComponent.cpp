// The woodworking doll's game: taps send it to the exit, where the
// woodworker in front of it catches it or it escapes through the window.
#include "people/live/DollComponent.h"

#include "definitions/Action.h"
#include "definitions/Phase.h"
#include "people/live/ZebObject.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/ZebWorld.h"

#include <climits>

namespace qf::app {

namespace {

// The first active person of the scene that matches.
template <class Match>
ZebObject* DollFindActive(const IPlacedObjectScene* placed, const Match& match)
{
    // A null scene finds nobody, so the callers pass on what GetPlacedObjectScene gave without
    // checking it first.
    if (!placed)
        return nullptr;
    for (IZebObject* person : placed->GetActiveZebObjects()) {
        ZebObject* zeb = person ? person->ToZebObject() : nullptr;
        if (zeb && match(*zeb))
            return zeb;
    }
    return nullptr;
}

// Both endings of the game come through here last. A missing scene or a scene without a siren
// leaves nothing to do.
void DollTurnOffSiren(const IPlacedObjectScene* placed)
{
    if (MapObject* siren = placed ? placed->FindFirstObjectOfType(Symbol(OBJECT_COMMUNITY_CENTER_SIREN)) : nullptr)
        siren->TurnOff();
}

} // namespace

// The largest int stands where FishyComponent passes 3. Together with ExceededTapLimit, which
// answers false, it keeps a count of taps from ending this game.
DollComponent::DollComponent(ZebObject* actor) : MinigameComponent(INT_MAX) { (void)actor; }

Symbol DollComponent::GetRunaroundAction(ZebObject* actor) const
{
    (void)actor;
    return Symbol(ACTION_DOLL_RUNAROUND);
}

// Taps count only while the doll walks during its run-around. Once WhenTapped has put the tapped
// action in front, the action check fails and further taps are refused.
bool DollComponent::IsTappable(ZebObject* actor)
{
    const Action* action = actor->GetAction();
    return action && action->IsType(Symbol(ACTION_DOLL_RUNAROUND)) && actor->GetZebPhaseID() == Symbol(PHASE_WALK_TO);
}

void DollComponent::WhenTapped(ZebObject* actor)
{
    // The jump comes first, while the run-around is still the current action and its labels can be
    // found. The interruption then puts the tapped action before it.
    actor->JumpToLabeledPhase(Symbol("find_exit"));
    actor->InterruptWithAction(Symbol(ACTION_DOLL_TAPPED), nullptr, Tile::NotSet, Symbol(), -1);
}

void DollComponent::StartDollFinishAction(ZebObject* doll)
{
    const Tile front = doll->GetTilePositionInFront(1);
    IPlacedObjectScene* placed = doll->GetPlacedObjectScene();
    // The catcher has to stand on the very tile the doll faces; a woodworker one tile aside does
    // not count.
    ZebObject* catcher =
        DollFindActive(placed, [&front](ZebObject& zeb) { return WorldToTile(zeb.GetPos()) == front; });
    if (catcher && catcher->GetZebActionID() == Symbol(ACTION_WOODWORKING_DOLL_CATCHING)) {
        doll->QueueZebAction(Symbol(ACTION_DOLL_CAUGHT), catcher, Tile::NotSet, Symbol(), -1);
        // The catcher's phase is ended only if it is the state change; in another phase the
        // catcher carries on by itself.
        if (catcher->GetZebPhaseID() == Symbol(PHASE_CHANGESTATE))
            catcher->EndZebPhase();
        return;
    }
    // The window is looked for one tile beyond the catcher's place. Without one the doll still
    // escapes, with a null target.
    MapObject* window = placed ? placed->GetObjectAtByType(Symbol(OBJECT_WINDOW_COMMUNITY_CENTER),
                                                           doll->GetTilePositionInFront(2), false)
                               : nullptr;
    doll->QueueZebAction(Symbol(ACTION_DOLL_ESCAPE), window, Tile::NotSet, Symbol(), -1);
}

void DollComponent::OnActorCaught(ZebObject* actor)
{
    // The scene is fetched before RemoveActor completes the game, because the siren is looked up
    // in it afterwards.
    const IPlacedObjectScene* placed = actor->GetPlacedObjectScene();
    Collect(Symbol(HOBBY_WOODWORKING), actor);
    RemoveActor(actor);
    DollTurnOffSiren(placed);
}

// Here the catcher may stand anywhere in the scene: the first active person in a catching action
// has its phase failed. Without one the doll is still removed and the siren turned off.
void DollComponent::OnActorEscape(ZebObject* actor)
{
    const Symbol catching(ACTION_WOODWORKING_DOLL_CATCHING);
    const IPlacedObjectScene* placed = actor->GetPlacedObjectScene();
    if (ZebObject* catcher = DollFindActive(placed, [&catching](ZebObject& zeb) {
            const Action* action = zeb.GetAction();
            return action && action->IsType(catching);
        }))
        catcher->FailZebPhase(false);
    RemoveActor(actor);
    DollTurnOffSiren(placed);
}

void DollComponent::RemoveActor(ZebObject* actor)
{
    CompleteMinigame(actor);
    actor->SetRuntimeFlag(MapObject::kRuntimeFlagHidden, true);
    ShowObjectIcons(*actor);
}

} // namespace qf::app
