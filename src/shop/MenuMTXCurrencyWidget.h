// The currency store widget, as far as the save game asks about it: whether
// it is showing (a level-up then offers no reward dialog of its own).
#pragma once

namespace qf::app {

class MenuMTXCurrencyWidget {
public:
    // True while the widget shows.
    static inline bool s_IsActive = false;
};

} // namespace qf::app
