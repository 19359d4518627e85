// The process-wide directory of reflected types and enumerations: by name,
// and types also by the name of the stored struct they are read from.
#pragma once

#include "qf/String.h"
#include "qf/ThreadLock.h"
#include "qf/vnstl.h"

#include <cstddef>
#include <string_view>

namespace qf::reflect {

class Enum;
class Type;

class TypeRegistry {
public:
    static TypeRegistry& GetInstance();

    // Enters the type under its name and its serialization name (replacing
    // what was there), then builds its struct layout.
    void RegisterType(Type* type);
    // Removes the entries that name this type.
    void UnregisterType(Type* type);
    void RegisterEnum(Enum* enumeration);
    void UnregisterEnum(Enum* enumeration);

    Type* GetTypeByName(const char* name) const;
    Type* GetTypeBySerializationName(const char* name) const;
    Enum* GetEnumByName(const char* name) const;

private:
    // 32-bit FNV-1 over the name's bytes.
    struct NameHash {
        size_t operator()(const CString& name) const;
    };

    TypeRegistry() = default;

    mutable ThreadLock m_Lock;
    vnstl::hash_map<CString, Type*, NameHash> m_TypesByName;
    vnstl::hash_map<CString, Type*, NameHash> m_TypesBySerializationName;
    vnstl::hash_map<CString, Enum*, NameHash> m_EnumsByName;
};

} // namespace qf::reflect
