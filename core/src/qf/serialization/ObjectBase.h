// The accessors that object and array handles share: typed reads that fall
// back to the caller's default, and writes that convert into (or, in ad-hoc
// objects, retype) the stored value. Keys are names for objects and element
// indexes for arrays.
#pragma once

#include "qf/Symbol.h"
#include "qf/serialization/FieldType.h"
#include "qf/serialization/TypeConversion.h"

#include <cstdint>
#include <type_traits>

namespace qf::serialization {

class Array;
class Database;
class Object;

namespace internal {

template <class Derived, class Key>
class ObjectBase {
public:
    Database* GetDatabase() const { return m_Database; }
    int GetObjectIndex() const { return m_ObjectIndex; }

    // A database, an object index other than -1, and a live object.
    bool IsValid() const;

    // The value under `key` converted to a T; false, with `out` untouched, for
    // an invalid handle, an absent key or a stored type that does not convert.
    template <class T>
    bool Read(Key key, T* out) const;

    template <class T>
    T Get(Key key, const T& fallback) const
    {
        T value = fallback;
        Read(key, &value);
        return value;
    }
    const char* Get(Key key, const char* fallback) const
    {
        const char* value = fallback;
        Read(key, &value);
        return value;
    }
    // With the type's own default: 0, false, null, empty.
    template <class T>
    T Get(Key key) const
    {
        return Get<T>(key, T());
    }

    Object GetObject(Key key) const;
    Array GetArray(Key key) const;
    Symbol GetSymbol(Key key) const;

    // Stores `value` under the type that the handle chooses for it (the
    // declared type of a struct field or array element; for an ad-hoc object
    // the current type when the value converts to it, else the value's own).
    template <class T>
    bool Set(Key key, const T& value)
    {
        if (!IsValid())
            return false;
        // The handle chooses the type and finds the storage in one look-up
        // of the key.
        FieldType type;
        uint8_t* storage = Self().GetDataForValueWrite(key, value, type);
        if (!storage)
            return false;
        return TypeConversion::Write(m_Database, storage, type, value);
    }
    bool Set(Key key, const char* value) { return Set<const char*>(key, value); }

    // Stores `value` converted into a value of `type`; false when there is no
    // storage for it or the type refuses the value.
    template <class T>
    bool Set(Key key, const T& value, FieldType type)
    {
        if (!IsValid())
            return false;
        uint8_t* storage = Self().GetDataForWrite(key, type);
        if (!storage)
            return false;
        return TypeConversion::Write(m_Database, storage, type, value);
    }
    bool Set(Key key, const char* value, FieldType type) { return Set<const char*>(key, value, type); }

    // The object under `key`, made (as a new ad-hoc object) and stored when
    // absent. The new object is returned even when the key's type cannot hold
    // it; an invalid handle or an element outside the array gives an empty handle.
    Object GetOrCreateObject(Key key);

protected:
    ObjectBase() : m_Database(nullptr), m_ObjectIndex(-1) {}
    ObjectBase(Database* database, int objectIndex) : m_Database(database), m_ObjectIndex(objectIndex) {}

    Database* m_Database;
    int m_ObjectIndex;

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
    const Derived& Self() const { return static_cast<const Derived&>(*this); }
};

template <class Derived, class Key>
template <class T>
bool ObjectBase<Derived, Key>::Read(Key key, T* out) const
{
    // An array finds an element's storage only in a live array of its
    // database, which is all that IsValid asks.
    if constexpr (!std::is_same_v<Derived, Array>) {
        if (!IsValid())
            return false;
    }
    FieldType type;
    const uint8_t* stored = Self().GetTypedData(key, type);
    if (!stored || type.m_Type == TYPE_NONE)
        return false;
    return TypeConversion::Read(m_Database, m_ObjectIndex, Self().GetDataOffset(), stored, type, out);
}

} // namespace internal
} // namespace qf::serialization
