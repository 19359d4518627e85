// The ring of buttons build mode shows around what a state edits: an object
// being bought, taken from the inventory or moved, or a part of the house (a
// room, pool, storey or repainted surface). Its buttons confirm, cancel,
// rotate, sell and store the target; it shows the purchase's cost or the
// sale's value, checks the balances, applies free tokens and friend-count
// unlocks, and charges or pays out through BuildMode::DisplayCost. It then
// tells its state, which ends itself.
#pragma once

#include "store/CurrencyValue.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutLayer.h"
#include "vectormath/Point3.h"

#include <functional>
#include <memory>
#include <string>

namespace qf::app {

class BuildMode;
class BuildModeState;
class MapObject;
class ObjectType;
class Pool;
class Price;
class Room;

// The three currencies in the order a CurrencyValue holds them.
enum class Currency : int {
    Zebcoins = 0,
    LifestylePoints = 1,
    Currency3 = 2,
};

class BuildModeArcTool : public LayoutLayer {
public:
    // How PlaceItem charges: a free placement charges, shows and awards
    // nothing.
    enum PlacementCost : int {
        PLACEMENT_FREE = 0,
        PLACEMENT_CHARGED = 1,
    };

    // The house part a state hands to the tool (copied whole, the functions
    // included).
    struct HouseTarget {
        // Where the ring centres and the cost floats up from.
        Vectormath::Aos::Point3 m_Position{0.0f, 0.0f, 0.0f};
        // A purchase's cost, or what removing an existing part pays back.
        CurrencyValue m_Cost;
        // The free-token id that makes the purchase free; empty when none.
        Symbol m_FreeTokenId;
        // Whether the part may be removed now; empty when removal is not
        // offered.
        std::function<bool()> m_CanSell;
        // Goal checks run after a purchase is confirmed; empty when none.
        std::function<void(const HouseTarget&)> m_CheckGoals;
        Symbol m_SellTitle;
        Symbol m_SellText;
        // Why the part cannot be removed; empty when there is no reason.
        std::function<Symbol()> m_CantSellReason;
    };

    // The ring's layouts: "btn_hud_store_arc_" + ("purchase_" | "sell_") +
    // ("furniture" | "house").
    static constexpr const char* kLayoutPrefix = "btn_hud_store_arc_";
    // The object flags the sale rules read.
    static constexpr uint32_t kFlagBuildPoolside = 0x20000;
    static constexpr uint32_t kFlagBuildBenchtopCreate = 0x40000;
    static constexpr uint32_t kFlagBuildBenchtop = 0x80000;
    // The catalogue bit of social items (low word).
    static constexpr uint32_t kBuyCategorySocial = 0x10000;

    // Keeps the controller and the owning state; the ring is built when the
    // layer is inserted into a layer stack.
    BuildModeArcTool(BuildMode* buildMode, BuildModeState* state);
    ~BuildModeArcTool() override;

    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;
    using LayoutLayer::OnDraw;
    void OnDraw(SpriteGraphics& graphics) override;

    // ---- targets ----
    // Points the tool at an object: new (bought or from the inventory) and
    // taken from the inventory; sets up the buttons and marks the object's
    // footprint as being edited.
    void SetTargetObject(MapObject* object, bool isNewObject, bool fromInventory);
    // The same after the object moved or turned; the two flags stay.
    void SetTargetObject(MapObject* object);
    // Points the tool at a house part. With `costFromLastStep` the cost and
    // the free-token id are the history's last step's, which confirming
    // charges.
    void SetHouseTarget(const HouseTarget& target, bool isNew, bool costFromLastStep);

    // From then on the tool neither updates nor draws and the controller
    // counts it as gone.
    void SetClosing() { m_Closing = true; }
    bool IsClosing() const { return m_Closing; }
    // The ring shows exactly while no notification does.
    void OnNotificationEvent(bool shown);

    // ---- the ring ----
    void CentreOnTarget();
    void UpdateSellNodes();
    void SetUpObjectButtons();
    bool CanRotateObject() const;
    bool CanSellObject() const;
    void PlayRotationButtonsAnimation(const Symbol& animation);
    void UpdateRotationButtons();
    // Whether a tutorial step expects build mode to close after the
    // purchase.
    bool ForceQuitBuildMode() const;

    // ---- buttons ----
    void OnConfirm();
    bool OnCancel();
    void OnRotate();
    void OnSell();
    void OnInventory();

    // ---- commerce ----
    String FormatCurrency(const CurrencyValue& value) const;
    String FormatCost(const Price& price) const;
    // A house part's cost or sale value.
    void SetCost(const CurrencyValue& value);
    // An object's price; with `hideSale` the sale value is hidden and the
    // sell button disabled.
    void SetCost(const Price& price, bool hideSale);
    bool CanAffordObject(Currency currency) const;
    void TriggerMTXDialog();
    void PlaceItem(PlacementCost placement);
    // The party-boat dialog's buy action.
    void TryUnlockSocialItem();
    void OnNewObjectPlaced();
    void SellObject();
    void RemoveObject();
    void DeleteHouseTarget();

    // ---- goal checks the states bind into a HouseTarget ----
    static void CheckGoalsAddRoomTarget(const HouseTarget& target, const Room* room);
    static void CheckGoalsRoomTarget(const HouseTarget& target, const Room* room);
    static void CheckGoalsPoolTarget(const HouseTarget& target, const Pool* pool);
    static void CheckGoalsFloorTarget(const HouseTarget& target, int storey);

    // The layout name for the current target and flags.
    std::string GetLayoutName() const;

    BuildMode* GetBuildMode() const { return m_BuildMode; }
    BuildModeState* GetState() const { return m_State; }
    MapObject* GetTargetObject() const { return m_TargetObject; }
    bool HasHouseTarget() const { return m_HasHouseTarget; }
    const HouseTarget& GetHouseTarget() const { return m_HouseTarget; }
    bool IsNewObject() const { return m_IsNewObject; }
    bool IsFromInventory() const { return m_FromInventory; }
    bool IsCostFromLastStep() const { return m_CostFromLastStep; }
    bool IsRotatePressed() const { return m_RotatePressed; }
    bool IsRotateDragging() const { return m_RotateDragging; }
    // The ring's layout; empty until the layer is inserted.
    const NodePtr& GetRing() const { return m_Ring; }

private:
    // Builds the ring on the layer-insert event.
    void BuildRing();
    // The ring's node of that name (a "/" path goes into groups); empty when
    // the ring lacks it.
    NodePtr FindRingNode(const char* path) const;
    void SetRingNodeVisible(const char* path, bool visible) const;
    void SetRingText(const char* path, const String& text) const;
    const ObjectType* GetTargetType() const;
    bool IsSocialTarget() const;
    int GetFriendsRequired() const;
    // The type symbol's text, its last 20 characters when longer.
    std::wstring GetTargetTelemetryName() const;
    void PushRemovalOfTarget();
    void PushTargetToInventory();
    // Dialogs opened by the tool close once no arc tool is active.
    static void GiveKeepOpenCondition(const std::shared_ptr<class MessageBoxDialog>& dialog);
    void ShowCantSellReason() const;

    // The ring's layout (the layer's own root holds it).
    NodePtr m_Ring;
    BuildMode* m_BuildMode;
    BuildModeState* m_State;
    bool m_Closing = false;
    MapObject* m_TargetObject = nullptr;
    bool m_HasHouseTarget = false;
    HouseTarget m_HouseTarget;
    bool m_IsNewObject = false;
    bool m_FromInventory = false;
    bool m_CostFromLastStep = false;
    bool m_RotatePressed = false;
    bool m_RotateDragging = false;
    // The idle look last given to the sell button ("IDLE" or "CANT_SELL").
    Symbol m_SellLook;
};

} // namespace qf::app
