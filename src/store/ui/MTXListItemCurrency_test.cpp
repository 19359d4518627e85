// The pack item's sort keys and badge texts, and the third-currency panel's
// value.
#include "store/ui/MTXListItemCurrency.h"

#include "MTXStoreTestSupport.h"
#include "store/ui/Currency3Panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qf::app {
namespace {

// Checks the pure helpers behind a store row, then the third-currency panel. The first two tests
// call static functions with literal values and need no save or layout, while the panel test runs
// on a store fixture whose save it changes first. The sort test covers both the exact keys and the
// order they produce under a descending sort.
TEST(MTXListItemCurrency, PricedPacksSortByCentsAndFreeOnesByAmountAfterThem)
{
    struct Case {
        double m_Price;
        int m_Amount;
        int m_Key;
    };
    // 1.005 yields 100 because the fraction of a cent is cut off, and 0.99 with amount 500 shows
    // that a price hides the amount.
    for (const Case& c : {Case{0.99, 500, 99}, Case{1.005, 0, 100}, Case{2.5, 0, 250}, Case{0, 0, INT32_MIN},
                          Case{0, 50, INT32_MIN + 50}, Case{0, 200, INT32_MIN + 200}}) {
        EXPECT_EQ(MTXListItemCurrency::PriceSortKey(c.m_Price, c.m_Amount), c.m_Key) << c.m_Price << " " << c.m_Amount;
    }
    // Higher keys go first: every priced pack before the free ones, the
    // larger free amount first.
    std::vector<int> keys = {MTXListItemCurrency::PriceSortKey(0, 50), MTXListItemCurrency::PriceSortKey(0.99, 0),
                             MTXListItemCurrency::PriceSortKey(0, 200)};
    std::sort(keys.begin(), keys.end(), [](int a, int b) { return a > b; });
    EXPECT_EQ(keys, (std::vector<int>{99, INT32_MIN + 200, INT32_MIN + 50}));
}

TEST(MTXListItemCurrency, BadgesExistForBonusKindsOneToSixteen)
{
    struct Case {
        int m_Bonus;
        const char* m_Id;
    };
    // The values -1, 0 and 17 lie just outside the valid range 1 to 16, and 3 and 9 catch a
    // shifted name table.
    for (const Case& c : {Case{-1, ""}, Case{0, ""}, Case{1, "STRING_STORE_PERCENTAGE_MORE"},
                          Case{3, "STRING_STORE_PERCENTAGE_SAVE"}, Case{9, "STRING_STORE_PERCENTAGE_X_FOR_ONE"},
                          Case{16, "STRING_STORE_PERCENTAGE_OFF_LIMITED_TIME"}, Case{17, ""}}) {
        EXPECT_EQ(MTXListItemCurrency::BonusStringId(MTXPacks::BonusType(c.m_Bonus)),
                  *c.m_Id ? Symbol(c.m_Id) : Symbol())
            << c.m_Bonus;
    }
}

class Currency3PanelTest : public test::MTXStoreTest {};

TEST_F(Currency3PanelTest, ShowsTheSavesThirdCurrency)
{
    // The value is set before the panel is built, so the check holds whether the panel reads it on
    // construction or in GetValue.
    m_Save->GetProgress().SetCurrency3(42);
    const Currency3Panel panel(nullptr);
    EXPECT_EQ(panel.GetValue(), 42);
}

} // namespace
} // namespace qf::app
