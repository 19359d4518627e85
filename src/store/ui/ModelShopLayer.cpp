// The model shops' common screen: the layout and its companion layers, the
// state machine, the turning and sliding model, the price and the purchase.
#include "store/ui/ModelShopLayer.h"

#include "game/IGameApplication.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Node.h"
#include "notifications/IGameLayer.h"
#include "notifications/IMessageBoxes.h"
#include "notifications/INotificationDirector.h"
#include "qf/Format.h"
#include "qf/LogBuffer.h"
#include "qf/LayerEvents.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/Group.h"
#include "qf/layer/LayerStack.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "sound/GameSoundManager.h"
#include "store/ui/ObjectSpecWidget.h"
#include "store/ui/StaticZebSceneLayer.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/GestureProcessor.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIButton.h"
#include "ui/StringHelper.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "worldview/ui/gamecamera/GameCameraAnimating.h"

#include <cmath>

namespace qf::app {
namespace {

// Runs a shop that shows one turning model at a time and sells it to a chosen zeb. Insertion
// builds the layout, the 3D scene and the background and ends in Loaded; the first update moves on
// to Browsing. A swipe then passes through SlidingOut and SlidingIn back to Browsing, and a
// purchase passes through ChoosingZeb. The methods share m_SelectedType, so a change to it is
// followed by OnChangeSelectedObject, SetupNodeData and OnSetup3DModel to bring the texts and the
// model into line. On screen the layers lie, from the bottom, as background, scene and this
// layout.
constexpr int32_t kEventNotificationChanged = 1008;

void PlayShopSound(const Symbol& sound)
{
    sound::GameSoundManager::GetInstance().PlaySound2D(sound);
}

} // namespace

// The group and the model turn separately: Setup3D points the group at the camera, while spinning
// and sliding are applied to the model's own node. The transitions start as hidden, matching the
// layout before its first update.
ModelShopLayer::ModelShopLayer(const char* name)
    : LayoutLayer(name),
      m_ModelGroup(new ::m3g::Group()),
      m_Model(new Model()),
      m_Transitions(Symbol(HIDDEN))
{
}

ModelShopLayer::~ModelShopLayer() = default;

const ObjectType* ModelShopLayer::GetObjectTypeFor(const Symbol& type)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    // An empty symbol, a missing factory and, through the lookup, an unusable type all come down
    // to one null check for the callers, which treat null as nothing on show.
    return factory && int(type) != 0 ? factory->GetObjectType(type) : nullptr;
}

// ---- building the screen -----------------------------------------------------

void ModelShopLayer::LoadLayout()
{
    ClearScene();
    m_LayoutRoot = std::dynamic_pointer_cast<LayoutWidget>(AddLayoutChild(GetLayoutID()));
    // The transitions need their widget before the default ones are set up for it.
    m_Transitions.m_Widget = m_LayoutRoot;
    m_Transitions.SetupDefaultTransitions();
    // The layout stays invisible until OnUpdate finds the state Loaded, so nothing shows before
    // the first update.
    if (m_LayoutRoot)
        m_LayoutRoot->SetVisible(false);

    SetMethodForButton(
        CString("BTN_HOME"), [this](const UIButton*, uint32_t) { OnPressHome(); }, Symbol(SOUND_UI_GENERIC_BACKBUTTON));
    SetMethodForButton(
        CString("MTXSTORE"),
        [this](const UIButton*, uint32_t) {
            // The shop's name goes along as the context for the currency store.
            if (IGameApplication* application = GetApplication())
                application->CreateMTXBuyLayer(CString(m_ShopName.c_str()));
        },
        Symbol(SOUND_UI_MAINHUD_GOTOMTX));

    m_PurchaseButton = GetCastNode<UIButton>(CString("BTN_PURCHASE"));
    m_CostText = GetCastNode<TextBox>(CString("COST"));
    m_LockedText = GetCastNode<TextBox>(CString("LOCKED"));
    m_ObjectName = GetCastNode<ObjectSpecWidget>(CString("OBJECTNAME"));
    m_ZebList = GetCastNode<ZebSelectList>(CString("ZEB_SELECT"));
    // The list appears when StateChange enters ChoosingZeb. A layout without one is allowed:
    // StateChange then falls back to Browsing.
    if (m_ZebList)
        m_ZebList->SetVisible(false);
    // Without the layout's arrows, swipes still step through the shop.
    const NodePtr root = GetRoot();
    m_LeftArrow = std::dynamic_pointer_cast<UIButton>(root ? root->Find([](const NodePtr& node) {
        return IsNodeCorrectIdAndType<UIButton>(CString("ARROW_LEFT"), node);
    }) : NodePtr());
    m_RightArrow = std::dynamic_pointer_cast<UIButton>(root ? root->Find([](const NodePtr& node) {
        return IsNodeCorrectIdAndType<UIButton>(CString("ARROW_RIGHT"), node);
    }) : NodePtr());
    // The left arrow steps back, as a swipe to the right does, and the right arrow steps on, as a
    // swipe to the left does. Both go through ChangeSelection and so obey its state check.
    if (m_LeftArrow)
        SetMethodForButton(m_LeftArrow, [this](const UIButton*, uint32_t) { ChangeSelection(SwipePrevious); }, Symbol());
    if (m_RightArrow)
        SetMethodForButton(m_RightArrow, [this](const UIButton*, uint32_t) { ChangeSelection(SwipeNext); }, Symbol());
    m_RatingNode = GetNode(CString("RATING"));
    OnLoadLayout();
}

void ModelShopLayer::Setup3D()
{
    m_SceneLayer = std::make_shared<StaticZebSceneLayer>("ModelShopLayer");
    m_SceneLayer->Setup();
    m_SceneLayer->SetupCamera(GetCameraModel().c_str());
    // Without a stack the scene layer is still built, and PlaceCompanionLayers can insert it
    // later.
    if (LayerStack* stack = GetStack())
        stack->InsertBelow(*this, m_SceneLayer);
    m_SceneLayer->SetLoopingAnimation(Symbol("ANIM_IDLE"));
    m_SceneLayer->AddNodeToWorld(m_ModelGroup.get());
    // The model faces the camera wherever the camera scene puts it.
    const Vectormath::Aos::Point3 eye = m_SceneLayer->GetCamera()->GetLookFromPos();
    // Turns the group about the vertical axis until its X axis points at the camera. An eye at x
    // 0, z 5 gives 0 - 90 = -90 degrees, one at x 5, z 0 gives 90 - 90 = 0. Z inside the group
    // then runs across the view, the axis the slide in UpdateModelPosition uses.
    const float degrees = std::atan2(float(eye.getX()), float(eye.getZ())) * 57.29578f - 90.0f;
    m_ModelGroup->SetOrientation(degrees, 0.0f, 1.0f, 0.0f);
    OnSetup3DModel();
}

void ModelShopLayer::Setup2D()
{
    SetupNodeData();
    const NodePtr background = GetNode(CString("BG"));
    if (!background)
        return;
    // The node is taken from its old parent before it goes into the new layer, so it is not held
    // in two places.
    if (auto* parent = dynamic_cast<scene2d_new::Group*>(background->GetParent()))
        parent->RemoveChild(background);
    // The backdrop gets a layer of its own beneath the 3D scene; left in the layout, which lies
    // above the scene, it would be drawn over the model.
    auto layer = std::make_shared<LayoutLayer>("model shop bg layer");
    layer->AddLayoutChild(background);
    m_BackgroundLayer = layer;
    // Placement is relative to the scene layer, so Setup3D has to run before Setup2D.
    if (LayerStack* stack = GetStack(); stack && m_SceneLayer)
        stack->InsertBelow(*m_SceneLayer, m_BackgroundLayer);
}

// Refills the texts, rating, price and lock from m_SelectedType. It must be called after the
// selection changes, because nothing here watches for that.
void ModelShopLayer::SetupNodeData()
{
    const ObjectType* type = GetObjectTypeFor(m_SelectedType);
    if (m_ObjectName && type) {
        unsigned xp = 0;
        unsigned seconds = 0;
        type->GetXPandTime(xp, seconds);
        m_ObjectName->Setup(type->GetDescription(), int(xp), int(seconds));
    }
    static const char* const kRatings[] = { "ZERO", "ONE", "TWO", "THREE" };
    // The quality is an index into the four names, so 2 plays "TWO". A value outside 0 to 3 leaves
    // the rating as it was.
    if (m_RatingNode && type && type->GetQuality() >= 0 && type->GetQuality() <= 3)
        m_RatingNode->SetAnimation(Symbol(kRatings[type->GetQuality()]).GetSymbol(), 0.0f, false, 1.0f);
    if (m_PurchaseButton)
        SetMethodForButton(m_PurchaseButton, [this](const UIButton*, uint32_t) { OnPressPurchase(); }, Symbol());
    SetupCostNode();
    // With nothing to sell the screen shows no price and nothing to press.
    if (m_PurchaseButton)
        m_PurchaseButton->SetVisible(type != nullptr);
    if (m_CostText)
        m_CostText->SetVisible(type != nullptr);
    if (m_LockedText) {
        const StringHelper& strings = StringHelper::GetInstance();
        // Level 0 is a filler for the text when there is no type; the label is hidden in that
        // case.
        const int level = type ? type->m_UnlockedAtLevel : 0;
        m_LockedText->SetText(
            Format(strings.GetLocalizedString(Symbol(STRING_LEVEL_NUM)), level));
        m_LockedText->SetVisible(type && !type->ObjectIsUnlocked());
    }
}

CurrencyValue ModelShopLayer::GetSelectedCost() const
{
    const ObjectType* type = GetObjectTypeFor(m_SelectedType);
    // No selection costs nothing, which counts as affordable. OnPressPurchase therefore checks for
    // a missing type before it checks the money.
    return type ? type->m_Price.GetCost(false) : CurrencyValue::Free;
}

// Returns the index of the currency a price is shown and checked in: 0 Zebcoins, 1 lifestyle
// points, 2 the third currency. A price of 0, 25, 0 gives 1, and a price of nothing gives 0. The
// arrays in SetupCostNode and CanAffordSelectedObject must keep this order.
int ModelShopLayer::CostCurrency(const CurrencyValue& cost)
{
    if (cost.m_Currency3 > 0)
        return 2;
    if (cost.m_LifestylePoints > 0)
        return 1;
    return 0;
}

void ModelShopLayer::SetupCostNode()
{
    if (!m_CostText)
        return;
    const CurrencyValue cost = GetSelectedCost();
    const int currency = CostCurrency(cost);
    // The two markers exclude each other, and a price in the third currency hides both.
    m_CostText->SetNodeVisibility("ZEBCOINS", currency == 0);
    m_CostText->SetNodeVisibility("LSP", currency == 1);
    const int amounts[] = { cost.m_Zebcoins, cost.m_LifestylePoints, cost.m_Currency3 };
    const StringHelper& strings = StringHelper::GetInstance();
    const bool priced = cost.m_Zebcoins > 0 || cost.m_LifestylePoints > 0 || cost.m_Currency3 > 0;
    // With amounts 0, 25, 0 the index is 1 and the text is the formatted 25; without a positive
    // amount it is the word for free.
    m_CostText->SetText(priced ? strings.IntToString(amounts[currency], Symbol(STRING_NUMBER_FORMAT))
                               : strings.GetLocalizedString(Symbol(STRING_FREE)));
}

bool ModelShopLayer::CanAffordSelectedObject() const
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // Without a save there is no balance to pay from, so not even a free object passes.
    if (!save)
        return false;
    const CurrencyValue cost = GetSelectedCost();
    // Each currency of the price against its own balance: a price in the
    // third currency is paid in it, not from the Zebcoins.
    const int currency = CostCurrency(cost);
    const int amounts[] = { cost.m_Zebcoins, cost.m_LifestylePoints, cost.m_Currency3 };
    const int balances[] = { save->GetMoney(), save->GetLifestylePoints(), save->GetCurrency3() };
    // An exact balance is enough: 100 pays for a price of 100.
    return amounts[currency] <= balances[currency];
}

// ---- the state machine ---------------------------------------------------------

void ModelShopLayer::StateChange(ShopState state)
{
    // The old state is kept because Browsing does different work depending on where it came from:
    // after ChoosingZeb it restores the controls, after Loaded it brings the widgets on, and after
    // a slide it just resets the model.
    const ShopState old = m_State;
    m_State = state;
    switch (state) {
    case ChoosingZeb:
        if (!m_ZebList) {
            // The nested call sees ChoosingZeb as the old state, so it runs the same restoring
            // steps as a normal return from the list.
            StateChange(Browsing);
            return;
        }
        m_ZebList->Display(this, {}, {});
        if (m_LeftArrow)
            m_LeftArrow->SetVisible(false);
        if (m_RightArrow)
            m_RightArrow->SetVisible(false);
        if (m_PurchaseButton)
            m_PurchaseButton->SetEnabled(false);
        TransitionOff();
        break;
    case Browsing:
        if (old == ChoosingZeb) {
            if (m_PurchaseButton)
                m_PurchaseButton->SetEnabled(true);
            if (m_LeftArrow)
                m_LeftArrow->SetVisible(true);
            if (m_RightArrow)
                m_RightArrow->SetVisible(true);
            TransitionOn();
        } else if (old == Loaded) {
            TransitionOn();
        }
        // The direction has to last through both slides, since SelectionStep and the slide in read
        // it, and is cleared just here. The model goes back to the centre, ending the slide
        // exactly at 0.
        m_SwipeDirection = SwipeNone;
        if (::m3g::Node* node = m_Model ? m_Model->GetNode() : nullptr)
            node->SetTranslation(0.0f, 0.0f, 0.0f);
        break;
    case SlidingIn:
        // The selection changes between the two slides, when the old model has finished moving
        // away, so the swap happens off centre.
        SelectionStep();
        break;
    case SlidingOut:
        m_SlideTimer = 0;
        break;
    default:
        break;
    }
}

void ModelShopLayer::TransitionOn()
{
    m_Transitions.TransitionToState(Symbol(SHOWN));
}

void ModelShopLayer::TransitionOff()
{
    m_Transitions.TransitionToState(Symbol(HIDDEN));
}

void ModelShopLayer::ChangeSelection(SwipeDirection direction)
{
    // Swipes and arrows count in Browsing alone. During a slide they would change the direction
    // halfway, and during a purchase they would change what is being bought.
    if (m_State != Browsing)
        return;
    m_SwipeDirection = direction;
    StateChange(SlidingOut);
    PlayShopSound(Symbol(SOUND_UI_GENERIC_SWIPELEFT));
}

void ModelShopLayer::ProcessSwipes()
{
    const std::shared_ptr<GestureProcessor>& gestures = GetGestureProcessor();
    if (!gestures)
        return;
    // A swipe to the left wins if both are reported, and one call starts at most one step.
    if (gestures->HasSwipeLeft())
        ChangeSelection(SwipeNext);
    else if (gestures->HasSwipeRight())
        ChangeSelection(SwipePrevious);
}

void ModelShopLayer::SelectionStep()
{
    m_SlideTimer = 0;
    const Symbol previous = m_SelectedType;
    const std::vector<const ObjectType*> types = GetShopObjectTypeList();
    const int count = int(types.size());
    // An index of count marks a selection that is no longer in the list. With three types, next
    // then goes from 3 to 4 and wraps to 0, and previous goes to 2, the last one.
    int index = count;
    for (int i = 0; i < count; ++i) {
        if (types[size_t(i)] && types[size_t(i)]->GetID() == m_SelectedType) {
            index = i;
            break;
        }
    }
    if (m_SwipeDirection == SwipeNone || count == 0) {
        m_SelectedType = Symbol();
    } else {
        int next = index + (m_SwipeDirection == SwipeNext ? 1 : -1);
        // The shop is a ring: with three types, previous from 0 gives -1 and becomes 2, and next
        // from 2 gives 3 and becomes 0.
        if (next < 0)
            next = count - 1;
        else if (next >= count)
            next = 0;
        m_SelectedType = types[size_t(next)] ? types[size_t(next)]->GetID() : Symbol();
    }
    // The hook receives both ids after m_SelectedType is already the new one; the texts and the
    // model are then rebuilt from it.
    OnChangeSelectedObject(previous, m_SelectedType);
    SetupNodeData();
    OnSetup3DModel();
}

void ModelShopLayer::UpdateModelPosition(const Timestep& timestep)
{
    const int elapsed = int(timestep.GetMilliseconds());
    // A pending refresh waits for Browsing, so the selection is not replaced during a slide or
    // while a zeb is being chosen.
    if (m_State == Browsing && m_RefreshPending) {
        const std::vector<const ObjectType*> types = GetShopObjectTypeList();
        bool listed = false;
        for (const ObjectType* type : types)
            listed = listed || (type && type->IsType(m_SelectedType));
        // A selection that left the list gives way to the first type. If the list is empty, the
        // old selection stays.
        if (!listed && !types.empty() && types.front()) {
            const Symbol previous = m_SelectedType;
            m_SelectedType = types.front()->GetID();
            OnChangeSelectedObject(previous, m_SelectedType);
            SetupNodeData();
            OnSetup3DModel();
        }
        m_RefreshPending = false;
    }
    ::m3g::Node* node = m_Model ? m_Model->GetNode() : nullptr;
    // The phase counts whole turns, so 0.25 is 90 degrees. Past 1 a full turn is taken off: 1.02
    // becomes 0.02, or 7.2 degrees, which continues the motion without a jump.
    m_RotationPhase += float(elapsed) * kTurnPerMs;
    if (m_RotationPhase > 1.0f)
        m_RotationPhase -= 1.0f;
    if (node)
        node->SetOrientation(m_RotationPhase * 360.0f, 0.0f, 1.0f, 0.0f);
    if (m_State != SlidingIn && m_State != SlidingOut)
        return;
    m_SlideTimer += elapsed;
    if (m_SlideTimer < 0) {
        m_SlideTimer = 0;
    } else if (m_SlideTimer >= kSlideMs) {
        m_SlideTimer = kSlideMs;
        // Entering SlidingIn runs SelectionStep, which sets the timer to 0, so the code below
        // places the new model at the start of its slide in this same update. Entering Browsing
        // centres the model, and the check that follows returns before the position is touched.
        StateChange(m_State == SlidingOut ? SlidingIn : Browsing);
    }
    if (m_State != SlidingIn && m_State != SlidingOut)
        return;
    float direction = m_SwipeDirection == SwipeNext ? 1.0f : (m_SwipeDirection == SwipePrevious ? -1.0f : 0.0f);
    // The factor brings t to 1 at 500 ms.
    float t = float(m_SlideTimer) * 0.002f;
    if (m_State == SlidingIn) {
        // Sliding in runs the same curve backwards from the opposite side. At 100 ms t turns from
        // 0.2 into 0.8, which puts the model at 0.64 of the distance, and it slows down as it
        // nears the centre.
        t = 1.0f - t;
        direction = -direction;
    }
    // Fetched again because the state change above may have run OnSetup3DModel, after which the
    // earlier pointer need not be the model's node.
    node = m_Model ? m_Model->GetNode() : nullptr;
    if (node)
        node->SetTranslation(0.0f, 0.0f, t * t * kSlideDistance * direction);
}

// ---- buying --------------------------------------------------------------------

void ModelShopLayer::ShowNotEnoughPrompt()
{
    if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent())
        boxes->ShowBuyFail(CString(m_ShopName.c_str()), Symbol(STRING_CARYARD_MSG_CONFIRM_TITLE), Symbol(STRING_MSG_BUY_THIS_FAIL), {},
                           Symbol(SOUND_UI_MAINHUD_GOTOMTX), Symbol(SOUND_UI_GENERIC_CANCELITEM));
    PlayShopSound(Symbol(SOUND_UI_GENERIC_NOTENOUGHFUNDS));
}

void ModelShopLayer::OnPressPurchase()
{
    // A second press while the zeb list is up is ignored.
    if (m_State != Browsing)
        return;
    const ObjectType* type = GetObjectTypeFor(m_SelectedType);
    // The lock is checked before the money, so a locked object gives the level message even when
    // the player could not pay.
    if (type && !type->ObjectIsUnlocked()) {
        if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent())
            boxes->ShowMessage(Symbol(STRING_CARYARD_MSG_CONFIRM_TITLE), Symbol(STRING_CARYARD_MSG_CONFIRM_LEVEL),
                               Symbol(SOUND_UI_GENERIC_SELECTITEM));
        PlayShopSound(Symbol(SOUND_UI_GENERIC_NOTENOUGHFUNDS));
        return;
    }
    if (!type) {
        // Nothing on show (an empty shop): nothing to buy.
        return;
    }
    if (CanAffordSelectedObject()) {
        // No money moves yet: a zeb is chosen first, and the charge comes in OnConfirmPurchase.
        StateChange(ChoosingZeb);
        PlayShopSound(Symbol(SOUND_UI_GENERIC_SELECTITEM));
        return;
    }
    ShowNotEnoughPrompt();
}

std::shared_ptr<ZebSelectItem> ModelShopLayer::CreateZebSelectItem(const ZebRecord& zeb)
{
    const std::shared_ptr<ZebSelectItem> item = ZebSelectItem::Create(zeb.GetID(), "hud_caryard_zeb_details");
    // The entry shows what this zeb already owns, the object a purchase would replace, or the
    // shop's text for owning none.
    const ObjectType* owned = GetObjectTypeFor(GetCurrentlyOwnedShopObject(zeb));
    item->Setup(zeb, owned ? owned->GetDescription() : GetNoObjectOwnedStringID());
    // The handler keeps the zeb's id, not the record, because it runs long after this call;
    // OnZebSelection looks the record up again.
    item->SetOnSelected([this, id = zeb.GetID()] { OnZebSelection(id); }, Symbol(SOUND_UI_GENERIC_SELECTITEM));
    return item;
}

void ModelShopLayer::OnZebSelection(const Symbol& zebId)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const std::shared_ptr<const ZebRecord> zeb = save ? std::as_const(*save).GetZebRecord(zebId) : nullptr;
    if (!zeb)
        return;
    if (m_ZebList)
        m_ZebList->Hide();
    // Remembered for the refund in PurchaseSelectedObject, so it has to be set before the message
    // that leads to the confirmation. The state remains ChoosingZeb meanwhile.
    m_OwnedType = GetCurrentlyOwnedShopObject(*zeb);
    CreateMessageForZeb(*zeb);
}

void ModelShopLayer::OnDeselectZebList()
{
    // The way out without buying: returning to Browsing restores the arrows and the purchase
    // button that ChoosingZeb took away.
    StateChange(Browsing);
    if (m_ZebList)
        m_ZebList->Hide();
}

void ModelShopLayer::OnConfirmPurchase(const Symbol& zebId)
{
    // The balance may have gone down since the press (the charge would
    // clamp at 0 and sell below the price): ask again.
    if (!CanAffordSelectedObject()) {
        StateChange(Browsing);
        // Cleared on this path too, so that a later purchase does not refund the object of a zeb
        // chosen earlier.
        m_OwnedType = Symbol();
        ShowNotEnoughPrompt();
        return;
    }
    PurchaseSelectedObject();
    StateChange(Browsing);
    // PurchaseSelectedObject reads the owned type for the refund, so it is cleared after that call
    // and not before.
    m_OwnedType = Symbol();
    SetupNodeData();
    OnPurchase(zebId, m_SelectedType);
}

void ModelShopLayer::PurchaseSelectedObject()
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const ObjectType* type = GetObjectTypeFor(m_SelectedType);
    if (!save || !type)
        return;
    const std::string id = m_SelectedType.c_str();
    std::wstring reason(id.begin(), id.end());
    // The reason keeps the last 20 characters of the id: one of 26 characters loses its first 6.
    if (reason.size() > 20)
        reason = reason.substr(reason.size() - 20);
    if (const ObjectType* owned = GetObjectTypeFor(m_OwnedType)) {
        // The replaced object is paid back first, and its share of the town map value goes with
        // it.
        const CurrencyValue refund = CalculateRefund(owned->m_Price.GetCost(false));
        save->GetBuildings().AdjustTownmapValue(-refund.m_Zebcoins);
        save->GetProgress().AdjustCurrency(refund, reason);
    }
    // The town map value rises by the refund worth, not the full price, which mirrors the
    // deduction above: if an object refunds 250 Zebcoins, buying it adds 250 and replacing it at
    // the same price takes 250 off again.
    save->GetBuildings().AdjustTownmapValue(CalculateRefund(type->m_Price.GetCost(false)).m_Zebcoins);
    const CurrencyValue price = type->m_Price.GetCost(false);
    save->GetProgress().AdjustCurrency(CurrencyValue { -price.m_Zebcoins, -price.m_LifestylePoints, 0 }, reason);
    // The save's charge leaves the third currency out; a price in it is
    // charged too.
    if (price.m_Currency3 != 0)
        save->GetProgress().AdjustCurrency3(-price.m_Currency3, reason);
}

void ModelShopLayer::OnPressHome()
{
    IGameLayer* game = IGameLayer::GetCurrent();
    if (game)
        game->SendEventToHUD(RefreshEvent(0));
    // The layer is removed when the hiding transition has finished, so the handler is set before
    // TransitionOff starts it. The game layer is looked up again then, as the one found above may
    // be gone.
    m_Transitions.m_OnFinished = [this] {
        if (IGameLayer* current = IGameLayer::GetCurrent())
            current->RemoveMenuLayer(this);
    };
    TransitionOff();
}

// ---- layer events ---------------------------------------------------------------

void ModelShopLayer::PlaceCompanionLayers()
{
    LayerStack* stack = GetStack();
    if (!stack)
        return;
    // Both layers leave whatever stack they are in before they are inserted again, so neither ends
    // up in a stack twice and the order is right after a return to the screen.
    for (const std::shared_ptr<Layer>& layer : { std::shared_ptr<Layer>(m_SceneLayer), m_BackgroundLayer }) {
        if (layer && layer->GetStack())
            layer->GetStack()->Remove(*layer);
    }
    if (m_SceneLayer) {
        stack->InsertBelow(*this, m_SceneLayer);
        if (m_BackgroundLayer)
            stack->InsertBelow(*m_SceneLayer, m_BackgroundLayer);
    }
}

bool ModelShopLayer::OnLayerInsertEvent()
{
    if (m_State == Unloaded) {
        LoadLayout();
        const std::vector<const ObjectType*> types = GetShopObjectTypeList();
        // The first type is selected before the scene and the texts are set up, because both read
        // the selection. An empty shop starts with none.
        m_SelectedType = !types.empty() && types.front() ? types.front()->GetID() : Symbol();
        log::info.GetStream() << "ModelShopLayer: opening " << m_ShopName << " with " << types.size() << " types\n";
        Setup3D();
        Setup2D();
        OnChangeSelectedObject(Symbol(), m_SelectedType);
        StateChange(Loaded);
        OnEvent(RefreshEvent(0));
    } else if (m_State == Suspended) {
        // Coming back from Suspended keeps the layout, model and selection. StateChange does not
        // bring the widgets on from this state, hence the separate TransitionOn.
        StateChange(Browsing);
        TransitionOn();
    }
    PlaceCompanionLayers();
    return false;
}

bool ModelShopLayer::OnLayerRemoveEvent()
{
    if (m_State != Loaded && m_State != Suspended) {
        for (const std::shared_ptr<Layer>& layer : { std::shared_ptr<Layer>(m_SceneLayer), m_BackgroundLayer }) {
            if (layer && layer->GetStack())
                layer->GetStack()->Remove(*layer);
        }
        // Suspended is what tells the next insertion to resume instead of building the screen
        // anew, and it makes a repeated removal do nothing.
        StateChange(Suspended);
    }
    return false;
}

bool ModelShopLayer::OnNotificationChangedEvent()
{
    // The shop's widgets step aside while a dialog is over them; the model
    // keeps turning.
    if (m_State == Browsing) {
        // Limited to Browsing, because in ChoosingZeb the widgets are meant to stay off even after
        // a dialog closes. Without a director they are shown.
        const INotificationDirector* director = INotificationDirector::GetCurrent();
        if (director && director->IsDisplayingNotification())
            TransitionOff();
        else
            TransitionOn();
    }
    return false;
}

bool ModelShopLayer::OnEvent(const Event& event)
{
    bool handled = LayoutLayer::OnEvent(event);
    if (!handled && event.m_Type == EventLayerInsert)
        handled = OnLayerInsertEvent();
    if (!handled && event.m_Type == EventLayerRemove)
        handled = OnLayerRemoveEvent();
    if (!handled && event.m_Type == kEventNotificationChanged)
        handled = OnNotificationChangedEvent();
    // Swipes are polled after the event has been handled, whatever its type, so the refresh events
    // from OnUpdate lead here too.
    ProcessSwipes();
    return true;
}

bool ModelShopLayer::OnUpdate(const Timestep& timestep)
{
    if (m_State == Loaded) {
        if (m_LayoutRoot)
            m_LayoutRoot->SetVisible(true);
        // Done before UpdateModelPosition, so the first update already works in Browsing; coming
        // from Loaded also brings the widgets on.
        StateChange(Browsing);
    }
    m_RefreshTimer += int(timestep.GetMilliseconds());
    if (m_RefreshTimer > 1000) {
        // Subtracting keeps the remainder, so 1,016 ms leaves 16 towards the next refresh and the
        // rhythm does not drift. One update sends at most one refresh.
        m_RefreshTimer -= 1000;
        OnEvent(RefreshEvent(0));
    }
    UpdateModelPosition(timestep);
    if (AnimPlayer3D* player = m_Model ? m_Model->GetAnimPlayer() : nullptr)
        player->UpdateAnim(int32_t(timestep.GetMilliseconds()), false);
    return LayoutLayer::OnUpdate(timestep);
}

} // namespace qf::app
