// The layer of icons drawn over the world (people's and objects' icons) as
// the game reaches it so far: it keeps the object-icon state it was given;
// the world view's icon work fills in the rest, until then it does nothing.
#pragma once

#include "data/IconManager.h"
#include "game/TimeValue.h"
#include "toolkit/LayoutLayer.h"
#include "vectormath/Point3.h"
#include "worldview/ui/WorldObjectRef.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qf::app {

class Action;
class BusyZebProgressWidget;
class ClickableWorldspaceWidget;
class ConstructionProgressIcon;
class FloatyValueWidget;
class MapObject;
class Symbol;
class TownCarObject;
class WorldspacePortraitIcon;
class WorldspaceWidget;
class ZebObject;

// Orders nodes by the vertical centre of their bounds (top plus half the
// height, as an integer); strictly smaller first.
struct IconLayerComparator {
    bool operator()(const scene2d_new::NodePtr& a, const scene2d_new::NodePtr& b) const;
};

class IconLayer : public LayoutLayer {
public:
    // How object icons are shown.
    enum MapObjectIconState : int {
        ICONS_ENABLED = 0,
        ICONS_MINIGAMES_DISABLED = 1,
        ICONS_HIDDEN = 2,
    };
    static constexpr int kIconsEnabled = ICONS_ENABLED;
    static constexpr int kIconsMinigamesDisabled = ICONS_MINIGAMES_DISABLED;
    static constexpr int kIconsHidden = ICONS_HIDDEN;
    // No frame moves the icons by more than this.
    static constexpr int32_t kMaxFrameMilliseconds = 33;
    // The notification flag that holds the layer back.
    static constexpr int32_t kInactiveNotificationFlag = 0x100;

    // A goal prompt over an object.
    struct ObjectActionData {
        Symbol m_ActionID;
        std::shared_ptr<ClickableWorldspaceWidget> m_Widget;
        const MapObject* GetMapObject() const;
    };

    IconLayer();
    ~IconLayer() override;

    bool OnUpdate(const Timestep& timestep) override;

    const IconManager& GetIconManager() const { return m_IconManager; }
    // A game scene exists and no notification with flag 0x100 is shown.
    bool IsActive() const;
    // Asks every icon to refresh itself (only while active).
    virtual void Refresh();
    // Removes every icon at the end of a game scene.
    virtual void ClearIcons();

    // ---- Per frame (parts of OnUpdate) ----
    void UpdateQueue();
    void RemoveDeadNodes(const scene2d_new::NodePtr& node);

    // ---- Adding and removing icons ----
    // Queues the widget to show once no other node of the person is shown.
    void AddToQueue(const std::shared_ptr<WorldspaceWidget>& widget, const ZebObject* zeb);
    // Plays the widget's dismiss clip, then runs onDone.
    void DismissIcon(const std::shared_ptr<WorldspaceWidget>& widget, std::function<void()> onDone);
    void RemoveMapObjectEffectWidget(const std::shared_ptr<WorldspaceWidget>& widget);
    // The object's icon becomes the widget (the former one is dismissed).
    void AddMapObjectEffectWidget(const MapObject* object, const std::shared_ptr<WorldspaceWidget>& widget);
    // Dismisses the object's icon, if any.
    virtual void RemoveMapObjectEffect(const MapObject* object);
    bool HasEffect(const MapObject* object) const;
    // Applies the state to every object icon; an equal state changes nothing.
    virtual void ToggleMapObjectIcons(int state);
    int GetMapObjectIconState() const { return m_MapObjectIconState; }

    // ---- Screenshots: busy bars hide for the picture ----
    void PrepareScreenshot();
    void CleanupScreenshot();

    // ---- Floating values ----
    // The value's layout, rising as long as its "FLOAT" clip; empty when the
    // layout cannot be made.
    std::shared_ptr<FloatyValueWidget> CreateFloatyValue(const CString& layout);
    // A value of the type (1 to 5) over the object; empty otherwise.
    std::shared_ptr<FloatyValueWidget> CreateEffect(int32_t type, const MapObject* object, int32_t amount,
                                                    bool platinum);
    // A value over the person, summed into a pending one of the same type.
    void AddEffect(int32_t type, const ZebObject* zeb, int32_t amount);
    void AddMoneyEffect(const ZebObject* zeb, int amount);
    void AddXPEffect(const ZebObject* zeb, int amount);
    void AddLifeStylePointEffect(const ZebObject* zeb, int amount);
    void AddCurrency3Effect(const ZebObject* zeb, int amount);
    // The skill gain times 100, truncated, with the hobby's icon.
    void AddHobbySkillEffect(const ZebObject* zeb, float skillGain);
    // Values at a point over an object (which may be null); never summed.
    virtual void AddMoneyEffect(const MapObject* object, const Vectormath::Aos::Point3& position, int amount,
                                int index);
    virtual void AddLifeStylePointEffect(const MapObject* object, const Vectormath::Aos::Point3& position,
                                         int amount, int index);
    virtual void AddXPEffect(const MapObject* object, const Vectormath::Aos::Point3& position, int amount, int index);
    virtual void AddCurrency3Effect(const MapObject* object, const Vectormath::Aos::Point3& position, int amount,
                                    int index);
    // A ghost rising over a newly placed object.
    virtual void AddSpookyEffect(const MapObject* object, const Vectormath::Aos::Point3& position);
    std::shared_ptr<FloatyValueWidget> FindPendingFloatyValueWidget(int32_t type, const MapObject* object) const;
    std::shared_ptr<FloatyValueWidget>
    FindActiveFloatyValueWidgetMatching(const std::shared_ptr<FloatyValueWidget>& value) const;

    // ---- The tables (read by tests and the screenshot pair) ----
    const std::vector<std::shared_ptr<WorldspaceWidget>>& GetDisplayQueue() const { return m_DisplayQueue; }
    const std::vector<std::shared_ptr<FloatyValueWidget>>& GetPendingFloatyValues() const
    {
        return m_PendingFloatyValues;
    }
    std::shared_ptr<WorldspaceWidget> GetMapObjectEffect(const MapObject* object) const;
    std::shared_ptr<BusyZebProgressWidget> GetBusyEffect(const ZebObject* zeb) const;
    // The person's busy bar (the icons over people set it).
    void SetBusyEffectWidget(const ZebObject* zeb, const std::shared_ptr<BusyZebProgressWidget>& widget);
    void AddQuickFinishEffect(const std::shared_ptr<WorldspaceWidget>& widget);
    size_t GetQuickFinishEffectCount() const { return m_QuickFinishEffects.size(); }
    void AddObjectActionData(const ObjectActionData& data) { m_ObjectActionEffects.push_back(data); }
    size_t GetObjectActionEffectCount() const { return m_ObjectActionEffects.size(); }
    void AddFruitEffectWidget(const MapObject* object, const std::shared_ptr<ClickableWorldspaceWidget>& widget);
    size_t GetFruitEffectCount(const MapObject* object) const;
    const std::shared_ptr<WorldspacePortraitIcon>& GetMailboxPortrait() const { return m_MailboxPortrait; }
    void SetMailboxPortrait(const std::shared_ptr<WorldspacePortraitIcon>& icon) { m_MailboxPortrait = icon; }
    // Whether the layer's tables and its root's children agree: every table
    // widget of a living object is a child or waiting (a check for tests).
    bool TablesAgreeWithChildren() const;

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
    virtual void RemoveBusyEffect(const ZebObject* zeb);
    // ---- queue: the object-action prompts while a person's action runs ----
    // Hides every object-action effect shown for the action (empty: all).
    virtual void HideObjectActionEffects(const Symbol& actionId) { (void)actionId; }
    // Shows every object-action effect again and resets its pressed state.
    virtual void ShowObjectActionEffects() {}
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
    // ---- Town-map buildings and the letterbox (the icon work draws them) ----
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
    template <class TObject, class TWidget>
    struct Entry {
        WorldObjectRef<TObject> m_Object;
        std::shared_ptr<TWidget> m_Widget;
    };
    template <class TObject, class TWidget>
    using Table = std::unordered_map<const TObject*, Entry<TObject, TWidget>>;

    // Applies the icon state to one object icon.
    void ApplyIconState(WorldspaceWidget& widget) const;
    // Drops the entries whose object is gone, with their widgets.
    void DropEntriesOfGoneObjects();
    // Whether one of the root's children is a dead world-space widget.
    bool HasDeadChild();
    // Appends a value over an object to the pending list.
    void AddPointEffect(int32_t type, const MapObject* object, const Vectormath::Aos::Point3& position, int amount,
                        int key);

    IconManager m_IconManager;
    std::vector<std::shared_ptr<WorldspaceWidget>> m_DisplayQueue;
    std::vector<std::shared_ptr<FloatyValueWidget>> m_PendingFloatyValues;
    Table<ZebObject, BusyZebProgressWidget> m_BusyEffects;
    Table<ZebObject, WorldspaceWidget> m_Censors;
    Table<MapObject, WorldspaceWidget> m_MapObjectEffects;
    std::unordered_map<const MapObject*, Entry<MapObject, std::vector<std::shared_ptr<ClickableWorldspaceWidget>>>>
        m_FruitEffects;
    std::vector<std::shared_ptr<WorldspaceWidget>> m_QuickFinishEffects;
    std::vector<ObjectActionData> m_ObjectActionEffects;
    std::shared_ptr<WorldspacePortraitIcon> m_MailboxPortrait;
    int m_MapObjectIconState = ICONS_ENABLED;
    std::vector<CarPrize> m_CarPrizes;
    CarPrizeTap m_CarPrizeTap;
    // The root's children as world-space widgets (null for other nodes), so
    // the frame's dead test needs no type check per child. It holds while the
    // children are the same nodes in the same order: each is matched by its
    // pointer and its ownership block, which the weak pointer keeps from
    // being reused by a later node.
    struct ChildKind {
        std::weak_ptr<scene2d_new::Node> m_Node;
        const scene2d_new::Node* m_Raw = nullptr;
        const WorldspaceWidget* m_Widget = nullptr;
    };
    std::vector<ChildKind> m_ChildKinds;
};

} // namespace qf::app
