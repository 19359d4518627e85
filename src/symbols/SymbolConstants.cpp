// Builds the predefined symbols: interns each text, gives it its switch value,
// files it in the constant map and fills its global object, in value order.
#include "symbols/SymbolConstants.h"

namespace qf::app {

// Constant-initialised to the empty symbol, so that no dynamic initialiser
// overwrites a table built on demand before this file's initialiser ran.
#define ZT_SYMBOL(name) constinit Symbol SYMBOL_##name;
#include "symbols/SymbolConstants.def"
#undef ZT_SYMBOL

namespace {

bool BuildAll()
{
#define ZT_SYMBOL(name) SYMBOL_##name = Symbol(#name, name);
#include "symbols/SymbolConstants.def"
#undef ZT_SYMBOL
    return true;
}

// Runs before the ordinary static initialisers of every file, so that those
// find the table built.
struct Initialiser {
    Initialiser() { BuildSymbolConstants(); }
};
Initialiser s_Initialiser __attribute__((init_priority(1000)));

} // namespace

void BuildSymbolConstants()
{
    // The language runs the build once, and makes every other caller wait
    // for it to finish.
    static const bool s_Built = BuildAll();
    (void)s_Built;
}

} // namespace qf::app
