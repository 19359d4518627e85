// The order of a catalogue's items: surfaces with a display tag first, and
// object types in a catalogue's own order, tagged ones first, with the types a
// filter picks moved to the back (they are shown, disabled, not dropped).
// Which item carries a tag comes from the caller until the catalogue data
// gives it. Templates over the item class (an object type, a surface, or a
// test's item), which needs only its id for the specific order.
#pragma once

#include "symbols/ZebSymbol.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string_view>
#include <tuple>
#include <vector>

namespace qf::app::ListItemSorting {

// Tagged items first; each group keeps its order.
template <class Item>
void SortSurfacesWithTagsInfront(std::vector<const Item*>& surfaces, const std::function<bool(const Item*)>& tagged)
{
    if (!tagged)
        return;
    std::stable_partition(surfaces.begin(), surfaces.end(), [&](const Item* surface) { return tagged(surface); });
}

// The items in the order of their ids in `ordering` (ids not listed follow,
// in their order); tagged ones first; those `toBack` answers true for go
// behind all others, in the same order among themselves. An empty function
// answers false; a null item sorts last of its group.
template <class Item>
void SortWithSpecificOrder(const std::vector<Symbol>& ordering, const std::function<bool(const Item*)>& toBack,
                           std::vector<const Item*>& items, const std::function<bool(const Item*)>& tagged)
{
    const auto rank = [&](const Item* item) {
        const bool back = item && toBack && toBack(item);
        const bool untagged = !(item && tagged && tagged(item));
        size_t place = ordering.size();
        if (item)
            place = size_t(std::find(ordering.begin(), ordering.end(), item->GetID()) - ordering.begin());
        return std::make_tuple(back, untagged, place);
    };
    std::stable_sort(items.begin(), items.end(), [&](const Item* a, const Item* b) { return rank(a) < rank(b); });
}

// The shop order of two object types: true when `a` goes first. Unlocked
// before locked (locked ones by their unlock level), then by category,
// quality rating, Zebcoin and lifestyle-point price, and id text.
template <class Type>
bool Comparator(const Type* a, const Type* b)
{
    if (a == nullptr || b == nullptr)
        return a != nullptr && b == nullptr;
    const bool aLocked = !a->ObjectIsUnlocked();
    const bool bLocked = !b->ObjectIsUnlocked();
    const auto key = [](const Type* type, bool locked) {
        const auto cost = type->m_Price.GetCost(false);
        return std::make_tuple(locked, locked ? type->m_UnlockedAtLevel : 0, type->m_BuyCategory.GetBits(),
                               type->GetQuality(), cost.m_Zebcoins, cost.m_LifestylePoints);
    };
    const auto aKey = key(a, aLocked);
    const auto bKey = key(b, bLocked);
    if (aKey != bKey)
        return aKey < bKey;
    return std::string_view(a->GetID().c_str()) < std::string_view(b->GetID().c_str());
}

} // namespace qf::app::ListItemSorting
