// A handle naming a struct definition of a database's schema: its name and
// its fields, and the way fields are added before objects of it exist.
#pragma once

#include "qf/serialization/FieldType.h"

namespace qf::serialization {

class Database;
class Field;

class Struct {
public:
    Struct() : m_Database(nullptr), m_Index(-1) {}
    Struct(Database* database, int index) : m_Database(database), m_Index(index) {}

    bool IsValid() const { return m_Index != -1; }
    bool operator==(const Struct& other) const { return m_Database == other.m_Database && m_Index == other.m_Index; }
    bool operator!=(const Struct& other) const { return !(*this == other); }

    Database* GetDatabase() const { return m_Database; }
    int GetIndex() const { return m_Index; }

    // Text owned by the database, valid while it lives; null for an invalid handle.
    const char* GetName() const;
    int GetFieldCount() const;
    // Only names that are strings of the database can match.
    bool HasField(const char* name) const;
    Field GetField(int index) const;

    // Interns the name and appends a field laid out after the last one. An
    // enum, enum-bits or array field may name an enum or element definition
    // that is declared later: objects of the struct can be made, and the
    // database saved, once it is (Database::CheckDeclarations). A refused
    // field (an invalid type, a struct that would contain itself, a full
    // struct or table) gives an invalid field and a reason in the
    // "serialization/error" log; nothing is added. Add fields before any
    // object of the struct exists.
    Field AddField(const char* name, FieldType type);

    // Sets this struct's field definitions from those of `source` (of any
    // database): the same names and type codes, parameters translated to
    // this database, offsets laid out anew. Nothing when `source` is this struct.
    void InternalClone(const Struct& source);

private:
    Database* m_Database;
    int m_Index;
};

} // namespace qf::serialization
