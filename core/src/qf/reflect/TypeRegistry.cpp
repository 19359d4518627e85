// The maps are guarded by one lock; a type's layout is built outside it, as
// building may make the static types of its members.
#include "qf/reflect/TypeRegistry.h"

#include "qf/reflect/Enum.h"
#include "qf/reflect/Type.h"

#include <cstdint>

namespace qf::reflect {

namespace {

// Compares the stored pointer as well as the key, so a name that a later registration has taken
// over keeps its newer entry.
template <class Map, class T>
void EraseIfSame(Map& map, const CString& name, T* value)
{
    auto found = map.find(name);
    if (found != map.end() && found->second == value)
        map.erase(found);
}

// Gives a copy of the stored pointer, or null for a null or unknown name. The caller must hold the
// registry's lock for the whole search.
template <class Map>
typename Map::mapped_type Find(const Map& map, const char* name)
{
    if (!name)
        return nullptr;
    auto found = map.find(CString(name));
    return found == map.end() ? nullptr : found->second;
}

} // namespace

size_t TypeRegistry::NameHash::operator()(const CString& name) const
{
    // Each step multiplies first and then mixes in the byte, wrapping at 32 bits: "a" (0x61) gives
    // 0x050C5D1F ^ 0x61 = 0x050C5D7E. An empty name hashes to the start value. The cast to uint8_t
    // keeps bytes above 127 from being sign-extended over the upper bits.
    uint32_t hash = 0x811C9DC5u;
    for (const char c : name)
        hash = (hash * 16777619u) ^ uint8_t(c);
    return hash;
}

TypeRegistry& TypeRegistry::GetInstance()
{
    // Never destroyed: types may be unregistered from other static destructors.
    static TypeRegistry* const s_Instance = new TypeRegistry;
    return *s_Instance;
}

void TypeRegistry::RegisterType(Type* type)
{
    if (!type)
        return;
    {
        ScopedThreadLock lock(m_Lock);
        // The maps hold plain pointers and take no reference, so a type must stay alive until it
        // is unregistered.
        m_TypesByName[type->GetName()] = type;
        m_TypesBySerializationName[type->GetSerializationName()] = type;
    }
    // Only fields added before this point get into the layout.
    type->SetStructLayout(type->CreateStructLayout());
}

void TypeRegistry::UnregisterType(Type* type)
{
    if (!type)
        return;
    ScopedThreadLock lock(m_Lock);
    // Both entries are looked up by the names the type has now, so its serialization name must not
    // change while it is registered.
    EraseIfSame(m_TypesByName, type->GetName(), type);
    EraseIfSame(m_TypesBySerializationName, type->GetSerializationName(), type);
}

void TypeRegistry::RegisterEnum(Enum* enumeration)
{
    if (!enumeration)
        return;
    ScopedThreadLock lock(m_Lock);
    m_EnumsByName[enumeration->GetName()] = enumeration;
}

void TypeRegistry::UnregisterEnum(Enum* enumeration)
{
    if (!enumeration)
        return;
    ScopedThreadLock lock(m_Lock);
    EraseIfSame(m_EnumsByName, enumeration->GetName(), enumeration);
}

Type* TypeRegistry::GetTypeByName(const char* name) const
{
    ScopedThreadLock lock(m_Lock);
    return Find(m_TypesByName, name);
}

Type* TypeRegistry::GetTypeBySerializationName(const char* name) const
{
    ScopedThreadLock lock(m_Lock);
    return Find(m_TypesBySerializationName, name);
}

Enum* TypeRegistry::GetEnumByName(const char* name) const
{
    ScopedThreadLock lock(m_Lock);
    return Find(m_EnumsByName, name);
}

} // namespace qf::reflect
