// What a buildable thing costs: lifestyle points, Zebcoins and the town value
// it adds, as the buildable-lot data lists them per house.
#pragma once

#include <cstdint>

namespace qf::app {

struct Cost {
    int32_t m_LifestylePointCost = 0;
    int32_t m_ZebcoinCost = 0;
    int32_t m_TownValue = 0;
};

} // namespace qf::app
