// Runs or stops the construction-coins event for a test, without the trigger
// store and clock that the game's own test reads.
#pragma once

#include "store/CurrencyValue.h"

namespace qf::app::test {

inline void SetConstructionCoinsEventRunning(bool running)
{
    if (running)
        CurrencyValue::SetConstructionCoinsQuery([] { return true; });
    else
        CurrencyValue::SetConstructionCoinsQuery([] { return false; });
}

} // namespace qf::app::test
