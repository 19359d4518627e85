// The accessors shared by object and array handles that need the database.
#include "qf/serialization/ObjectBase.h"

#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <type_traits>

namespace qf::serialization::internal {

// Holds the accessors whose bodies need the complete Object, Array and Database types, which the
// header only declares. IsValid tests the database pointer before using it, and the reads and
// GetOrCreateObject build on it.
template <class Derived, class Key>
bool ObjectBase<Derived, Key>::IsValid() const
{
    return m_Database && m_ObjectIndex != -1 && m_Database->IsObjectAlive(m_ObjectIndex);
}

template <class Derived, class Key>
Object ObjectBase<Derived, Key>::GetObject(Key key) const
{
    return Get<Object>(key);
}

template <class Derived, class Key>
Array ObjectBase<Derived, Key>::GetArray(Key key) const
{
    return Get<Array>(key);
}

template <class Derived, class Key>
Symbol ObjectBase<Derived, Key>::GetSymbol(Key key) const
{
    return Get<Symbol>(key);
}

template <class Derived, class Key>
Object ObjectBase<Derived, Key>::GetOrCreateObject(Key key)
{
    Object existing;
    // A reference to an object that is no longer alive is treated as absent and replaced.
    if (Read(key, &existing) && existing.IsValid())
        return existing;
    if (!IsValid())
        return Object();
    FieldType type;
    if constexpr (std::is_same_v<Derived, Array>) {
        // Checked before CreateObject, so an index outside the array leaves no unused object
        // behind.
        if (key < 0 || key >= Self().Size())
            return Object();
        type = Self().GetElementType();
    } else {
        type = Self().GetStructIndex() == -1 ? FieldType(TYPE_OBJECT, 0) : Self().GetFieldType(key);
    }
    Object created = m_Database->CreateObject();
    if (created.GetObjectIndex() != -1 && type.m_Type != TYPE_NONE)
        Set(key, created, type);
    return created;
}

// The bodies above are visible only here, so a new pair of handle and key types needs its own line
// to link.
template class ObjectBase<Object, const char*>;
template class ObjectBase<Array, int>;

} // namespace qf::serialization::internal
