// The hobby mini-games' phases: they spawn the game's actor (a doll, a
// ghost, a dummy fish) beside the person, choose where it goes, and report
// what was collected, the dive's medal among it.
#include "people/live/ZebMinigames.h"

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

// Does nothing when the person has no placed scene or the scene has no icon layer, so the spawn
// phases go on without icons instead of failing.
void MinigameToggleIcons(const ZebObject& person, int state)
{
    const IPlacedObjectScene* placed = person.GetPlacedObjectScene();
    if (IconLayer* icons = placed ? placed->GetIconLayer() : nullptr)
        icons->ToggleMapObjectIcons(state);
}

// Removes every actor of the type the lot already has, so that at most one
// of the kind exists.
void MinigameKillActors(const ZebObject& person, const Symbol& type)
{
    // Both views of the scene are needed: the placed one lists the actors, the game one removes
    // them.
    ISceneGame* scene = person.GetScene();
    IPlacedObjectScene* placed = person.GetPlacedObjectScene();
    if (!scene || !placed)
        return;
    for (IZebObject* other : placed->GetActiveZebObjects()) {
        ZebObject* actor = other ? other->ToZebObject() : nullptr;
        // IsType matches a type's descendants too, so passing an abstract type such as
        // OBJECT_ABSTRACT_DOLL catches dolls of every concrete type.
        if (actor && actor->IsType(type))
            scene->KillZeb(actor);
    }
}

// The house's haunted level over its cap; a world without a house counts
// as level 1.
float MinigameHauntingFraction(const ZebWorld* world)
{
    const House* house = world ? world->GetHouse().get() : nullptr;
    const float level = house ? float(house->GetHauntedLevel()) : 1.0f;
    // Both sides are floats, or a level below the cap would divide to 0. If the cap were 10, level
    // 3 would give 0.3. The result is not clamped here, so a level above the cap gives more than
    // 1.
    return level / float(Tweaks::MAX_HAUNTED_CAP);
}

} // namespace

void ZebMinigames::Begin(const Phase& phase)
{
    // May be null when no action is current; the cases below then skip storing into it and report
    // an empty symbol.
    ActionData* data = m_Person.GetCurrentActionData();
    const Symbol hobby = phase.LookupExtra<Symbol>("hobby_id", Symbol());
    IPlacedObjectScene* placed = m_Person.GetPlacedObjectScene();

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
        // A target is stored only when one was found, and it is stored before the phase ends, so
        // whatever runs next already finds it in the action's first argument.
        if (!entrance) {
            m_Person.FailZebPhase(false);
            return;
        }
        m_Person.SetZebActionArg1(entrance);
        m_Person.EndZebPhase(false);
        return;
    }
    case PHASE_CHOOSE_DOLL_ESCAPE:
        PerformPhaseChooseDollEscape();
        return;
    case PHASE_FINDGHOSTOBJECT: {
        ISceneGame* scene = m_Person.GetScene();
        MapObject* object = scene ? scene->FindRandomObjectForGhostHunt(&m_Person) : nullptr;
        if (!object) {
            m_Person.FailZebPhase(false);
            return;
        }
        m_Person.SetZebActionArg1(object);
        m_Person.EndZebPhase(false);
        return;
    }
    case PHASE_CHOOSE_MINIGAME_OBJECT: {
        const Symbol collectible = MinigameComponent::ChooseCollectible(hobby);
        // The choice is kept in m_Arg4 because later phases of the same action read it there:
        // PerformPhaseSpawnDoll takes it as the doll's type and PHASE_MINIGAME_OBJECT_COLLECTED
        // reports it.
        if (data)
            data->m_Arg4 = collectible;
        // When this collectible needs no actor, the icons are switched on and the phase simply
        // ends. Otherwise control jumps to the phase named by this phase's label.
        if (!MinigameComponent::ShouldCreateMinigameActor(hobby, collectible)) {
            MinigameToggleIcons(m_Person, IconLayer::kIconsEnabled);
            m_Person.EndZebPhase(false);
            return;
        }
        // Without a label to go to the phase keeps running.
        m_Person.JumpToLabeledPhase(phase.GetLabel());
        return;
    }
    case PHASE_MINIGAME_OBJECT_COLLECTED:
        MinigameComponent::OnCollected(hobby, data ? data->m_Arg4 : Symbol());
        m_Person.EndZebPhase(false);
        return;
    case PHASE_DIVE_NORMAL:
        // An ordinary dive brings up nothing. Clearing the argument keeps an earlier medal from
        // being reported by PHASE_AWARD_DIVING_MEDAL, which reads the same field.
        if (data)
            data->m_Arg4 = Symbol();
        m_Person.PlayDivingAnimations(Symbol());
        return;
    case PHASE_DIVE_SPECIAL: {
        // A medal forced for debugging takes the place of the random choice; when none is forced
        // the symbol is empty and the collectible is chosen as usual.
        const Symbol forced = DivingHobby::GetDebugForceMedal();
        const Symbol medal =
            forced.IsEmpty() ? MinigameComponent::ChooseCollectible(Symbol(HOBBY_DIVING)) : forced;
        if (data)
            data->m_Arg4 = medal;
        // The phase is not ended here, unlike in the cases that finish at once.
        m_Person.PlayDivingAnimations(medal);
        return;
    }
    case PHASE_AWARD_DIVING_MEDAL:
        // The hobby is fixed to diving here, so the phase needs no hobby_id of its own.
        MinigameComponent::OnCollected(Symbol(HOBBY_DIVING), data ? data->m_Arg4 : Symbol());
        m_Person.EndZebPhase(false);
        return;
    default:
        m_Person.FailZebPhase(false);
        return;
    }
}

void ZebMinigames::PerformPhaseSpawnDoll()
{
    const ActionData* data = m_Person.GetCurrentActionData();
    const Symbol dollType = data ? data->m_Arg4 : Symbol();
    // Checked before anything is changed: without a chosen doll type the icons stay as they were
    // and dolls already on the lot are kept.
    if (dollType.IsEmpty()) {
        m_Person.FailZebPhase(true);
        return;
    }
    MinigameToggleIcons(m_Person, IconLayer::kIconsHidden);
    MinigameKillActors(m_Person, Symbol(OBJECT_ABSTRACT_DOLL));
    PerformPhaseSpawnDollFinish(dollType);
}

void ZebMinigames::PerformPhaseSpawnDollFinish(const Symbol& dollType)
{
    ZebObject* doll = m_Person.GetScene() ? m_Person.GetScene()->AddDoll(&m_Person, dollType) : nullptr;
    // The added actor must really be a doll; a type from the data that makes something else fails
    // the phase.
    if (!doll || !doll->IsType(Symbol(OBJECT_ABSTRACT_DOLL))) {
        m_Person.FailZebPhase(false);
        return;
    }
    IPlacedObjectScene* placed = m_Person.GetPlacedObjectScene();
    // The siren is optional: a lot without one still completes the spawn.
    if (MapObject* siren = placed ? placed->FindFirstObjectOfType(Symbol(OBJECT_COMMUNITY_CENTER_SIREN)) : nullptr)
        siren->TurnOn();
    m_Person.EndZebPhase(false);
}

void ZebMinigames::PerformPhaseSpawnGhost()
{
    MinigameToggleIcons(m_Person, IconLayer::kIconsHidden);
    MinigameKillActors(m_Person, Symbol(OBJECT_ABSTRACT_GHOST));
    const Symbol ghostType = GhostComponent::GetGhostTypeToSpawn(MinigameHauntingFraction(m_Person.GetZebWorld()));

    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const Symbol tutorial("TUTORIAL_GHOSTTAPPING");
    // Only a player whose save still has this tutorial open takes the delayed route; without a
    // save the ghost is added at once.
    if (save && !save->IsTutorialDisabled(tutorial)) {
        // The first ghost waits for the player to read about it. By then the
        // person may have left: it is found again by its id, and nothing is
        // added without it.
        const Symbol id = m_Person.GetID();
        MessageBox::CreateMessage(
            Symbol("STRING_FIRST_FIRST_GHOST_APPEARS_TITLE"), Symbol("STRING_FIRST_FIRST_GHOST_APPEARS"),
            [id, ghostType](const UIButton*, uint32_t) {
                IPlacedObjectScene* placed = IPlacedObjectScene::GetCurrent();
                ISceneGame* scene = placed ? placed->GetSceneGame() : nullptr;
                IZebObject* found = scene ? scene->GetZeb(id) : nullptr;
                if (ZebObject* person = found ? found->ToZebObject() : nullptr)
                    scene->AddGhost(person, ghostType);
            },
            Symbol(SOUND_UI_GENERIC_SELECTITEM));
        // Closed right away rather than when the message is dismissed, so another spawn meanwhile
        // adds its ghost directly and shows no second message. The phase also ends now, before the
        // ghost exists.
        save->DisableTutorial(tutorial);
        m_Person.EndZebPhase(false);
        return;
    }
    ZebObject* ghost = m_Person.GetScene() ? m_Person.GetScene()->AddGhost(&m_Person, ghostType) : nullptr;
    if (!ghost || !ghost->IsType(Symbol(OBJECT_ABSTRACT_GHOST))) {
        m_Person.FailZebPhase(false);
        return;
    }
    m_Person.EndZebPhase(false);
}

void ZebMinigames::PerformPhaseSpawnDummyFish()
{
    ISceneGame* scene = m_Person.GetScene();
    ZebObject* fish = scene ? scene->AddDummyFish(&m_Person, Symbol("OBJECT_FISH_DUMMY")) : nullptr;
    if (!fish || !fish->IsType(Symbol(OBJECT_ABSTRACT_AUTONOMOUS_FISH))) {
        m_Person.FailZebPhase(false);
        return;
    }
    // The fish becomes the action's target, so it is stored before the phase ends.
    m_Person.SetZebActionArg1(fish);
    m_Person.EndZebPhase(false);
}

void ZebMinigames::PerformPhaseChooseDollEscape()
{
    IPlacedObjectScene* placed = m_Person.GetPlacedObjectScene();
    std::vector<MapObject*> escapes;
    if (placed)
        placed->FindObjectsByType(Symbol(OBJECT_DOLL_ESCAPE), escapes);
    if (escapes.empty())
        return;
    // Shuffles the list, so that the first acceptable escape found below is a random one and not
    // always the first on the lot.
    for (size_t i = 1; i < escapes.size(); ++i) {
        const size_t j = size_t(Random::GetInt(0, int(i) + 1));
        std::swap(escapes[i], escapes[j]);
    }

    // The escape the person is already heading for is skipped in the search, so that a new choice
    // normally leads somewhere else.
    const MapObject* current = m_Person.GetZebActionArg1();
    const auto* ownType = dynamic_cast<const ObjectType*>(m_Person.GetObjectType());
    MapObject* chosen = nullptr;
    for (MapObject* escape : escapes) {
        if (!escape || escape == current)
            continue;
        // A slot the person already holds on the escape is used again; only without one (-1) is a
        // suitable interest point looked up from where the person stands.
        int point = m_Person.GetSlotHeldOn(escape);
        if (point == -1)
            point = escape->GetAppropriateInterestPoint(m_Person.GetPos(), true, &m_Person, ownType);
        if (point == -1)
            continue;
        if (m_Person.ZebCanWalkTo(escape->GetInterestPoint(point))) {
            chosen = escape;
            break;
        }
    }
    // With no other escape within reach, the last of the shuffled list is taken without a walking
    // test. If the lot has a single escape and it is the current target, that one is chosen again.
    if (!chosen)
        chosen = escapes.back();
    if (!chosen)
        return;

    // A doll also gets the tile of the escape's doll interest point, written before the phase ends
    // so that the next phase can use it.
    if (m_Person.IsType(Symbol(OBJECT_ABSTRACT_DOLL))) {
        if (ActionData* data = m_Person.GetCurrentActionData()) {
            const int point = chosen->GetInterestPointWithType(Symbol(DOLL));
            data->m_ArgTile = WorldToTile(chosen->GetInterestPoint(point));
        }
    }
    m_Person.SetZebActionArg1(chosen);
    m_Person.EndZebPhase(false);
}

} // namespace qf::app
