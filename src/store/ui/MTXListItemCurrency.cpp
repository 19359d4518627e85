// MTXListItemCurrency's texts, badge, sort keys and icon.
#include "store/ui/MTXListItemCurrency.h"

#include "qf/Format.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/Thumbnail.h"
#include "ui/StringHelper.h"

#include <cstdint>
#include <string>

namespace qf::app {

// Turns one purchasable pack into what a store row shows and into the keys the row is sorted by.
// Setup drives the rest: it fills the texts by the pack's buy style, asks BonusStringId and
// PriceSortKey for the badge and the price key, and hands the icon to SetIcon. Both helpers are
// static and use no row state, so they can be called without a row. The layout's nodes are
// addressed by name throughout.
MTXListItemCurrency::MTXListItemCurrency(const Symbol& identifier,
                                         const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(identifier, entity)
{
}

MTXListItemCurrency::MTXListItemCurrency(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(entity)
{
}

MTXListItemCurrency::~MTXListItemCurrency() = default;

void MTXListItemCurrency::Init()
{
    UIListItem::Init();
    SetPressingAnimations(Symbol(IDLE), Symbol(ACTIVATED), Symbol(PRESS), Symbol(PRESS));
    SetNodeVisibility("ICON_FREE", false);
}

int MTXListItemCurrency::PriceSortKey(double price, int amount)
{
    // Any positive price wins, so the amount is ignored for priced packs: 0.99 with amount 500
    // gives 99. Without a price, amount 50 becomes INT32_MIN + 50, below every priced key as long
    // as the amount is not negative.
    if (price > 0)
        return int(price * 100.0);
    return int(uint32_t(amount) ^ 0x80000000u);
}

Symbol MTXListItemCurrency::BonusStringId(MTXPacks::BonusType bonus)
{
    // Entry i belongs to bonus value i + 1, so the order must follow BonusTypeLayout in
    // MTXPacks.cpp without its "None": 3 picks "SAVE", 16 picks "OFF_LIMITED_TIME".
    static const char* const kNames[] = {"MORE",     "OFF",        "SAVE",    "EXTRA", "BONUS",         "FREE",
                                         "BEST_VALUE", "MOST_POPULAR", "X_FOR_ONE", "GET_FREE", "TIMES_MORE",
                                         "ON_SALE",  "NEW",        "LEAVING_STORE", "LAST_CHANCE",
                                         "OFF_LIMITED_TIME"};
    if (bonus < 1 || bonus > MTXPacks::BONUS_TYPE_OFF_LIMITED_TIME)
        return Symbol();
    return Symbol((std::string("STRING_STORE_PERCENTAGE_") + kNames[bonus - 1]).c_str());
}

void MTXListItemCurrency::Setup(const MTXPacks::ItemPack& pack, const ButtonMethod& handler)
{
    SetSelected(false);
    const StringHelper& strings = StringHelper::GetInstance();
    SetStringValue("COST_FORE", String(pack.m_LocalizedPrice.c_str()));
    // Stays 0 for the styles without a currency amount, so an unpriced special pack gets the
    // lowest key, INT32_MIN.
    int amount = 0;
    if (pack.m_BuyStyle == MTXPacks::BUY_STYLE_ZEBCOINS || pack.m_BuyStyle == MTXPacks::BUY_STYLE_LIFESTYLE_POINTS) {
        amount = pack.m_BuyStyle == MTXPacks::BUY_STYLE_ZEBCOINS ? pack.GetZebcoins() : pack.GetLSP();
        if (amount > 0)
            SetStringValue("VALUE", Format(strings.GetLocalizedString(Symbol(STRING_NUMBER_FORMAT)), amount));
    } else if (pack.m_BuyStyle == MTXPacks::BUY_STYLE_SPECIAL || pack.m_BuyStyle == MTXPacks::BUY_STYLE_LEVEL_UP_OFFER) {
        SetStringValue("TITLE", String(pack.m_Title.c_str()));
        SetStringValue("DESCRIPTION", String(pack.m_Description.c_str()));
    }
    const Symbol bonus = BonusStringId(pack.m_BonusType);
    // Every badge kind needs a positive percentage, even one whose name suggests no number.
    const bool badge = !bonus.IsEmpty() && pack.m_BonusPercent > 0;
    if (badge)
        SetStringValue("BONUS_VALUE", Format(strings.GetLocalizedString(bonus), pack.m_BonusPercent));
    SetNodeVisibility("BONUS", badge);
    m_PriceSortKey = PriceSortKey(pack.m_Price, amount);
    m_SortPriority = pack.m_SortPriority;
    SetIcon(pack.m_Icon);
    SetHandler(this, handler, ButtonEventClick);
}

void MTXListItemCurrency::SetIcon(const std::shared_ptr<TextureImage>& image)
{
    const std::shared_ptr<Thumbnail> thumbnail = GetCastNode<Thumbnail>(CString("THUMBNAIL"));
    if (!thumbnail)
        return;
    // Adds the flag to those already set, so the layout's other thumbnail flags survive.
    thumbnail->SetFlags(thumbnail->GetFlags() | Thumbnail::ScaleToFit);
    thumbnail->SetIcon(image);
}

} // namespace qf::app
