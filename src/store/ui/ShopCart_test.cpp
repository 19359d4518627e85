// The shop cart over a new game: items and totals, free tokens spent and given
// back, the checkout's balance checks in every currency, the inventory and
// the town value.
#include "store/ui/ShopCartWidget.h"

#include "ConstructionCoinsTestEvent.h"
#include "ShopTestSupport.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/Inventory.h"
#include "savegame/ObjectType.h"
#include "store/ui/ShopBrowseListItem.h"
#include "toolkit/UIList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// The context the tests register tokens under; AddItem looks for tokens in TOKEN_CONTEXT_FREE.
const Symbol kFreeToken("TOKEN_CONTEXT_FREE");

// Gives each test an empty cart, three types and zero balances. Shelf items come from ShelfItem,
// go in through Add and are read back with CartItem, while the counters and m_Bought record which
// callbacks ran.
class ShopCartTest : public test::ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        // Each type is priced in one currency: the chair costs 1000 Zebcoins, the sofa 3 lifestyle
        // points and the statue 5 construction coins. A wrong balance check therefore shows up in
        // one currency only.
        LoadTypes({{"OBJECT_CART_CHAIR", 1000, 0, 0, 0, "Living"},
                   {"OBJECT_CART_SOFA", 0, 3, 0, 0, "Living"},
                   {"OBJECT_CART_STATUE", 0, 0, 5, 0, "Living"}});
        m_Cart = UILayoutFactory::CreateLayoutOfType<ShopCartWidget>(CString("shop_test_cart"));
        ASSERT_TRUE(m_Cart);
        m_Cart->SetOnPurchaseFailed([this] { ++m_Failed; });
        m_Cart->SetOnPurchaseComplete([this] { ++m_Completed; });
        m_Cart->SetOnObjectPurchased([this](const Symbol& id) { m_Bought += std::string(id.c_str()) + " "; });
        // Balances start at zero whatever a new game grants, so a test that needs money must set
        // it.
        m_Save->GetProgress().SetMoney(0);
        m_Save->GetProgress().SetLifestylePoints(0);
        m_Save->GetProgress().SetCurrency3(0);
    }
    void TearDown() override
    {
        // The event flag and the query are shared by the whole process, so they are put back here
        // to keep one test's setting from reaching the next.
        test::SetConstructionCoinsEventRunning(true);
        CurrencyValue::SetConstructionCoinsQuery(nullptr);
        // The cart goes before the base class tears down the save and the types, as its items hold
        // plain pointers to object types.
        m_Cart.reset();
        ShopTest::TearDown();
    }

    // Setup is needed here because Add takes the type id from the item's object type, which is
    // null until then.
    std::shared_ptr<ShopBrowseListItem> ShelfItem(const char* id)
    {
        auto item = UILayoutFactory::CreateLayoutOfType<ShopBrowseListItem>(Symbol(id), CString(test::kShopItemLayout));
        EXPECT_TRUE(item);
        if (item)
            item->Setup(m_Factory->GetObjectType(Symbol(id)));
        return item;
    }
    void Add(const std::shared_ptr<ShopBrowseListItem>& shelf)
    {
        m_Cart->AddItem(shelf->GetObjectType()->GetID(), CString(test::kShopItemLayout), false, shelf);
    }
    // Two marks keep failures apart from real text: "?" means the box or its text node is missing,
    // "-" means it is hidden.
    static std::string Text(LayoutWidget& widget, const char* id)
    {
        const auto box = widget.GetCastNodeNoCreate<TextBox>(CString(id));
        if (!box || !box->GetTextNode())
            return "?";
        if (!box->GetVisible())
            return "-";
        const String text = box->GetTextNode()->GetText();
        return std::string(text.begin(), text.end());
    }
    // Children that are not shop items are skipped, so the index counts cart items in list order.
    // An index past the end fails the test and gives null instead of reading out of range.
    std::shared_ptr<ShopBrowseListItem> CartItem(size_t index) const
    {
        std::vector<std::shared_ptr<ShopBrowseListItem>> items;
        for (const auto& child : m_Cart->GetList()->GetChildren())
            if (auto item = std::dynamic_pointer_cast<ShopBrowseListItem>(child))
                items.push_back(item);
        EXPECT_LT(index, items.size());
        return index < items.size() ? items[index] : nullptr;
    }

    std::shared_ptr<ShopCartWidget> m_Cart;
    int m_Failed = 0;
    int m_Completed = 0;
    std::string m_Bought;
};

// Copies of one type share a single count but need their own ids, because RemoveItem takes a copy
// out of the list by id.
TEST_F(ShopCartTest, TheSameTypeThreeTimesGivesThreeItemsWithTheirOwnIdsAndThreeTimesThePrice)
{
    const auto chair = ShelfItem("OBJECT_CART_CHAIR");
    for (int i = 0; i < 3; ++i)
        Add(chair);
    ASSERT_EQ(m_Cart->GetList()->GetItemCount(), 3u);
    EXPECT_NE(CartItem(0)->GetIdentifier(), CartItem(1)->GetIdentifier());
    EXPECT_NE(CartItem(1)->GetIdentifier(), CartItem(2)->GetIdentifier());
    EXPECT_NE(CartItem(0)->GetIdentifier(), CartItem(2)->GetIdentifier());
    EXPECT_EQ(m_Cart->GetCount(Symbol("OBJECT_CART_CHAIR")), 3);
    EXPECT_EQ(m_Cart->GetTotal(), (CurrencyValue{3000, 0, 0}));
    EXPECT_EQ(Text(*m_Cart, "TOTAL_ZEBCOIN"), "3,000");

    // Removing one takes its price off again.
    const auto second = CartItem(1);
    // Calls RemoveItem directly with the arguments the remove button's handler would pass: type,
    // list id, shelf item and cart item.
    m_Cart->RemoveItem(Symbol("OBJECT_CART_CHAIR"), Symbol(second->GetIdentifier()), chair, second);
    EXPECT_EQ(m_Cart->GetList()->GetItemCount(), 2u);
    EXPECT_EQ(m_Cart->GetCount(Symbol("OBJECT_CART_CHAIR")), 2);
    EXPECT_EQ(m_Cart->GetTotal(), (CurrencyValue{2000, 0, 0}));
}

// Follows one token through shelf, cart and back. The label goes from "1 free" to "1000" when the
// token is spent and returns to "1 free" when that copy is removed.
TEST_F(ShopCartTest, AFreeTokenPaysForTheFirstItemAndComesBackWhenThatItemIsRemoved)
{
    const Symbol chairId("OBJECT_CART_CHAIR");
    // The token is registered with a count of 0 and then raised to 1, as RemoveItem gives tokens
    // back only for registered types.
    m_Save->RegisterToken(chairId, 0, kFreeToken);
    ASSERT_TRUE(m_Save->AdjustTokenCount(chairId, 1));
    const auto chair = ShelfItem("OBJECT_CART_CHAIR");
    EXPECT_EQ(Text(*chair, "COST_ZEBCOINS"), "1 free");

    Add(chair);
    EXPECT_EQ(m_Save->GetTokenCount(chairId, kFreeToken), 0);
    EXPECT_EQ(m_Cart->GetTotal(), CurrencyValue::Free);
    EXPECT_TRUE(CartItem(0)->HasFreeToken());
    EXPECT_EQ(Text(*CartItem(0), "COST_ZEBCOINS"), "free");
    // The shelf now shows what the next one costs.
    EXPECT_EQ(Text(*chair, "COST_ZEBCOINS"), "1000");

    Add(chair);
    EXPECT_FALSE(CartItem(1)->HasFreeToken());
    // With the token gone, the second chair is charged in full, so the total is 1000 for two
    // chairs.
    EXPECT_EQ(m_Cart->GetTotal(), (CurrencyValue{1000, 0, 0}));

    const auto freeOne = CartItem(0);
    m_Cart->RemoveItem(chairId, Symbol(freeOne->GetIdentifier()), chair, freeOne);
    EXPECT_EQ(m_Save->GetTokenCount(chairId, kFreeToken), 1);
    // Removing the free copy leaves the total at 1000, since that copy never added to it; the paid
    // chair is still in the cart.
    EXPECT_EQ(m_Cart->GetTotal(), (CurrencyValue{1000, 0, 0}));
    EXPECT_EQ(Text(*chair, "COST_ZEBCOINS"), "1 free");
}

TEST_F(ShopCartTest, TheCheckoutIsEnabledExactlyWhileTheCartHoldsAnItem)
{
    const auto checkout = m_Cart->GetCastNodeNoCreate<UIButton>(CString("BTN_CHECKOUT"));
    ASSERT_TRUE(checkout);
    // The button changes only in OnUpdate, so each check needs an update before it.
    m_Cart->OnUpdate(Timestep(16));
    EXPECT_FALSE(checkout->IsEnabled());
    const auto chair = ShelfItem("OBJECT_CART_CHAIR");
    Add(chair);
    m_Cart->OnUpdate(Timestep(16));
    EXPECT_TRUE(checkout->IsEnabled());
    const auto item = CartItem(0);
    m_Cart->RemoveItem(Symbol("OBJECT_CART_CHAIR"), Symbol(item->GetIdentifier()), chair, item);
    m_Cart->OnUpdate(Timestep(16));
    EXPECT_FALSE(checkout->IsEnabled());
}

TEST_F(ShopCartTest, APurchaseNeedsEveryCurrencyOfTheTotalAndThenPaysFillsTheInventoryAndRaisesTheTownValue)
{
    // One row of the table: items to add, starting balance, whether the event runs, whether the
    // purchase should succeed, the balance left and the rise in town value. The items of a row
    // share one type, as only the first is checked in the inventory.
    struct Case {
        const char* m_Name;
        std::vector<const char*> m_Items;
        CurrencyValue m_Balance;
        bool m_Event;
        bool m_Bought;
        CurrencyValue m_Left;
        int m_TownValueGain;
    };
    // A chair raises the town value by 100, so two give 200; a sofa gives 150 and a statue
    // nothing. The short rows miss by exactly one unit, which pins the comparison: 2000 buys two
    // chairs, 1999 does not.
    const Case cases[] = {
        {"exactly enough Zebcoins", {"OBJECT_CART_CHAIR", "OBJECT_CART_CHAIR"}, {2000, 0, 0}, false, true, {0, 0, 0}, 200},
        {"one Zebcoin short", {"OBJECT_CART_CHAIR", "OBJECT_CART_CHAIR"}, {1999, 0, 0}, false, false, {1999, 0, 0}, 0},
        {"one lifestyle point short", {"OBJECT_CART_SOFA"}, {5000, 2, 0}, false, false, {5000, 2, 0}, 0},
        {"lifestyle points", {"OBJECT_CART_SOFA"}, {0, 4, 0}, false, true, {0, 1, 0}, 150},
        // Construction coins are compared and charged while their event runs.
        {"construction coins short", {"OBJECT_CART_STATUE"}, {5000, 50, 4}, true, false, {5000, 50, 4}, 0},
        {"construction coins", {"OBJECT_CART_STATUE"}, {0, 0, 7}, true, true, {0, 0, 2}, 0},
        // Outside the event the third currency is not charged.
        {"construction coins outside the event", {"OBJECT_CART_STATUE"}, {0, 0, 7}, false, true, {0, 0, 7}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The event is set before any item is added, because AddItem puts the price into the total
        // at that moment.
        test::SetConstructionCoinsEventRunning(c.m_Event);
        m_Save->GetProgress().SetMoney(c.m_Balance.m_Zebcoins);
        m_Save->GetProgress().SetLifestylePoints(c.m_Balance.m_LifestylePoints);
        m_Save->GetProgress().SetCurrency3(c.m_Balance.m_Currency3);
        // A refused purchase keeps its items, so each case needs a new cart; the callbacks belong
        // to the cart and are set again below.
        m_Cart = UILayoutFactory::CreateLayoutOfType<ShopCartWidget>(CString("shop_test_cart"));
        ASSERT_TRUE(m_Cart);
        m_Failed = 0;
        m_Completed = 0;
        m_Bought.clear();
        m_Cart->SetOnPurchaseFailed([this] { ++m_Failed; });
        m_Cart->SetOnPurchaseComplete([this] { ++m_Completed; });
        m_Cart->SetOnObjectPurchased([this](const Symbol& id) { m_Bought += std::string(id.c_str()) + " "; });
        for (const char* id : c.m_Items)
            Add(ShelfItem(id));
        const Symbol type(c.m_Items.front());
        // The save is shared by all cases, so earlier purchases are still in it. The checks
        // compare against these starting values, not against fixed numbers.
        const int owned = m_Save->GetInventory().GetQuantity(type);
        const int townValue = m_Save->GetTownmapValue();

        m_Cart->OnPurchase();
        EXPECT_EQ(m_Save->GetMoney(), c.m_Left.m_Zebcoins);
        EXPECT_EQ(m_Save->GetLifestylePoints(), c.m_Left.m_LifestylePoints);
        EXPECT_EQ(m_Save->GetCurrency3(), c.m_Left.m_Currency3);
        EXPECT_EQ(m_Save->GetTownmapValue(), townValue + c.m_TownValueGain);
        EXPECT_EQ(m_Save->GetInventory().GetQuantity(type), owned + (c.m_Bought ? int(c.m_Items.size()) : 0));
        EXPECT_EQ(m_Completed, c.m_Bought ? 1 : 0);
        EXPECT_EQ(m_Failed, c.m_Bought ? 0 : 1);
        // Two chairs still give one id in m_Bought, because the purchased callback runs once per
        // type.
        EXPECT_EQ(m_Bought, c.m_Bought ? std::string(c.m_Items.front()) + " " : std::string());
        // A failed purchase keeps the cart as it was; a completed one empties it.
        EXPECT_EQ(m_Cart->HasUnpurchasedItems(), !c.m_Bought);
    }
}

TEST_F(ShopCartTest, AnItemBoughtWithAFreeTokenStillRaisesTheTownValue)
{
    const Symbol chairId("OBJECT_CART_CHAIR");
    m_Save->RegisterToken(chairId, 0, kFreeToken);
    ASSERT_TRUE(m_Save->AdjustTokenCount(chairId, 1));
    Add(ShelfItem("OBJECT_CART_CHAIR"));
    // Read after the item is added, so the rise of 100 can only come from the purchase.
    const int townValue = m_Save->GetTownmapValue();
    m_Cart->OnPurchase();
    EXPECT_EQ(m_Completed, 1);
    // The balance was zero from the start: the purchase succeeds only because the token kept the
    // total free.
    EXPECT_EQ(m_Save->GetMoney(), 0);
    EXPECT_EQ(m_Save->GetTownmapValue(), townValue + 100);
    EXPECT_EQ(m_Save->GetTokenCount(chairId, kFreeToken), 0);
}

TEST_F(ShopCartTest, LeavingGivesBackTheTokensOfTheUnboughtItems)
{
    const Symbol chairId("OBJECT_CART_CHAIR");
    m_Save->RegisterToken(chairId, 0, kFreeToken);
    ASSERT_TRUE(m_Save->AdjustTokenCount(chairId, 2));
    const auto chair = ShelfItem("OBJECT_CART_CHAIR");
    Add(chair);
    Add(chair);
    // The sofa has no token, so the refund also meets a paid item, which must leave the cart
    // without giving anything back.
    Add(ShelfItem("OBJECT_CART_SOFA"));
    EXPECT_EQ(m_Save->GetTokenCount(chairId, kFreeToken), 0);
    m_Cart->RefundFreeTokens();
    // Both tokens return, one for each chair, although the two chairs share one entry in the
    // counts.
    EXPECT_EQ(m_Save->GetTokenCount(chairId, kFreeToken), 2);
    EXPECT_FALSE(m_Cart->HasUnpurchasedItems());
    EXPECT_EQ(m_Cart->GetTotal(), CurrencyValue::Free);
}

} // namespace
} // namespace qf::app
