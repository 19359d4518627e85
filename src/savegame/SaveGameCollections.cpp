// The player's progress in collections: how many of each collectible item
// were found, and the last group and unlocked reward recorded per item, set
// or collection, all in "player_data".
#include "savegame/SaveGameCollections.h"

#include "savegame/CollectibleCounts.h"
#include "savegame/SaveGame.h"

#include "savegame/SaveArrayElement.h"

#include "qf/serialization/Database.h"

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

serialization::Array SaveGameCollections::FindFoundRecords() const
{
    return FindPlayerData().GetArray(kCollectiblesName);
}

const CollectibleCounts& SaveGameCollections::GetCollectibleCounts() const
{
    const serialization::Database* database = &m_Save.GetDatabase();
    if (!m_Counts.IsCurrent(database))
        m_Counts.Read(FindFoundRecords(), database);
    return m_Counts;
}

int SaveGameCollections::AddFoundCollectible(const Symbol& item)
{
    const CollectibleCounts& counts = GetCollectibleCounts();
    serialization::Array found = GetOrCreateSaveArray(m_Save.GetPlayerData(), kCollectiblesName, "InventoryObject");
    const CollectibleCounts::Entry* known = counts.Find(int(item));
    serialization::Object entry;
    if (known) {
        entry = found.GetObject(known->m_Record);
    } else {
        entry = AppendSaveArrayElement(found);
        entry.Set("objectid", item);
    }
    const int32_t quantity = entry.Get<int32_t>("quantity", 0);
    // A count at the top of the range stays there rather than wrapping.
    const int32_t next = quantity == INT32_MAX ? quantity : quantity + 1;
    const bool written = entry.Set<int32_t>("quantity", next);
    const int32_t result = written ? next : quantity;
    // The record is the item's first (the one the counts read) whether it
    // was there or appended; a failed append leaves the records to be read
    // again.
    if (known) {
        m_Counts.Find(int(item))->m_Count = result;
        m_Counts.Restamp(&m_Save.GetDatabase());
    } else if (entry.IsValid()) {
        CollectibleCounts::Entry added;
        added.m_Record = found.Size() - 1;
        added.m_Count = result;
        m_Counts.m_Entries[int(item)] = added;
        m_Counts.Restamp(&m_Save.GetDatabase());
    }
    return result;
}

int SaveGameCollections::GetCollectibleCount(const Symbol& item) const
{
    return GetCollectibleCounts().Get(item);
}

void SaveGameCollections::ClearCollectibleCount(const Symbol& item)
{
    const CollectibleCounts& counts = GetCollectibleCounts();
    const CollectibleCounts::Entry* known = counts.Find(int(item));
    if (!known)
        return;
    const serialization::Array found = FindFoundRecords();
    if (!known->m_Repeated) {
        found.GetObject(known->m_Record).Set<int32_t>("quantity", 0);
    } else {
        const int count = found.Size();
        for (int index = known->m_Record; index < count; ++index) {
            serialization::Object entry = found.GetObject(index);
            if (entry.Get<Symbol>("objectid") == item)
                entry.Set<int32_t>("quantity", 0);
        }
    }
    m_Counts.Find(int(item))->m_Count = 0;
    m_Counts.Restamp(&m_Save.GetDatabase());
}

bool CollectibleCounts::IsCurrent(const serialization::Database* database) const
{
    return m_Read && m_Database == database && database && m_ImageSerial == database->GetImageSerial() &&
           m_WriteCount == database->GetWriteCount();
}

void CollectibleCounts::Read(const serialization::Array& found, const serialization::Database* database)
{
    m_Entries.clear();
    const int count = found.IsValid() ? found.Size() : 0;
    m_Entries.reserve(size_t(count > 0 ? count : 0));
    for (int index = 0; index < count; ++index) {
        const serialization::Object record = found.GetObject(index);
        Entry entry;
        entry.m_Record = index;
        entry.m_Count = record.Get<int32_t>("quantity", 0);
        // The first record of an item is the one its look-up finds.
        const auto [at, added] = m_Entries.emplace(int(record.Get<Symbol>("objectid")), entry);
        if (!added)
            at->second.m_Repeated = true;
    }
    Restamp(database);
}

void CollectibleCounts::Restamp(const serialization::Database* database)
{
    m_Database = database;
    m_ImageSerial = database ? database->GetImageSerial() : 0;
    m_WriteCount = database ? database->GetWriteCount() : 0;
    m_Read = database != nullptr;
}

const CollectibleCounts::Entry* CollectibleCounts::Find(int item) const
{
    const auto found = m_Entries.find(item);
    return found == m_Entries.end() ? nullptr : &found->second;
}

CollectibleCounts::Entry* CollectibleCounts::Find(int item)
{
    const auto found = m_Entries.find(item);
    return found == m_Entries.end() ? nullptr : &found->second;
}

int CollectibleCounts::Get(const Symbol& item) const
{
    const Entry* entry = Find(int(item));
    return entry ? entry->m_Count : 0;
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
