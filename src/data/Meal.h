// A meal that can be cooked, as the meal table reads it from the meal data.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

struct Meal {
    // The meal's object type, the key of the meal table.
    Symbol m_Id;
    Symbol m_AlarmString;
    // Seconds.
    int m_TimeToCook = 0;
    // Experience for cooking it.
    int m_CookXP = 0;
    int m_Quality = 0;
    // Zebcoins for selling it.
    int m_SaleReward = 0;
    int m_FireSusceptibility = 0;
    CString m_PlateTexture;
};

} // namespace qf::app
