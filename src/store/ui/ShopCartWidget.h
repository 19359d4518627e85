// The data-driven shop's cart: a horizontal list of the items tapped on the
// shelves, a running total, free tokens spent as items go in and given back
// as they come out, and one checkout that pays, fills the inventory and
// raises the town value.
#pragma once

#include "qf/vnstl.h"
#include "store/CurrencyValue.h"
#include "toolkit/LayoutWidget.h"

#include <functional>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class Scrollable;
class ShopBrowseListItem;
class TextBox;
class UIList;

class ShopCartWidget : public LayoutWidget {
public:
    explicit ShopCartWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ShopCartWidget() override;

    // Binds the checkout button, the scroll area and the total labels.
    void Init() override;
    // The checkout is enabled exactly while the cart holds an item.
    void OnUpdate(const Timestep& timestep) override;

    // Puts a copy of the tapped shelf item into the cart.
    void AddItem(const Symbol& typeId, const CString& itemLayout, bool scaleThumbnail,
                 const std::shared_ptr<ShopBrowseListItem>& shopItem);
    void RemoveItem(const Symbol& typeId, const Symbol& cartItemId, const std::shared_ptr<ShopBrowseListItem>& shopItem,
                    const std::shared_ptr<ShopBrowseListItem>& cartItem);
    // Asks before buying.
    void OnPressPurchase();
    // Buys the cart when every currency's total is covered; else nothing
    // changes and the purchase-failed callback runs.
    void OnPurchase();
    void OnDeclinePurchase();
    // Empties the cart, giving back the free tokens its items took.
    void RefundFreeTokens();
    bool HasUnpurchasedItems() const;
    void UpdateCostText();

    void SetOnObjectPurchased(std::function<void(const Symbol&)> callback) { m_OnObjectPurchased = std::move(callback); }
    void SetOnPurchaseFailed(std::function<void()> callback) { m_OnPurchaseFailed = std::move(callback); }
    void SetOnPurchaseComplete(std::function<void()> callback) { m_OnPurchaseComplete = std::move(callback); }

    const CurrencyValue& GetTotal() const { return m_Total; }
    int GetCount(const Symbol& typeId) const;
    const std::shared_ptr<UIList>& GetList() const { return m_List; }

private:
    std::function<void(const Symbol&)> m_OnObjectPurchased;
    std::function<void()> m_OnPurchaseFailed;
    std::function<void()> m_OnPurchaseComplete;
    std::shared_ptr<UIButton> m_CheckoutButton;
    std::shared_ptr<Scrollable> m_Scroll;
    std::shared_ptr<UIList> m_List;
    std::shared_ptr<TextBox> m_TotalZebcoinsText;
    std::shared_ptr<TextBox> m_TotalLifestylePointsText;
    // Shown where the layout has it: items priced in construction coins are
    // charged in them while that event runs.
    std::shared_ptr<TextBox> m_TotalConstructionCoinsText;
    CurrencyValue m_Total;
    vnstl::hash_map<Symbol, int> m_Counts;
};

} // namespace qf::app
