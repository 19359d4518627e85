// What a purchasable thing costs: a base price read from its definition, the
// current (possibly discounted) price, the friends it requires and the token
// that can make it free.
#pragma once

#include "store/CurrencyValue.h"
#include "symbols/ZebSymbol.h"

namespace qf::serialization {
class Object;
}

namespace qf::app {

class LayoutWidget;

class Price {
public:
    // Whether the running save holds a free-item token of that id.
    using FreeTokenQuery = bool (*)(const Symbol& tokenId);

    // No price: no friends, no token id, nothing to pay.
    Price() = default;
    // A price of that value: the free-item token id (empty for none) and the
    // friends it requires to unlock.
    Price(const CurrencyValue& value, const Symbol& freeToken, int unlockValue);
    // The entry's "typeid" as token id; lifestyle points win over Zebcoins.
    Price(const serialization::Object& entry, int friendsCount);

    // A content update's new base price and discount.
    void ApplyModification(const serialization::Object& entry);

    // The current price; with `ignoreTokens` false, nothing when the save
    // holds a free-item token of this price's id.
    CurrencyValue GetCost(bool ignoreTokens) const;
    // What selling the thing built pays back, in Zebcoins: half of the
    // current price's Zebcoins plus 50 per lifestyle point, truncated and
    // held at the 32-bit range.
    CurrencyValue GetConstructionRefund() const;


    // The price on a catalogue widget's price nodes ("COST_ZEBCOINS",
    // "COST_LIFEPOINTS", "COST_NEIGHBOURS", "COST_CONSTRUCT_COINS"): each
    // amount above 0 shown, the others hidden; a token count above 0 shows
    // that count in place of the Zebcoins. Defined in the store's widget
    // target, which links the widgets.
    void DisplayOn(LayoutWidget& widget, int tokenCount) const;
    // Hides the four price nodes.
    static void HidePrice(LayoutWidget& widget);

    const CurrencyValue& GetBasePrice() const { return m_BasePrice; }
    int GetFriendsCount() const { return m_FriendsCount; }
    const Symbol& GetTokenId() const { return m_TokenId; }

    // The save game installs its token lookup when a save becomes the
    // current one; null answers false.
    static void SetFreeTokenQuery(FreeTokenQuery query);
    static FreeTokenQuery GetFreeTokenQuery();

private:
    int m_FriendsCount = 0;
    Symbol m_TokenId;
    CurrencyValue m_BasePrice;
    CurrencyValue m_CurrentPrice;
};

} // namespace qf::app
