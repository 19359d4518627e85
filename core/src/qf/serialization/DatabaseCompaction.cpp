// Garbage collection of a database's objects: the objects the root no longer
// reaches are killed, the survivors' bytes are packed without the space that
// moved objects abandoned, and on request the survivors are renumbered.
#include "qf/serialization/Database.h"

#include "qf/serialization/DataAccess.h"
#include "qf/serialization/EntryIterator.h"

#include <cstring>
#include <utility>

namespace qf::serialization {

using binary::ArrayObjectDefinition;
using binary::FieldDefinition;
using binary::ObjectHeaderDefinition;
using binary::StructDefinition;
using internal::EntryIterator;
using internal::LoadValue;
using internal::StoreValue;
using internal::UnstructuredEntry;

namespace {

bool IsReference(PrimitiveType type)
{
    return type == TYPE_OBJECT || type == TYPE_ARRAY;
}

bool MayHoldReferences(PrimitiveType type)
{
    return IsReference(type) || type == TYPE_STRUCT;
}

} // namespace

bool Database::InternalCompact(bool renumber)
{
    CountWrite();
    if (!m_Valid || m_ObjectHeaders.GetCount() == 0)
        return false;
    uint32_t rootSize = 0;
    if (!GetObjectBytes(&m_ObjectHeaders[0], rootSize))
        return false;
    KillUnreachableObjects();

    // Each survivor keeps its offset modulo 4, so every value inside it
    // stays aligned; no stored value needs more than 4.
    const uint32_t count = m_ObjectHeaders.GetCount();
    vnstl::vector<uint32_t> offsets(count, 0);
    uint64_t end = 0;
    uint64_t live = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!IsObjectAlive(int(i)))
            continue;
        ObjectHeaderDefinition& header = m_ObjectHeaders[i];
        uint32_t size = 0;
        if (!GetObjectBytes(&header, size)) {
            // Only an enum's value list is kept without being read; one
            // whose bytes cannot be read is as good as absent.
            header.Set(header.GetKind(), 0);
            continue;
        }
        end += (header.GetOffset() - end) % 4;
        offsets[i] = uint32_t(end);
        end += size;
        ++live;
    }
    // Objects that lie apart pack into no more than their old data plus the
    // alignment padding; more means objects of a damaged image share bytes.
    if (end >= kMaxObjectData || end > uint64_t(m_ObjectData.GetCount()) + 3 * live)
        return false;

    ContiguousRecords<uint8_t> data(size_t(end), ExtendableArray<uint8_t>::kFillByte);
    for (uint32_t i = 0; i < count; ++i) {
        if (!IsObjectAlive(int(i)))
            continue;
        uint32_t size = 0;
        const uint8_t* bytes = GetObjectBytes(&m_ObjectHeaders[i], size);
        std::memcpy(data.data() + offsets[i], bytes, size);
    }
    // The new data is all appended: nothing of the image is copied, and the
    // loaded bytes stay behind in it unused.
    m_ObjectData.Replace(std::move(data));

    if (!renumber) {
        // In place, so that field handles of ad-hoc objects (which hold
        // their object's table entry) stay usable.
        for (uint32_t i = 0; i < count; ++i)
            if (IsObjectAlive(int(i)))
                m_ObjectHeaders[i].SetOffset(offsets[i]);
        UpdateCloneIndexes(nullptr);
        return true;
    }

    vnstl::vector<int> indexMap(count, -1);
    StableRecords<ObjectHeaderDefinition> headers;
    for (uint32_t i = 0; i < count; ++i) {
        if (!IsObjectAlive(int(i)))
            continue;
        indexMap[i] = int(headers.size());
        ObjectHeaderDefinition header;
        header.Set(m_ObjectHeaders[i].GetKind(), offsets[i]);
        headers.push_back(header);
    }
    m_ObjectHeaders.Replace(std::move(headers));
    Reindex(indexMap);
    UpdateCloneIndexes(&indexMap);
    return true;
}

void Database::KillUnreachableObjects()
{
    CountWrite();
    const uint32_t count = m_ObjectHeaders.GetCount();
    if (!m_Valid || count == 0)
        return;
    vnstl::vector<bool> reached(count, false);
    // The root is alive whatever reaches it.
    reached[0] = true;
    MarkObjectGraphReachability(GetRoot(), reached);
    // Enum value lists hold strings only: kept, not walked.
    const uint32_t enums = m_Enums.GetCount();
    for (uint32_t i = 0; i < enums; ++i) {
        const uint32_t values = m_Enums[i].m_Values;
        if (values < count)
            reached[values] = true;
    }
    for (uint32_t i = 1; i < count; ++i) {
        ObjectHeaderDefinition& header = m_ObjectHeaders[i];
        // Dead entries are left untouched: a mapped image's page is copied
        // only for a real change.
        if (!reached[i] && header.m_Value >= 8)
            header.Set(header.GetKind(), 0);
    }
}

void Database::MarkObjectGraphReachability(const Object& object, vnstl::vector<bool>& reached)
{
    if (object.GetDatabase() == this && object.IsValid())
        MarkFrom(object.GetObjectIndex(), reached);
}

void Database::MarkObjectGraphReachability(const Array& array, vnstl::vector<bool>& reached)
{
    if (array.GetDatabase() == this && array.IsValid())
        MarkFrom(array.GetObjectIndex(), reached);
}

void Database::MarkFrom(int objectIndex, vnstl::vector<bool>& reached)
{
    if (reached.size() < m_ObjectHeaders.GetCount())
        reached.resize(m_ObjectHeaders.GetCount(), false);
    vnstl::vector<int> pending{objectIndex};
    while (!pending.empty()) {
        const int current = pending.back();
        pending.pop_back();
        ForEachReference(m_ObjectHeaders[uint32_t(current)], [&](uint8_t* slot, PrimitiveType type) {
            const int target = FollowReference(LoadValue<int32_t>(slot), type);
            if (target >= 0 && !reached[uint32_t(target)]) {
                reached[uint32_t(target)] = true;
                pending.push_back(target);
            }
        });
    }
}

int Database::FollowReference(int32_t target, PrimitiveType type)
{
    if (!IsObjectAlive(target))
        return -1;
    const ObjectHeaderDefinition& header = m_ObjectHeaders[uint32_t(target)];
    // A TYPE_OBJECT value names any kind of object; a TYPE_ARRAY value only
    // an array.
    if (type == TYPE_ARRAY && header.GetKind() != binary::OBJECT_ARRAY)
        return -1;
    uint32_t size = 0;
    return GetObjectBytes(&header, size) ? target : -1;
}

void Database::Reindex(const vnstl::vector<int>& indexMap)
{
    auto translate = [&](int32_t index) {
        return index >= 0 && uint32_t(index) < indexMap.size() ? indexMap[uint32_t(index)] : -1;
    };
    const uint32_t count = m_ObjectHeaders.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        ForEachReference(m_ObjectHeaders[i], [&](uint8_t* slot, PrimitiveType) {
            const int32_t index = LoadValue<int32_t>(slot);
            if (index != -1)
                StoreValue<int32_t>(slot, translate(index));
        });
    }
    const uint32_t enums = m_Enums.GetCount();
    for (uint32_t i = 0; i < enums; ++i)
        m_Enums[i].m_Values = uint32_t(translate(int32_t(m_Enums[i].m_Values)));
}

void Database::ForEachReference(const ObjectHeaderDefinition& header,
                                const std::function<void(uint8_t* slot, PrimitiveType type)>& visit)
{
    uint32_t size = 0;
    uint8_t* bytes = GetObjectBytes(&header, size);
    if (!bytes)
        return;
    // Inline structs still to visit: nesting is walked with a list of our
    // own, however deep it goes.
    vnstl::vector<std::pair<uint8_t*, int>> structs;
    auto value = [&](uint8_t* at, FieldType type) {
        if (IsReference(type.m_Type))
            visit(at, type.m_Type);
        else if (type.m_Type == TYPE_STRUCT && GetStructSize(type.m_Parameter) >= 4)
            structs.emplace_back(at, type.m_Parameter);
    };
    auto drain = [&] {
        while (!structs.empty()) {
            const auto [body, structIndex] = structs.back();
            structs.pop_back();
            const StructDefinition& definition = m_Structs[uint32_t(structIndex)];
            for (uint32_t f = 0; f < definition.m_FieldCount; ++f) {
                const FieldDefinition& field = m_Fields[definition.m_FirstField + f];
                value(body + field.m_Offset, FieldType(PrimitiveType(field.m_Type), field.m_Parameter));
            }
        }
    };

    switch (header.GetKind()) {
    case binary::OBJECT_STRUCTURED:
        // GetObjectBytes checked the struct and that its body lies in the data.
        value(bytes + binary::kStructuredObjectHeaderSize, FieldType(TYPE_STRUCT, LoadValue<uint16_t>(bytes)));
        drain();
        break;
    case binary::OBJECT_UNSTRUCTURED: {
        EntryIterator entries(*this, bytes, header.GetOffset(), size);
        UnstructuredEntry entry;
        while (entries.Next(entry)) {
            if (entry.IsLive())
                value(bytes + entry.m_ValueOffset,
                      FieldType(PrimitiveType(entry.m_Definition.m_Type), entry.m_Definition.m_Parameter));
        }
        drain();
        break;
    }
    case binary::OBJECT_ARRAY: {
        const auto array = LoadValue<ArrayObjectDefinition>(bytes);
        const FieldType type(PrimitiveType(array.m_ElementType), array.m_ElementParameter);
        if (!MayHoldReferences(type.m_Type))
            break;
        const uint32_t stride = GetFieldStride(type);
        for (uint32_t i = 0; i < array.m_Count; ++i) {
            value(bytes + binary::kArrayObjectHeaderSize + uint64_t(i) * stride, type);
            drain();
        }
        break;
    }
    default:
        break;
    }
}

void Database::UpdateCloneIndexes(const vnstl::vector<int>* indexMap)
{
    for (auto& [source, index] : m_CloneIndexes) {
        // A copy that died is made afresh when its source is copied again.
        index->UpdateCopies([this, indexMap](int copy) {
            if (indexMap)
                return copy >= 0 && uint32_t(copy) < indexMap->size() ? (*indexMap)[uint32_t(copy)] : -1;
            return IsObjectAlive(copy) ? copy : -1;
        });
    }
}

} // namespace qf::serialization
