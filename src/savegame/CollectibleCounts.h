// Every item's find count as the save's records hold it, read in one pass
// over the records and kept by the save's own count writes: a find's walk
// over its sets asks for many items at once, and each count read from the
// records themselves would scan them again. Each item also keeps where its
// count lies in the object data, so that the save's own count writes reach
// it without looking the record and the field up by name.
#pragma once

#include <cstdint>
#include <unordered_map>

namespace qf::serialization {
class Array;
class Database;
class Object;
} // namespace qf::serialization

namespace qf::app {

class Symbol;

class CollectibleCounts {
public:
    // The item's count as its first record holds it; 0 without a record.
    int Get(const Symbol& item) const;
    // The count of the item of that symbol number (what int(item) gives),
    // kept up to date as the save's own writes change it; null when the
    // item has no record. It stays valid, and the items
    // without a record stay without, while GetGeneration stays: a caller
    // that asks for the same items again and again keeps these instead.
    const int* FindCount(int item) const
    {
        const auto found = m_Entries.find(item);
        return found == m_Entries.end() ? nullptr : &found->second.m_Count;
    }
    // Changes whenever the counts are read anew or an item gains its first
    // record; no two states of any counts of the process share one.
    uint64_t GetGeneration() const { return m_Generation; }

    // No known place of a count.
    static constexpr uint64_t kNoPlace = ~uint64_t(0);

private:
    friend class SaveGameCollections;

    // An item's first record and the count it holds; `m_Repeated` when a
    // later record names the item too (a clear writes them all). `m_Place`
    // is the offset in the object data of the record's "quantity" when it
    // is stored as a 32-bit integer, else kNoPlace: while the counts are
    // current nothing has moved or retyped it (every such change is a write
    // to the database), so the value there is the record's count.
    struct Entry {
        int m_Record = -1;
        int m_Count = 0;
        bool m_Repeated = false;
        uint64_t m_Place = kNoPlace;
    };

    // Whether the counts were read from this state of the records: the same
    // database, image and write count (any write to the database raises it,
    // so a record changed by any other path is read again).
    bool IsCurrent(const serialization::Database* database) const;
    // Reads every record of `found` (an invalid array: none) and stamps the
    // counts with the database's state.
    void Read(const serialization::Array& found, const serialization::Database* database);
    // After the save's own write, which changed no other record: the counts
    // stand for the database's new state.
    void Restamp(const serialization::Database* database);
    const Entry* Find(int item) const;
    Entry* Find(int item);
    // Where `record`'s "quantity" lies when it is a 32-bit integer; else
    // kNoPlace.
    static uint64_t FindPlace(const serialization::Object& record);

    std::unordered_map<int, Entry> m_Entries;
    const serialization::Database* m_Database = nullptr;
    uint64_t m_ImageSerial = 0;
    uint64_t m_WriteCount = 0;
    bool m_Read = false;
    uint64_t m_Generation = 0;
    // A new generation from the process's count.
    static uint64_t TakeGeneration();
};

} // namespace qf::app
