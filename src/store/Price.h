// What a purchasable thing costs: a regular price read from its definition,
// the current (possibly discounted) price, the friends it requires and the
// type whose free tokens can pay for it.
#pragma once

#include "store/CurrencyValue.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::serialization {
class Object;
}

namespace qf::app {

class LayoutWidget;

class Price {
public:
    // How many free items of that type the running save holds (its free
    // token's count); 0 without a save.
    using FreeTokenQuery = int (*)(const Symbol& typeId);

    // No price: no friends, no token id, nothing to pay.
    Price() = default;
    // A price of that value, current and regular: the priced type (empty for
    // none) and the friends it requires.
    Price(const CurrencyValue& value, const Symbol& typeId, int friendsRequired);
    // The entry's "typeid"; lifestyle points win over Zebcoins and the third
    // currency is kept beside either.
    Price(const serialization::Object& entry, int friendsRequired);

    // A modification's new regular price (kept when it gives none) and its
    // discount: a sale price, or a percent taken off.
    void ApplyModification(const serialization::Object& entry);

    // What is charged now. While the construction-coins event runs a price
    // in the third currency costs only that; otherwise the third currency is
    // not charged. With `ignoreTokens` false, nothing while the player holds
    // a free item of this type.
    CurrencyValue GetCost(bool ignoreTokens) const;
    // The free items of this type the player holds; 0 for a price of no type.
    int GetFreeTokenCount() const;
    // Whether the current price is below the regular one (the third currency
    // decides first, then lifestyle points, then Zebcoins).
    bool IsOnSale() const;
    // What selling the thing built pays back, in Zebcoins: half of the
    // current price's Zebcoins plus 50 per lifestyle point, truncated and
    // held at the 32-bit range.
    CurrencyValue GetConstructionRefund() const;


    // The price on a catalogue widget's price nodes ("COST_ZEBCOINS",
    // "COST_LIFEPOINTS", "COST_NEIGHBOURS", "COST_CONSTRUCT_COINS") in the
    // device's number formats: each amount above 0 shown, the others hidden;
    // free tokens (looked up when `tokenCount` is below 0) show their count
    // in place of the Zebcoins, and a free item shows the free label.
    // Defined in the store's widget target, which links the widgets.
    void DisplayOn(LayoutWidget& widget, int tokenCount) const;
    // Hides the four price nodes.
    static void HidePrice(LayoutWidget& widget);

    // The regular and the current price as read and modified, before the
    // event and the tokens.
    const CurrencyValue& GetBasePrice() const { return m_BaseCost; }
    const CurrencyValue& GetCurrentPrice() const { return m_Cost; }
    int GetFriendsCount() const { return m_FriendsRequired; }
    const Symbol& GetTokenId() const { return m_TypeId; }

    // The save game installs its token lookup when a save becomes the
    // current one; null answers 0.
    static void SetFreeTokenQuery(FreeTokenQuery query);
    static FreeTokenQuery GetFreeTokenQuery();

private:
    int32_t m_FriendsRequired = 0;
    Symbol m_TypeId;
    CurrencyValue m_Cost;
    CurrencyValue m_BaseCost;
};

// Writes `number` into the widget's node of that symbol (a text box, else a
// plain text node) with the format, shown when the number is above 0 or the
// format is STRING_FREE and hidden otherwise; a missing node is skipped.
// Defined beside DisplayOn.
void UpdateNodeNumber(LayoutWidget& widget, const Symbol& node, int number, const Symbol& format);

} // namespace qf::app
