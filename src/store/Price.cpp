// Reading prices and their modifications from definition entries.
#include "store/Price.h"

#include "qf/math/Saturate.h"
#include "qf/serialization/Object.h"

#include <atomic>
#include <climits>
#include <cstdint>

namespace qf::app {

namespace {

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
    if (amount > 0 && reduced < floor)
        return floor;
    return int32_t(reduced);
}

} // namespace

Price::Price(const CurrencyValue& value, const Symbol& freeToken, int unlockValue)
    : m_FriendsCount(unlockValue), m_TokenId(freeToken), m_BasePrice(value), m_CurrentPrice(value)
{
}

Price::Price(const serialization::Object& entry, int friendsCount)
    : m_FriendsCount(friendsCount), m_TokenId(entry.Get<Symbol>("typeid"))
{
    ReadPriceBase(entry, &m_BasePrice);
    m_BasePrice.m_Currency3 = entry.Get<int32_t>("buy_price_currency3", 0);
    m_CurrentPrice = m_BasePrice;
}

void Price::ApplyModification(const serialization::Object& entry)
{
    ReadPriceBase(entry, &m_BasePrice);
    m_CurrentPrice = m_BasePrice;
    const int32_t discountLifestylePoints = entry.Get<int32_t>("discount_price_lsp", 0);
    const int32_t discountZebcoins = entry.Get<int32_t>("discount_price_zebcoins", 0);
    if (discountLifestylePoints > 0) {
        m_CurrentPrice = CurrencyValue{0, discountLifestylePoints, 0};
        return;
    }
    if (discountZebcoins > 0) {
        m_CurrentPrice = CurrencyValue{discountZebcoins, 0, 0};
        return;
    }
    const int32_t percent = entry.Get<int32_t>("discount_percent", 0);
    if (percent > 0 && percent < 100) {
        m_CurrentPrice.m_Zebcoins = DiscountPriceAmount(m_BasePrice.m_Zebcoins, percent, 1);
        m_CurrentPrice.m_LifestylePoints = DiscountPriceAmount(m_BasePrice.m_LifestylePoints, percent, 1);
        m_CurrentPrice.m_Currency3 = DiscountPriceAmount(m_BasePrice.m_Currency3, percent, 0);
    } else if (percent == 100) {
        m_CurrentPrice = CurrencyValue::Free;
    }
}

CurrencyValue Price::GetCost(bool ignoreTokens) const
{
    if (!ignoreTokens && int(m_TokenId) != 0) {
        const FreeTokenQuery query = s_PriceFreeTokenQuery.load();
        if (query && query(m_TokenId))
            return CurrencyValue::Free;
    }
    return m_CurrentPrice;
}

CurrencyValue Price::GetConstructionRefund() const
{
    const int64_t value =
        (int64_t(m_CurrentPrice.m_Zebcoins) + kPriceRefundPerLifestylePoint * int64_t(m_CurrentPrice.m_LifestylePoints)) / 2;
    CurrencyValue refund;
    refund.m_Zebcoins = SaturateToInt32(value);
    return refund;
}

CurrencyValue CalculateRefund(const CurrencyValue& cost)
{
    // In single precision, as the sale value has always been worked out.
    const float value = float(cost.m_Zebcoins) * 0.1f + float(cost.m_LifestylePoints) * 50.0f + 0.5f;
    CurrencyValue refund;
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
