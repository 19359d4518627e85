// Reading prices and their modifications from definition entries, and the
// amount charged now.
#include "store/Price.h"

#include "qf/math/Saturate.h"
#include "qf/serialization/Object.h"

#include <atomic>
#include <climits>
#include <cstdint>

namespace qf::app {

namespace {

// Turns definition entries into a regular and a current price, then answers what is charged,
// whether that is a sale and what selling returns. Construction and ApplyModification write the
// two stored amounts; the questions only read them, so the event and the free tokens change
// GetCost's answer and never the stored price. The token lookup is one process-wide function
// pointer, and tokens count only once SetFreeTokenQuery has installed it.
std::atomic<Price::FreeTokenQuery> s_PriceFreeTokenQuery {nullptr};

// A lifestyle point is worth this many Zebcoins when building work is sold.
constexpr int32_t kPriceRefundPerLifestylePoint = 50;

// Lifestyle points above 0 win, else Zebcoins above 0, else nothing: false
// when the entry names neither.
bool ReadPriceBase(const serialization::Object& entry, CurrencyValue* out)
{
    const int32_t lifestylePoints = entry.Get<int32_t>("buy_price_lsp", 0);
    const int32_t zebcoins = entry.Get<int32_t>("buy_price_zebcoins", 0);
    if (lifestylePoints > 0) {
        *out = CurrencyValue{0, lifestylePoints, 0};
        return true;
    }
    if (zebcoins > 0) {
        *out = CurrencyValue{zebcoins, 0, 0};
        return true;
    }
    return false;
}

// `amount` × (100 − percent) / 100, truncated, in 64 bits so that no amount
// overflows; an amount that was above 0 stays at least `floor`.
int32_t DiscountPriceAmount(int32_t amount, int percent, int32_t floor)
{
    const int64_t reduced = int64_t(amount) * (100 - percent) / 100;
    // Testing the amount keeps a currency that is not part of the price at 0 instead of lifting it
    // to the floor. With a floor of 1, an amount of 1 at 99 percent off reduces to 0 and comes
    // back as 1.
    if (amount > 0 && reduced < floor)
        return floor;
    return int32_t(reduced);
}

} // namespace

Price::Price(const CurrencyValue& value, const Symbol& typeId, int friendsRequired)
    : m_FriendsRequired(friendsRequired), m_TypeId(typeId), m_Cost(value), m_BaseCost(value)
{
}

Price::Price(const serialization::Object& entry, int friendsRequired)
    : m_FriendsRequired(friendsRequired), m_TypeId(entry.Get<Symbol>("typeid"))
{
    ReadPriceBase(entry, &m_Cost);
    // Has to follow ReadPriceBase, which overwrites the whole value and would set the third
    // currency back to 0.
    m_Cost.m_Currency3 = entry.Get<int32_t>("buy_price_currency3", 0);
    m_BaseCost = m_Cost;
}

void Price::ApplyModification(const serialization::Object& entry)
{
    ReadPriceBase(entry, &m_BaseCost);
    // Starting again from the regular price drops an earlier modification's discount, so discounts
    // do not stack.
    m_Cost = m_BaseCost;
    const int32_t discountLifestylePoints = entry.Get<int32_t>("discount_price_lsp", 0);
    const int32_t discountZebcoins = entry.Get<int32_t>("discount_price_zebcoins", 0);
    if (discountLifestylePoints > 0) {
        m_Cost = CurrencyValue{0, discountLifestylePoints, 0};
        return;
    }
    if (discountZebcoins > 0) {
        m_Cost = CurrencyValue{discountZebcoins, 0, 0};
        return;
    }
    const int32_t percent = entry.Get<int32_t>("discount_percent", 0);
    if (percent > 0 && percent < 100) {
        m_Cost.m_Zebcoins = DiscountPriceAmount(m_BaseCost.m_Zebcoins, percent, 1);
        m_Cost.m_LifestylePoints = DiscountPriceAmount(m_BaseCost.m_LifestylePoints, percent, 1);
        m_Cost.m_Currency3 = DiscountPriceAmount(m_BaseCost.m_Currency3, percent, 0);
    } else if (percent == 100) {
        m_Cost = CurrencyValue::Free;
    }
}

CurrencyValue Price::GetCost(bool ignoreTokens) const
{
    CurrencyValue cost = m_Cost;
    if (m_Cost.m_Currency3 != 0 && CurrencyValue::IsCurrency3Allowed())
        cost = CurrencyValue{0, 0, m_Cost.m_Currency3};
    else
        cost.m_Currency3 = 0;
    if (!ignoreTokens && GetFreeTokenCount() >= 1)
        return CurrencyValue::Free;
    return cost;
}

int Price::GetFreeTokenCount() const
{
    if (int(m_TypeId) == 0)
        return 0;
    // Loaded once into a local, so that replacing the lookup between the null test and the call
    // cannot lead to calling null.
    const FreeTokenQuery query = s_PriceFreeTokenQuery.load();
    return query ? query(m_TypeId) : 0;
}

bool Price::IsOnSale() const
{
    return IsLargerCost(m_BaseCost, m_Cost);
}

CurrencyValue Price::GetConstructionRefund() const
{
    // Widened before the arithmetic, since 50 times a large point count passes 32 bits. 1000
    // Zebcoins and 3 points give (1000 + 150) / 2 = 575.
    const int64_t value =
        (int64_t(m_Cost.m_Zebcoins) + kPriceRefundPerLifestylePoint * int64_t(m_Cost.m_LifestylePoints)) / 2;
    CurrencyValue refund;
    refund.m_Zebcoins = SaturateToInt32(value);
    return refund;
}

CurrencyValue CalculateRefund(const CurrencyValue& cost)
{
    // In single precision, as the sale value has always been worked out.
    const float value = float(cost.m_Zebcoins) * 0.1f + float(cost.m_LifestylePoints) * 50.0f + 0.5f;
    CurrencyValue refund;
    // float(INT32_MAX) rounds up to 2147483648, so this branch catches the values too large for
    // the cast below, which would be undefined for them.
    if (value >= float(INT32_MAX))
        refund.m_Zebcoins = INT32_MAX;
    else if (value <= float(INT32_MIN))
        refund.m_Zebcoins = INT32_MIN;
    else
        refund.m_Zebcoins = int32_t(value);
    return refund;
}

void Price::SetFreeTokenQuery(FreeTokenQuery query)
{
    s_PriceFreeTokenQuery.store(query);
}

Price::FreeTokenQuery Price::GetFreeTokenQuery()
{
    return s_PriceFreeTokenQuery.load();
}

} // namespace qf::app
