// The common base of the full-screen shops that sell one 3D thing for a
// Zeb's household (the car yard, the pet shop): one type at a time as a
// slowly turning model before a fixed camera, stepped through with arrows or
// swipes, bought for a Zeb picked from the household's adults. The subclass
// decides what is sold, which camera and layout are used, what counts as
// owned and what a purchase writes into the save.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "store/CurrencyValue.h"
#include "store/ui/ZebSelectList.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/WidgetTransitionController.h"

#include <memory>
#include <string>
#include <vector>

namespace m3g {
class Group;
}

namespace qf::app {

class Model;
class ObjectSpecWidget;
class ObjectType;
class StaticZebSceneLayer;
class TextBox;
class UIButton;
class ZebRecord;

class ModelShopLayer : public LayoutLayer, public ZebSelectListStrategy {
public:
    enum ShopState : int {
        Unloaded = 0,
        Loaded = 1,
        Suspended = 2,
        ChoosingZeb = 3,
        Browsing = 4,
        SlidingIn = 5,
        SlidingOut = 6,
    };
    enum SwipeDirection : int {
        SwipeNone = 0,
        // The right arrow, a swipe to the left.
        SwipeNext = 1,
        // The left arrow, a swipe to the right.
        SwipePrevious = 2,
    };

    // One turn of the model in about 11.8 seconds.
    static constexpr float kTurnPerMs = 0.000085f;
    static constexpr int kSlideMs = 500;
    static constexpr float kSlideDistance = 400.0f;

    ~ModelShopLayer() override;

    // Layer events first go to the screen; then insertion, removal and
    // swipes are the shop's. Nothing below the shop receives input.
    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;

    // The next update in Browsing checks the selection against the list.
    void RefreshList() { m_RefreshPending = true; }
    static const ObjectType* GetObjectTypeFor(const Symbol& type);

    void ChangeSelection(SwipeDirection direction);
    void OnPressPurchase();
    bool CanAffordSelectedObject() const;
    void OnZebSelection(const Symbol& zebId);
    // The player said yes: the price is tested again (the balance may have
    // been spent since the press), then the purchase is paid and recorded.
    void OnConfirmPurchase(const Symbol& zebId);
    void OnPressHome();

    // ZebSelectListStrategy: the adults, each with what their household owns.
    std::shared_ptr<ZebSelectItem> CreateZebSelectItem(const ZebRecord& zeb) override;
    void OnDeselectZebList() override;

    ShopState GetState() const { return m_State; }
    SwipeDirection GetSwipeDirection() const { return m_SwipeDirection; }
    const Symbol& GetSelectedType() const { return m_SelectedType; }
    const Symbol& GetOwnedType() const { return m_OwnedType; }
    float GetRotationPhase() const { return m_RotationPhase; }
    int GetSlideTimer() const { return m_SlideTimer; }
    const std::shared_ptr<StaticZebSceneLayer>& GetSceneLayer() const { return m_SceneLayer; }
    const std::shared_ptr<Layer>& GetBackgroundLayer() const { return m_BackgroundLayer; }
    ::m3g::Group* GetModelGroup() const { return m_ModelGroup.get(); }
    Model* GetModel() const { return m_Model.get(); }
    const std::string& GetShopName() const { return m_ShopName; }
    const WidgetTransitionController& GetTransition() const { return m_Transitions; }
    // The cost of the selected type now, and the currency it is paid in: the
    // highest of third currency, lifestyle points and Zebcoins above 0
    // (Zebcoins when none is).
    CurrencyValue GetSelectedCost() const;
    static int CostCurrency(const CurrencyValue& cost);

protected:
    explicit ModelShopLayer(const char* name);

    virtual CString GetCameraModel() const = 0;
    virtual void OnLoadLayout() = 0;
    virtual void OnSetup3DModel() = 0;
    virtual void OnPurchase(const Symbol& zebId, const Symbol& type) = 0;
    virtual void OnChangeSelectedObject(const Symbol& previous, const Symbol& current) = 0;
    virtual void TransitionOn();
    virtual void TransitionOff();
    virtual Symbol GetCurrentlyOwnedShopObject(const ZebRecord& zeb) = 0;
    virtual void CreateMessageForZeb(const ZebRecord& zeb) = 0;
    virtual Symbol GetNoObjectOwnedStringID() const = 0;
    virtual std::vector<const ObjectType*> GetShopObjectTypeList() = 0;
    virtual CString GetLayoutID() const = 0;

    void LoadLayout();
    void Setup3D();
    void Setup2D();
    void SetupNodeData();
    void SetupCostNode();
    void StateChange(ShopState state);
    void ProcessSwipes();
    void UpdateModelPosition(const Timestep& timestep);
    void PurchaseSelectedObject();
    bool OnLayerInsertEvent();
    bool OnLayerRemoveEvent();
    bool OnNotificationChangedEvent();
    // The Zeb list again after a "no" or an "OK" of the subclass's message.
    void BackToZebList() { StateChange(ChoosingZeb); }

    std::shared_ptr<UIButton> m_PurchaseButton;
    std::shared_ptr<TextBox> m_CostText;
    std::shared_ptr<TextBox> m_LockedText;
    std::shared_ptr<ObjectSpecWidget> m_ObjectName;
    std::shared_ptr<ZebSelectList> m_ZebList;
    std::shared_ptr<UIButton> m_LeftArrow;
    std::shared_ptr<UIButton> m_RightArrow;
    NodePtr m_RatingNode;
    std::shared_ptr<Layer> m_BackgroundLayer;
    std::shared_ptr<StaticZebSceneLayer> m_SceneLayer;
    midp::ReferenceCountedPointer<::m3g::Group> m_ModelGroup;
    midp::ReferenceCountedPointer<Model> m_Model;
    float m_RotationPhase = 0.0f;
    int m_SlideTimer = 0;
    Symbol m_OwnedType;
    Symbol m_SelectedType;
    int m_RefreshTimer = 0;
    std::shared_ptr<LayoutWidget> m_LayoutRoot;
    WidgetTransitionController m_Transitions;
    std::string m_ShopName;
    ShopState m_State = Unloaded;
    SwipeDirection m_SwipeDirection = SwipeNone;
    bool m_RefreshPending = false;

private:
    void SelectionStep();
    void PlaceCompanionLayers();
    void ShowNotEnoughPrompt();
};

} // namespace qf::app
