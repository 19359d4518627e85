// Prices: the base price read from an entry, modifications and discounts,
// and the free-item token question.
#include "store/Price.h"

#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace qf::app {
namespace {

// Checks how prices are read, modified, charged and refunded, and how CurrencyValue multiplies,
// adds and compares, mostly through tables of named cases. MakePriceEntry turns key and value
// pairs into a definition entry, which feeds both the Price constructor and ApplyModification. The
// free-token and construction-coins lookups are process-wide, so tests that replace them put the
// earlier ones back, through PriceTestWorld or by hand. The checks are non-fatal EXPECT macros, so
// a failing case neither ends its loop nor skips that restoring.
struct PriceField {
    const char* m_Key;
    int32_t m_Value;
};

// An entry object holding the given integer fields and the id "CHAIR".
serialization::Object MakePriceEntry(serialization::Database& database, std::initializer_list<PriceField> fields)
{
    serialization::Object entry = database.CreateObject();
    // Each entry gets the same id, the one the test lookups answer for, so a price built from it
    // can be paid with a token.
    entry.Set("typeid", Symbol("CHAIR"));
    for (const PriceField& field : fields)
        entry.Set(field.m_Key, field.m_Value);
    return entry;
}

TEST(Price, DefaultIsNoPrice)
{
    const Price price;
    // The cost is Free because the stored amounts are 0, not because of a token: a price with no
    // type returns a count of 0 before any lookup is called.
    EXPECT_EQ(price.GetCost(false), CurrencyValue::Free);
    EXPECT_EQ(price.GetFriendsCount(), 0);
    EXPECT_EQ(int(price.GetTokenId()), 0);
}

TEST(Price, BasePriceFromEntry)
{
    struct Case {
        const char* m_Name;
        // An initializer_list only refers to its elements. Initializing the table's aggregates
        // directly keeps those elements alive as long as the table; filling a Case by assignment
        // from a braced list would leave it dangling.
        std::initializer_list<PriceField> m_Fields;
        CurrencyValue m_Expected;
    };
    const Case cases[] = {
        {"nothing", {}, CurrencyValue{0, 0, 0}},
        {"zebcoins", {{"buy_price_zebcoins", 250}}, CurrencyValue{250, 0, 0}},
        {"lifestyle points win", {{"buy_price_zebcoins", 250}, {"buy_price_lsp", 5}}, CurrencyValue{0, 5, 0}},
        {"negative points fall back", {{"buy_price_zebcoins", 250}, {"buy_price_lsp", -5}}, CurrencyValue{250, 0, 0}},
        {"negative zebcoins", {{"buy_price_zebcoins", -250}}, CurrencyValue{0, 0, 0}},
        {"third currency beside", {{"buy_price_zebcoins", 10}, {"buy_price_currency3", 3}}, CurrencyValue{10, 0, 3}},
    };
    for (const Case& c : cases) {
        // Adds the case's name to any failure message in this scope, as the line number is the
        // same for the whole table.
        SCOPED_TRACE(c.m_Name);
        serialization::Database database;
        const Price price(MakePriceEntry(database, c.m_Fields), 4);
        EXPECT_EQ(price.GetCurrentPrice(), c.m_Expected);
        // The constructor copies the finished current price into the regular one, third currency
        // included, so both match until a modification is applied.
        EXPECT_EQ(price.GetBasePrice(), c.m_Expected);
        EXPECT_EQ(price.GetFriendsCount(), 4);
        EXPECT_EQ(price.GetTokenId(), Symbol("CHAIR"));
    }
}

TEST(Price, ModificationSetsBaseThenDiscount)
{
    struct Case {
        const char* m_Name;
        std::initializer_list<PriceField> m_Base;
        std::initializer_list<PriceField> m_Modification;
        CurrencyValue m_Expected;
    };
    // Rows without a new base also show that the old one is kept as the start of the discount. At
    // 25 percent off, 99 × 75 / 100 = 74.25 gives 74 and 9 × 75 / 100 = 6.75 gives 6. The largest
    // amount at 1 percent off is 2147483647 × 99 / 100 = 2126008810.53, cut to 2126008810, whose
    // product needs 64 bits.
    const Case cases[] = {
        {"empty keeps the price", {{"buy_price_zebcoins", 100}}, {}, CurrencyValue{100, 0, 0}},
        {"new base in points", {{"buy_price_zebcoins", 100}}, {{"buy_price_lsp", 7}}, CurrencyValue{0, 7, 0}},
        {"new base in zebcoins", {{"buy_price_lsp", 9}}, {{"buy_price_zebcoins", 40}}, CurrencyValue{40, 0, 0}},
        {"discount in points wins", {{"buy_price_zebcoins", 100}},
         {{"discount_price_lsp", 2}, {"discount_price_zebcoins", 50}, {"discount_percent", 50}},
         CurrencyValue{0, 2, 0}},
        {"discount in zebcoins", {{"buy_price_zebcoins", 100}}, {{"discount_price_zebcoins", 50}},
         CurrencyValue{50, 0, 0}},
        {"percent truncates", {{"buy_price_zebcoins", 99}, {"buy_price_currency3", 9}}, {{"discount_percent", 25}},
         CurrencyValue{74, 0, 6}},
        {"percent keeps at least one", {{"buy_price_lsp", 1}}, {{"discount_percent", 99}}, CurrencyValue{0, 1, 0}},
        {"third currency may reach 0", {{"buy_price_currency3", 1}}, {{"discount_percent", 99}},
         CurrencyValue{0, 0, 0}},
        {"percent 100 is free", {{"buy_price_zebcoins", 100}}, {{"discount_percent", 100}}, CurrencyValue::Free},
        {"percent above 100 leaves it", {{"buy_price_zebcoins", 100}}, {{"discount_percent", 150}},
         CurrencyValue{100, 0, 0}},
        {"negative percent leaves it", {{"buy_price_zebcoins", 100}}, {{"discount_percent", -20}},
         CurrencyValue{100, 0, 0}},
        {"largest amount does not overflow", {{"buy_price_zebcoins", 2147483647}}, {{"discount_percent", 1}},
         CurrencyValue{2126008810, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        serialization::Database database;
        Price price(MakePriceEntry(database, c.m_Base), 0);
        // The modification entry carries a "typeid" as well, which has no effect because
        // ApplyModification does not read that key.
        price.ApplyModification(MakePriceEntry(database, c.m_Modification));
        EXPECT_EQ(price.GetCurrentPrice(), c.m_Expected);
    }
}

// A plain function, since the lookup is stored as a function pointer. Answering 0 for other ids
// makes a test fail if the price passes on the wrong type.
int PriceTestHoldsChairToken(const Symbol& typeId)
{
    return typeId == Symbol("CHAIR") ? 1 : 0;
}

// The free items held and whether the construction-coins event runs, as the
// game's installed questions would answer them, for the life of the guard.
int s_PriceTestTokens = 0;
bool s_PriceTestEvent = false;

// Installs both lookups for one scope and puts the previous ones back in the destructor, so later
// tests are not affected however the scope is left. The two static answers are not restored, so
// guards should not be nested.
class PriceTestWorld {
public:
    // The initializer list runs before the body, so the previous lookups are saved before the
    // calls below replace them.
    PriceTestWorld(int tokens, bool event)
        : m_PreviousTokens(Price::GetFreeTokenQuery()), m_PreviousEvent(CurrencyValue::GetConstructionCoinsQuery())
    {
        s_PriceTestTokens = tokens;
        s_PriceTestEvent = event;
        // Only a lambda without captures converts to a function pointer, which is why the answers
        // sit in statics and not in members of the guard.
        Price::SetFreeTokenQuery([](const Symbol& typeId) { return typeId == Symbol("CHAIR") ? s_PriceTestTokens : 0; });
        CurrencyValue::SetConstructionCoinsQuery([] { return s_PriceTestEvent; });
    }
    ~PriceTestWorld()
    {
        Price::SetFreeTokenQuery(m_PreviousTokens);
        CurrencyValue::SetConstructionCoinsQuery(m_PreviousEvent);
    }
    // A copy would restore the previous lookups from its own destructor, possibly while the first
    // guard is still in use.
    PriceTestWorld(const PriceTestWorld&) = delete;
    PriceTestWorld& operator=(const PriceTestWorld&) = delete;

private:
    Price::FreeTokenQuery m_PreviousTokens;
    CurrencyValue::ConstructionCoinsQuery m_PreviousEvent;
};

// One price read from data and modified, in a world of held tokens and the
// event: what is charged (with and without tokens), the regular price, the
// sale test and what selling pays back.
TEST(Price, WhatIsChargedFollowsTheEventAndTheTokens)
{
    struct Case {
        const char* m_Name;
        std::initializer_list<PriceField> m_Data;
        std::initializer_list<PriceField> m_Modification;
        bool m_Event;
        int m_Tokens;
        CurrencyValue m_Cost;
        CurrencyValue m_CostIgnoringTokens;
        CurrencyValue m_Base;
        bool m_OnSale;
        int m_Refund;
        int m_ConstructionRefund;
    };
    // Traced rows: 5 Zebcoins at 90 percent off reduce to 0 and are held at 1, which sells for
    // int(0.1 + 0.5) = 0 or 1 / 2 = 0. 10 points at 33 percent off are 6.7, cut to 6, worth 300 or
    // 150. 10 Zebcoins with 6 of the third currency at half price store 5 and 3; the event charges
    // only the 3, while the refunds use the 5: int(0.5 + 0.5) = 1 and 5 / 2 = 2.
    const Case cases[] = {
        {"points win over Zebcoins", {{"buy_price_zebcoins", 100}, {"buy_price_lsp", 5}}, {}, false, 0,
         {0, 5, 0}, {0, 5, 0}, {0, 5, 0}, false, 250, 125},
        {"third currency dropped outside the event", {{"buy_price_zebcoins", 200}, {"buy_price_currency3", 10}}, {},
         false, 0, {200, 0, 0}, {200, 0, 0}, {200, 0, 10}, false, 20, 100},
        {"during the event only the third currency", {{"buy_price_zebcoins", 200}, {"buy_price_currency3", 10}}, {},
         true, 0, {0, 0, 10}, {0, 0, 10}, {200, 0, 10}, false, 20, 100},
        {"the event leaves other prices alone", {{"buy_price_zebcoins", 200}}, {}, true, 0, {200, 0, 0},
         {200, 0, 0}, {200, 0, 0}, false, 20, 100},
        {"a held free item makes it free", {{"buy_price_zebcoins", 30}}, {}, false, 2, CurrencyValue::Free,
         {30, 0, 0}, {30, 0, 0}, false, 3, 15},
        {"no free item held", {{"buy_price_zebcoins", 30}}, {}, false, 0, {30, 0, 0}, {30, 0, 0}, {30, 0, 0},
         false, 3, 15},
        {"a token beats the event", {{"buy_price_currency3", 4}}, {}, true, 1, CurrencyValue::Free, {0, 0, 4},
         {0, 0, 4}, false, 0, 0},
        {"percent keeps one Zebcoin", {{"buy_price_zebcoins", 5}}, {{"discount_percent", 90}}, false, 0,
         {1, 0, 0}, {1, 0, 0}, {5, 0, 0}, true, 0, 0},
        {"percent truncates points", {{"buy_price_lsp", 10}}, {{"discount_percent", 33}}, false, 0, {0, 6, 0},
         {0, 6, 0}, {0, 10, 0}, true, 300, 150},
        {"a sale price in Zebcoins is on sale", {{"buy_price_zebcoins", 500}}, {{"discount_price_zebcoins", 400}},
         false, 0, {400, 0, 0}, {400, 0, 0}, {500, 0, 0}, true, 40, 200},
        // The lifestyle points decide, and 3 is not below 0.
        {"a sale price in points is not on sale", {{"buy_price_zebcoins", 500}}, {{"discount_price_lsp", 3}}, false,
         0, {0, 3, 0}, {0, 3, 0}, {500, 0, 0}, false, 150, 75},
        {"a new regular price clears the third currency", {{"buy_price_zebcoins", 10}, {"buy_price_currency3", 6}},
         {{"buy_price_zebcoins", 20}}, true, 0, {20, 0, 0}, {20, 0, 0}, {20, 0, 0}, false, 2, 10},
        {"no regular price keeps the third currency", {{"buy_price_zebcoins", 10}, {"buy_price_currency3", 6}},
         {{"discount_percent", 50}}, true, 0, {0, 0, 3}, {0, 0, 3}, {10, 0, 6}, true, 1, 2},
        {"percent 100 is free", {{"buy_price_zebcoins", 100}}, {{"discount_percent", 100}}, false, 0,
         CurrencyValue::Free, CurrencyValue::Free, {100, 0, 0}, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The lookups are asked when GetCost runs, not when the price is built, so the guard has
        // to live through the checks below.
        const PriceTestWorld world(c.m_Tokens, c.m_Event);
        serialization::Database database;
        Price price(MakePriceEntry(database, c.m_Data), 0);
        price.ApplyModification(MakePriceEntry(database, c.m_Modification));
        EXPECT_EQ(price.GetCost(false), c.m_Cost);
        EXPECT_EQ(price.GetCost(true), c.m_CostIgnoringTokens);
        EXPECT_EQ(price.GetBasePrice(), c.m_Base);
        // Compares the stored prices only, so neither a held token nor the event counts as a sale.
        EXPECT_EQ(price.IsOnSale(), c.m_OnSale);
        EXPECT_EQ(price.GetFreeTokenCount(), c.m_Tokens);
        // Refunds start from the stored current price, not from GetCost: the 30 Zebcoin item that
        // a token makes free still gives 3 here and 15 below.
        EXPECT_EQ(CalculateRefund(price.GetCurrentPrice()), (CurrencyValue{c.m_Refund, 0, 0}));
        EXPECT_EQ(price.GetConstructionRefund(), (CurrencyValue{c.m_ConstructionRefund, 0, 0}));
        EXPECT_EQ(CurrencyValue::IsCurrency3Allowed(), c.m_Event);
    }
}

// Outside the game (no installed questions) the third currency is allowed
// and no free item is held.
TEST(Price, WithoutTheGamesQuestionsTheThirdCurrencyIsAllowedAndNoTokenIsHeld)
{
    // Serves only to restore the lookups at the end. It has to come before the two null calls, or
    // it would save null as the previous lookups.
    const PriceTestWorld world(0, false);
    Price::SetFreeTokenQuery(nullptr);
    CurrencyValue::SetConstructionCoinsQuery(nullptr);
    const Price price(CurrencyValue{7, 0, 2}, Symbol("CHAIR"), 0);
    EXPECT_TRUE(CurrencyValue::IsCurrency3Allowed());
    EXPECT_EQ(price.GetFreeTokenCount(), 0);
    // With the third currency allowed and present, the 7 Zebcoins are left out and only the 2 are
    // charged.
    EXPECT_EQ(price.GetCost(false), (CurrencyValue{0, 0, 2}));
}

TEST(Price, FreeTokenMakesItFreeUnlessIgnored)
{
    serialization::Database database;
    const Price price(MakePriceEntry(database, {{"buy_price_zebcoins", 30}}), 0);
    // Saved by hand because this test changes the lookup midway; the last line puts it back.
    const Price::FreeTokenQuery previous = Price::GetFreeTokenQuery();
    Price::SetFreeTokenQuery(nullptr);
    EXPECT_EQ(price.GetCost(false), (CurrencyValue{30, 0, 0}));
    Price::SetFreeTokenQuery(&PriceTestHoldsChairToken);
    EXPECT_EQ(price.GetCost(false), CurrencyValue::Free);
    EXPECT_EQ(price.GetCost(true), (CurrencyValue{30, 0, 0}));
    // A price without an id never asks.
    EXPECT_EQ(Price().GetCost(false), CurrencyValue::Free);
    Price::SetFreeTokenQuery(previous);
}

TEST(Price, FromAValueKeepsItsTokenAndUnlockValue)
{
    // A price made from a value keeps all three amounts together, unlike one read from an entry,
    // where points replace Zebcoins.
    const Price untokened(CurrencyValue{12, 3, 1}, Symbol(), 0);
    EXPECT_EQ(untokened.GetCurrentPrice(), (CurrencyValue{12, 3, 1}));
    EXPECT_EQ(untokened.GetBasePrice(), (CurrencyValue{12, 3, 1}));
    EXPECT_EQ(untokened.GetFriendsCount(), 0);
    const Price::FreeTokenQuery previous = Price::GetFreeTokenQuery();
    Price::SetFreeTokenQuery(&PriceTestHoldsChairToken);
    const Price tokened(CurrencyValue{12, 0, 0}, Symbol("CHAIR"), 5);
    EXPECT_EQ(tokened.GetCost(false), CurrencyValue::Free);
    EXPECT_EQ(tokened.GetCost(true), (CurrencyValue{12, 0, 0}));
    EXPECT_EQ(tokened.GetFriendsCount(), 5);
    Price::SetFreeTokenQuery(previous);
}

// What selling pays back: a built room or pool half of its Zebcoins plus 50
// per lifestyle point; a placed object a tenth of its Zebcoins plus 50 per
// lifestyle point, rounded; Zebcoins only, held at the 32-bit range.
TEST(Price, RefundsPayZebcoinsOnly)
{
    struct Case {
        CurrencyValue price;
        int construction;
        int object;
    };
    // The rows for 15 and 14 pin the object refund's rounding: 1.5 + 0.5 gives 2, while 1.4 + 0.5
    // = 1.9 is cut to 1. Three points add 150, halved to 75 for construction but paid whole for an
    // object. The 9 of the third currency pays nothing.
    const Case cases[] = {
        {{1000, 0, 0}, 500, 100},
        {{1000, 3, 7}, 575, 250},
        {{15, 0, 0}, 7, 2},
        {{14, 0, 0}, 7, 1},
        {{0, 0, 9}, 0, 0},
        {{-200, 0, 0}, -100, -19},
        {{INT32_MAX, INT32_MAX, 0}, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price.m_Zebcoins);
        const Price price(c.price, Symbol(), 0);
        EXPECT_EQ(price.GetConstructionRefund(), (CurrencyValue{c.construction, 0, 0}));
        EXPECT_EQ(CalculateRefund(c.price), (CurrencyValue{c.object, 0, 0}));
    }
}

TEST(CurrencyValue, MultiplyingScalesEveryCurrencyAndHoldsAtTheRange)
{
    // Widened before the shift, because shifting a 32-bit 1 by 40 places is undefined.
    constexpr int64_t kWideCount = int64_t(1) << 40;
    struct Case {
        const char* m_Name;
        int64_t m_Count;
        CurrencyValue m_Value;
        CurrencyValue m_Expected;
    };
    // The lowest 32-bit value is written as -2147483647 - 1 because 2147483648 by itself does not
    // fit an int literal. In the top row 3 × 1000000000 passes 2147483647 and is held there, each
    // currency on its own.
    const Case cases[] = {
        {"tiles times price", 12, CurrencyValue{25, 2, 1}, CurrencyValue{300, 24, 12}},
        {"no tiles", 0, CurrencyValue{25, 2, 1}, CurrencyValue::Free},
        {"negative", -2, CurrencyValue{25, -2, 0}, CurrencyValue{-50, 4, 0}},
        {"held at the top", 3, CurrencyValue{2147483647, 1000000000, 0}, CurrencyValue{2147483647, 2147483647, 0}},
        {"held at the bottom", 2, CurrencyValue{-2147483647 - 1, 0, 0}, CurrencyValue{-2147483647 - 1, 0, 0}},
        // Counts beyond 32 bits, and products beyond 64 bits, stop at the
        // 32-bit end on the product's side.
        {"wide count", kWideCount, CurrencyValue{1, -1, 0}, CurrencyValue{2147483647, -2147483647 - 1, 0}},
        {"wide count of nothing", kWideCount, CurrencyValue::Free, CurrencyValue::Free},
        {"wide negative count", -kWideCount, CurrencyValue{-3, 3, 0}, CurrencyValue{2147483647, -2147483647 - 1, 0}},
        {"largest count", INT64_MAX, CurrencyValue{2, -2, 1}, CurrencyValue{2147483647, -2147483647 - 1, 2147483647}},
        {"smallest count", INT64_MIN, CurrencyValue{-1, 1, 0}, CurrencyValue{2147483647, -2147483647 - 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        EXPECT_EQ(c.m_Count * c.m_Value, c.m_Expected);
    }
}

TEST(CurrencyValue, AddingSumsEveryCurrencyAndHoldsAtTheRange)
{
    struct Case {
        const char* m_Name;
        CurrencyValue m_A;
        CurrencyValue m_B;
        CurrencyValue m_Expected;
    };
    const Case cases[] = {
        {"amount by amount", CurrencyValue{25, 2, 1}, CurrencyValue{5, -4, 3}, CurrencyValue{30, -2, 4}},
        {"held at the top", CurrencyValue{2147483647, 0, 0}, CurrencyValue{1, 0, 0}, CurrencyValue{2147483647, 0, 0}},
        {"held at the bottom", CurrencyValue{0, -2147483647 - 1, 0}, CurrencyValue{0, -1, 0},
         CurrencyValue{0, -2147483647 - 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        EXPECT_EQ(c.m_A + c.m_B, c.m_Expected);
        // Runs += on a copy, as the case is const, and expects the same held result as from +.
        CurrencyValue sum = c.m_A;
        sum += c.m_B;
        EXPECT_EQ(sum, c.m_Expected);
    }
}

TEST(CurrencyValue, TheLargerCostIsDecidedByTheHighestCurrencyThatDiffers)
{
    struct Case {
        const char* m_Name;
        CurrencyValue m_A;
        CurrencyValue m_B;
        bool m_Larger;
    };
    // The equal row makes the comparison strict, which is what keeps an undiscounted price from
    // counting as on sale. A lower currency matters only when the higher ones tie: 3 points beat 2
    // points despite 1000 Zebcoins on the other side.
    const Case cases[] = {
        {"equal", CurrencyValue{5, 2, 1}, CurrencyValue{5, 2, 1}, false},
        {"more Zebcoins", CurrencyValue{6, 2, 1}, CurrencyValue{5, 2, 1}, true},
        {"fewer Zebcoins", CurrencyValue{4, 2, 1}, CurrencyValue{5, 2, 1}, false},
        {"points outweigh Zebcoins", CurrencyValue{0, 3, 0}, CurrencyValue{1000, 2, 0}, true},
        {"fewer points", CurrencyValue{1000, 2, 0}, CurrencyValue{0, 3, 0}, false},
        {"third currency outweighs both", CurrencyValue{0, 0, 1}, CurrencyValue{1000, 1000, 0}, true},
        {"less third currency", CurrencyValue{1000, 1000, 0}, CurrencyValue{0, 0, 1}, false},
        {"negative amounts", CurrencyValue{-1, 0, 0}, CurrencyValue{-2, 0, 0}, true},
        {"free against a debt", CurrencyValue::Free, CurrencyValue{0, -1, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        EXPECT_EQ(IsLargerCost(c.m_A, c.m_B), c.m_Larger);
    }
}

} // namespace
} // namespace qf::app
