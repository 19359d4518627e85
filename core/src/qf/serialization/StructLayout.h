// A native structure described by name: for each stored field name, the
// native value's type and byte offset. Nested native structures are an entry
// of type {TYPE_STRUCT, n} followed directly by their n entries.
#pragma once

#include "qf/String.h"
#include "qf/serialization/EnumLayout.h"
#include "qf/serialization/FieldType.h"
#include "qf/vnstl.h"

namespace qf::serialization {

class StructLayout {
public:
    struct Field {
        CString m_Name;
        FieldType m_Type;
        unsigned m_NativeOffset;
        // The enum layout of this layout that translates the field (TYPE_ENUM
        // and TYPE_ENUM_BITS), -1 for none.
        int m_EnumLayoutIndex;
    };

    void AddFieldInfoInternal(const char* name, unsigned nativeOffset, FieldType type, int enumLayoutIndex = -1);
    // Appends an entry for the nested structure, then its entries moved by
    // `nativeOffset`, then its enum layouts (the nested entries' enum indexes
    // moved past this layout's own). The nested layout is not changed.
    void AddInlineStructInternal(const char* name, unsigned nativeOffset, const StructLayout& nested);
    // Returns the new enum layout's index.
    int AddEnumLayout(const EnumLayout& layout);

    const vnstl::vector<Field>& GetFields() const { return m_Fields; }
    const vnstl::vector<EnumLayout>& GetEnumLayouts() const { return m_EnumLayouts; }

private:
    vnstl::vector<Field> m_Fields;
    vnstl::vector<EnumLayout> m_EnumLayouts;
};

} // namespace qf::serialization
