// The game's predefined symbols as ready-made global objects: SYMBOL_ followed
// by the text, e.g. qf::app::SYMBOL_ACTION_EAT. They hold the empty symbol
// until the table is built, which static initialisation does before the
// initialisers of other files run.
#pragma once

#include "symbols/ZebSymbol.h"

namespace qf::app {

#define ZT_SYMBOL(name) extern Symbol SYMBOL_##name;
#include "symbols/SymbolConstants.def"
#undef ZT_SYMBOL

} // namespace qf::app
