// The player's progress in collections: how many of each collectible item
// were found, and the last group and unlocked reward recorded per item, set
// or collection, all in "player_data".
#include "savegame/SaveGameCollections.h"

#include "savegame/CollectibleCounts.h"
#include "savegame/SaveGame.h"

#include "savegame/SaveArrayElement.h"

#include <climits>

namespace qf::app {

namespace {

constexpr const char kCollectiblesName[] = "collectibles";
constexpr const char kCollectiblesUnlockedName[] = "collectibles_unlocked";

} // namespace

serialization::Object SaveGameCollections::FindPlayerData() const
{
    return m_Save.GetDatabase().GetRoot().GetObject(SaveGame::kPlayerDataName);
}

int SaveGameCollections::AddFoundCollectible(const Symbol& item)
{
    serialization::Array found = GetOrCreateSaveArray(m_Save.GetPlayerData(), kCollectiblesName, "InventoryObject");
    int index = FindSaveArrayElement(found, "objectid", item);
    serialization::Object entry;
    if (index >= 0) {
        entry = found.GetObject(index);
    } else {
        entry = AppendSaveArrayElement(found);
        entry.Set("objectid", item);
    }
    const int32_t quantity = entry.Get<int32_t>("quantity", 0);
    // A count at the top of the range stays there rather than wrapping.
    const int32_t next = quantity == INT32_MAX ? quantity : quantity + 1;
    if (!entry.Set<int32_t>("quantity", next))
        return quantity;
    return next;
}

int SaveGameCollections::GetCollectibleCount(const Symbol& item) const
{
    const serialization::Array found = FindPlayerData().GetArray(kCollectiblesName);
    const int index = FindSaveArrayElement(found, "objectid", item);
    return index < 0 ? 0 : found.GetObject(index).Get<int32_t>("quantity", 0);
}

CollectibleCounts::CollectibleCounts(SaveGame& save)
{
    const serialization::Array found =
        save.GetDatabase().GetRoot().GetObject(SaveGame::kPlayerDataName).GetArray(kCollectiblesName);
    const int count = found.Size();
    m_Counts.reserve(size_t(count > 0 ? count : 0));
    for (int index = 0; index < count; ++index) {
        const serialization::Object entry = found.GetObject(index);
        // The first record of an item is the one its look-up finds.
        m_Counts.emplace(int(entry.Get<Symbol>("objectid")), entry.Get<int32_t>("quantity", 0));
    }
}

int CollectibleCounts::Get(const Symbol& item) const
{
    const auto found = m_Counts.find(int(item));
    return found == m_Counts.end() ? 0 : found->second;
}

void SaveGameCollections::ClearCollectibleCount(const Symbol& item)
{
    const serialization::Array found = FindPlayerData().GetArray(kCollectiblesName);
    const int count = found.Size();
    for (int index = 0; index < count; ++index) {
        serialization::Object entry = found.GetObject(index);
        if (entry.Get<Symbol>("objectid") == item)
            entry.Set<int32_t>("quantity", 0);
    }
}

Symbol SaveGameCollections::CollectibleGetUnlockedField(const Symbol& id, const char* field) const
{
    const serialization::Array unlocked = FindPlayerData().GetArray(kCollectiblesUnlockedName);
    const int index = FindSaveArrayElement(unlocked, "id", id);
    return index < 0 ? Symbol() : unlocked.GetObject(index).Get<Symbol>(field);
}

void SaveGameCollections::CollectibleSetUnlockedField(const Symbol& id, const char* field, const Symbol& value)
{
    serialization::Array unlocked = GetOrCreateSaveArray(m_Save.GetPlayerData(), kCollectiblesUnlockedName, nullptr);
    const int index = FindSaveArrayElement(unlocked, "id", id);
    if (index >= 0) {
        unlocked.GetObject(index).Set(field, value);
        return;
    }
    if (int(value) == 0)
        return;
    serialization::Object entry = AppendSaveArrayElement(unlocked);
    entry.Set("id", id);
    entry.Set(field, value);
}

Symbol SaveGameCollections::CollectibleGetLastGroup(const Symbol& id) const
{
    return CollectibleGetUnlockedField(id, "groupid");
}

Symbol SaveGameCollections::CollectibleGetLastUnlocked(const Symbol& id) const
{
    return CollectibleGetUnlockedField(id, "unlock");
}

void SaveGameCollections::CollectibleSetLastGroup(const Symbol& id, const Symbol& group)
{
    CollectibleSetUnlockedField(id, "groupid", group);
}

void SaveGameCollections::CollectibleSetLastUnlocked(const Symbol& id, const Symbol& unlock)
{
    CollectibleSetUnlockedField(id, "unlock", unlock);
}

} // namespace qf::app
