// The currency store widget as the save game asks of it: whether it shows.
#pragma once

namespace qf::app {

class MenuMTXCurrencyWidget {
public:
    // True while the currency store widget is showing; it never shows yet.
    static bool s_IsActive;
};

} // namespace qf::app
