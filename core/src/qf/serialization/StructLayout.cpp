// Layouts only grow; nesting is flattened as it is added.
#include "qf/serialization/StructLayout.h"

namespace qf::serialization {

// Builds a flat list of named fields with byte offsets, beside a list of enum layouts that the
// fields refer to by index. Adding a nested structure copies both of its lists in, rebased to fit
// the outer layout.
void StructLayout::AddFieldInfoInternal(const char* name, unsigned nativeOffset, FieldType type, int enumLayoutIndex)
{
    m_Fields.push_back(Field{CString(name ? name : ""), type, nativeOffset, enumLayoutIndex});
}

void StructLayout::AddInlineStructInternal(const char* name, unsigned nativeOffset, const StructLayout& nested)
{
    // Copies first: the nested layout may be this very layout.
    const vnstl::vector<Field> fields = nested.m_Fields;
    const vnstl::vector<EnumLayout> enums = nested.m_EnumLayouts;
    // Taken before the enum layouts are appended: with 2 already here, nested index 1 becomes 3,
    // and -1 stays -1.
    const int enumBase = int(m_EnumLayouts.size());
    m_Fields.push_back(Field{CString(name ? name : ""), FieldType(TYPE_STRUCT, int(fields.size())), nativeOffset, -1});
    for (const Field& field : fields) {
        Field moved = field;
        // A field at offset 4 of a structure placed at 16 ends up at 20.
        moved.m_NativeOffset += nativeOffset;
        if (moved.m_EnumLayoutIndex >= 0)
            moved.m_EnumLayoutIndex += enumBase;
        m_Fields.push_back(moved);
    }
    m_EnumLayouts.insert(m_EnumLayouts.end(), enums.begin(), enums.end());
}

int StructLayout::AddEnumLayout(const EnumLayout& layout)
{
    m_EnumLayouts.push_back(layout);
    return int(m_EnumLayouts.size()) - 1;
}

} // namespace qf::serialization
