// A copy is recorded before its fields are copied, so that references back to
// the source (cycles) find the copy.
#include "qf/reflect/DuplicateContext.h"

#include "qf/reflect/Type.h"
#include "qf/reflect/TypeOf.h"
#include "qf/serialization/BulkItem.h"

#include <cstdint>
#include <cstring>

namespace qf::reflect {

// Copies a graph of reflected objects depth first. Duplicate settles one object through m_Copies,
// and DuplicateFields fills the new copy, calling Duplicate again for the references it meets.
// Sharing is kept only within one context, so a whole graph must go through the same one. The
// map's keys are raw addresses: sources must stay alive while the context is in use.
Ref<Object> DuplicateContext::Duplicate(const Object* source)
{
    if (!source)
        return nullptr;
    const auto known = m_Copies.find(source);
    if (known != m_Copies.end())
        return known->second;
    const Type* type = source->GetType();
    if (!type) {
        m_Copies[source] = nullptr;
        return nullptr;
    }
    if (const Type::Duplicator duplicator = type->GetDuplicator()) {
        Ref<Object> copy = duplicator(*this, source);
        m_Copies[source] = copy;
        return copy;
    }
    // No stored data is involved, so the constructor must accept a null context.
    Ref<Object> copy = type->Create(nullptr);
    m_Copies[source] = copy;
    // For a link whose m_Next is itself, the nested Duplicate finds the entry just made and
    // returns it instead of recursing forever.
    if (copy)
        DuplicateFields(type, copy.get(), source);
    return copy;
}

void DuplicateContext::DuplicateFields(const Type* type, void* destination, const void* source)
{
    if (!type || !destination || !source)
        return;
    // Offsets in a base type also count from the start of the object, so both pointers pass on
    // unchanged.
    if (type->GetBase())
        DuplicateFields(type->GetBase(), destination, source);
    const Type* reference = TypeOf<Ref<Object>>::GetStaticType();
    const Type* referenceList = TypeOf<ObjectRefVector>::GetStaticType();
    const Type* narrowString = TypeOf<CString>::GetStaticType();
    const Type* wideString = TypeOf<String>::GetStaticType();
    const Type* bulkItem = TypeOf<serialization::BulkItem>::GetStaticType();
    for (const FieldInfo& field : type->GetFields()) {
        uint8_t* to = static_cast<uint8_t*>(destination) + field.m_Offset;
        const uint8_t* from = static_cast<const uint8_t*>(source) + field.m_Offset;
        const Type* valueType = field.m_ValueType;
        if (valueType && valueType == reference) {
            Ref<Object> copy = Duplicate(reinterpret_cast<const Ref<Object>*>(from)->get());
            *reinterpret_cast<Ref<Object>*>(to) = copy;
        } else if (valueType && valueType == referenceList) {
            const ObjectRefVector& list = *reinterpret_cast<const ObjectRefVector*>(from);
            // Null elements give null copies and keep their place, so indices match the source
            // list.
            ObjectRefVector copies;
            copies.reserve(list.size());
            for (const Ref<Object>& element : list)
                copies.push_back(Duplicate(element.get()));
            *reinterpret_cast<ObjectRefVector*>(to) = std::move(copies);
        } else if (valueType && valueType == narrowString) {
            *reinterpret_cast<CString*>(to) = *reinterpret_cast<const CString*>(from);
        } else if (valueType && valueType == wideString) {
            *reinterpret_cast<String*>(to) = *reinterpret_cast<const String*>(from);
        } else if (valueType && valueType == bulkItem) {
            *reinterpret_cast<serialization::BulkItem*>(to) = *reinterpret_cast<const serialization::BulkItem*>(from);
        } else if (field.m_StructType) {
            // Offsets inside the structure count from its own start, so to and from become the new
            // origins.
            DuplicateFields(field.m_StructType, to, from);
        } else if (valueType && valueType->IsPlainCopy() && valueType->GetSize() > 0) {
            // Raw bytes are copied only for types marked for it; a member that fits no branch
            // keeps what the constructor gave it.
            std::memcpy(to, from, size_t(valueType->GetSize()));
        }
    }
}

} // namespace qf::reflect
