// Three amounts of the game's currencies, in order Zebcoins, lifestyle points
// and the third currency.
#pragma once

#include <cstdint>

namespace qf::app {

struct CurrencyValue {
    int32_t m_Zebcoins = 0;
    int32_t m_LifestylePoints = 0;
    int32_t m_Currency3 = 0;

    bool operator==(const CurrencyValue& other) const
    {
        return m_Zebcoins == other.m_Zebcoins && m_LifestylePoints == other.m_LifestylePoints &&
               m_Currency3 == other.m_Currency3;
    }

    // Nothing of any currency.
    static const CurrencyValue Free;

    // Whether the timed construction-coins event is running, so that prices
    // in the third currency are charged and the currency may be earned. The
    // answer needs the trigger store and the game clock, which sit above
    // this target: the game installs the test; without one it is true.
    using ConstructionCoinsQuery = bool (*)();
    static bool IsCurrency3Allowed();
    static void SetConstructionCoinsQuery(ConstructionCoinsQuery query);
    static ConstructionCoinsQuery GetConstructionCoinsQuery();
};

// Amount by amount, held at the 32-bit range rather than wrapping (the summed
// cost of edits).
CurrencyValue operator+(const CurrencyValue& a, const CurrencyValue& b);
CurrencyValue& operator+=(CurrencyValue& a, const CurrencyValue& b);

// Each amount multiplied by `count` (a price per tile times the tiles),
// held at the 32-bit range rather than wrapping, however large the count.
CurrencyValue operator*(int64_t count, const CurrencyValue& value);

// Whether `a` is the larger cost: the first currency in which the two
// differ decides, the third currency first, then lifestyle points, then
// Zebcoins.
bool IsLargerCost(const CurrencyValue& a, const CurrencyValue& b);

// What selling a placed object pays back: int(Zebcoins x 0.1 + lifestyle
// points x 50 + 0.5) Zebcoins and nothing else (held at the 32-bit range).
CurrencyValue CalculateRefund(const CurrencyValue& cost);

} // namespace qf::app
