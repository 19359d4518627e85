// The player's progress in collections, in the save's "player_data": how
// many of each collectible item were found, and the last group and unlocked
// reward recorded per item, set or collection.
#pragma once

#include "savegame/CollectibleCounts.h"

namespace qf::serialization {
class Array;
class Object;
} // namespace qf::serialization

namespace qf::app {

class SaveGame;
class Symbol;

class SaveGameCollections {
public:
    explicit SaveGameCollections(SaveGame& save) : m_Save(save) {}
    SaveGameCollections(const SaveGameCollections&) = delete;
    SaveGameCollections& operator=(const SaveGameCollections&) = delete;

    // Counts one more found item ("collectibles" of "player_data", made when
    // absent) and returns the new count, which never passes the largest
    // 32-bit value.
    int AddFoundCollectible(const Symbol& item);
    // The item's count; 0 when it has none.
    int GetCollectibleCount(const Symbol& item) const;
    // Every element of the item goes to 0 and stays.
    void ClearCollectibleCount(const Symbol& item);
    // Every item's count at once (what GetCollectibleCount gives for each),
    // for a caller that asks for many; it stays right until the next write.
    const CollectibleCounts& GetCollectibleCounts() const;
    // The save database's write count less the counts' own writes in place
    // (a count stored over the 32-bit count it replaces, which changes no
    // entry, text or reference): a reader of anything but the counts knows
    // what it read of the database (the same one, with the same image)
    // still holds while this stays, though every find writes a count.
    uint64_t GetWritesBesideCounts() const;
    // The last group and the last unlocked reward recorded for an item, a set
    // or a collection; the empty symbol when none is.
    Symbol CollectibleGetLastGroup(const Symbol& id) const;
    Symbol CollectibleGetLastUnlocked(const Symbol& id) const;
    // An id with an entry takes the value, even an empty one; an id without
    // one gains an entry only for a value that is not empty.
    void CollectibleSetLastGroup(const Symbol& id, const Symbol& group);
    void CollectibleSetLastUnlocked(const Symbol& id, const Symbol& unlock);

private:
    // "player_data", or an empty handle when the root has none.
    serialization::Object FindPlayerData() const;
    // Writes `value` into the first "collectibles_unlocked" entry of the id,
    // or appends one for a value that is not empty.
    void CollectibleSetUnlockedField(const Symbol& id, const char* field, const Symbol& value);
    Symbol CollectibleGetUnlockedField(const Symbol& id, const char* field) const;

    // "collectibles" of "player_data"; an empty handle when absent.
    serialization::Array FindFoundRecords() const;

    SaveGame& m_Save;
    // The counts by item, read again whenever the database was written by
    // anything but this class's own count writes.
    mutable CollectibleCounts m_Counts;
    // The counts' writes in place, over every database of the save.
    uint64_t m_CountWritesInPlace = 0;
};

} // namespace qf::app
