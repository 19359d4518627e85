// The numbers of the game's predefined symbols: one enumerator per symbol,
// named as its text and valued at its switch value, for case labels.
#pragma once

#include <cstdint>

namespace qf::app {

enum SymbolConstant : int32_t {
#define ZT_SYMBOL(name) name,
#include "symbols/SymbolConstants.def"
#undef ZT_SYMBOL
    kSymbolConstantCount
};

} // namespace qf::app
