// A price or an amount in the game's three currencies: Zebcoins, lifestyle
// points and the third currency, each a signed 32-bit amount.
#pragma once

#include <cstdint>

namespace qf::app {

struct CurrencyValue {
    int32_t m_Zebcoins = 0;
    int32_t m_LifestylePoints = 0;
    int32_t m_Currency3 = 0;

    // Nothing in any currency.
    static const CurrencyValue Free;
};

inline const CurrencyValue CurrencyValue::Free{};

} // namespace qf::app
