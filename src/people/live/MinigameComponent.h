// The tap games of the hobby finds: a creature (a runaway doll, a leaping
// fish, a ghost) that the player taps until it is caught or gets away, and
// the choice of what a hobby finds. The creature's person owns the game,
// hands it the player's taps and calls its hooks from its phases.
#pragma once

#include "symbols/ZebSymbol.h"

namespace qf::app {

class ZebObject;
struct CollectibleItem;
struct Collection;

class MinigameComponent {
public:
    explicit MinigameComponent(int maxTaps) : m_MaxTaps(maxTaps) {}
    virtual ~MinigameComponent() = default;
    MinigameComponent(const MinigameComponent&) = delete;
    MinigameComponent& operator=(const MinigameComponent&) = delete;

    virtual bool ExceededTapLimit() const { return m_TapCount >= m_MaxTaps; }
    virtual void OnActorCaught(ZebObject* actor) = 0;
    virtual void OnActorEscape(ZebObject* actor) = 0;
    virtual bool IsTappable(ZebObject* actor) = 0;
    virtual void RemoveActor(ZebObject* actor) = 0;
    // Sees the tap count from before this tap.
    virtual void WhenTapped(ZebObject* actor) = 0;
    virtual void StartCaughtAction(ZebObject* actor) = 0;
    virtual void StartTappedAction(ZebObject* actor) = 0;

    int GetTapCount() const { return m_TapCount; }
    int GetMaxTaps() const { return m_MaxTaps; }
    // The player tapped the creature.
    void OnTapped(ZebObject* actor);

    // ---- what a hobby finds ----
    // The id of the item a hobby's phase finds; empty when none qualifies.
    static Symbol ChooseCollectible(const Symbol& hobby);
    // Whether the find shows up as a creature to catch.
    static bool ShouldCreateMinigameActor(const Symbol& hobby, const Symbol& itemId);
    // A woodworking find becomes a doll only at a community lot, when it is
    // unlocked and stands for a doll.
    static bool ShouldSpawnDoll(const CollectibleItem& item);
    // Reports a find that no creature stands for.
    static void OnCollected(const Symbol& hobby, const Symbol& itemId);
    // The item's weight in the draws: its "spawn_tickets", 1 without them,
    // never below 0.
    static int GetSpawnTickets(const CollectibleItem& item);
    // An unlocked item of the live event's sets of the hobby, drawn by its
    // tickets; empty when none qualifies.
    static Symbol DrawUnlockedByTickets(const Symbol& hobby);

protected:
    // The creature's game is over: the goals hear of it and the creature
    // leaves the scene.
    static void CompleteMinigame(ZebObject* actor);
    // Records the creature's own type as a find of the hobby.
    static void Collect(const Symbol& hobby, ZebObject* actor);
    // The objects' icons of the creature's scene come back once it is gone.
    static void ShowObjectIcons(const ZebObject& actor);

private:
    int m_TapCount = 0;
    int m_MaxTaps;
};

} // namespace qf::app
