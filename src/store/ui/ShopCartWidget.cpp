// The shop cart's items, totals, free tokens and checkout.
#include "store/ui/ShopCartWidget.h"

#include "notifications/IMessageBoxes.h"
#include "qf/Timestep.h"
#include "savegame/Inventory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "sound/GameSoundManager.h"
#include "store/Price.h"
#include "store/ui/ShopBrowseListItem.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/Scrollable.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIList.h"
#include "toolkit/UILayoutFactory.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace qf::app {

namespace {

// Gives null when the object factory does not exist yet as well as when it has no such type, so
// callers need only one check.
const ObjectType* FindObjectType(const Symbol& typeId)
{
    const ObjectFactory* factory = ObjectFactory::GetInstance();
    return factory != nullptr ? factory->GetObjectType(typeId) : nullptr;
}

// The type id's text, at most its last 20 characters, as the telemetry
// label of a spend.
std::wstring TelemetryLabel(const Symbol& typeId)
{
    std::string text(typeId.c_str());
    // The end of the id is kept because ids share their beginnings. OBJECT_ABSTRACT_SEEDS has 21
    // characters, so its label loses the leading O; OBJECT_CART_CHAIR has 17 and stays whole.
    if (text.size() > 20)
        text = text.substr(text.size() - 20);
    return std::wstring(text.begin(), text.end());
}

// The shelf item shows what the next one costs: the tokens left, else the
// real price; an item without a type shows the free label.
void RefreshShopItemPrice(const std::shared_ptr<ShopBrowseListItem>& shopItem)
{
    if (!shopItem)
        return;
    const ObjectType* type = shopItem->GetObjectType();
    if (type == nullptr) {
        shopItem->SetCost(Price(CurrencyValue::Free, Symbol(), 0));
        return;
    }
    // The price is built anew on each call, so the token count must be changed before this runs;
    // otherwise the shelf would show the count from before the change.
    shopItem->SetCost(Price(type->m_Price.GetCost(false), type->GetID(), 0));
}

} // namespace

// The list is made here, not looked up in the layout, so m_List is never null and the methods
// below use it unchecked. Init only hangs it into the scroll area.
ShopCartWidget::ShopCartWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity), m_List(std::make_shared<UIList>(Symbol()))
{
    m_List->SetPackFunction([](UIList& list, float& width, float& height) {
        UIList::PackHorizontally(list, width, height, UIList::PackAlignNear);
    });
}

ShopCartWidget::~ShopCartWidget() = default;

void ShopCartWidget::Init()
{
    LayoutWidget::Init();
    m_CheckoutButton = GetCastNodeNoCreate<UIButton>(CString("BTN_CHECKOUT"));
    if (m_CheckoutButton)
        SetMethodForButton(m_CheckoutButton, [this](const UIButton*, uint32_t) { OnPressPurchase(); },
                           Symbol(SOUND_UI_GENERIC_SELECTITEM));
    m_Scroll = GetCastNodeFromSymbolNoCreate<Scrollable>(Symbol(SCROLL_BUY));
    // Without a SCROLL_BUY node the list still holds the items and the totals still work, but it
    // is not attached to this layout.
    if (m_Scroll) {
        m_Scroll->SetArrowLeft(GetNode(CString("ARROW_ITEMS_LEFT")));
        m_Scroll->SetArrowRight(GetNode(CString("ARROW_ITEMS_RIGHT")));
        m_Scroll->SetScrolledNode(m_List);
    }
    m_TotalZebcoinsText = GetCastNodeNoCreate<TextBox>(CString("TOTAL_ZEBCOIN"));
    m_TotalLifestylePointsText = GetCastNodeNoCreate<TextBox>(CString("TOTAL_LP"));
    m_TotalConstructionCoinsText = GetCastNodeNoCreate<TextBox>(CString("TOTAL_CC"));
    // Puts the empty cart's total into the labels in place of the layout's text.
    UpdateCostText();
}

void ShopCartWidget::UpdateCostText()
{
    // Each label is optional, as a layout may leave out a currency. The format groups thousands,
    // so a total of 3000 reads 3,000.
    if (m_TotalZebcoinsText)
        m_TotalZebcoinsText->SetNumber(m_Total.m_Zebcoins, String(L"{0:n}"));
    if (m_TotalLifestylePointsText)
        m_TotalLifestylePointsText->SetNumber(m_Total.m_LifestylePoints, String(L"{0:n}"));
    if (m_TotalConstructionCoinsText)
        m_TotalConstructionCoinsText->SetNumber(m_Total.m_Currency3, String(L"{0:n}"));
}

void ShopCartWidget::OnUpdate(const Timestep& timestep)
{
    // The button state is taken from the list on every update, so the methods that add, remove or
    // clear items need not touch it. It follows a change at the next update, not at once.
    if (m_CheckoutButton)
        m_CheckoutButton->SetEnabled(!m_List->IsEmpty());
    LayoutWidget::OnUpdate(timestep);
}

int ShopCartWidget::GetCount(const Symbol& typeId) const
{
    // Uses find because operator[] would insert a zero entry for a type that is not in the cart.
    const auto found = m_Counts.find(typeId);
    return found != m_Counts.end() ? found->second : 0;
}

bool ShopCartWidget::HasUnpurchasedItems() const
{
    return !m_List->IsEmpty();
}

// Order matters here: the price goes into the total while a free token is still in stock, and only
// then is the token spent. With one token and a 1000 Zebcoin chair, the first call adds nothing
// and the second adds 1000.
void ShopCartWidget::AddItem(const Symbol& typeId, const CString& itemLayout, bool scaleThumbnail,
                             const std::shared_ptr<ShopBrowseListItem>& shopItem)
{
    const ObjectType* type = FindObjectType(typeId);
    if (type == nullptr)
        return;
    // The cart item is made first: an item the layout cannot make changes
    // neither the counts nor the total.
    const Symbol cartId = m_List->CreateUniqueIDForItem(typeId);
    const std::shared_ptr<ShopBrowseListItem> cartItem =
        UILayoutFactory::CreateLayoutOfType<ShopBrowseListItem>(cartId, itemLayout);
    if (!cartItem)
        return;
    // Counts free and paid copies alike, since the checkout delivers both.
    ++m_Counts[typeId];
    m_Total += type->m_Price.GetCost(false);
    UpdateCostText();

    cartItem->ScaleThumbnailToFit(scaleThumbnail);
    cartItem->Setup(type);
    // A tap on the cart item itself only plays a sound; taking it out goes through the remove
    // handler below.
    cartItem->AddHandler(
        this,
        [](const UIButton*, uint32_t) {
            sound::GameSoundManager::GetInstance().PlaySound2D(Symbol(SOUND_UI_GENERIC_SELECTITEM));
        },
        UIButton::ButtonEventClick);
    // The remove handler is kept by the cart item, so a strong pointer to that same item would
    // form a cycle and it would never be freed. The lock also keeps the item alive while
    // RemoveItem runs.
    const std::weak_ptr<ShopBrowseListItem> weakCart = cartItem;
    cartItem->SetRemove(
        true,
        [this, typeId, cartId, shopItem, weakCart](const UIButton*, uint32_t) {
            if (const std::shared_ptr<ShopBrowseListItem> item = weakCart.lock())
                RemoveItem(typeId, cartId, shopItem, item);
        },
        Symbol(SOUND_UI_GENERIC_BUYREJECT));

    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (save && save->GetTokenCount(typeId, Symbol(TOKEN_CONTEXT_FREE)) > 0) {
        // The token is taken when the item enters the cart, not at checkout, so the next copy
        // cannot use it again. RemoveItem and RefundFreeTokens give it back.
        save->AdjustTokenCount(typeId, -1);
        RefreshShopItemPrice(shopItem);
        // Replaces the price that Setup showed, because this copy is already paid for by its
        // token.
        cartItem->SetCost(Price(CurrencyValue::Free, Symbol(), 0));
        cartItem->SetHasFreeToken(true);
    }
    m_List->AddListItem(cartItem);
}

void ShopCartWidget::RemoveItem(const Symbol& typeId, const Symbol& cartItemId,
                                const std::shared_ptr<ShopBrowseListItem>& shopItem,
                                const std::shared_ptr<ShopBrowseListItem>& cartItem)
{
    // The entry is erased when its count reaches zero, so m_Counts holds only types that are still
    // in the cart.
    const auto found = m_Counts.find(typeId);
    if (found != m_Counts.end() && --found->second <= 0)
        m_Counts.erase(found);
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // An item that took a token added nothing to the total, so only the token goes back and the
    // total stays. The shelf price is refreshed after the count changes, so it shows the returned
    // token.
    if (cartItem && cartItem->HasFreeToken() && save && save->TokenRegistered(typeId)) {
        save->AdjustTokenCount(typeId, 1);
        RefreshShopItemPrice(shopItem);
    } else if (const ObjectType* type = FindObjectType(typeId)) {
        // The cost is asked with true, unlike in AddItem, because a returned token would make the
        // other form free. Take a free and a paid chair: once the free one is removed a token is
        // in stock, yet removing the paid one must still take off 1000.
        m_Total += int64_t(-1) * type->m_Price.GetCost(true);
    }
    UpdateCostText();
    m_List->RemoveListItem(cartItemId);
}

void ShopCartWidget::OnPressPurchase()
{
    // Without a message box service nothing is bought, as the purchase runs only from the yes
    // answer.
    IMessageBoxes* boxes = IMessageBoxes::GetCurrent();
    if (boxes == nullptr)
        return;
    boxes->ShowYesNo(
        Symbol(STRING_PURCHASE), Symbol(STRING_SUPERMARKET_MSG_CONFPURCHASE),
        [this](const UIButton*, uint32_t) { OnPurchase(); }, [this](const UIButton*, uint32_t) { OnDeclinePurchase(); },
        Symbol(SOUND_UI_GENERIC_BUYITEM), Symbol(SOUND_UI_GENERIC_CANCELITEM));
}

// Declining leaves the items, the total and the spent tokens as they are.
void ShopCartWidget::OnDeclinePurchase() {}

// Checks the balances, delivers and logs type by type, then charges the whole total once, raises
// the town value and empties the cart. Tokens spent by AddItem stay spent.
void ShopCartWidget::OnPurchase()
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!save)
        return;
    // Every currency of the total is covered before anything is taken: the
    // construction coins of event items too, which would otherwise be free.
    if (m_Total.m_Zebcoins > save->GetMoney() || m_Total.m_LifestylePoints > save->GetLifestylePoints() ||
        m_Total.m_Currency3 > save->GetCurrency3()) {
        if (m_OnPurchaseFailed)
            m_OnPurchaseFailed();
        return;
    }
    int64_t townValueGain = 0;
    for (const auto& [typeId, count] : m_Counts) {
        if (count < 1)
            continue;
        // Delivery goes by the count alone, so copies paid with a token arrive too.
        save->GetInventory().AdjustQuantity(typeId, count);
        const ObjectType* type = FindObjectType(typeId);
        if (type != nullptr) {
            // The refund is worked out from the current price, not from what was paid, so a copy
            // taken with a free token raises the town value as well.
            townValueGain += int64_t(count) * CalculateRefund(type->m_Price.GetCurrentPrice()).m_Zebcoins;
            const std::wstring label = TelemetryLabel(typeId);
            const CurrencyValue cost = type->m_Price.GetCost(false);
            const CurrencyValue spent = int64_t(count) * cost;
            const int zebcoins = spent.m_Zebcoins;
            const int lifestylePoints = spent.m_LifestylePoints;
            // A type that costs only lifestyle points gets no Zebcoin entry, while one that costs
            // neither is logged with 0 Zebcoins. Two chairs at 1000 log -2000.
            if (zebcoins > 0 || lifestylePoints == 0)
                save->LogZebcoinsTelemetry(-zebcoins, label);
            if (lifestylePoints >= 1)
                save->LogLifestylePointsTelemetry(-lifestylePoints, label);
        }
        // Runs once per type, not per copy, and before the money is taken. The callback must not
        // add or remove cart items, since m_Counts is being walked.
        if (m_OnObjectPurchased)
            m_OnObjectPurchased(typeId);
    }
    // The spend was already logged per type above, so the charge itself goes through the calls
    // without telemetry. The third currency is passed as 0 and charged on its own below.
    save->GetProgress().AdjustCurrencyNoTelemetry(CurrencyValue{-m_Total.m_Zebcoins, -m_Total.m_LifestylePoints, 0});
    if (m_Total.m_Currency3 > 0)
        save->GetProgress().AdjustCurrency3NoTelemetry(-m_Total.m_Currency3);
    // The gain is summed in 64 bits and capped before the cast, so a huge cart cannot wrap to a
    // negative value.
    if (townValueGain >= 1)
        save->GetBuildings().AdjustTownmapValue(int(std::min<int64_t>(townValueGain, INT32_MAX)));
    // The cart is emptied before the completion callback, so the callback already finds no items
    // and a zero total.
    m_List->Clear();
    m_Counts.clear();
    m_Total = CurrencyValue::Free;
    UpdateCostText();
    if (m_OnPurchaseComplete)
        m_OnPurchaseComplete();
}

void ShopCartWidget::RefundFreeTokens()
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // The list removes its items safely, later: the items are taken as the
    // call found them.
    std::vector<std::shared_ptr<UIListItem>> items;
    for (const NodePtr& child : m_List->GetChildren())
        if (auto item = std::dynamic_pointer_cast<UIListItem>(child))
            items.push_back(std::move(item));
    for (const std::shared_ptr<UIListItem>& item : items) {
        const auto* shopItem = dynamic_cast<const ShopBrowseListItem*>(item.get());
        const ObjectType* type = shopItem != nullptr ? shopItem->GetObjectType() : nullptr;
        // Only items that took a token give one back; paid ones were never charged, so dropping
        // them is enough.
        if (shopItem != nullptr && shopItem->HasFreeToken() && type != nullptr && save &&
            save->TokenRegistered(type->GetID()))
            save->AdjustTokenCount(type->GetID(), 1);
        m_List->RemoveListItem(item);
    }
    m_Counts.clear();
    // RemoveListItem does not touch the counts or the total, so both are reset here for all items
    // at once.
    m_Total = CurrencyValue::Free;
    UpdateCostText();
}

} // namespace qf::app
