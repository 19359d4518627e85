// The checks that decide which items and outfits an editor may pick: item
// filters over the flags, shop and unlock state of an item, the clothing
// the player holds, and snapping a value to a list of valid ones.
#pragma once

#include "maz/MAZDescription.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <functional>

namespace qf::app {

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

// Whether an unlock event has been triggered. The trigger store sits above
// the appearance target, so its callers pass the question in; an empty
// query counts every event as not yet triggered.
using TriggerQuery = std::function<bool(const Symbol& event)>;
// Whether the player holds a clothing item (part-type name, part id,
// colour id), as the save game's inventory answers it; an empty query
// stands for no inventory.
using ClothingQuery = std::function<bool(const Symbol& partTypeName, const Symbol& part, const Symbol& color)>;

// The value when the list holds it, else the list's first element, else empty.
Symbol GetItem(const vnstl::vector<Symbol>& list, const Symbol& value);

// Whether the item passes the filter at the player level: bit 2 needs it
// random-pickable, bit 4 user-selectable, bit 1 sold by the appearance
// shop; without bit 8 only an item with no event and level 0 passes; with
// it the level must be reached and the event, if any, triggered (or
// ignored with bit 16).
bool MatchesFlags(const MAZItem& item, int filter, int level, const TriggerQuery& isTriggered);
// The same bits on an outfit's flags and shop id (outfits have no level).
bool MatchesFlags(const MAZDescription& outfit, int filter, const TriggerQuery& isTriggered);
// The item filter, and false when an inventory is given, it holds the item
// and the item has a Zebcoin price.
bool MatchesFlags(const MAZDescription::PartType& type, const MAZItem& item, const ClothingQuery& inventory,
                  int level, int filter, const TriggerQuery& isTriggered);
// What random dressing may choose: the inventory-aware check with filter 14
// when unlock events are honoured, 30 when they are not.
bool IsRandomSelectable(const MAZDescription::PartType& type, const MAZItem& item, const ClothingQuery& inventory,
                        int level, bool honourUnlockEvents, const TriggerQuery& isTriggered);

} // namespace MAZItemHelpers

} // namespace qf::app
