// A handle naming an enum definition of a database's schema: a name and an
// array of value names, where a name's value is its position in the array and
// bit i of a flag set stands for the name at position i.
#pragma once

namespace qf::serialization {

class Array;
class Database;

class Enum {
public:
    Enum() : m_Database(nullptr), m_Index(-1) {}
    Enum(Database* database, int index) : m_Database(database), m_Index(index) {}

    bool IsValid() const { return m_Index != -1; }
    Database* GetDatabase() const { return m_Database; }
    int GetIndex() const { return m_Index; }

    // Text owned by the database; null for an invalid handle.
    const char* GetName() const;
    // The array of value names.
    Array GetValues() const;
    // The position of the first element equal to `name`, -1 when absent.
    int GetValue(const char* name) const;
    // 1 shifted by the name's position; 0 when absent or at position 32 or more.
    int GetBitValue(const char* name) const;
    // The name at that position; the empty text outside the array.
    const char* GetName(int value) const;
    // The name at the lowest set bit; the empty text for 0 or outside the array.
    const char* GetBitName(int mask) const;

private:
    Database* m_Database;
    int m_Index;
};

} // namespace qf::serialization
