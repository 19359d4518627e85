// Binding happens once; Deserialize then only walks the bound fields.
#include "qf/serialization/BoundStructLayout.h"

#include "qf/Symbol.h"
#include "qf/serialization/BulkItem.h"
#include "qf/serialization/DataAccess.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"
#include "qf/serialization/StructLayout.h"
#include "qf/serialization/TypeConversion.h"

#include <algorithm>
#include <cstring>

namespace qf::serialization {

using internal::TypeConversion;

BoundStructLayout::BoundStructLayout(const StructLayout& layout, const Struct& definition)
    : m_Database(definition.GetDatabase()), m_StructIndex(definition.GetIndex())
{
    if (m_Database && m_Database->GetStructDefinition(m_StructIndex))
        BindFields(layout, 0, layout.GetFields().size(), m_StructIndex, 0);
}

// The layout's entries form one flat list in which a struct entry is followed directly by the
// entries nested in it, as many as its parameter says. The recursion handles such a run against
// the stored nested struct. Only stored offsets accumulate through baseOffset: a nested struct at
// 8 with a field at 4 binds that field at 12, while native offsets are taken from the entry
// unchanged.
void BoundStructLayout::BindFields(const StructLayout& layout, size_t first, size_t count, int structIndex,
                                   int baseOffset)
{
    const auto& entries = layout.GetFields();
    const binary::StructDefinition* definition = m_Database->GetStructDefinition(structIndex);
    if (!definition)
        return;
    const size_t end = std::min(entries.size(), first + count);
    for (size_t i = first; i < end; ++i) {
        const StructLayout::Field& entry = entries[i];
        // Stored fields refer to names by index, so one lookup here lets the scan compare
        // integers. A negative index means no stored field can match, and the scan is skipped.
        const int nameIndex = m_Database->GetCDataIfExists(entry.m_Name.c_str());
        const binary::FieldDefinition* stored = nullptr;
        for (int f = 0; nameIndex >= 0 && f < definition->m_FieldCount && !stored; ++f) {
            const binary::FieldDefinition* field = m_Database->GetFieldDefinition(definition->m_FirstField + f);
            if (field && field->m_Name == nameIndex)
                stored = field;
        }
        const FieldType native = entry.m_Type;
        if (native.m_Type == TYPE_STRUCT) {
            const size_t nested = size_t(std::max(native.m_Parameter, 0));
            if (stored && stored->m_Type == TYPE_STRUCT)
                BindFields(layout, i + 1, nested, stored->m_Parameter, baseOffset + stored->m_Offset);
            // The nested entries are passed over even when the stored side has no matching struct,
            // or they would be bound as fields of this one. A struct at entry 2 with 3 nested
            // entries moves i to 5, and the loop goes on at 6.
            i += nested;
            continue;
        }
        if (!stored)
            continue;
        const FieldType storedType(PrimitiveType(stored->m_Type), stored->m_Parameter);
        FieldType boundType = storedType;
        if (native.IsNumeric() && storedType.IsNumeric()) {
            // Converted value by value.
        } else if (native.m_Type == TYPE_BYTES && uint32_t(native.m_Parameter) == m_Database->GetFieldSize(storedType)) {
            // A native byte field takes the raw storage of a stored type of equal size. Binding it
            // as bytes sends Deserialize to the plain copy.
            boundType = native;
        } else if (native != storedType) {
            // A field with incompatible types is left unbound, like one missing from the stored
            // struct: Deserialize neither writes its member nor reports it as incomplete.
            continue;
        }
        int enumIndex = -1;
        if ((native.m_Type == TYPE_ENUM || native.m_Type == TYPE_ENUM_BITS) && storedType.m_Type == native.m_Type &&
            entry.m_EnumLayoutIndex >= 0 && size_t(entry.m_EnumLayoutIndex) < layout.GetEnumLayouts().size()) {
            BoundEnumLayout bound(layout.GetEnumLayouts()[size_t(entry.m_EnumLayoutIndex)],
                                  Enum(m_Database, storedType.m_Parameter));
            // An identity mapping is not kept. The index stays -1, and Deserialize leaves the
            // value as it was read.
            if (!bound.IsIdentity()) {
                enumIndex = int(m_EnumLayouts.size());
                m_EnumLayouts.push_back(std::move(bound));
            }
        }
        m_Fields.push_back(BoundField{native, boundType, int(entry.m_NativeOffset), baseOffset + stored->m_Offset,
                                      enumIndex});
    }
}

// The native object must already be constructed, because strings, symbols and bulk items are
// written through typed pointers to its members. False means either that the handle was refused
// and nothing was written, or that at least one bound field could not be read while the others
// were still filled in.
bool BoundStructLayout::Deserialize(const Object& object, void* native) const
{
    // The bound offsets hold only for the struct and database they were computed from, so a handle
    // of another is refused.
    if (!m_Database || object.GetDatabase() != m_Database || object.GetStructIndex() != m_StructIndex ||
        !object.IsValid() || object.GetDataOffset() < 0)
        return false;
    Database& database = *m_Database;
    const binary::ObjectHeaderDefinition* header = database.GetObjectHeader(object.GetObjectIndex());
    // The sum is taken in 64 bits so that it cannot wrap before GetObjectData sees it. An object
    // at offset 96 with a 2-byte header and data offset 0 has its body at 98, and a field bound at
    // 12 is read from 110.
    const uint64_t body =
        uint64_t(header->GetOffset()) + Database::GetObjectHeaderSize(header->GetKind()) + uint32_t(object.GetDataOffset());
    uint8_t* out = static_cast<uint8_t*>(native);
    bool complete = true;
    for (const BoundField& field : m_Fields) {
        const uint8_t* source =
            database.GetObjectData(body + uint32_t(field.m_StoredOffset), database.GetFieldSize(field.m_StoredType));
        uint8_t* destination = out + field.m_NativeOffset;
        if (!source) {
            complete = false;
            continue;
        }
        const int objectIndex = object.GetObjectIndex();
        bool converted = true;
        switch (field.m_StoredType.m_Type) {
        case TYPE_STRING:
            converted = TypeConversion::Read(m_Database, objectIndex, 0, source, field.m_StoredType,
                                             reinterpret_cast<String*>(destination));
            break;
        case TYPE_SYMBOL:
            converted = TypeConversion::Read(m_Database, objectIndex, 0, source, field.m_StoredType,
                                             reinterpret_cast<Symbol*>(destination));
            break;
        case TYPE_CSTRING: {
            const char* text = nullptr;
            converted = TypeConversion::Read(m_Database, objectIndex, 0, source, field.m_StoredType, &text);
            // Only the pointer is stored in the member, which therefore does not own the
            // characters.
            if (converted)
                std::memcpy(destination, &text, sizeof(text));
            break;
        }
        case TYPE_BYTES:
            std::memcpy(destination, source, size_t(field.m_StoredType.m_Parameter));
            break;
        case TYPE_BULK:
            *reinterpret_cast<BulkItem*>(destination) =
                TypeConversion::GetBulkItem(m_Database, internal::LoadValue<int32_t>(source));
            break;
        default:
            converted = TypeConversion::ConvertNumeric(destination, field.m_NativeType, source, field.m_StoredType);
            // A stored bool keeps its byte between databases, but a native
            // bool must hold 0 or 1: a damaged file's other byte would be
            // undefined to read.
            if (converted && field.m_NativeType.m_Type == TYPE_BOOL)
                *destination = *destination != 0;
            break;
        }
        if (!converted) {
            complete = false;
            continue;
        }
        // Runs after the conversion, since the mapping works in place on the member's 32-bit
        // value. With the mapping {1, 0}, a plain enum read as 0 is rewritten as 1, and one whose
        // stored name has no native value becomes -1.
        if (field.m_BoundEnumIndex >= 0) {
            const BoundEnumLayout& binding = m_EnumLayouts[size_t(field.m_BoundEnumIndex)];
            const int stored = internal::LoadValue<int32_t>(destination);
            internal::StoreValue<int32_t>(destination, field.m_NativeType.m_Type == TYPE_ENUM_BITS
                                                           ? binding.DeserializeBitField(stored)
                                                           : binding.Deserialize(stored));
        }
    }
    return complete;
}

} // namespace qf::serialization
