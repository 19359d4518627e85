// One named field of a save object that the game reads and writes on every
// game second: the name's string index is found once and the field's entry
// is tried first, where a read or write by name hashes the text and walks
// the object's entries each time. Reads and writes give what Object's reads
// and writes by name give.
#pragma once

#include "qf/serialization/Database.h"
#include "qf/serialization/FieldType.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/TypeConversion.h"

#include <cstdint>
#include <type_traits>

namespace qf::app {

class SaveFieldPlace {
public:
    // The text must outlive the place (a string literal).
    explicit SaveFieldPlace(const char* name) : m_Name(name) {}

    // What object.Get(name, fallback) gives.
    template <class T>
    T Get(const serialization::Object& object, const T& fallback)
    {
        serialization::FieldType type;
        const uint8_t* storage = Find(object, type);
        T value = fallback;
        if (storage && type.m_Type != serialization::TYPE_NONE)
            ReadInPlace(object, storage, type, value);
        return value;
    }

    // What object.Set(name, value) does.
    template <class T>
    bool Set(serialization::Object& object, const T& value)
    {
        serialization::FieldType type;
        uint8_t* storage = Find(object, type);
        if (!storage || type != serialization::FieldType::FromCType<T>())
            return object.Set<T>(m_Name, value);
        return WriteInPlace(object, storage, type, value);
    }

    // What object.Set(name, value) does, except that a field already
    // stored with T's own type and holding `value` is left unwritten: the
    // bytes would not change, so neither does the object's write stamp, and
    // readers that keep answers under it keep them. A field of another type
    // (which Set converts to) or no field at all takes Set's own path.
    // `holds`, when given, tells whether the field now holds `value` with
    // T's own type (false after Set's own path, whose conversion it does
    // not follow).
    template <class T>
    bool SetIfDifferent(serialization::Object& object, const T& value, bool* holds = nullptr)
    {
        // Equal values of an integer type have equal bytes; a bool's or a
        // float's stored bytes may differ for values that compare equal.
        static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "only integers compare as their bytes");
        serialization::FieldType type;
        uint8_t* storage = Find(object, type);
        if (holds)
            *holds = false;
        if (!storage || type != serialization::FieldType::FromCType<T>())
            return object.Set<T>(m_Name, value);
        T stored = value;
        if (ReadInPlace(object, storage, type, stored) && stored == value) {
            if (holds)
                *holds = true;
            return true;
        }
        const bool written = WriteInPlace(object, storage, type, value);
        if (holds)
            *holds = written;
        return written;
    }

    // Stores `value` as object.Set(name, value) does and returns what
    // object.Get(name, fallback) gave before it; `fallback` and no write for
    // an empty handle.
    template <class T>
    T Exchange(serialization::Object& object, const T& value, const T& fallback)
    {
        serialization::FieldType type;
        uint8_t* storage = Find(object, type);
        // A field stored with the value's own type is the storage Set writes
        // into; anything else (absent, another type) takes Set's own path.
        if (!storage || type != serialization::FieldType::FromCType<T>()) {
            const T previous = object.Get<T>(m_Name, fallback);
            object.Set<T>(m_Name, value);
            return previous;
        }
        T previous = fallback;
        ReadInPlace(object, storage, type, previous);
        WriteInPlace(object, storage, type, value);
        return previous;
    }

private:
    // The field's storage in `object` and its type; null and {TYPE_NONE, 0}
    // when the object has no field of the name.
    uint8_t* Find(const serialization::Object& object, serialization::FieldType& type);
    // The field's value read from its storage, as the object's Get reads
    // it; false, with `value` left, when it cannot be.
    template <class T>
    static bool ReadInPlace(const serialization::Object& object, const uint8_t* storage,
                            serialization::FieldType type, T& value)
    {
        return serialization::internal::TypeConversion::Read(object.GetDatabase(), object.GetObjectIndex(),
                                                             object.GetDataOffset(), storage, type, &value);
    }
    // `value` written into the field's storage of its own type, counted as
    // a write of the object, the kept place following the object's stamp.
    template <class T>
    bool WriteInPlace(serialization::Object& object, uint8_t* storage, serialization::FieldType type, const T& value)
    {
        object.GetDatabase()->CountObjectWrite(object.GetObjectIndex());
        const bool written = serialization::internal::TypeConversion::Write(object.GetDatabase(), storage, type, value);
        KeepAfterOwnWrite(object);
        return written;
    }
    // After a write of the value in place, which moved no entry of the
    // object: the value's kept place still holds, under the object's new
    // stamp.
    void KeepAfterOwnWrite(const serialization::Object& object)
    {
        if (m_ValueKept)
            m_ValueStamp = object.GetDatabase()->GetObjectWriteStamp(object.GetObjectIndex());
    }

    const char* m_Name;
    // Where the name and entry were found: a hint holds only for the object
    // it was left by, and a name index only in its database's image. A
    // change that may touch every object (a load, compaction, which may
    // renumber the objects) raises the whole database's stamp.
    const serialization::Database* m_Database = nullptr;
    uint64_t m_ImageSerial = 0;
    uint64_t m_WholeStamp = 0;
    int m_Object = -1;
    int m_Position = 0;
    int m_NameIndex = -1;
    // The database's string count when the name was missing from it.
    int m_StringCount = -1;
    uint32_t m_EntryHint = 0;
    // Where the value lies from the object's first byte, its type and size,
    // found under the object's write stamp m_ValueStamp: while the stamp
    // stays no entry of the object was added, removed, retyped or moved,
    // and the value is read there without a walk of the entries.
    bool m_ValueKept = false;
    uint64_t m_ValueStamp = 0;
    uint32_t m_ValueOffset = 0;
    uint32_t m_ValueSize = 0;
    serialization::FieldType m_ValueType;
};

} // namespace qf::app
