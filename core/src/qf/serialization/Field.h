// A handle naming one field: a field definition of a struct, or the n-th live
// entry of an ad-hoc object.
#pragma once

#include "qf/serialization/Binary.h"
#include "qf/serialization/FieldType.h"

namespace qf::serialization {

class Database;

class Field {
public:
    // An invalid field.
    explicit Field(Database* database = nullptr);
    // Field `fieldIndex` of struct `structIndex`.
    Field(Database* database, int structIndex, int fieldIndex);
    // The n-th live entry of the ad-hoc object with that object header (an
    // entry of the object table, which never moves while the table grows).
    Field(Database* database, binary::ObjectHeaderDefinition* objectHeader, int index);

    bool IsValid() const;

    // A copy of the definition; all zero for an invalid field.
    binary::FieldDefinition GetFieldDefinition() const;
    // {TYPE_NONE, 0} for an invalid field.
    FieldType GetType() const;
    // Text owned by the database, valid while it lives; null for an invalid field.
    const char* GetName() const;

    int GetStructIndex() const { return m_StructIndex; }
    int GetFieldIndex() const { return m_FieldIndex; }

private:
    bool Lookup(binary::FieldDefinition& definition) const;

    Database* m_Database;
    int m_StructIndex;
    int m_FieldIndex;
    binary::ObjectHeaderDefinition* m_ObjectHeader;
};

} // namespace qf::serialization
