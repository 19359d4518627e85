// The hobby mini-games' creatures (ghosts, dolls, dummy fish): the part of a
// person that runs its creature's game. The hobby mini-games work builds
// what each creature does; until then each keeps to the calls people make.
#pragma once

#include "symbols/ZebSymbol.h"

#include <vector>

namespace qf::app {

class ZebObject;

class MinigameComponent {
public:
    explicit MinigameComponent(ZebObject* owner) : m_Owner(owner) {}
    virtual ~MinigameComponent() = default;
    MinigameComponent(const MinigameComponent&) = delete;
    MinigameComponent& operator=(const MinigameComponent&) = delete;

    ZebObject* GetOwner() const { return m_Owner; }
    // The action the creature runs around with when it enters the lot;
    // empty for none.
    virtual Symbol GetRunaroundAction(ZebObject* person) const
    {
        (void)person;
        return Symbol();
    }
    // The player's person caught the creature, or it escaped: kept, in
    // order, until the mini-games react.
    virtual void OnActorCaught(ZebObject* person) { m_Caught.push_back(person); }
    virtual void OnActorEscape(ZebObject* person) { m_Escaped.push_back(person); }
    // ---- context menu and interface hooks ----
    // A tap on the creature's person; the mini-games fill what it does.
    virtual void OnTapped(ZebObject* person) { (void)person; }
    const std::vector<ZebObject*>& GetCaught() const { return m_Caught; }
    const std::vector<ZebObject*>& GetEscaped() const { return m_Escaped; }

    // ---- the hobbies' collectibles, as people's mini-game phases ask ----
    // The hobby mini-games work fills these: the collectible of the hobby's
    // next game (none yet), whether that game needs an actor (none yet), and
    // the record of a collected item (nothing recorded yet).
    static Symbol ChooseCollectible(const Symbol& hobby)
    {
        (void)hobby;
        return Symbol();
    }
    static bool ShouldCreateMinigameActor(const Symbol& hobby, const Symbol& collectible)
    {
        (void)hobby;
        (void)collectible;
        return false;
    }
    static void OnCollected(const Symbol& hobby, const Symbol& collectible)
    {
        (void)hobby;
        (void)collectible;
    }

private:
    ZebObject* m_Owner;
    std::vector<ZebObject*> m_Caught;
    std::vector<ZebObject*> m_Escaped;
};

class GhostComponent : public MinigameComponent {
public:
    using MinigameComponent::MinigameComponent;
    // ---- walking: the ghost's pace ----
    // The factor on the ghost's tuned move speed; 1 until the hunting game
    // sets its pace by the taps so far.
    virtual float GetMovementSpeed() const { return 1.0f; }
    // ---- end walking ----
    // The ghost of a haunting fraction (the house's haunted level over its
    // cap); the hobby mini-games work fills it, until then none.
    static Symbol GetGhostTypeToSpawn(float hauntingFraction)
    {
        (void)hauntingFraction;
        return Symbol();
    }
};

class DollComponent : public MinigameComponent {
public:
    using MinigameComponent::MinigameComponent;
    // Starts the doll's end of its run-around.
    virtual void StartDollFinishAction(ZebObject* person) { (void)person; }
};

class FishyComponent : public MinigameComponent {
public:
    using MinigameComponent::MinigameComponent;
};

} // namespace qf::app
