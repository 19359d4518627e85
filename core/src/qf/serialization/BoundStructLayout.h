// A native structure layout bound to a stored struct by field name: copies
// stored objects into native memory, converting numbers, reading strings and
// translating enum values, whatever order and numbering the file uses.
#pragma once

#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/FieldType.h"
#include "qf/vnstl.h"

#include <cstddef>

namespace qf::serialization {

class Database;
class Object;
class Struct;
class StructLayout;

class BoundStructLayout {
public:
    struct BoundField {
        FieldType m_NativeType;
        // The native type itself for a raw byte copy.
        FieldType m_StoredType;
        int m_NativeOffset;
        // Offset of the value in the stored struct body, nested offsets added.
        int m_StoredOffset;
        int m_BoundEnumIndex;
    };

    // Binds the layout's entries to the struct's fields; a layout bound to an
    // invalid struct binds nothing.
    BoundStructLayout(const StructLayout& layout, const Struct& definition);

    // Copies the object (or inline struct) that `object` denotes into
    // `native`; false when it is not of the bound struct or a string read or
    // numeric conversion failed (that field keeps its native value).
    bool Deserialize(const Object& object, void* native) const;

    const vnstl::vector<BoundField>& GetFields() const { return m_Fields; }
    const vnstl::vector<BoundEnumLayout>& GetEnumLayouts() const { return m_EnumLayouts; }
    Database* GetDatabase() const { return m_Database; }
    int GetStructIndex() const { return m_StructIndex; }

private:
    void BindFields(const StructLayout& layout, size_t first, size_t count, int structIndex, int baseOffset);

    vnstl::vector<BoundField> m_Fields;
    vnstl::vector<BoundEnumLayout> m_EnumLayouts;
    Database* m_Database;
    int m_StructIndex;
};

} // namespace qf::serialization
