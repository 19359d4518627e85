// The house order of every catalogue: what the player can use first, locked
// entries after them by the level that unlocks them, related entries together,
// then by quality and price; entries that the build-mode data tags for display
// (a countdown offer, a new item, a sale) in front, and an explicit order from
// data where a catalogue gives one.
#pragma once

#include "symbols/ZebSymbol.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <tuple>
#include <vector>

namespace qf::app {

class BuildModeData;
class ObjectType;
class Surface;

namespace ListItemSorting {

// The house order's less-than: true when `a` sorts before `b`.
struct Comparator {
    bool operator()(const Surface* a, const Surface* b) const;
    bool operator()(const ObjectType* a, const ObjectType* b) const;
};

// An object type's place in the house order at one player level, read once
// so that a sort compares numbers rather than walking each type's parent,
// actions and save level at every comparison: ordered as the comparator
// orders the types.
struct HouseKey {
    bool m_Locked = false;
    int32_t m_UnlockLevel = 0; // locked types only
    bool m_WithoutParent = false;
    int m_ParentIndex = 0;
    bool m_QualityDisplayed = false;
    int32_t m_Quality = 0; // displayed qualities only
    int32_t m_Currency3 = 0;
    int32_t m_LifestylePoints = 0;
    int32_t m_Zebcoins = 0;
    int m_Index = 0;

    bool operator<(const HouseKey& other) const
    {
        return std::tie(m_Locked, m_UnlockLevel, m_WithoutParent, m_ParentIndex, m_QualityDisplayed, m_Quality,
                        m_Currency3, m_LifestylePoints, m_Zebcoins, m_Index) <
               std::tie(other.m_Locked, other.m_UnlockLevel, other.m_WithoutParent, other.m_ParentIndex,
                        other.m_QualityDisplayed, other.m_Quality, other.m_Currency3, other.m_LifestylePoints,
                        other.m_Zebcoins, other.m_Index);
    }
};

// The type's house key when the player is at `level`.
HouseKey MakeHouseKey(const ObjectType* type, int level);

// What sorting with display tags knows of one entry.
template <class Entry>
struct TaggedEntry {
    // The caller's filter asked for the entry to go last (never a surface).
    bool m_MoveToBack = false;
    // 0 countdown, 1 new, 2 sale, 3 any other tag or none.
    int m_TagRank = 3;
    const Entry* m_Entry = nullptr;
    // Object types only: where the entry, or the ancestor that matched,
    // stands in the explicit ordering, and whether it takes part in it.
    size_t m_OrderPosition = 0;
    bool m_InOrder = false;
    // Object types only: the house key, when the sort read it beforehand;
    // otherwise the comparator is asked.
    HouseKey m_HouseKey;
    bool m_HasHouseKey = false;
};

// The surfaces' tie-break: the surface comparison.
struct SurfaceSorter {
    using Entry = Surface;
    bool operator()(const TaggedEntry<Surface>& a, const TaggedEntry<Surface>& b) const;
};

// The object types' tie-break: the explicit order, then the object-type
// comparison.
struct SpecificOrderComparator {
    using Entry = ObjectType;
    bool operator()(const TaggedEntry<ObjectType>& a, const TaggedEntry<ObjectType>& b) const;
};

// Entries moved to the back last, then by tag rank, then by the tie-break.
template <class TieBreak>
struct MoveTagsToFrontDecorator {
    using Decoration = TaggedEntry<typename TieBreak::Entry>;

    bool operator()(const Decoration& a, const Decoration& b) const
    {
        if (a.m_MoveToBack != b.m_MoveToBack)
            return !a.m_MoveToBack;
        if (a.m_TagRank != b.m_TagRank)
            return a.m_TagRank < b.m_TagRank;
        return TieBreak()(a, b);
    }
};

// The rank of a display tag: SHOP_DISPLAY_COUNTDOWN 0, SHOP_DISPLAY_NEW 1,
// SHOP_DISPLAY_SALE 2, anything else (none included) 3.
int GetTagRank(const Symbol& tag);

// Tagged surfaces first (locked ones keep their tag), then the house order.
void SortSurfacesWithTagsInfront(std::vector<const Surface*>& surfaces, const BuildModeData& data);

// Types the filter picks (an empty filter picks none) go last, shown rather
// than dropped; then unlocked tagged types by rank (a type whose price is
// below its regular price counts as on sale); then the types of `ordering`,
// matched through their parents and unlocked, in its order; then the house
// order.
void SortWithSpecificOrder(const std::vector<Symbol>& ordering, const std::function<bool(const ObjectType*)>& filter,
                           std::vector<const ObjectType*>& types, const BuildModeData& data);

} // namespace ListItemSorting
} // namespace qf::app
