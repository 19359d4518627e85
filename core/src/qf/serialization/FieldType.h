// The stored type of a database value: a primitive type code and its
// parameter, and the stored type that each native type creates when written.
#pragma once

#include "qf/String.h"

#include <cstdint>
#include <type_traits>

namespace qf {
class Symbol;
}

namespace qf::serialization {

class Object;
class Array;

// The type codes of stored values; the numbers are those of the file. The
// underlying type is fixed so that any code read from a file is a value.
enum PrimitiveType : int {
    TYPE_NONE = 0,
    TYPE_INT8 = 1,
    TYPE_UINT8 = 2,
    TYPE_INT16 = 3,
    TYPE_UINT16 = 4,
    TYPE_INT32 = 5,
    TYPE_UINT32 = 6,
    TYPE_INT64 = 7,
    TYPE_UINT64 = 8,
    TYPE_BOOL = 9,
    TYPE_FLOAT = 10,
    TYPE_DOUBLE = 11,
    TYPE_CHAR = 12,
    TYPE_STRING = 13,
    TYPE_BYTES = 14,
    TYPE_OBJECT = 15,
    TYPE_STRUCT = 16,
    TYPE_ARRAY = 17,
    TYPE_ENUM = 18,
    TYPE_ENUM_BITS = 19,
    TYPE_SYMBOL = 20,
    TYPE_CSTRING = 21,
    TYPE_BULK = 22,
};

// One past the highest type code.
inline constexpr int kPrimitiveTypeCount = 23;

// Size and alignment of a stored value by code; TYPE_BYTES and TYPE_STRUCT
// take theirs from the parameter.
inline constexpr uint8_t kPrimitiveSizes[kPrimitiveTypeCount] = {0, 1, 1, 2, 2, 4, 4, 8, 8, 1, 4, 8,
                                                                 2, 2, 0, 4, 0, 4, 4, 4, 2, 2, 4};
inline constexpr uint8_t kPrimitiveAligns[kPrimitiveTypeCount] = {0, 1, 1, 2, 2, 4, 4, 4, 4, 1, 4, 4,
                                                                  2, 2, 0, 4, 0, 4, 4, 4, 2, 2, 4};

struct FieldType {
    // The parameter: byte count (TYPE_BYTES), struct index (TYPE_STRUCT),
    // element definition (TYPE_ARRAY) or enum index (TYPE_ENUM,
    // TYPE_ENUM_BITS); 0 otherwise.
    PrimitiveType m_Type;
    int m_Parameter;

    constexpr FieldType() : m_Type(TYPE_NONE), m_Parameter(0) {}
    constexpr FieldType(PrimitiveType type, int parameter) : m_Type(type), m_Parameter(parameter) {}

    // The codes are equal, and so are the parameters for the codes whose
    // parameter changes the stored value (TYPE_BYTES to TYPE_ENUM_BITS).
    bool operator==(const FieldType& other) const
    {
        return m_Type == other.m_Type && (!HasTypedParameter(m_Type) || m_Parameter == other.m_Parameter);
    }
    bool operator!=(const FieldType& other) const { return !(*this == other); }

    // Codes below TYPE_STRING (TYPE_NONE included) and the two enum codes.
    bool IsNumeric() const { return m_Type < TYPE_STRING || m_Type == TYPE_ENUM || m_Type == TYPE_ENUM_BITS; }
    // The three codes that hold a string index.
    bool IsString() const { return m_Type == TYPE_STRING || m_Type == TYPE_SYMBOL || m_Type == TYPE_CSTRING; }

    static constexpr bool HasTypedParameter(PrimitiveType type) { return type >= TYPE_BYTES && type <= TYPE_ENUM_BITS; }
    static constexpr bool IsValidCode(int code) { return code > TYPE_NONE && code < kPrimitiveTypeCount; }

    // The stored type that a write of a T creates: the table of native types,
    // and raw bytes of its size for any other plain value type.
    template <class T>
    static FieldType FromCType();
};

template <class T>
FieldType FieldType::FromCType()
{
    static_assert(std::is_trivially_copyable_v<T>, "only plain values are stored as raw bytes");
    return FieldType(TYPE_BYTES, int(sizeof(T)));
}

template <> inline FieldType FieldType::FromCType<bool>() { return FieldType(TYPE_BOOL, 0); }
template <> inline FieldType FieldType::FromCType<int>() { return FieldType(TYPE_INT32, 0); }
template <> inline FieldType FieldType::FromCType<unsigned int>() { return FieldType(TYPE_UINT32, 0); }
template <> inline FieldType FieldType::FromCType<long long>() { return FieldType(TYPE_INT64, 0); }
// int64_t is long on 64-bit Linux: it must store as a 64-bit integer, not as raw bytes.
template <> inline FieldType FieldType::FromCType<long>()
{
    return FieldType(sizeof(long) == 8 ? TYPE_INT64 : TYPE_INT32, 0);
}
template <> inline FieldType FieldType::FromCType<float>() { return FieldType(TYPE_FLOAT, 0); }
template <> inline FieldType FieldType::FromCType<double>() { return FieldType(TYPE_DOUBLE, 0); }
template <> inline FieldType FieldType::FromCType<Symbol>() { return FieldType(TYPE_SYMBOL, 0); }
template <> inline FieldType FieldType::FromCType<const char*>() { return FieldType(TYPE_CSTRING, 0); }
template <> inline FieldType FieldType::FromCType<CString>() { return FieldType(TYPE_CSTRING, 0); }
template <> inline FieldType FieldType::FromCType<String>() { return FieldType(TYPE_STRING, 0); }
template <> inline FieldType FieldType::FromCType<Object>() { return FieldType(TYPE_OBJECT, 0); }
template <> inline FieldType FieldType::FromCType<Array>() { return FieldType(TYPE_OBJECT, 0); }

} // namespace qf::serialization
