// The game UI toolkit's string helper as the game's data and save code use
// it: the singleton and the whole-number reading of a text.
#pragma once

namespace qf::app {

class StringHelper {
public:
    static StringHelper& GetInstance();

    // True, with the value in `out`, when `text` is a whole decimal number
    // (an optional sign, then digits only) within the 32-bit range; false,
    // `out` untouched, for anything else (empty, spaces, fractions, "1e3",
    // a number too large).
    static bool TryStringToInt(const char* text, int& out);
};

} // namespace qf::app
