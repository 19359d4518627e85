// The house order's rules over surfaces and object types, and the sorts that
// put tagged entries and an explicit order first.
#include "store/ui/ListItemSorting.h"

#include "buildmode/ui/BuildModeData.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/SurfaceData.h"
#include "store/CurrencyValue.h"
#include "symbols/SymbolConstants.h"

#include <algorithm>
#include <memory>
#include <tuple>
#include <unordered_map>

namespace qf::app::ListItemSorting {
namespace {

int PlayerLevel()
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    return save ? save->GetMetascoreLevel() : 0;
}

const Surface* SuperSurface(const Surface* surface)
{
    if (surface->m_Super == Symbol())
        return nullptr;
    const SurfaceData* data = SurfaceData::GetSurfaceData();
    // The table answers an unknown id with its first surface, which is no
    // super surface of this one.
    const Surface* found = data ? data->GetSurface(surface->m_Super) : nullptr;
    return found && found->m_Id == surface->m_Super ? found : nullptr;
}

// Lower prices first, the third currency deciding first; equal prices by
// the entries' positions in their data, so that one file's entries never tie.
bool CheaperFirst(const CurrencyValue& a, const CurrencyValue& b, int aPosition, int bPosition)
{
    if (a == b)
        return aPosition < bPosition;
    return IsLargerCost(b, a);
}

bool SurfaceBefore(const Surface* a, const Surface* b, int level)
{
    const bool aLocked = a->m_UnlockLevel > level;
    const bool bLocked = b->m_UnlockLevel > level;
    if (aLocked && bLocked && a->m_UnlockLevel != b->m_UnlockLevel)
        return a->m_UnlockLevel < b->m_UnlockLevel;
    if (aLocked != bLocked)
        return !aLocked;
    const Surface* aSuper = SuperSurface(a);
    const Surface* bSuper = SuperSurface(b);
    if (aSuper && bSuper) {
        if (aSuper != bSuper)
            return aSuper->m_Index < bSuper->m_Index;
    } else if (aSuper || bSuper) {
        return aSuper != nullptr;
    }
    return CheaperFirst(a->m_Price, b->m_Price, a->m_Index, b->m_Index);
}

bool ObjectTypeBefore(const ObjectType* a, const ObjectType* b, int level)
{
    const bool aLocked = a->m_UnlockedAtLevel > level;
    const bool bLocked = b->m_UnlockedAtLevel > level;
    if (aLocked && bLocked && a->m_UnlockedAtLevel != b->m_UnlockedAtLevel)
        return a->m_UnlockedAtLevel < b->m_UnlockedAtLevel;
    if (aLocked != bLocked)
        return !aLocked;
    const ObjectType* aParent = a->GetSuperType();
    const ObjectType* bParent = b->GetSuperType();
    if (aParent && bParent) {
        if (aParent != bParent && aParent->GetIndex() != bParent->GetIndex())
            return aParent->GetIndex() < bParent->GetIndex();
    } else if (aParent || bParent) {
        return aParent != nullptr;
    }
    const bool aQuality = a->IsQualityDisplayed();
    const bool bQuality = b->IsQualityDisplayed();
    if (aQuality != bQuality)
        return !aQuality;
    if (aQuality && a->GetQuality() != b->GetQuality())
        return a->GetQuality() < b->GetQuality();
    return CheaperFirst(a->m_Price.GetCurrentPrice(), b->m_Price.GetCurrentPrice(), a->GetIndex(), b->GetIndex());
}

// The house order of two decorations: by their keys when both were read.
bool HouseOrderBefore(const TaggedEntry<ObjectType>& a, const TaggedEntry<ObjectType>& b)
{
    if (a.m_HasHouseKey && b.m_HasHouseKey)
        return a.m_HouseKey < b.m_HouseKey;
    return Comparator()(a.m_Entry, b.m_Entry);
}

// A signed number as an unsigned one of the same order.
uint64_t Ordered32(int32_t value)
{
    return uint32_t(value) ^ (uint32_t(1) << 31);
}

// A decoration of the specific order packed into words that compare in the
// order MoveTagsToFrontDecorator<SpecificOrderComparator> gives it, for
// decorations whose house key was read: moved to the back, tag rank,
// outside the explicit order, the place in it, then the house key's fields.
struct SortKey {
    uint64_t m_Front = 0;
    uint64_t m_OrderPosition = 0;
    uint64_t m_Unlock = 0;
    uint64_t m_Parent = 0;
    uint64_t m_Quality = 0;
    uint64_t m_Price = 0;
    uint64_t m_PriceAndIndex = 0;

    bool operator<(const SortKey& other) const
    {
        return std::tie(m_Front, m_OrderPosition, m_Unlock, m_Parent, m_Quality, m_Price, m_PriceAndIndex) <
               std::tie(other.m_Front, other.m_OrderPosition, other.m_Unlock, other.m_Parent, other.m_Quality,
                        other.m_Price, other.m_PriceAndIndex);
    }
};

SortKey MakeSortKey(const TaggedEntry<ObjectType>& decoration)
{
    const HouseKey& house = decoration.m_HouseKey;
    SortKey key;
    key.m_Front = (uint64_t(decoration.m_MoveToBack) << 34) | (Ordered32(decoration.m_TagRank) << 1) |
                  uint64_t(!decoration.m_InOrder);
    key.m_OrderPosition = decoration.m_InOrder ? uint64_t(decoration.m_OrderPosition) : 0;
    key.m_Unlock = (uint64_t(house.m_Locked) << 32) | Ordered32(house.m_UnlockLevel);
    key.m_Parent = (uint64_t(house.m_WithoutParent) << 32) | Ordered32(house.m_ParentIndex);
    key.m_Quality = (uint64_t(house.m_QualityDisplayed) << 32) | Ordered32(house.m_Quality);
    key.m_Price = (Ordered32(house.m_Currency3) << 32) | Ordered32(house.m_LifestylePoints);
    key.m_PriceAndIndex = (Ordered32(house.m_Zebcoins) << 32) | Ordered32(house.m_Index);
    return key;
}

} // namespace

HouseKey MakeHouseKey(const ObjectType* type, int level)
{
    HouseKey key;
    key.m_Locked = type->m_UnlockedAtLevel > level;
    key.m_UnlockLevel = key.m_Locked ? type->m_UnlockedAtLevel : 0;
    const ObjectType* parent = type->GetSuperType();
    key.m_WithoutParent = parent == nullptr;
    key.m_ParentIndex = parent ? parent->GetIndex() : 0;
    key.m_QualityDisplayed = type->IsQualityDisplayed();
    key.m_Quality = key.m_QualityDisplayed ? type->GetQuality() : 0;
    const CurrencyValue& price = type->m_Price.GetCurrentPrice();
    key.m_Currency3 = price.m_Currency3;
    key.m_LifestylePoints = price.m_LifestylePoints;
    key.m_Zebcoins = price.m_Zebcoins;
    key.m_Index = type->GetIndex();
    return key;
}

bool Comparator::operator()(const Surface* a, const Surface* b) const
{
    return SurfaceBefore(a, b, PlayerLevel());
}

bool Comparator::operator()(const ObjectType* a, const ObjectType* b) const
{
    return ObjectTypeBefore(a, b, PlayerLevel());
}

bool SurfaceSorter::operator()(const TaggedEntry<Surface>& a, const TaggedEntry<Surface>& b) const
{
    return Comparator()(a.m_Entry, b.m_Entry);
}

bool SpecificOrderComparator::operator()(const TaggedEntry<ObjectType>& a, const TaggedEntry<ObjectType>& b) const
{
    if (a.m_InOrder && b.m_InOrder) {
        if (a.m_OrderPosition != b.m_OrderPosition)
            return a.m_OrderPosition < b.m_OrderPosition;
        return HouseOrderBefore(a, b);
    }
    if (a.m_InOrder != b.m_InOrder)
        return a.m_InOrder;
    return HouseOrderBefore(a, b);
}

int GetTagRank(const Symbol& tag)
{
    if (tag == Symbol(SHOP_DISPLAY_COUNTDOWN))
        return 0;
    // Interned once: the rank is asked for every entry of every sort.
    static const Symbol s_New("SHOP_DISPLAY_NEW");
    if (tag == s_New)
        return 1;
    if (tag == Symbol(SHOP_DISPLAY_SALE))
        return 2;
    return 3;
}

void SortSurfacesWithTagsInfront(std::vector<const Surface*>& surfaces, const BuildModeData& data)
{
    using Decorator = MoveTagsToFrontDecorator<SurfaceSorter>;
    std::vector<Decorator::Decoration> decorated;
    decorated.reserve(surfaces.size());
    for (const Surface* surface : surfaces) {
        Decorator::Decoration decoration;
        decoration.m_Entry = surface;
        decoration.m_TagRank = GetTagRank(data.GetDisplayTag(surface->m_Id, false));
        decorated.push_back(decoration);
    }
    std::stable_sort(decorated.begin(), decorated.end(), Decorator());
    for (size_t i = 0; i < decorated.size(); ++i)
        surfaces[i] = decorated[i].m_Entry;
}

void SortWithSpecificOrder(const std::vector<Symbol>& ordering, const std::function<bool(const ObjectType*)>& filter,
                           std::vector<const ObjectType*>& types, const BuildModeData& data)
{
    // The first place of each id, looked up once per type and ancestor.
    std::unordered_map<Symbol, size_t> places;
    places.reserve(ordering.size());
    for (size_t i = 0; i < ordering.size(); ++i)
        places.emplace(ordering[i], i);

    using Decorator = MoveTagsToFrontDecorator<SpecificOrderComparator>;
    std::vector<SortKey> keys;
    keys.reserve(types.size());
    const int level = PlayerLevel();
    for (const ObjectType* type : types) {
        Decorator::Decoration decoration;
        decoration.m_Entry = type;
        decoration.m_HouseKey = MakeHouseKey(type, level);
        decoration.m_HasHouseKey = true;
        decoration.m_MoveToBack = filter && filter(type);
        // Locked types carry no tag: a new item the player cannot buy yet
        // stays among the others.
        const bool unlocked = type->ObjectIsUnlocked();
        if (unlocked)
            decoration.m_TagRank = GetTagRank(data.GetDisplayTag(type->GetID(), type->m_Price.IsOnSale()));
        for (const ObjectType* matched = type; matched != nullptr; matched = matched->GetSuperType()) {
            const auto place = places.find(matched->GetID());
            if (place == places.end())
                continue;
            decoration.m_OrderPosition = place->second;
            decoration.m_InOrder = matched == type ? unlocked : matched->ObjectIsUnlocked();
            break;
        }
        keys.push_back(MakeSortKey(decoration));
    }
    // Sorting positions by packed keys moves four bytes and compares a few
    // words where sorting the decorations moved all of each and walked the
    // comparator's rules; the order is the same.
    std::vector<uint32_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = uint32_t(i);
    std::stable_sort(order.begin(), order.end(), [&keys](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    std::vector<const ObjectType*> sorted;
    sorted.reserve(order.size());
    for (const uint32_t index : order)
        sorted.push_back(types[index]);
    types.swap(sorted);
}

} // namespace qf::app::ListItemSorting
