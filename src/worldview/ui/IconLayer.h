// The layer of icons drawn over the world (people's and objects' icons) as
// the game reaches it so far: it keeps the object-icon state it was given;
// the world view's icon work fills in the rest, until then it does nothing.
#pragma once

#include "game/TimeValue.h"
#include "vectormath/Point3.h"

#include <functional>
#include <string>
#include <vector>

namespace Vectormath::Aos {
class Point3;
}

namespace qf::app {

class Action;
class ConstructionProgressIcon;
class MapObject;
class Symbol;
class TownCarObject;
class ZebObject;

class IconLayer {
public:
    // The object icons' states.
    static constexpr int kIconsEnabled = 0;
    static constexpr int kIconsHidden = 1;

    IconLayer() = default;
    virtual ~IconLayer();

    // Shows (kIconsEnabled) or hides (kIconsHidden) every object icon; the
    // state an icon added later starts in. An equal state changes nothing.
    virtual void ToggleMapObjectIcons(int state);
    int GetMapObjectIconState() const { return m_MapObjectIconState; }

    // The world view's icon work builds the icons themselves; until then the
    // calls below do nothing.
    // Removes every icon at the end of a game scene.
    virtual void ClearIcons() {}
    // Asks every icon to refresh itself.
    virtual void Refresh() {}
    // Removes the icons shown for the object's actions.
    virtual void RemoveObjectActionEffects(MapObject* object) { (void)object; }
    // ---- goals: the use-object prompts of tutorial goals ----
    // Shows the prompt to use the object for the action.
    virtual void AddObjectActionEffect(MapObject* object, const Symbol& actionId)
    {
        (void)object;
        (void)actionId;
    }
    // Removes every use-object prompt shown.
    virtual void RemoveAllObjectActionEffects() {}
    // ---- end goals ----
    // Removes the progress bar shown while the person is busy.
    virtual void RemoveBusyEffect(const ZebObject* zeb) { (void)zeb; }
    // ---- queue: the object-action prompts while a person's action runs ----
    // Hides every object-action effect shown for the action (empty: all).
    virtual void HideObjectActionEffects(const Symbol& actionId) { (void)actionId; }
    // Shows every object-action effect again and resets its pressed state.
    virtual void ShowObjectActionEffects() {}
    // Dismisses every effect widget shown over the object.
    virtual void RemoveMapObjectEffect(const MapObject* object) { (void)object; }
    // Shows the meal-ready icon over the stove with the meal's icon.
    virtual void AddMealReadyEffect(MapObject* object, const std::string& iconPath)
    {
        (void)object;
        (void)iconPath;
    }

    // ---- Town cars' reward bubbles (town roads) ----
    // A tappable bubble over a car, kept until tapped; the icon work shows it
    // and lets it go at its timeout.
    struct CarPrize {
        TownCarObject* m_Car = nullptr;
        TimeValue m_Timeout;
    };
    using CarPrizeTap = std::function<void(TownCarObject*)>;
    // Adds the car's bubble; its tap calls the handler the car gave.
    virtual void AddCarPrize(TownCarObject* car, const TimeValue& timeout);
    void SetCarPrizeTapHandler(CarPrizeTap tap) { m_CarPrizeTap = std::move(tap); }
    const std::vector<CarPrize>& GetCarPrizes() const { return m_CarPrizes; }
    // Taps the bubble at the index: removes it and calls the handler; false
    // for an index without a bubble.
    bool TapCarPrize(size_t index);
    // Drops the car's bubbles (the car is going).
    void RemoveCarPrizes(const TownCarObject* car);
    // -- Floating values and the censor patch (declared for the world's
    // objects; the world view's icon work draws them) --
    // A floating value of money, lifestyle points or experience rising at
    // the position over the object (which may be null); `index` keys the
    // value among the object's others.
    virtual void AddMoneyEffect(const MapObject* object, const Vectormath::Aos::Point3& position, int amount,
                                int index)
    {
        (void)object;
        (void)position;
        (void)amount;
        (void)index;
    }
    virtual void AddLifeStylePointEffect(const MapObject* object, const Vectormath::Aos::Point3& position,
                                         int amount, int index)
    {
        (void)object;
        (void)position;
        (void)amount;
        (void)index;
    }
    virtual void AddXPEffect(const MapObject* object, const Vectormath::Aos::Point3& position, int amount, int index)
    {
        (void)object;
        (void)position;
        (void)amount;
        (void)index;
    }
    // ---- Town-map buildings and the letterbox (the icon work draws them) ----
    // A floating amount of the third currency (a building's revenue, the
    // letterbox's daily reward).
    virtual void AddCurrency3Effect(const MapObject* object, const Vectormath::Aos::Point3& position, int amount,
                                    int index)
    {
        (void)object;
        (void)position;
        (void)amount;
        (void)index;
    }
    // The portrait of the object's owner over it.
    virtual void AddOwnerPortrait(MapObject* object) { (void)object; }
    // Removes the person's censor patch at once, when it has one.
    virtual void RemoveCensor(const ZebObject* zeb) { (void)zeb; }
    // ---- animation: a censor patch that follows the person ----
    virtual void AddCensor(const ZebObject* zeb) { (void)zeb; }
    // ---- What the placed object's context menu and the garden show ----
    // The action-effect icons over an object (a busy person was tapped at
    // it, or a plant was harvested).
    virtual void ShowObjectActionEffectsOn(MapObject* object) { (void)object; }

    // ---- Garden plants' fruit-ready icons and action effects (the world
    // view's icon work draws them) ----
    // The fruit-ready icon of a plant slot; removing it sells that plant.
    virtual void AddFruitReadyEffect(MapObject* object, int slot)
    {
        (void)object;
        (void)slot;
    }
    // Removes every fruit-ready icon of the object.
    virtual void RemoveFruitEffects(MapObject* object) { (void)object; }

    // ---- Meals, the cot, the letterbox and currency-3 values (the world
    // view's icon work draws them; until then nothing is shown) ----
    // The cot's infant icon; null when none is made.
    virtual ConstructionProgressIcon* AddInfantIcon(MapObject* object)
    {
        (void)object;
        return nullptr;
    }
    // The waiting daily mail shown or hidden (the owner's portrait over the
    // letterbox is the town-map buildings' AddOwnerPortrait).
    virtual void ShowDailyMailEffect() {}
    virtual void HideDailyMailEffect() {}

    // ---- phases: what a person's phases show over it (the world view's
    // icon work draws them; until then nothing is shown) ----
    // A speech bubble with the icon, or with the action's icon, above the
    // person for the given seconds.
    virtual void AddSpeech(const Symbol& icon, const ZebObject* zeb, float seconds, float delay)
    {
        (void)icon;
        (void)zeb;
        (void)seconds;
        (void)delay;
    }
    virtual void AddSpeech(const Action& action, const ZebObject* zeb, float seconds)
    {
        (void)action;
        (void)zeb;
        (void)seconds;
    }
    // The icon over a pet waiting for a tap during its action, and its
    // removal.
    virtual void AddPetActionIcon(ZebObject* zeb, const Symbol& action)
    {
        (void)zeb;
        (void)action;
    }
    virtual void RemovePetActionIcon(ZebObject* zeb) { (void)zeb; }
    // A tappable hobby icon over the object for the person's action.
    virtual void AddHobbyReadyIcon(MapObject* object, ZebObject* zeb, const Symbol& action)
    {
        (void)object;
        (void)zeb;
        (void)action;
    }
    // The fashion slot machine over the person, spinning at the speed; and
    // whether the person already has one.
    virtual void AddPlayerSlotMachineEffect(ZebObject* zeb, float spinSpeed)
    {
        (void)zeb;
        (void)spinSpeed;
    }
    virtual bool HasPlayerSlotMachineEffect(const ZebObject* zeb) const
    {
        (void)zeb;
        return false;
    }

    // ---- relationships and company ----
    // A plus, heart or minus response floating above the person for the
    // seconds given (the heart's count picks its size); the world view's
    // icon work draws them, until then they show nothing.
    virtual void AddPlus(const ZebObject* zeb, int amount, float seconds)
    {
        (void)zeb;
        (void)amount;
        (void)seconds;
    }
    virtual void AddHeart(const ZebObject* zeb, int count, float seconds)
    {
        (void)zeb;
        (void)count;
        (void)seconds;
    }
    virtual void AddMinus(const ZebObject* zeb, int amount, float seconds)
    {
        (void)zeb;
        (void)amount;
        (void)seconds;
    }
    // ---- end relationships and company ----

    // ---- money, experience and rewards: what a person's rewards show over
    // it (the world view's icon work draws them; until then nothing is
    // shown) ----
    // A floating ghost over a haunted object build mode places or moves.
    virtual void AddSpookyEffect(const MapObject* object, const Vectormath::Aos::Point3& position)
    {
        (void)object;
        (void)position;
    }
    // A floating value of hobby skill gained, rising at the position.
    virtual void AddHobbySkillEffect(const MapObject* object, const Vectormath::Aos::Point3& position, float amount,
                                     int index)
    {
        (void)object;
        (void)position;
        (void)amount;
        (void)index;
    }
    // The effect over a person whose action was cancelled, or completed at
    // once.
    virtual void AddCancelActionEffect(const ZebObject* zeb) { (void)zeb; }
    virtual void AddQuickCompleteEffect(const ZebObject* zeb) { (void)zeb; }
    // ---- end money, experience and rewards ----

    // ---- context menu and interface hooks (the world view's icon work
    // draws them; until then nothing is shown) ----
    // The busy bar over a person occupied with an action.
    virtual void AddBusyEffect(const ZebObject* zeb) { (void)zeb; }
    // Removes the fashion slot machine from the person.
    virtual void RemovePlayerSlotMachineEffect(const ZebObject* zeb) { (void)zeb; }
    // ---- end context menu and interface hooks ----

private:
    int m_MapObjectIconState = kIconsEnabled;
    std::vector<CarPrize> m_CarPrizes;
    CarPrizeTap m_CarPrizeTap;
};

} // namespace qf::app
