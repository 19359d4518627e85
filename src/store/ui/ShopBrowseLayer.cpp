// The shop screen: its shelves and tabs, the items' way into the cart, its
// showing and hiding with the dialog queue, and its leaving.
#include "store/ui/ShopBrowseLayer.h"

#include "buildmode/ui/BuildModeData.h"
#include "game/GameLogChannels.h"
#include "game/IGameApplication.h"
#include "goals/IGoalKeeper.h"
#include "notifications/IGameLayer.h"
#include "notifications/IMessageBoxes.h"
#include "notifications/INotificationDirector.h"
#include "qf/Event.h"
#include "qf/LogBuffer.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "store/ui/ListItemSorting.h"
#include "store/ui/ShopBrowseListItem.h"
#include "store/ui/ShopCartWidget.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UIList.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UIListItem.h"

#include <ostream>

namespace qf::app {

namespace {

// The notification director's notice that its queue changed.
constexpr int32_t kNotificationChangedEvent = 1008;
// OnUpdate compares with greater-than, so exactly 1000 accumulated milliseconds do not refresh
// yet; the next frame does.
constexpr int kRefreshMilliseconds = 1000;
// Setup keeps the end of a longer id, not its beginning.
constexpr size_t kShopNameLength = 20;

// The tab strips and the item lists both come from here, so a change to the packing moves both.
// Each call gives a separate list.
std::shared_ptr<UIList> MakeCentredList()
{
    auto list = std::make_shared<UIList>(Symbol());
    list->SetPackFunction([](UIList& packed, float& width, float& height) {
        UIList::PackHorizontally(packed, width, height, 1);
    });
    return list;
}

} // namespace

// Gives an empty vector when there is no factory, so a tab added then is built with no items. The
// pointers are borrowed; the caller must not delete them.
std::vector<const ObjectType*> FindShopObjectTypes(const std::function<bool(const ObjectType*)>& predicate)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    if (factory == nullptr)
        return {};
    const vnstl::vector<const ObjectType*> found = factory->FindObjectTypes(predicate);
    // The factory answers in a vnstl vector while the sorting and tab code take a std one. Only
    // the pointers are copied, not the object types.
    return std::vector<const ObjectType*>(found.begin(), found.end());
}

// The caller adds its tabs to the returned layer. The widgets stay pending until the first
// OnUpdate, so tabs added before that frame appear together with the screen. Without a current
// game layer the screen is still built and returned, but it is on no menu list.
std::shared_ptr<ShopBrowseLayer> ShopBrowseLayer::Create(const Symbol& shopId, const CString& layout)
{
    auto layer = std::make_shared<ShopBrowseLayer>();
    if (IGameLayer* game = IGameLayer::GetCurrent())
        game->AddMenuLayer(layer);
    layer->Setup(shopId, layout);
    log::info.GetStream() << "ShopBrowseLayer: opening " << shopId.c_str() << " as " << layout.c_str() << "\n";
    return layer;
}

// The transition starts as hidden, so the request for SHOWN in the first OnUpdate is a real change
// of state.
ShopBrowseLayer::ShopBrowseLayer() : LayoutLayer("LayoutLayer"), m_Transition(Symbol(HIDDEN))
{
    // Two is only reserved room, not a limit: further shelves and tabs make the vectors grow.
    m_Shelves.reserve(2);
    m_ScrollWidgetData.reserve(2);
}

// A pack named by several tabs is in the set once, so it is released once.
ShopBrowseLayer::~ShopBrowseLayer()
{
    if (scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache())
        for (const std::string& pack : m_LoadedTexturePacks)
            cache->ReleaseTexturePack(CString(pack.c_str()));
}

// Has to run before any tab is added, because tabs are dealt to the shelves collected here. If the
// layout gives no root widget, only the shop name is set, and the layer has neither cart nor
// shelves.
void ShopBrowseLayer::Setup(const Symbol& shopId, const CString& layout)
{
    // The root is kept aside instead of being shown; OnUpdate attaches it on its first run. The
    // cast also gives null when the layout's top node is not a LayoutWidget.
    m_PendingRoot = std::dynamic_pointer_cast<LayoutWidget>(CreateLayoutChild(layout));
    m_ShopName = shopId.c_str();
    // A 23-character id such as OBJECT_MM_A_LONGER_NAME is cut from position 3 and becomes
    // ECT_MM_A_LONGER_NAME. The currency store and the buy-fail box receive this shortened name.
    if (m_ShopName.size() > kShopNameLength)
        m_ShopName = m_ShopName.substr(m_ShopName.size() - kShopNameLength);
    if (!m_PendingRoot)
        return;
    const std::shared_ptr<LayoutWidget>& root = m_PendingRoot;
    m_Transition.m_Widget = root;
    m_Transition.SetupDefaultTransitions();
    root->SetBlocking(true);

    const ObjectFactory* factory = ObjectFactory::GetInstance();
    // An id the factory does not know leaves the title as the layout has it.
    if (const ObjectType* building = factory != nullptr ? factory->GetObjectType(shopId) : nullptr)
        root->SetStringID("TITLE", building->GetDescription());
    // Goes through ConfirmExit and not straight to Close, so that unbought items are asked about.
    // The handlers hold the layer by plain pointer, since the layer owns the root and a shared
    // pointer here would close a cycle.
    root->SetMethodForButton("BTN_HOME", [this](const UIButton*, uint32_t) { ConfirmExit(); },
                             Symbol(SOUND_UI_GENERIC_BACKBUTTON));
    root->SetMethodForButton("MTXSTORE", [this](const UIButton*, uint32_t) { ConfirmShowMTXStore(); },
                             Symbol(SOUND_UI_MAINHUD_GOTOMTX));

    // The cart is optional. When it is null, item buttons stay unbound and the leaving code skips
    // its question and its refund.
    m_Cart = root->GetCastNodeNoCreate<ShopCartWidget>(CString("CART"));
    if (m_Cart) {
        m_Cart->SetOnObjectPurchased([this](const Symbol& typeId) { OnObjectPurchased(typeId); });
        m_Cart->SetOnPurchaseFailed([this] { PurchaseFailed(); });
        // A completed purchase leaves without the exit question.
        m_Cart->SetOnPurchaseComplete([this] { Close(); });
    } else {
        // The items still show; with nowhere to put them they are not bound.
        traceShop.GetStream() << "Layout " << layout.c_str() << " has no cart!\n";
    }

    // Numbering starts at 1 and the first missing number ends the search: a layout with SHELF1 and
    // SHELF3 but no SHELF2 has one shelf.
    for (int number = 1;; ++number) {
        const std::string name = "SHELF" + std::to_string(number);
        // A shelf is any node of that name: a plain group of the layout will do.
        const LayoutWidget::NodePtr shelfNode = root->GetNode(CString(name.c_str()));
        if (!shelfNode)
            break;
        Shelf shelf;
        // Null when the node is absent or is not a Scrollable. Such a shelf is still kept and
        // still takes its turn, but tabs dealt to it get no items.
        shelf.m_Scroll = std::dynamic_pointer_cast<Scrollable>(
            LayoutWidget::FindNodeInNodeFromSymbol(Symbol("SCROLL"), shelfNode));
        shelf.m_Tabs = std::dynamic_pointer_cast<Scrollable>(
            LayoutWidget::FindNodeInNodeFromSymbol(Symbol("TABS"), shelfNode));
        // Made even when the shelf has no TABS node, so that adding a tab button needs no null
        // check.
        shelf.m_TabList = MakeCentredList();
        if (shelf.m_Tabs)
            shelf.m_Tabs->SetScrolledNode(shelf.m_TabList);
        m_Shelves.push_back(shelf);
    }
    if (m_Shelves.empty())
        traceShop.GetStream() << "Layout " << layout.c_str() << " has no shelves!\n";
}

std::vector<const ObjectType*> ShopBrowseLayer::FindSortedTypes(const std::vector<const ObjectType*>& found,
                                                                const BuyCategory& category)
{
    if (!m_BuildModeData)
        m_BuildModeData = std::make_unique<BuildModeData>();
    // The sort works in place, so it is given a copy and the caller's vector keeps its order.
    std::vector<const ObjectType*> types = found;
    ListItemSorting::SortWithSpecificOrder(m_BuildModeData->GetItemOrdering(category), {}, types, *m_BuildModeData);
    return types;
}

// Adds one tab: its button, its texture pack and its item list. m_NextShelf carries the turn from
// call to call, so with two shelves three tabs go to shelves 0, 1 and 0. Every call records an
// entry, even when there is no shelf for it.
void ShopBrowseLayer::CreateScrollWidgetData(const Symbol& tabId, const CString& tabLayout, const CString& itemLayout,
                                             const std::vector<const ObjectType*>& types, bool scaleThumbnails,
                                             const CString& texturePack)
{
    m_ScrollWidgetData.push_back(ScrollWidgetData{tabId, nullptr, nullptr});
    // This reference lasts only while the vector does not grow, so nothing below may push another
    // entry.
    ScrollWidgetData& entry = m_ScrollWidgetData.back();
    // Also keeps the modulo below from dividing by zero when the layout has no shelves.
    if (m_NextShelf < m_Shelves.size()) {
        Shelf& shelf = m_Shelves[m_NextShelf];
        entry.m_Scroll = shelf.m_Scroll;
        // If the button cannot be made, the shelf's turn is still used and the items are still
        // listed.
        if (const auto tab = UILayoutFactory::CreateLayoutOfType<UIListItem>(tabId, tabLayout)) {
            tab->SetPressingAnimations(Symbol(IDLE), Symbol(ACTIVE), Symbol(PRESSING), Symbol(PRESSING));
            shelf.m_TabList->AddListItem(tab);
            const size_t tabs = shelf.m_TabList->GetItemCount();
            // The second tab is what makes a choice possible, so the handler and sound are set
            // exactly once, here. Later tabs need nothing more because the list already has them.
            if (tabs == 2) {
                shelf.m_TabList->SetSelectHandler(
                    [this](const Symbol& id, const std::shared_ptr<UIListItem>& item) { OnTabPressed(id, item); });
                shelf.m_TabList->SetSelectionSound(Symbol(SOUND_UI_GENERIC_SELECTITEM));
                // The first tab was disabled while it was alone and has to become pressable again.
                if (const std::shared_ptr<UIListItem> first = shelf.m_TabList->GetFirstListItem())
                    first->SetInputEnabled(true);
            } else if (tabs == 1) {
                // A lone tab is shown selected and cannot be pressed.
                tab->SetInputEnabled(false);
                // No select handler is set at this point, so OnTabPressed plays no part; the list
                // is put on display at the end of this method.
                shelf.m_TabList->SelectItem(tabId);
            }
        }
        m_NextShelf = unsigned((m_NextShelf + 1) % m_Shelves.size());
    }

    // The insert reports true only for a name not yet in the set, so a second tab with the same
    // pack does not load it again.
    if (!texturePack.empty() && m_LoadedTexturePacks.insert(texturePack.c_str()).second)
        if (scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache())
            cache->LoadTexturePack(texturePack);

    // Made before the shelf check, so every recorded tab has a list, if only an empty one.
    entry.m_List = MakeCentredList();
    if (!entry.m_Scroll)
        return;
    // Items keep the order of the sorted types; one whose layout cannot be made is left out.
    for (const ObjectType* type : types) {
        const auto item = UILayoutFactory::CreateLayoutOfType<ShopBrowseListItem>(type->GetID(), itemLayout);
        if (!item)
            continue;
        item->ScaleThumbnailToFit(scaleThumbnails);
        item->Setup(type);
        if (m_Cart) {
            // Both weak: a cart item holds its shelf item, so a shelf item
            // holding the cart would keep the whole screen alive once bought
            // from.
            const std::weak_ptr<ShopBrowseListItem> weakItem = item;
            const std::weak_ptr<ShopCartWidget> weakCart = m_Cart;
            const Symbol typeId = type->GetID();
            // The handler outlives this call, so the id, the layout name and the flag are captured
            // by value.
            SetMethodForButton(
                item,
                [weakCart, typeId, itemLayout, scaleThumbnails, weakItem](const UIButton*, uint32_t) {
                    const std::shared_ptr<ShopBrowseListItem> shopItem = weakItem.lock();
                    const std::shared_ptr<ShopCartWidget> cart = weakCart.lock();
                    if (shopItem && cart)
                        cart->AddItem(typeId, itemLayout, scaleThumbnails, shopItem);
                },
                Symbol(SOUND_UI_GENERIC_SELECTITEM));
        }
        // Locked types are listed too, marked with the level that unlocks them.
        if (!type->ObjectIsUnlocked())
            item->SetLocked(true, type->m_UnlockedAtLevel);
        entry.m_List->AddListItem(item);
    }
    // The first tab to reach an empty shelf is the one shown. Lists of later tabs wait in their
    // entries until OnTabPressed swaps them in.
    if (!entry.m_Scroll->GetScrolledNode())
        entry.m_Scroll->SetScrolledNode(entry.m_List);
}

// Goes by the item's own identifier, not by the id passed. The hidden list stays alive in its
// entry, so switching back rebuilds nothing.
void ShopBrowseLayer::OnTabPressed(const Symbol& /*tabId*/, const std::shared_ptr<UIListItem>& item)
{
    if (!item)
        return;
    const Symbol pressed(item->GetIdentifier());
    for (const ScrollWidgetData& entry : m_ScrollWidgetData) {
        if (entry.m_TabId == pressed && entry.m_Scroll) {
            entry.m_Scroll->SetScrolledNode(entry.m_List);
            return;
        }
    }
}

bool ShopBrowseLayer::OnUpdate(const Timestep& timestep)
{
    if (m_PendingRoot) {
        // The root is attached before the refresh is sent, as the event reaches only widgets that
        // are already children.
        AddLayoutChild(m_PendingRoot);
        // Clearing the pointer makes this branch run once; the time of that frame is not added to
        // the refresh timer.
        m_PendingRoot.reset();
        m_Transition.TransitionToState(Symbol(SHOWN));
        OnEvent(RefreshEvent(0));
    } else {
        // One refresh per second of frame time; a long frame gives one.
        m_RefreshTimer += int(timestep.GetMilliseconds());
        // Subtracting keeps the remainder. With 400 ms frames the third reaches 1200 and leaves
        // 200, the fifth stands at exactly 1000 and waits, and the sixth reaches 1400 and leaves
        // 400.
        if (m_RefreshTimer > kRefreshMilliseconds) {
            m_RefreshTimer -= kRefreshMilliseconds;
            OnEvent(RefreshEvent(0));
        }
    }
    return LayoutLayer::OnUpdate(timestep);
}

bool ShopBrowseLayer::OnEvent(const Event& event)
{
    // Without the closing check, a queue that empties during the hide animation would bring the
    // leaving screen back.
    if (event.m_Type == kNotificationChangedEvent && !m_Closing) {
        const INotificationDirector* director = INotificationDirector::GetCurrent();
        // With no director the queue counts as idle and the shop is shown.
        const bool busy =
            director != nullptr && (director->IsDisplayingNotification() || director->HasQueuedNotifications());
        m_Transition.TransitionToState(Symbol(busy ? HIDDEN : SHOWN));
    }
    // The notice is passed on as well, so the widgets see every event.
    return LayoutLayer::OnEvent(event);
}

void ShopBrowseLayer::ConfirmExit()
{
    IMessageBoxes* boxes = IMessageBoxes::GetCurrent();
    // Without message boxes nothing can be asked, and the screen closes directly.
    if (m_Cart && m_Cart->HasUnpurchasedItems() && boxes != nullptr) {
        boxes->ShowYesNo(
            Symbol(STRING_SUPERMARKET_MSG_EXIT_TITLE), Symbol(STRING_SUPERMARKET_MSG_EXIT),
            [this](const UIButton*, uint32_t) { Close(); }, [this](const UIButton*, uint32_t) { TransitionOn(); },
            Symbol(SOUND_UI_GENERIC_SELECTITEM), Symbol(SOUND_UI_GENERIC_CANCELITEM));
        return;
    }
    Close();
}

void ShopBrowseLayer::Close()
{
    // Free tokens spent on unbought items go back to the player before the screen goes.
    if (m_Cart && m_Cart->HasUnpurchasedItems())
        m_Cart->RefundFreeTokens();
    // Set before the transition is requested, so the end of the hide finds it. Removal drops the
    // game layer's pointer, which may be the last one to this layer.
    m_Transition.m_OnFinished = [this] {
        if (IGameLayer* game = IGameLayer::GetCurrent())
            game->RemoveMenuLayer(this);
    };
    m_Closing = true;
    m_Transition.TransitionToState(Symbol(HIDDEN));
}

void ShopBrowseLayer::TransitionOn()
{
    m_Transition.TransitionToState(Symbol(SHOWN));
}

void ShopBrowseLayer::ConfirmShowMTXStore()
{
    if (IGameApplication* application = GetApplication())
        application->CreateMTXBuyLayer(CString(m_ShopName.c_str()));
    // Asks for the shop to be shown whether or not an application was there to open the store.
    TransitionOn();
}

void ShopBrowseLayer::PurchaseFailed()
{
    IMessageBoxes* boxes = IMessageBoxes::GetCurrent();
    if (boxes == nullptr)
        return;
    boxes->ShowBuyFail(CString(m_ShopName.c_str()), Symbol(STRING_PURCHASE), Symbol(STRING_MSG_BUY_THIS_FAIL),
                       [this] { TransitionOn(); }, Symbol(SOUND_UI_MAINHUD_GOTOMTX),
                       Symbol(SOUND_UI_GENERIC_CANCELITEM));
}

// Goals are told first, and even when there is no save or no message box to explain the object
// with. An unknown type skips the goals and the rattle message, which takes its title from the
// type.
void ShopBrowseLayer::OnObjectPurchased(const Symbol& typeId)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    const ObjectType* type = factory != nullptr ? factory->GetObjectType(typeId) : nullptr;
    if (IGoalKeeper* goals = IGoalKeeper::GetCurrent(); goals != nullptr && type != nullptr)
        goals->CheckGoalComplete(type, BuyObject);
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    IMessageBoxes* boxes = IMessageBoxes::GetCurrent();
    if (!save || boxes == nullptr)
        return;
    const Symbol fashion(STRING_FASHION_TEXT_INSTRUCTIONS);
    // The tutorial is marked as disabled after its message, so a second purchase on the same save
    // stays quiet.
    if (typeId == Symbol(OBJECT_DRESSMAKER_DESK) && !save->IsTutorialDisabled(fashion)) {
        boxes->ShowMessage(Symbol(STRING_INFORMATION), fashion, Symbol(SOUND_UI_GENERIC_SELECTITEM));
        save->DisableTutorial(fashion);
    }
    const Symbol rattle("STRING_TUTORIAL_OBJECT_RATTLE");
    if (typeId == Symbol(OBJECT_RATTLE) && type != nullptr && !save->IsTutorialDisabled(rattle)) {
        boxes->ShowMessage(type->GetDescription(), rattle, Symbol(SOUND_UI_GENERIC_SELECTITEM));
        save->DisableTutorial(rattle);
    }
}

} // namespace qf::app
