// Each stored object is recorded before it is filled, so that references back
// to it (cycles) find it; a failed object is recorded as none, so every other
// reference to it gets none as well.
#include "qf/reflect/DeserializationContext.h"

#include "qf/reflect/FieldKind.h"
#include "qf/reflect/Type.h"
#include "qf/reflect/TypeOf.h"
#include "qf/reflect/TypeRegistry.h"
#include "qf/reflect/Value.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundStructLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Struct.h"

#include <cstdint>
#include <cstring>

namespace qf::reflect {

using internal::FieldKind;

namespace {

uint8_t* MemberOf(void* native, const FieldInfo& field)
{
    return static_cast<uint8_t*>(native) + field.m_Offset;
}

// Whether the stored object lacks the field or stores it as a reference to
// no object.
bool IsAbsentOrNullReference(const serialization::Object& stored, const char* name)
{
    serialization::FieldType type;
    const uint8_t* data = stored.GetTypedData(name, type);
    if (!data)
        return true;
    if (type.m_Type != serialization::TYPE_OBJECT)
        return false;
    int32_t index = 0;
    std::memcpy(&index, data, sizeof index);
    return index == -1;
}

// Whether native data of `type` has members that the bound layout leaves to
// the reflection (only references and lists of references when
// `referencesOnly`), in the type, its bases or its embedded structures.
bool HasMembersOutsideLayout(const Type* type, bool referencesOnly)
{
    for (; type; type = type->GetBase()) {
        for (const FieldInfo& field : type->GetFields()) {
            const FieldKind kind = internal::GetFieldKind(field);
            if (kind == FieldKind::Reference || kind == FieldKind::ReferenceList ||
                (kind == FieldKind::NarrowString && !referencesOnly))
                return true;
            if (kind == FieldKind::Plain && field.m_StructType &&
                HasMembersOutsideLayout(field.m_StructType, referencesOnly))
                return true;
        }
    }
    return false;
}

// Replaces every reference to `target` held by native data of `type` (its
// bases and embedded structures included) by none; with a null target, every
// reference.
void DropReferences(const Type* type, void* native, const Object* target)
{
    for (; type; type = type->GetBase()) {
        for (const FieldInfo& field : type->GetFields()) {
            switch (internal::GetFieldKind(field)) {
            case FieldKind::Reference: {
                Ref<Object>& reference = *reinterpret_cast<Ref<Object>*>(MemberOf(native, field));
                if (!target || reference.get() == target)
                    reference.reset();
                break;
            }
            case FieldKind::ReferenceList: {
                ObjectRefVector& list = *reinterpret_cast<ObjectRefVector*>(MemberOf(native, field));
                if (!target)
                    list.clear();
                for (Ref<Object>& reference : list) {
                    if (reference.get() == target)
                        reference.reset();
                }
                break;
            }
            case FieldKind::Plain:
                if (field.m_StructType)
                    DropReferences(field.m_StructType, MemberOf(native, field), target);
                break;
            default:
                break;
            }
        }
    }
}

} // namespace

size_t DeserializationContext::HandleHash::operator()(const serialization::Object& handle) const
{
    return size_t(reinterpret_cast<uintptr_t>(handle.GetDatabase())) ^ size_t(uint32_t(handle.GetObjectIndex())) ^
           size_t(uint32_t(handle.GetDataOffset()));
}

DeserializationContext::DeserializationContext(std::shared_ptr<serialization::Database> database, void* userData)
    : m_Database(std::move(database)), m_UserData(userData), m_Depth(0), m_DepthExceeded(false)
{
}

DeserializationContext::~DeserializationContext() = default;

Ref<Object> DeserializationContext::GetObject(const serialization::Object& stored)
{
    if (!m_Database || stored.GetDatabase() != m_Database.get() || !stored.IsValid())
        return nullptr;
    const auto known = m_Objects.find(stored);
    if (known != m_Objects.end())
        return known->second;
    const serialization::Struct definition = stored.GetStruct();
    const char* structName = definition.IsValid() ? definition.GetName() : nullptr;
    if (!structName)
        return nullptr;
    Type* type = TypeRegistry::GetInstance().GetTypeBySerializationName(structName);
    if (!type)
        return nullptr;
    if (m_Depth >= kMaxDepth) {
        m_DepthExceeded = true;
        return nullptr;
    }
    struct DepthGuard {
        explicit DepthGuard(int& depth) : m_Depth(depth) { ++m_Depth; }
        ~DepthGuard() { --m_Depth; }
        int& m_Depth;
    } guard(m_Depth);

    if (const Type::Deserializer deserializer = type->GetDeserializer()) {
        Ref<Object> built = deserializer(*this, stored);
        m_Objects[stored] = built;
        return built;
    }

    Ref<Object> object = type->Create(this);
    m_Objects[stored] = object;
    if (object)
        m_Made.insert(object.get());
    const Type* dynamicType = object ? object->GetType() : nullptr;
    serialization::BoundStructLayout* bound = dynamicType ? GetBoundStructLayout(dynamicType) : nullptr;
    const bool filled = bound && bound->Deserialize(stored, object.get()) &&
                        DeserializeReferenceFields(dynamicType, stored, object.get());
    if (!filled) {
        m_Objects[stored] = nullptr;
        if (object) {
            m_Made.erase(object.get());
            DiscardFailedObject(dynamicType, object.get());
        }
        return nullptr;
    }
    return object;
}

void DeserializationContext::DiscardFailedObject(const Type* type, Object* failed)
{
    // What it references may reference it back: drop its own references so
    // that such a cycle cannot keep it alive.
    DropReferences(type, failed, nullptr);
    // Objects built while it was being filled may have taken it (references
    // back to it); none of them may keep a half-filled object.
    if (failed->GetRefCount() <= 1)
        return;
    for (const auto& [stored, object] : m_Objects) {
        if (object && m_Made.count(object.get()))
            DropReferences(object->GetType(), object.get(), failed);
    }
}

serialization::BoundStructLayout* DeserializationContext::GetBoundStructLayout(const Type* type)
{
    if (!type || !m_Database)
        return nullptr;
    const auto known = m_Layouts.find(type);
    if (known != m_Layouts.end())
        return known->second.get();
    const serialization::Struct definition = m_Database->GetStruct(type->GetSerializationName().c_str());
    if (!definition.IsValid())
        return nullptr;
    auto bound = std::make_unique<serialization::BoundStructLayout>(type->GetStructLayout(), definition);
    serialization::BoundStructLayout* result = bound.get();
    m_Layouts.emplace(type, std::move(bound));
    return result;
}

bool DeserializationContext::Deserialize(const Type* type, const serialization::Object& stored, Value* value)
{
    if (!value || !value->m_Data)
        return false;
    serialization::BoundStructLayout* bound = GetBoundStructLayout(type);
    return bound && bound->Deserialize(stored, value->m_Data) &&
           DeserializeReferenceFields(type, stored, value->m_Data);
}

bool DeserializationContext::DeserializeReferenceFields(const Type* type, const serialization::Object& stored,
                                                        void* native)
{
    if (!type || !native || !stored.IsValid())
        return false;
    // The base types' members first, as their plain fields are part of the layout too.
    if (type->GetBase() && !DeserializeReferenceFields(type->GetBase(), stored, native))
        return false;
    for (const FieldInfo& field : type->GetFields()) {
        const char* name = field.m_SerializationName.c_str();
        switch (internal::GetFieldKind(field)) {
        case FieldKind::Reference: {
            const serialization::Object target = stored.GetObject(name);
            if (!target.IsValid()) {
                if (!field.m_Optional || !IsAbsentOrNullReference(stored, name))
                    return false;
                *reinterpret_cast<Ref<Object>*>(MemberOf(native, field)) = nullptr;
                break;
            }
            // Held before it is stored, so that replacing the member cannot
            // release what the member is about to hold.
            Ref<Object> built = GetObject(target);
            *reinterpret_cast<Ref<Object>*>(MemberOf(native, field)) = built;
            break;
        }
        case FieldKind::ReferenceList: {
            ObjectRefVector& list = *reinterpret_cast<ObjectRefVector*>(MemberOf(native, field));
            list.clear();
            const serialization::Array array = stored.GetArray(name);
            if (!array.IsValid())
                return false;
            const int count = array.Size();
            list.reserve(size_t(count));
            for (int i = 0; i < count; ++i)
                list.push_back(GetObject(array.GetObject(i)));
            break;
        }
        case FieldKind::NarrowString:
            // Like a plain field: a missing or non-string stored field keeps the member.
            stored.Read(name, reinterpret_cast<CString*>(MemberOf(native, field)));
            break;
        case FieldKind::Plain: {
            if (!field.m_StructType || !HasMembersOutsideLayout(field.m_StructType, false))
                break;
            const serialization::Object inner = stored.GetObject(name);
            // A missing structure fails the object only where a missing
            // reference would; its strings, like plain values, just stay.
            if (!inner.IsValid() && !HasMembersOutsideLayout(field.m_StructType, true))
                break;
            if (!DeserializeReferenceFields(field.m_StructType, inner, MemberOf(native, field)))
                return false;
            break;
        }
        case FieldKind::Unfilled:
            break;
        }
    }
    return true;
}

void DeserializationContext::InvokeOnDeserialized()
{
    for (const auto& [stored, object] : m_Objects) {
        if (object)
            object->OnDeserialized(*this, stored);
    }
}

void DeserializationContext::DiscardObjects()
{
    for (const auto& [stored, object] : m_Objects) {
        if (object && m_Made.count(object.get()))
            DropReferences(object->GetType(), object.get(), nullptr);
    }
}

Ref<Object> Deserialize(const std::shared_ptr<serialization::Database>& database,
                        const serialization::Object& stored, void* userData)
{
    DeserializationContext context(database, userData);
    Ref<Object> result = context.GetObject(stored);
    if (context.IsDepthExceeded())
        result = nullptr;
    if (!result) {
        context.DiscardObjects();
        return nullptr;
    }
    context.InvokeOnDeserialized();
    return result;
}

} // namespace qf::reflect
