// Conversions between stored values and native values: which stored types a
// native type reads from and writes to, and how the value changes on the way.
#pragma once

#include "qf/serialization/FieldType.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace qf {
class Symbol;
}

namespace qf::serialization {

class Array;
class BulkItem;
class Database;
class Object;

namespace internal {

class TypeConversion {
public:
    // Converts the stored value at `stored` (of type `type`, inside object
    // `object` of `database`) to a T. False, with `out` untouched, when the
    // stored type does not convert to T. `stored` must hold the value's size.
    template <class T>
    static bool Read(Database* database, int object, int position, const uint8_t* stored, FieldType type, T* out);

    // Converts `value` into the storage of a value of type `type`. False, with
    // the storage untouched, when that type does not accept a T.
    template <class T>
    static bool Write(Database* database, uint8_t* storage, FieldType type, const T& value);

    // Converts between two numeric stored types; false when either is not numeric.
    static bool ConvertNumeric(void* destination, FieldType destinationType, const void* source,
                               FieldType sourceType);

    // The bulk item of that index; an empty item for an index outside the table.
    static BulkItem GetBulkItem(Database* database, int index);
};

// Any other plain value is kept as raw bytes of exactly its size.
template <class T>
bool TypeConversion::Read(Database*, int, int, const uint8_t* stored, FieldType type, T* out)
{
    static_assert(std::is_trivially_copyable_v<T>, "only plain values are stored as raw bytes");
    if (type.m_Type != TYPE_BYTES || type.m_Parameter != int(sizeof(T)))
        return false;
    std::memcpy(static_cast<void*>(out), stored, sizeof(T));
    return true;
}

template <class T>
bool TypeConversion::Write(Database*, uint8_t* storage, FieldType type, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>, "only plain values are stored as raw bytes");
    if (type.m_Type != TYPE_BYTES || type.m_Parameter != int(sizeof(T)))
        return false;
    std::memcpy(storage, static_cast<const void*>(&value), sizeof(T));
    return true;
}

#define QF_SERIALIZATION_CONVERSION(T)                                                                    \
    template <>                                                                                          \
    bool TypeConversion::Read<T>(Database*, int, int, const uint8_t*, FieldType, T*);                    \
    template <>                                                                                          \
    bool TypeConversion::Write<T>(Database*, uint8_t*, FieldType, T const&);

QF_SERIALIZATION_CONVERSION(bool)
QF_SERIALIZATION_CONVERSION(short)
QF_SERIALIZATION_CONVERSION(int)
QF_SERIALIZATION_CONVERSION(unsigned int)
QF_SERIALIZATION_CONVERSION(long)
QF_SERIALIZATION_CONVERSION(long long)
QF_SERIALIZATION_CONVERSION(wchar_t)
QF_SERIALIZATION_CONVERSION(float)
QF_SERIALIZATION_CONVERSION(double)
QF_SERIALIZATION_CONVERSION(const char*)
QF_SERIALIZATION_CONVERSION(CString)
QF_SERIALIZATION_CONVERSION(String)
QF_SERIALIZATION_CONVERSION(Symbol)
QF_SERIALIZATION_CONVERSION(Object)
QF_SERIALIZATION_CONVERSION(Array)

#undef QF_SERIALIZATION_CONVERSION

} // namespace internal
} // namespace qf::serialization
