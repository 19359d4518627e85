// The numbers of the game's predefined symbols: one enumerator per symbol,
// named as its text and valued at its switch value, for case labels.
#pragma once

#include <cstdint>

namespace qf::app {

enum SymbolConstant : int32_t {
#define ZT_SYMBOL(name) name,
#include "symbols/SymbolConstants.def"
#undef ZT_SYMBOL
};

// How many predefined symbols there are: their values run from 0 to one less.
inline constexpr int kSymbolConstantCount = 0
#define ZT_SYMBOL(name) +1
#include "symbols/SymbolConstants.def"
#undef ZT_SYMBOL
    ;

} // namespace qf::app
