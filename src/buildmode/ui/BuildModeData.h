// The catalogue data of build mode: its category tabs and the order of the
// items in them. A stand-in until the catalogue screens are built: both lists
// stay empty.
#pragma once

#include "savegame/BuyCategory.h"
#include "symbols/ZebSymbol.h"

#include <vector>

namespace qf::app {

class BuildModeData {
public:
    // The catalogue's tabs, in the order shown.
    const std::vector<BuyCategory>& GetTabs() const { return m_Tabs; }
    // The item types in catalogue order.
    const std::vector<Symbol>& GetOrdering() const { return m_Ordering; }

private:
    std::vector<BuyCategory> m_Tabs;
    std::vector<Symbol> m_Ordering;
};

} // namespace qf::app
