// The checks that decide which items and outfits an editor may pick: item
// filters over the flags, shop and unlock state of an item, and snapping a
// value to a list of valid ones.
#pragma once

#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class MAZDescription;
struct MAZItem;

namespace MAZItemHelpers {

// Item filter bits.
enum : int {
    kSoldByMAZShop = 1,
    kRandomPickable = 2,
    kUserSelectable = 4,
    kCheckLevel = 8,
    kIgnoreEvents = 16,
};

// The value when the list holds it, else the list's first element, else empty.
Symbol GetItem(const vnstl::vector<Symbol>& list, const Symbol& value);

// Whether the item passes the filter at the player level. No trigger store
// is reached from here, so an unlock event counts as not yet set.
bool MatchesFlags(const MAZItem& item, int filter, int level);
// The same bits on an outfit's flags and shop id.
bool MatchesFlags(const MAZDescription& outfit, int filter);
// What random dressing may choose (filter 14 with the events honoured, 30
// without them).
bool IsRandomSelectable(const MAZItem& item, int level, bool honourUnlockEvents);

} // namespace MAZItemHelpers

} // namespace qf::app
