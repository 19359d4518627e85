// The layer of icons drawn over the world: floating values, bubbles, busy
// bars and tappable icons over people and placed objects, with the tables
// that tie each icon to its person or object.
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
    size_t GetFruitEffectCount(const MapObject* object) const;
    const std::shared_ptr<WorldspacePortraitIcon>& GetMailboxPortrait() const { return m_MailboxPortrait; }
    void SetMailboxPortrait(const std::shared_ptr<WorldspacePortraitIcon>& icon) { m_MailboxPortrait = icon; }
    // Whether the layer's tables and its root's children agree: every table
    // widget of a living object is a child or waiting (a check for tests).
    bool TablesAgreeWithChildren() const;

    // ---- Icons over people ----
    // A tappable icon over the object that opens its interaction menu for
    // the person; empty when the object is null, the layout is missing or
    // the object has no model. The caller anchors and adds it.
    std::shared_ptr<ClickableWorldspaceWidget> AddGenericObjectIcon(const MapObject* object, const ZebObject* zeb,
                                                                    const CString& layout);
    // A speech bubble with the icon above the person for the given seconds,
    // raised by the height offset; or with a random icon for an action.
    virtual void AddSpeech(const Symbol& icon, const ZebObject* zeb, float seconds, float heightOffset);
    virtual void AddSpeech(const Action& action, const ZebObject* zeb, float seconds);
    // A plus, minus or heart response over the person for the seconds
    // (the amounts are not shown; the hearts' count, 1 to 3, picks the
    // layout).
    void AddResponse(const CString& layout, const ZebObject* zeb, float seconds);
    virtual void AddPlus(const ZebObject* zeb, int amount, float seconds);
    virtual void AddMinus(const ZebObject* zeb, int amount, float seconds);
    virtual void AddHeart(const ZebObject* zeb, int count, float seconds);
    // The busy bar over a person occupied with an action (one a person),
    // and its removal.
    virtual void AddBusyEffect(const ZebObject* zeb);
    virtual void RemoveBusyEffect(const ZebObject* zeb);
    // The effect over a person whose action was cancelled, or completed at
    // once; it leaves when its clip ends.
    void AddActionQuickFinishEffect(const ZebObject* zeb, const CString& layout);
    virtual void AddCancelActionEffect(const ZebObject* zeb);
    virtual void AddQuickCompleteEffect(const ZebObject* zeb);
    // The censor blur over the person: at the given location (else its
    // pelvis) and offset, sized by the scale function when one is given.
    virtual void AddCensor(const ZebObject* zeb, const Vectormath::Aos::Point3& offset = Vectormath::Aos::Point3(0.0f),
                           std::function<float()> scale = {},
                           std::function<Vectormath::Aos::Point3()> location = {});
    // Removes the person's censor at once, when it has one.
    virtual void RemoveCensor(const ZebObject* zeb);
    // The fashion slot machine over the person, spinning at the speed;
    // nothing when the person already carries an icon.
    virtual void AddPlayerSlotMachineEffect(ZebObject* zeb, float spinSpeed);
    // The slot machine stopped on the result: it stays 2 s, and the person
    // handles the result as it is dismissed.
    void OnStopPlayerDrivenSlotMachine(const MapObject* object, int result);
    virtual bool HasPlayerSlotMachineEffect(const ZebObject* zeb) const;
    // Lets go of the person's slot machine (it stays until its lifetime
    // ends).
    virtual void RemovePlayerSlotMachineEffect(const ZebObject* zeb);
    // The icon over a pet waiting for a tap during its action, and its
    // removal.
    virtual void AddPetActionIcon(ZebObject* zeb, const Symbol& action);
    virtual void RemovePetActionIcon(ZebObject* zeb);
    // A tappable hobby icon over the object for the person's action.
    virtual void AddHobbyReadyIcon(MapObject* object, ZebObject* zeb, const Symbol& action);

    // ---- Icons over objects ----
    // The cot's add-a-Zeb icon (reused when the cot has one); empty when the
    // cot carries another kind of icon or the layout is missing.
    virtual std::shared_ptr<ConstructionProgressIcon> AddInfantIcon(MapObject* object);
    // The occupant's portrait over the mailbox, and its daily-mail prompt.
    virtual void AddOwnerPortrait(MapObject* object);
    virtual void ShowDailyMailEffect();
    virtual void HideDailyMailEffect();
    // A prize over a town car for the lifetime; a tap pays it.
    virtual void AddCarPrize(TownCarObject* car, const TimeValue& lifetime);
    // The meal-ready icon over the stove with the meal's icon.
    virtual void AddMealReadyEffect(MapObject* object, const std::string& iconPath);
    // The fruit-ready icon of a plant slot (one a slot); its collection
    // sells that slot.
    virtual void AddFruitReadyEffect(MapObject* object, int slot);
    void AddFruitEffectWidget(const MapObject* object, const std::shared_ptr<ClickableWorldspaceWidget>& widget);
    // A fruit icon's collection: dismissed, then its slot sold and the icon
    // removed. An icon no longer in its plant's list is left alone.
    void DismissFruitEffectWidget(const std::shared_ptr<ClickableWorldspaceWidget>& widget);
    void RemoveFruitEffectWidget(const std::shared_ptr<ClickableWorldspaceWidget>& widget);
    // Dismisses every fruit icon of the plant without a sale.
    virtual void RemoveFruitEffects(MapObject* object);

    // ---- Goal prompts over objects ----
    // Shows the prompt to use the object for the action.
    virtual void AddObjectActionEffect(MapObject* object, const Symbol& actionId);
    // Removes at once the prompts the condition picks.
    void RemoveMatchingObjectActionEffects(const std::function<bool(const ObjectActionData&)>& condition);
    // Removes every prompt.
    virtual void RemoveAllObjectActionEffects();
    // Removes the prompts over the object (null: every prompt).
    virtual void RemoveObjectActionEffects(MapObject* object);
    // Removes the prompts of the action.
    void RemoveObjectActionEffectsOfAction(const Symbol& actionId);
    // Hides the prompts of the action (empty: every prompt), and shows them.
    virtual void HideObjectActionEffects(const Symbol& actionId);
    virtual void ShowObjectActionEffectsOfAction(const Symbol& actionId);
    // Shows every prompt again with its state reset, or those over the
    // object.
    virtual void ShowObjectActionEffects();
    virtual void ShowObjectActionEffectsOn(MapObject* object);
    const std::vector<ObjectActionData>& GetObjectActionEffects() const { return m_ObjectActionEffects; }

    // ---- Values of hobby skill at a point (not shown at a point) ----
    virtual void AddHobbySkillEffect(const MapObject* object, const Vectormath::Aos::Point3& position, float amount,
                                     int index)
    {
        (void)object;
        (void)position;
        (void)amount;
        (void)index;
    }

    const std::shared_ptr<WorldspaceWidget>& GetCensor(const ZebObject* zeb) const;
    // The plant's fruit icons (empty when it has none).
    std::vector<std::shared_ptr<ClickableWorldspaceWidget>> GetFruitEffects(const MapObject* object) const;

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
