// Array handles: elements one stride apart after the array's 8-byte header.
#include "qf/serialization/Array.h"

#include "qf/serialization/DataAccess.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/PathWalk.h"

namespace qf::serialization {

Array::Array()
    : m_ElementType(), m_Stride(0)
{
}

Array::Array(Database& database, int objectIndex)
    : ObjectBase(&database, -1), m_ElementType(), m_Stride(0)
{
    const binary::ObjectHeaderDefinition* header = database.GetObjectHeader(objectIndex);
    if (!header || header->GetKind() != binary::OBJECT_ARRAY || !database.IsObjectAlive(objectIndex))
        return;
    const uint8_t* bytes = database.GetObjectData(header->GetOffset(), binary::kArrayObjectHeaderSize);
    if (!bytes)
        return;
    const auto definition = internal::LoadValue<binary::ArrayObjectDefinition>(bytes);
    const FieldType type(PrimitiveType(definition.m_ElementType), definition.m_ElementParameter);
    if (!database.IsValidFieldType(type))
        return;
    m_ObjectIndex = objectIndex;
    m_ElementType = type;
    m_Stride = int(database.GetFieldStride(type));
}

bool Array::operator==(const Array& other) const
{
    return m_Database == other.m_Database && m_ObjectIndex == other.m_ObjectIndex;
}

// The count and the element addresses come from the handle's stride, which
// the element type fixed when the handle was made: an element access reads
// the array's header once and lays out nothing.
int Array::Size() const
{
    int count = 0;
    GetElements(count);
    return count;
}

const uint8_t* Array::GetData(int index) const
{
    int count = 0;
    const uint8_t* elements = GetElements(count);
    if (!elements || index < 0 || index >= count)
        return nullptr;
    return elements + size_t(uint32_t(index)) * uint32_t(m_Stride);
}

uint8_t* Array::GetDataForWrite(int index, FieldType type)
{
    // Writes convert to the element type; storage for any other type could
    // be smaller than the value written into it.
    if (type != m_ElementType || !m_Database)
        return nullptr;
    m_Database->CountObjectWrite(m_ObjectIndex);
    return const_cast<uint8_t*>(GetData(index));
}

const uint8_t* Array::GetElements(int& count) const
{
    count = 0;
    const binary::ObjectHeaderDefinition* header = m_Database ? m_Database->GetAliveObjectHeader(m_ObjectIndex) : nullptr;
    if (!header || header->GetKind() != binary::OBJECT_ARRAY || m_ElementType.m_Type == TYPE_NONE)
        return nullptr;
    const uint8_t* start = m_Database->GetObjectData(header->GetOffset(), binary::kArrayObjectHeaderSize);
    if (!start)
        return nullptr;
    // The same bounds as the element count's: the whole body must lie in
    // the object data, or the array counts as empty.
    // A handle kept over another image may name an array of another element
    // type, whose elements its stride would not step over.
    const auto definition = internal::LoadValue<binary::ArrayObjectDefinition>(start);
    if (PrimitiveType(definition.m_ElementType) != m_ElementType.m_Type ||
        int(definition.m_ElementParameter) != m_ElementType.m_Parameter)
        return nullptr;
    const uint32_t stored = definition.m_Count;
    const uint64_t total = binary::kArrayObjectHeaderSize + uint64_t(stored) * uint32_t(m_Stride);
    if (stored > uint32_t(INT32_MAX) || total >= Database::kMaxObjectData)
        return nullptr;
    const uint8_t* bytes = m_Database->GetObjectData(header->GetOffset(), total);
    if (!bytes)
        return nullptr;
    count = int(stored);
    return bytes + binary::kArrayObjectHeaderSize;
}

uint8_t* Array::GetElementsForWrite(int& count)
{
    if (m_Database)
        m_Database->CountObjectWrite(m_ObjectIndex);
    return const_cast<uint8_t*>(GetElements(count));
}

void Array::Resize(int count)
{
    if (!IsValid() || count == Size())
        return;
    m_Database->ResizeArray(m_ObjectIndex, m_Database->GetObjectHeader(m_ObjectIndex), count);
}

void Array::RemoveAtIndex(int index)
{
    if (!IsValid())
        return;
    m_Database->RemoveArrayElement(m_ObjectIndex, m_Database->GetObjectHeader(m_ObjectIndex), index);
}

Object Array::FindObject(const char* path) const
{
    return internal::FindObjectPath(nullptr, this, path);
}

} // namespace qf::serialization
