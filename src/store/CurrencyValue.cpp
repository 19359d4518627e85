// The currency amounts and the construction-coins question.
#include "store/CurrencyValue.h"

#include "qf/math/Saturate.h"

#include <atomic>
#include <cstdint>
#include <limits>

namespace qf::app {

const CurrencyValue CurrencyValue::Free {};

namespace {

int32_t MultiplyCurrencyAmount(int64_t count, int32_t amount)
{
    // A product past the 64-bit range is past the 32-bit one on the same side.
    int64_t product = 0;
    if (__builtin_mul_overflow(count, int64_t(amount), &product))
        return (amount < 0) != (count < 0) ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    return SaturateToInt32(product);
}

int32_t AddCurrencyAmounts(int32_t a, int32_t b)
{
    return SaturateToInt32(int64_t(a) + b);
}

} // namespace

CurrencyValue operator+(const CurrencyValue& a, const CurrencyValue& b)
{
    return CurrencyValue{AddCurrencyAmounts(a.m_Zebcoins, b.m_Zebcoins),
                         AddCurrencyAmounts(a.m_LifestylePoints, b.m_LifestylePoints),
                         AddCurrencyAmounts(a.m_Currency3, b.m_Currency3)};
}

CurrencyValue& operator+=(CurrencyValue& a, const CurrencyValue& b)
{
    a = a + b;
    return a;
}

CurrencyValue operator*(int64_t count, const CurrencyValue& value)
{
    return CurrencyValue{MultiplyCurrencyAmount(count, value.m_Zebcoins),
                         MultiplyCurrencyAmount(count, value.m_LifestylePoints),
                         MultiplyCurrencyAmount(count, value.m_Currency3)};
}

bool IsLargerCost(const CurrencyValue& a, const CurrencyValue& b)
{
    if (a.m_Currency3 != b.m_Currency3)
        return a.m_Currency3 > b.m_Currency3;
    if (a.m_LifestylePoints != b.m_LifestylePoints)
        return a.m_LifestylePoints > b.m_LifestylePoints;
    return a.m_Zebcoins > b.m_Zebcoins;
}

namespace {
std::atomic<CurrencyValue::ConstructionCoinsQuery> s_ConstructionCoinsQuery {nullptr};
} // namespace

bool CurrencyValue::IsCurrency3Allowed()
{
    // The game installs its test at start-up; a process without the game
    // (a tool, a test of a lower target) keeps the earlier answer, so that
    // its random draws for third-currency rewards stay as they were.
    const ConstructionCoinsQuery query = s_ConstructionCoinsQuery.load();
    return query == nullptr || query();
}

void CurrencyValue::SetConstructionCoinsQuery(ConstructionCoinsQuery query)
{
    s_ConstructionCoinsQuery.store(query);
}

CurrencyValue::ConstructionCoinsQuery CurrencyValue::GetConstructionCoinsQuery()
{
    return s_ConstructionCoinsQuery.load();
}

} // namespace qf::app
