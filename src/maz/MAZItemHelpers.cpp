// Item and outfit filters of the appearance editors.
#include "maz/MAZItemHelpers.h"

#include "maz/MAZDescription.h"
#include "maz/MAZModelFactory.h"

#include <algorithm>

namespace qf::app::MAZItemHelpers {

namespace {

// Decides whether an item or outfit may be offered, running the tests that the filter bits switch
// on and stopping at the first that fails. Flags and shop come first, then level and event. The
// part-type overload runs the item overload before it asks the inventory, and random dressing
// calls that overload with a fixed set of bits. No state is kept between calls: trigger and
// inventory answers come from the queries passed in.
bool IsTriggered(const TriggerQuery& isTriggered, const Symbol& event)
{
    // Calling an empty std::function throws, so the query itself is tested first.
    return isTriggered && isTriggered(event);
}

} // namespace

Symbol GetItem(const vnstl::vector<Symbol>& list, const Symbol& value)
{
    if (std::find(list.begin(), list.end(), value) != list.end())
        return value;
    // front() on an empty vector is undefined, hence the test.
    return list.empty() ? Symbol() : list.front();
}

bool MatchesFlags(const MAZItem& item, int filter, int level, const TriggerQuery& isTriggered)
{
    if ((filter & kRandomPickable) && !item.m_RandomPickable)
        return false;
    if ((filter & kUserSelectable) && !item.m_UserSelectable)
        return false;
    if ((filter & kSoldByMAZShop) && item.m_PartRecord.Get<Symbol>("shop_id", Symbol()) != Symbol(SHOP_MAZ))
        return false;
    const bool hasEvent = int(item.m_UnlockEvent) != 0;
    // Without the level bit the level argument is not read: an item of level 5 fails even at level
    // 5.
    if (!(filter & kCheckLevel))
        return !hasEvent && item.m_UnlockLevel == 0;
    if (level < item.m_UnlockLevel)
        return false;
    return (filter & kIgnoreEvents) || !hasEvent || IsTriggered(isTriggered, item.m_UnlockEvent);
}

bool MatchesFlags(const MAZDescription& outfit, int filter, const TriggerQuery& isTriggered)
{
    if ((filter & kRandomPickable) && !outfit.m_RandomPickable)
        return false;
    if ((filter & kUserSelectable) && !outfit.m_UserSelectable)
        return false;
    if ((filter & kSoldByMAZShop) && outfit.m_ShopId != Symbol(SHOP_MAZ))
        return false;
    const bool hasEvent = int(outfit.m_UnlockEvent) != 0;
    if (!(filter & kCheckLevel))
        return !hasEvent;
    return (filter & kIgnoreEvents) || !hasEvent || IsTriggered(isTriggered, outfit.m_UnlockEvent);
}

bool MatchesFlags(const MAZDescription::PartType& type, const MAZItem& item, const ClothingQuery& inventory,
                  int level, int filter, const TriggerQuery& isTriggered)
{
    if (!MatchesFlags(item, filter, level, isTriggered))
        return false;
    // The price is tested before the call, so an item priced 0 or below passes without an
    // inventory lookup.
    return !(inventory && item.m_ZebcoinPrice > 0 && inventory(type.GetName(), item.m_Name, item.m_Color));
}

bool IsRandomSelectable(const MAZDescription::PartType& type, const MAZItem& item, const ClothingQuery& inventory,
                        int level, bool honourUnlockEvents, const TriggerQuery& isTriggered)
{
    const int filter = kRandomPickable | kUserSelectable | kCheckLevel;
    return MatchesFlags(type, item, inventory, level, honourUnlockEvents ? filter : filter | kIgnoreEvents,
                        isTriggered);
}

} // namespace qf::app::MAZItemHelpers
