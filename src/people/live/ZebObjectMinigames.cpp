// The hobby mini-games' phases: they spawn the game's actor (a doll, a
// ghost, a dummy fish) beside the person, choose where it goes, and report
// what was collected, the dive's medal among it.
#include "people/live/ZebObject.h"

#include "game/ISceneGame.h"
#include "game/Random.h"
#include "people/live/MinigameComponent.h"
#include "people/live/GhostComponent.h"
#include "house/live/House.h"
#include "people/live/ActionData.h"
#include "people/live/DivingHobby.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "symbols/Tweaks.h"
#include "ui/dialogs/MessageBox.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/IconLayer.h"

#include <memory>
#include <utility>
#include <vector>

namespace qf::app {

namespace {

// Carries out the mini-game phases of a person's current action, from choosing a collectible to
// reporting it. BeginMinigamePhase branches on the phase's id and passes the spawning and the
// choice of an escape to the PerformPhase methods. The phases share the action's data: m_Arg4
// carries the chosen collectible or medal, so a choosing phase has to come before the ones that
// read it. An object that is found, or the dummy fish, becomes the action's first argument before
// the phase ends.
void MinigameToggleIcons(int state)
{
    if (IconLayer* icons = IPlacedObjectScene::GetCurrentIconLayer())
        icons->ToggleMapObjectIcons(state);
}

// Removes every actor of the type the lot already has, so that at most one
// of the kind exists.
void MinigameKillActors(ISceneGame* scene, const Symbol& type)
{
    // The placed scene lists the people and the game scene removes them, so both are needed.
    IPlacedObjectScene* placed = IPlacedObjectScene::GetCurrent();
    if (!scene || !placed)
        return;
    for (IZebObject* person : placed->GetActiveZebObjects()) {
        ZebObject* actor = person ? person->ToZebObject() : nullptr;
        if (actor && actor->IsType(type))
            scene->KillZeb(actor);
    }
}

// The house's haunted level over its cap; a world without a house counts
// as level 1.
float MinigameHauntingFraction(const ZebWorld* world)
{
    // Level and cap are divided as floats, so a level under the cap gives a part instead of 0:
    // level 3 with a cap of 12 would give 0.25. The result is not clamped.
    const House* house = world ? world->GetHouse().get() : nullptr;
    const float level = house ? float(house->GetHauntedLevel()) : 1.0f;
    return level / float(Tweaks::MAX_HAUNTED_CAP);
}

} // namespace

void ZebObject::BeginMinigamePhase(const Phase& phase)
{
    // This is null when no action is current, so each branch tests it before using m_Arg4.
    ActionData* data = GetCurrentActionData();
    const Symbol hobby = phase.LookupExtra<Symbol>("hobby_id", Symbol());
    IPlacedObjectScene* placed = IPlacedObjectScene::GetCurrent();

    switch (int(phase.GetID())) {
    case PHASE_SPAWN_HOBBYZEB: {
        // Any other kind of actor leaves the phase running.
        const Symbol type = phase.LookupExtra<Symbol>("type", Symbol());
        if (type == Symbol(DUMMY_FISH))
            PerformPhaseSpawnDummyFish();
        else if (type == Symbol(GHOST))
            PerformPhaseSpawnGhost();
        else if (type == Symbol(DOLL))
            PerformPhaseSpawnDoll();
        return;
    }
    case PHASE_CHOOSE_DOLL_ENTRANCE: {
        MapObject* entrance = placed ? placed->FindFirstObjectOfType(Symbol(OBJECT_DOLL_ENTRANCE)) : nullptr;
        if (!entrance) {
            FailZebPhase(false);
            return;
        }
        SetZebActionArg1(entrance);
        EndZebPhase(false);
        return;
    }
    case PHASE_CHOOSE_DOLL_ESCAPE:
        PerformPhaseChooseDollEscape();
        return;
    case PHASE_FINDGHOSTOBJECT: {
        MapObject* object = m_Scene ? m_Scene->FindRandomObjectForGhostHunt(this) : nullptr;
        if (!object) {
            FailZebPhase(false);
            return;
        }
        SetZebActionArg1(object);
        EndZebPhase(false);
        return;
    }
    case PHASE_CHOOSE_MINIGAME_OBJECT: {
        // The choice is stored before the test for an actor, because it is needed either way: the
        // doll spawn takes it as the doll's type, and the collected phase reports it even when no
        // actor was created.
        const Symbol collectible = MinigameComponent::ChooseCollectible(hobby);
        if (data)
            data->m_Arg4 = collectible;
        if (!MinigameComponent::ShouldCreateMinigameActor(hobby, collectible)) {
            MinigameToggleIcons(IconLayer::kIconsEnabled);
            EndZebPhase(false);
            return;
        }
        // Without a label to go to the phase keeps running.
        JumpToLabeledPhase(phase.GetLabel());
        return;
    }
    case PHASE_MINIGAME_OBJECT_COLLECTED:
        MinigameComponent::OnCollected(hobby, data ? data->m_Arg4 : Symbol());
        EndZebPhase(false);
        return;
    case PHASE_DIVE_NORMAL:
        // Emptied so that a choice left by an earlier phase is not taken for a medal of this dive.
        if (data)
            data->m_Arg4 = Symbol();
        PlayDivingAnimations(Symbol());
        return;
    case PHASE_DIVE_SPECIAL: {
        // A forced medal wins over the draw; ChooseCollectible is called only when none is forced.
        const Symbol forced = DivingHobby::GetDebugForceMedal();
        const Symbol medal =
            forced.IsEmpty() ? MinigameComponent::ChooseCollectible(Symbol(HOBBY_DIVING)) : forced;
        if (data)
            data->m_Arg4 = medal;
        PlayDivingAnimations(medal);
        return;
    }
    case PHASE_AWARD_DIVING_MEDAL:
        MinigameComponent::OnCollected(Symbol(HOBBY_DIVING), data ? data->m_Arg4 : Symbol());
        EndZebPhase(false);
        return;
    default:
        FailZebPhase(false);
        return;
    }
}

// The doll's type is the collectible stored in m_Arg4. It is tested first, so that without one the
// icons stay as they are and no doll is removed. Old dolls go before the new one is added, since
// the removal goes by type and would take the new one too.
void ZebObject::PerformPhaseSpawnDoll()
{
    const ActionData* data = GetCurrentActionData();
    const Symbol dollType = data ? data->m_Arg4 : Symbol();
    if (dollType.IsEmpty()) {
        FailZebPhase(true);
        return;
    }
    MinigameToggleIcons(IconLayer::kIconsHidden);
    MinigameKillActors(m_Scene, Symbol(OBJECT_ABSTRACT_DOLL));
    PerformPhaseSpawnDollFinish(dollType);
}

void ZebObject::PerformPhaseSpawnDollFinish(const Symbol& dollType)
{
    ZebObject* doll = m_Scene ? m_Scene->AddDoll(this, dollType) : nullptr;
    if (!doll || !doll->IsType(Symbol(OBJECT_ABSTRACT_DOLL))) {
        FailZebPhase(false);
        return;
    }
    IPlacedObjectScene* placed = IPlacedObjectScene::GetCurrent();
    // The siren is optional: without one the phase still ends normally.
    if (MapObject* siren = placed ? placed->FindFirstObjectOfType(Symbol(OBJECT_COMMUNITY_CENTER_SIREN)) : nullptr)
        siren->TurnOn();
    EndZebPhase(false);
}

void ZebObject::PerformPhaseSpawnGhost()
{
    MinigameToggleIcons(IconLayer::kIconsHidden);
    MinigameKillActors(m_Scene, Symbol(OBJECT_ABSTRACT_GHOST));
    // Chosen before the tutorial test, so the ghost added from the message and the one added at
    // once follow the same haunting level.
    const Symbol ghostType = GhostComponent::GetGhostTypeToSpawn(MinigameHauntingFraction(GetZebWorld()));

    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const Symbol tutorial("TUTORIAL_GHOSTTAPPING");
    if (save && !save->IsTutorialDisabled(tutorial)) {
        // The first ghost waits for the player to read about it. By then the
        // person may have left: it is found again by its id, and nothing is
        // added without it.
        const Symbol id = GetID();
        MessageBox::CreateMessage(
            Symbol("STRING_FIRST_FIRST_GHOST_APPEARS_TITLE"), Symbol("STRING_FIRST_FIRST_GHOST_APPEARS"),
            [id, ghostType](const UIButton*, uint32_t) {
                IPlacedObjectScene* placed = IPlacedObjectScene::GetCurrent();
                ISceneGame* scene = placed ? placed->GetSceneGame() : nullptr;
                IZebObject* found = scene ? scene->GetZeb(id) : nullptr;
                // A person can only have been found through the scene, so the scene is not null
                // here.
                if (ZebObject* person = found ? found->ToZebObject() : nullptr)
                    scene->AddGhost(person, ghostType);
            },
            Symbol(SOUND_UI_GENERIC_SELECTITEM));
        // Turned off as soon as the message is created, so later ghosts skip it. The phase ends
        // without waiting for the player, so what follows cannot count on the ghost being there
        // yet.
        save->DisableTutorial(tutorial);
        EndZebPhase(false);
        return;
    }
    ZebObject* ghost = m_Scene ? m_Scene->AddGhost(this, ghostType) : nullptr;
    if (!ghost || !ghost->IsType(Symbol(OBJECT_ABSTRACT_GHOST))) {
        FailZebPhase(false);
        return;
    }
    EndZebPhase(false);
}

// Unlike the doll and the ghost, the fish leaves the icons and earlier actors alone and becomes
// the action's first argument.
void ZebObject::PerformPhaseSpawnDummyFish()
{
    ZebObject* fish = m_Scene ? m_Scene->AddDummyFish(this, Symbol("OBJECT_FISH_DUMMY")) : nullptr;
    if (!fish || !fish->IsType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_FISH))) {
        FailZebPhase(false);
        return;
    }
    SetZebActionArg1(fish);
    EndZebPhase(false);
}

void ZebObject::PerformPhaseChooseDollEscape()
{
    IPlacedObjectScene* placed = IPlacedObjectScene::GetCurrent();
    std::vector<MapObject*> escapes;
    if (placed)
        placed->FindObjectsByType(Symbol(OBJECT_DOLL_ESCAPE), escapes);
    if (escapes.empty())
        return;
    // Shuffles the list so that the first usable escape is a random one. GetInt leaves out its
    // upper bound: for i = 2 it gives 0, 1 or 2, so an entry may also stay in place.
    for (size_t i = 1; i < escapes.size(); ++i) {
        const size_t j = size_t(Random::GetInt(0, int(i) + 1));
        std::swap(escapes[i], escapes[j]);
    }

    const MapObject* current = GetZebActionArg1();
    const auto* ownType = dynamic_cast<const ObjectType*>(GetObjectType());
    MapObject* chosen = nullptr;
    for (MapObject* escape : escapes) {
        // The escape that is already the target is passed over, so that a new choice leads
        // elsewhere if it can.
        if (!escape || escape == current)
            continue;
        // A slot already held on the escape is preferred; -1 means none, and then a fitting
        // interest point is looked for.
        int point = GetSlotHeldOn(escape);
        if (point == -1)
            point = escape->GetAppropriateInterestPoint(GetPos(), true, this, ownType);
        if (point == -1)
            continue;
        if (ZebCanWalkTo(escape->GetInterestPoint(point))) {
            chosen = escape;
            break;
        }
    }
    // With no reachable escape, the last of the shuffled list is taken, which may be the current
    // target.
    if (!chosen)
        chosen = escapes.back();
    if (!chosen)
        return;

    // Only a doll also gets a target tile, taken from the escape's DOLL interest point. It is
    // written before EndZebPhase, so that it is in place when the phase is over.
    if (IsType(Symbol(OBJECT_ABSTRACT_DOLL))) {
        if (ActionData* data = GetCurrentActionData()) {
            const int point = chosen->GetInterestPointWithType(Symbol(DOLL));
            data->m_ArgTile = WorldToTile(chosen->GetInterestPoint(point));
        }
    }
    SetZebActionArg1(chosen);
    EndZebPhase(false);
}

} // namespace qf::app
