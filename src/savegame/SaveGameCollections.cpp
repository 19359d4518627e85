// The player's progress in collections: how many of each collectible item
// were found, and the last group and unlocked reward recorded per item, set
// or collection, all in "player_data".
#include "savegame/SaveGameCollections.h"

#include "savegame/CollectibleCounts.h"
#include "savegame/SaveGame.h"

#include "savegame/SaveArrayElement.h"

#include "qf/serialization/Database.h"

#include <atomic>
#include <climits>
#include <cstring>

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

namespace {

constexpr const char kQuantityName[] = "quantity";

// The storage of a count at its known place; null without one.
uint8_t* CollectiblesPlaceData(serialization::Database& database, uint64_t place)
{
    return place == CollectibleCounts::kNoPlace ? nullptr : database.GetObjectData(place, sizeof(int32_t));
}

int32_t CollectiblesLoadCount(const uint8_t* stored)
{
    int32_t value = 0;
    std::memcpy(&value, stored, sizeof value);
    return value;
}

// What a write of the count through the record's handle does: the database
// counts it, and the value is stored in the field's own type. `inPlace`
// counts it too.
void CollectiblesStoreCount(serialization::Database& database, uint8_t* stored, int32_t value, uint64_t& inPlace)
{
    database.CountWrite();
    ++inPlace;
    std::memcpy(stored, &value, sizeof value);
}

// The count after one more find: a count at the top of the range stays
// there rather than wrapping.
int32_t CollectiblesNextCount(int32_t quantity)
{
    return quantity == INT32_MAX ? quantity : quantity + 1;
}

} // namespace

int SaveGameCollections::AddFoundCollectible(const Symbol& item)
{
    // The counts are this class's own: read current, then kept by its writes.
    (void)GetCollectibleCounts();
    serialization::Database& database = m_Save.GetDatabase();
    CollectibleCounts::Entry* const known = m_Counts.Find(int(item));
    // The item's first record, whose count lies where the counts found it:
    // written there without looking either up again.
    if (uint8_t* stored = known ? CollectiblesPlaceData(database, known->m_Place) : nullptr) {
        const int32_t next = CollectiblesNextCount(CollectiblesLoadCount(stored));
        CollectiblesStoreCount(database, stored, next, m_CountWritesInPlace);
        known->m_Count = next;
        m_Counts.Restamp(&database);
        return next;
    }
    serialization::Array found = GetOrCreateSaveArray(m_Save.GetPlayerData(), kCollectiblesName, "InventoryObject");
    serialization::Object entry;
    if (known) {
        entry = found.GetObject(known->m_Record);
    } else {
        entry = AppendSaveArrayElement(found);
        entry.Set("objectid", item);
    }
    const int32_t quantity = entry.Get<int32_t>(kQuantityName, 0);
    const int32_t next = CollectiblesNextCount(quantity);
    const bool written = entry.Set<int32_t>(kQuantityName, next);
    const int32_t result = written ? next : quantity;
    // The record is the item's first (the one the counts read) whether it
    // was there or appended; a failed append leaves the records to be read
    // again.
    if (known) {
        known->m_Count = result;
        known->m_Place = CollectibleCounts::FindPlace(entry);
        m_Counts.Restamp(&database);
    } else if (entry.IsValid()) {
        // The records grew: an array of the save's struct holds them inline
        // and may have moved, so every place is found again on its write.
        for (auto& [id, kept] : m_Counts.m_Entries)
            kept.m_Place = CollectibleCounts::kNoPlace;
        CollectibleCounts::Entry added;
        added.m_Record = found.Size() - 1;
        added.m_Count = result;
        added.m_Place = CollectibleCounts::FindPlace(entry);
        m_Counts.m_Entries[int(item)] = added;
        m_Counts.m_Generation = CollectibleCounts::TakeGeneration();
        m_Counts.Restamp(&database);
    }
    return result;
}

uint64_t SaveGameCollections::GetWritesBesideCounts() const
{
    return m_Save.GetDatabase().GetWriteCount() - m_CountWritesInPlace;
}

int SaveGameCollections::GetCollectibleCount(const Symbol& item) const
{
    return GetCollectibleCounts().Get(item);
}

void SaveGameCollections::ClearCollectibleCount(const Symbol& item)
{
    (void)GetCollectibleCounts();
    CollectibleCounts::Entry* const known = m_Counts.Find(int(item));
    if (!known)
        return;
    serialization::Database& database = m_Save.GetDatabase();
    if (uint8_t* stored = known->m_Repeated ? nullptr : CollectiblesPlaceData(database, known->m_Place)) {
        CollectiblesStoreCount(database, stored, 0, m_CountWritesInPlace);
        known->m_Count = 0;
        m_Counts.Restamp(&database);
        return;
    }
    const serialization::Array found = FindFoundRecords();
    if (!known->m_Repeated) {
        found.GetObject(known->m_Record).Set<int32_t>(kQuantityName, 0);
    } else {
        const int count = found.Size();
        for (int index = known->m_Record; index < count; ++index) {
            serialization::Object entry = found.GetObject(index);
            if (entry.Get<Symbol>("objectid") == item)
                entry.Set<int32_t>(kQuantityName, 0);
        }
    }
    // A record that had no count gained one, and may have moved with it.
    known->m_Count = 0;
    known->m_Place = CollectibleCounts::FindPlace(found.GetObject(known->m_Record));
    m_Counts.Restamp(&database);
}

bool CollectibleCounts::IsCurrent(const serialization::Database* database) const
{
    return m_Read && m_Database == database && database && m_ImageSerial == database->GetImageSerial() &&
           m_WriteCount == database->GetWriteCount();
}

uint64_t CollectibleCounts::TakeGeneration()
{
    static std::atomic<uint64_t> s_NextGeneration{1};
    return s_NextGeneration.fetch_add(1, std::memory_order_relaxed);
}

void CollectibleCounts::Read(const serialization::Array& found, const serialization::Database* database)
{
    m_Generation = TakeGeneration();
    m_Entries.clear();
    const int count = found.IsValid() ? found.Size() : 0;
    m_Entries.reserve(size_t(count > 0 ? count : 0));
    for (int index = 0; index < count; ++index) {
        const serialization::Object record = found.GetObject(index);
        Entry entry;
        entry.m_Record = index;
        entry.m_Place = FindPlace(record);
        const uint8_t* stored = CollectiblesPlaceData(*found.GetDatabase(), entry.m_Place);
        entry.m_Count = stored ? CollectiblesLoadCount(stored) : record.Get<int32_t>(kQuantityName, 0);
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

uint64_t CollectibleCounts::FindPlace(const serialization::Object& record)
{
    serialization::FieldType type;
    const uint8_t* stored = record.GetTypedData(kQuantityName, type);
    if (!stored || type.m_Type != serialization::TYPE_INT32)
        return kNoPlace;
    // The value's offset in the object data, which (unlike its address)
    // stays while other objects are made and the data grows.
    serialization::Database& database = *record.GetDatabase();
    const serialization::binary::ObjectHeaderDefinition* header = database.GetObjectHeader(record.GetObjectIndex());
    const uint32_t headerSize = serialization::Database::GetObjectHeaderSize(header->GetKind());
    return uint64_t(header->GetOffset()) + headerSize +
           uint64_t(database.GetObjectDataOffset(record.GetObjectIndex(), stored));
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
