// The tap rule shared by every creature, the choice of a hobby's find and
// the report of a find that no creature stands for.
#include "people/live/MinigameComponent.h"

#include "game/ChoiceDistribution.h"
#include "game/ISceneGame.h"
#include "game/Random.h"
#include "goals/Collectibles.h"
#include "goals/IGoalKeeper.h"
#include "people/live/ZebObject.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "world/live/IPlacedObjectScene.h"
#include "worldview/ui/IconLayer.h"

#include <vector>

namespace qf::app {

namespace {

// Null covers two cases, no current placed-object scene and a placed scene that gives no game
// scene, so callers need one check.
ISceneGame* MinigameScene()
{
    IPlacedObjectScene* placed = IPlacedObjectScene::GetCurrent();
    return placed ? placed->GetSceneGame() : nullptr;
}

// A symbol whose number is 0 is not looked up and gives null, just as a missing factory does.
const ObjectType* MinigameObjectType(const Symbol& id)
{
    const ObjectFactory* types = ObjectFactory::GetInstance();
    return types && int(id) != 0 ? types->GetObjectType(id) : nullptr;
}

} // namespace

Symbol MinigameComponent::DrawUnlockedByTickets(const Symbol& hobby)
{
    Collectibles* collectibles = Collectibles::GetInstance();
    if (!collectibles)
        return Symbol();
    const std::vector<CollectibleItem> items = collectibles->GetCollection(hobby).SelectItemsMatching(
        [](const CollectibleItem& item) { return item.IsUnlocked(); }, true);
    Random::ChoiceDistribution<Symbol> draw;
    for (const CollectibleItem& item : items)
        draw.Add(float(GetSpawnTickets(item)), item.GetID());
    // A negative slot means nothing could be drawn. It has to be caught before the cast, since -1
    // as a size_t would be a huge index.
    const int slot = draw.GetRandomSlot();
    return slot < 0 ? Symbol() : draw.GetItem(size_t(slot));
}

void MinigameComponent::OnTapped(ZebObject* actor)
{
    if (!IsTappable(actor))
        return;
    // Tested before the tap is counted, so this takes the taps that follow the catching one, and
    // the first tap of a game whose limit is 0.
    if (ExceededTapLimit()) {
        RemoveActor(actor);
        return;
    }
    // The count goes up between the hook and the second limit check. With a limit of 2, the first
    // tap is seen at 0 and answered at 1, the second is seen at 1 and caught at 2.
    WhenTapped(actor);
    ++m_TapCount;
    if (ExceededTapLimit())
        StartCaughtAction(actor);
    else
        StartTappedAction(actor);
}

int MinigameComponent::GetSpawnTickets(const CollectibleItem& item)
{
    // The hobbies' own data of an item is in its "extra" object.
    const int tickets = item.m_Extra.Get<int32_t>("spawn_tickets", 1);
    return tickets < 0 ? 0 : tickets;
}

Symbol MinigameComponent::ChooseCollectible(const Symbol& hobby)
{
    Collectibles* collectibles = Collectibles::GetInstance();
    if (hobby == Symbol(HOBBY_WOODWORKING) && collectibles) {
        IGoalKeeper* goals = IGoalKeeper::GetCurrent();
        ISceneGame* scene = MinigameScene();
        // Asked before the goals are looked at, so a scene gets this call at each woodworking
        // choice, even when the goal alone would do.
        const bool forced = scene && scene->TakeCheatForceDoll();
        if (forced || (goals && goals->HasGoal(Symbol(PARALLELGOAL_MULTISTOREY_SET1_3)))) {
            // ShouldSpawnDoll also checks the lot, so away from a community lot the list is empty
            // and even a forced doll falls through to the ticket draw. Tickets play no part here:
            // a doll with 0 tickets can be picked.
            const std::vector<CollectibleItem> dolls = collectibles->GetCollection(hobby).SelectItemsMatching(
                [](const CollectibleItem& item) { return ShouldSpawnDoll(item); }, true);
            if (!dolls.empty())
                return dolls[size_t(Random::GetInt(0, int(dolls.size())))].GetID();
        }
    }
    return DrawUnlockedByTickets(hobby);
}

// For fishing the answer is a fresh roll, so asking twice about one item can give two answers. Ask
// once per find and keep the result.
bool MinigameComponent::ShouldCreateMinigameActor(const Symbol& hobby, const Symbol& itemId)
{
    Collectibles* collectibles = Collectibles::GetInstance();
    if (!collectibles)
        return false;
    if (hobby == Symbol(HOBBY_WOODWORKING))
        return ShouldSpawnDoll(collectibles->GetCollection(hobby).GetItem(itemId));
    if (hobby == Symbol(HOBBY_FISHING)) {
        const CollectibleItem item = collectibles->GetCollection(hobby).GetItem(itemId);
        return Random::GetPercent() < item.m_Extra.Get<int32_t>("dummyfish_chance", 0);
    }
    return false;
}

bool MinigameComponent::ShouldSpawnDoll(const CollectibleItem& item)
{
    ISceneGame* scene = MinigameScene();
    if (!scene || !scene->IsPlayerAtCommunityLot() || !item.IsUnlocked())
        return false;
    const IObjectType* type = item.GetLinkedObject();
    return type && type->IsType(Symbol(OBJECT_ABSTRACT_DOLL));
}

void MinigameComponent::OnCollected(const Symbol& hobby, const Symbol& itemId)
{
    if (Collectibles* collectibles = Collectibles::GetInstance())
        collectibles->ItemCollected(hobby, MinigameObjectType(itemId), Collectibles::FOUND_IN_PLAY);
}

// The goal check reads the type from the actor, so it comes before the scene is told to kill it.
void MinigameComponent::CompleteMinigame(ZebObject* actor)
{
    if (IGoalKeeper* goals = IGoalKeeper::GetCurrent())
        goals->CheckGoalComplete(dynamic_cast<const ObjectType*>(actor->GetObjectType()), GoalType::CompleteMinigame);
    if (ISceneGame* scene = actor->GetScene())
        scene->KillZeb(actor);
}

void MinigameComponent::Collect(const Symbol& hobby, ZebObject* actor)
{
    if (Collectibles* collectibles = Collectibles::GetInstance())
        collectibles->ItemCollected(hobby, dynamic_cast<const ObjectType*>(actor->GetObjectType()),
                                    Collectibles::FOUND_IN_PLAY);
}

// Uses the actor's own scene, not the current one. Without a scene or an icon layer the icons stay
// as they are.
void MinigameComponent::ShowObjectIcons(const ZebObject& actor)
{
    const IPlacedObjectScene* scene = actor.GetPlacedObjectScene();
    if (IconLayer* icons = scene ? scene->GetIconLayer() : nullptr)
        icons->ToggleMapObjectIcons(IconLayer::kIconsEnabled);
}

} // namespace qf::app
