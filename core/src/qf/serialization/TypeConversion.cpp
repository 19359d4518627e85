// The conversion tables between stored and native values. A stored number is
// first taken whole (an integer with its signedness, or a floating value) and
// then stored or returned under the target's rules. Floating values outside
// an integer's range saturate to its bounds, and not-a-number becomes 0.
#include "qf/serialization/TypeConversion.h"

#include "qf/Symbol.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BulkItem.h"
#include "qf/serialization/DataAccess.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace qf::serialization::internal {

namespace {

// Converts values between their stored bytes and native types. Numbers pass through one
// intermediate value: the source code decides how the bytes are loaded into it, and the target
// decides how it is narrowed, so no table of type pairs is needed. Strings are stored as 16-bit
// string table indexes, objects and arrays as 32-bit object indexes, and both need the database to
// be read back. The typed reads and writes pick the path for a native type and return false when
// the stored type does not suit it.
struct Numeric {
    enum Kind { Signed, Unsigned, Floating };

    // Tells which of the three values below is meaningful; the other two keep their zeros.
    Kind m_Kind = Signed;
    int64_t m_Signed = 0;
    uint64_t m_Unsigned = 0;
    double m_Floating = 0.0;
    // The stored byte of a TYPE_BOOL source.
    int m_BoolByte = -1;

    static Numeric FromSigned(int64_t value)
    {
        Numeric numeric;
        numeric.m_Kind = Signed;
        numeric.m_Signed = value;
        return numeric;
    }
    static Numeric FromUnsigned(uint64_t value)
    {
        Numeric numeric;
        numeric.m_Kind = Unsigned;
        numeric.m_Unsigned = value;
        return numeric;
    }
    static Numeric FromFloating(double value)
    {
        Numeric numeric;
        numeric.m_Kind = Floating;
        numeric.m_Floating = value;
        return numeric;
    }

    // The integer's bits, extended by its signedness.
    uint64_t Bits() const { return m_Kind == Signed ? uint64_t(m_Signed) : m_Unsigned; }
    // Negative zero counts as zero. Not-a-number does not, as it compares unequal to 0.0, so it
    // becomes true when turned into a bool.
    bool IsZero() const
    {
        switch (m_Kind) {
        case Signed:
            return m_Signed == 0;
        case Unsigned:
            return m_Unsigned == 0;
        default:
            return m_Floating == 0.0;
        }
    }
};

// Relies on the codes from TYPE_INT8 to TYPE_CHAR being one unbroken run of numbers. A code
// inserted between them would be accepted here as numeric.
bool IsNumericCode(PrimitiveType code)
{
    return (code >= TYPE_INT8 && code <= TYPE_CHAR) || code == TYPE_ENUM || code == TYPE_ENUM_BITS;
}

// Drops the fraction, so -3.9 gives -3. The bounds are tested before the cast because casting a
// floating value that does not fit the integer is undefined in C++; 3e9 gives 2147483647.
int32_t TruncateToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

int64_t TruncateToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // The largest int64 has no exact double, and this constant rounds up to 2^63. The test must
    // therefore include equality: 2^63 itself does not fit, while the next double below it does.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return int64_t(value);
}

// Negative values wrap as their signed truncation does.
uint32_t TruncateToUint32(double value)
{
    if (std::isnan(value))
        return 0;
    // This bound is exact in a double, so 4294967295.5 is also caught here.
    if (value >= 4294967295.0)
        return std::numeric_limits<uint32_t>::max();
    if (value >= 0.0)
        return uint32_t(value);
    // For example, -1.0 becomes 0xFFFFFFFF, and -3e9 first saturates to the lowest int32 and
    // becomes 0x80000000.
    return uint32_t(TruncateToInt32(value));
}

uint64_t TruncateToUint64(double value)
{
    if (std::isnan(value))
        return 0;
    // The constant rounds to 2^64, the first value too large for the cast below.
    if (value >= 18446744073709551615.0)
        return std::numeric_limits<uint64_t>::max();
    if (value >= 0.0)
        return uint64_t(value);
    // Casting a negative value below -1 straight to an unsigned type would be undefined, so it
    // goes through the signed truncation: -2.0 becomes 2^64 - 2.
    return uint64_t(TruncateToInt64(value));
}

// Widens the stored value without loss, since every integer code fits 64 bits and a float fits a
// double. Codes that are not numbers return false and leave `numeric` as it was.
bool LoadNumeric(const uint8_t* stored, PrimitiveType code, Numeric& numeric)
{
    switch (code) {
    case TYPE_INT8:
        numeric = Numeric::FromSigned(LoadValue<int8_t>(stored));
        return true;
    case TYPE_UINT8:
        numeric = Numeric::FromUnsigned(LoadValue<uint8_t>(stored));
        return true;
    case TYPE_BOOL:
        numeric = Numeric::FromUnsigned(LoadValue<uint8_t>(stored));
        // The byte is kept beside the number so that a bool copied to a bool keeps its exact byte,
        // for example 2 instead of 1.
        numeric.m_BoolByte = stored[0];
        return true;
    case TYPE_INT16:
        numeric = Numeric::FromSigned(LoadValue<int16_t>(stored));
        return true;
    case TYPE_UINT16:
    // A stored character is an unsigned 16-bit value, so 0xFFFF loads as 65535 and not as -1.
    case TYPE_CHAR:
        numeric = Numeric::FromUnsigned(LoadValue<uint16_t>(stored));
        return true;
    case TYPE_INT32:
    case TYPE_ENUM:
    case TYPE_ENUM_BITS:
        numeric = Numeric::FromSigned(LoadValue<int32_t>(stored));
        return true;
    case TYPE_UINT32:
        numeric = Numeric::FromUnsigned(LoadValue<uint32_t>(stored));
        return true;
    case TYPE_INT64:
        numeric = Numeric::FromSigned(LoadValue<int64_t>(stored));
        return true;
    case TYPE_UINT64:
        numeric = Numeric::FromUnsigned(LoadValue<uint64_t>(stored));
        return true;
    case TYPE_FLOAT:
        numeric = Numeric::FromFloating(LoadValue<float>(stored));
        return true;
    case TYPE_DOUBLE:
        numeric = Numeric::FromFloating(LoadValue<double>(stored));
        return true;
    default:
        return false;
    }
}

// The integer bits a value stores into an integer code: the low bits of the
// integer, or of its truncation for a floating value.
uint64_t IntegerBits(const Numeric& numeric, PrimitiveType code)
{
    // Integers are never saturated. The caller keeps the low bits, so 300 stored into an 8-bit
    // code becomes 44.
    if (numeric.m_Kind != Numeric::Floating)
        return numeric.Bits();
    switch (code) {
    case TYPE_UINT32:
        return TruncateToUint32(numeric.m_Floating);
    case TYPE_INT64:
        return uint64_t(TruncateToInt64(numeric.m_Floating));
    case TYPE_UINT64:
        return TruncateToUint64(numeric.m_Floating);
    default:
        // The codes narrower than 32 bits also come this way. Saturation happens at the int32
        // bounds and the caller then cuts to size, so 300.0 stored into 8 bits gives 44 as well.
        return uint64_t(int64_t(TruncateToInt32(numeric.m_Floating)));
    }
}

// Writes exactly the width of the target code, so `storage` must have room for it. Signed and
// unsigned codes of one width share a case because their low bits are the same: -1 is 0xFF in
// either 8-bit code.
bool StoreNumeric(uint8_t* storage, PrimitiveType code, const Numeric& numeric)
{
    switch (code) {
    case TYPE_INT8:
    case TYPE_UINT8:
        StoreValue<uint8_t>(storage, uint8_t(IntegerBits(numeric, code)));
        return true;
    case TYPE_INT16:
    case TYPE_UINT16:
    case TYPE_CHAR:
        StoreValue<uint16_t>(storage, uint16_t(IntegerBits(numeric, code)));
        return true;
    case TYPE_INT32:
    case TYPE_UINT32:
    case TYPE_ENUM:
    case TYPE_ENUM_BITS:
        StoreValue<uint32_t>(storage, uint32_t(IntegerBits(numeric, code)));
        return true;
    case TYPE_INT64:
    case TYPE_UINT64:
        StoreValue<uint64_t>(storage, IntegerBits(numeric, code));
        return true;
    case TYPE_BOOL:
        // A byte loaded from a bool is repeated as it was; any other number becomes 1 or 0. For
        // instance 0.25 is stored as 1, since it is tested before any truncation.
        StoreValue<uint8_t>(storage, numeric.m_BoolByte >= 0 ? uint8_t(numeric.m_BoolByte) : uint8_t(!numeric.IsZero()));
        return true;
    case TYPE_FLOAT:
        // Each kind is converted to float directly. Taking a 64-bit integer through a double first
        // would round it twice and could give a different float.
        switch (numeric.m_Kind) {
        case Numeric::Signed:
            StoreValue<float>(storage, float(numeric.m_Signed));
            break;
        case Numeric::Unsigned:
            StoreValue<float>(storage, float(numeric.m_Unsigned));
            break;
        default:
            StoreValue<float>(storage, float(numeric.m_Floating));
            break;
        }
        return true;
    case TYPE_DOUBLE:
        switch (numeric.m_Kind) {
        case Numeric::Signed:
            StoreValue<double>(storage, double(numeric.m_Signed));
            break;
        case Numeric::Unsigned:
            StoreValue<double>(storage, double(numeric.m_Unsigned));
            break;
        default:
            StoreValue<double>(storage, numeric.m_Floating);
            break;
        }
        return true;
    default:
        return false;
    }
}

template <class T>
bool ReadFloating(const uint8_t* stored, FieldType type, T* out)
{
    Numeric numeric;
    if (!LoadNumeric(stored, type.m_Type, numeric))
        return false;
    // Large integers round to the nearest value T can hold: 16777217 reads as 16777216 into a
    // float and exactly into a double.
    switch (numeric.m_Kind) {
    case Numeric::Signed:
        *out = T(numeric.m_Signed);
        break;
    case Numeric::Unsigned:
        *out = T(numeric.m_Unsigned);
        break;
    default:
        *out = T(numeric.m_Floating);
        break;
    }
    return true;
}

// An integer source keeps its low 32 bits, so a stored uint32 of 4294967295 reads as -1. A
// floating source saturates instead.
bool ReadInt32(const uint8_t* stored, FieldType type, int32_t* out)
{
    Numeric numeric;
    if (!LoadNumeric(stored, type.m_Type, numeric))
        return false;
    *out = numeric.m_Kind == Numeric::Floating ? TruncateToInt32(numeric.m_Floating) : int32_t(uint32_t(numeric.Bits()));
    return true;
}

template <class T>
bool WriteNumeric(uint8_t* storage, FieldType type, const Numeric& numeric)
{
    // Tested before anything is stored, so a refused write leaves the storage unchanged.
    if (!IsNumericCode(type.m_Type))
        return false;
    return StoreNumeric(storage, type.m_Type, numeric);
}

// The text of a stored string index; null when the index names no string.
const char* StoredText(Database* database, const uint8_t* stored, FieldType type, int* length = nullptr)
{
    if (!database || !type.IsString())
        return nullptr;
    const int index = LoadValue<uint16_t>(stored);
    // The length is fetched with the text for callers that copy it. They test the text for null
    // before using the length.
    if (length)
        *length = database->GetCDataLength(index);
    return database->GetCData(index);
}

bool WriteText(Database* database, uint8_t* storage, FieldType type, const char* text, size_t length)
{
    if (!database || !type.IsString())
        return false;
    // Null text is stored as the empty string, with its length forced to 0. The string is added to
    // the table if it is new, so a write can make the table grow.
    const int index = database->GetCData(text ? text : "", text ? length : 0);
    // The field holds 16 bits. Without this test, index 65536 would be stored as 0 and name
    // another string.
    if (index < 0 || index > 0xFFFF)
        return false;
    StoreValue<uint16_t>(storage, uint16_t(index));
    return true;
}

template <class T>
bool ReadRaw(const uint8_t* stored, FieldType type, T* out)
{
    // The byte count must equal the native size exactly; a shorter field would be read past its
    // end.
    if (type.m_Type != TYPE_BYTES || type.m_Parameter != int(sizeof(T)))
        return false;
    // Copied bytewise, so the stored value needs no alignment.
    std::memcpy(out, stored, sizeof(T));
    return true;
}

template <class T>
bool WriteRaw(uint8_t* storage, FieldType type, const T& value)
{
    // A field of another size would be overrun or left partly old, so it is refused before the
    // copy.
    if (type.m_Type != TYPE_BYTES || type.m_Parameter != int(sizeof(T)))
        return false;
    std::memcpy(storage, &value, sizeof(T));
    return true;
}

} // namespace

// ---- Reads ---------------------------------------------------------------------

template <>
bool TypeConversion::Read<bool>(Database*, int, int, const uint8_t* stored, FieldType type, bool* out)
{
    // The test for zero is made on the whole number: 0.5 reads as true, and so does an int32 of
    // 65536, whose low 16 bits are zero.
    Numeric numeric;
    if (!LoadNumeric(stored, type.m_Type, numeric))
        return false;
    *out = !numeric.IsZero();
    return true;
}

template <>
bool TypeConversion::Read<short>(Database*, int, int, const uint8_t* stored, FieldType type, short* out)
{
    // Short values are kept as their raw bytes when an ad-hoc write made them.
    if (ReadRaw(stored, type, out))
        return true;
    switch (type.m_Type) {
    case TYPE_INT8:
        *out = LoadValue<int8_t>(stored);
        return true;
    case TYPE_UINT8:
    case TYPE_BOOL:
        *out = LoadValue<uint8_t>(stored);
        return true;
    // Saturates at the int32 bounds and then keeps the low 16 bits: 40000.0 reads as -25536, the
    // same as a stored integer 40000.
    case TYPE_FLOAT:
        *out = short(uint16_t(uint32_t(TruncateToInt32(LoadValue<float>(stored)))));
        return true;
    case TYPE_DOUBLE:
        *out = short(uint16_t(uint32_t(TruncateToInt32(LoadValue<double>(stored)))));
        return true;
    default:
        // The remaining numeric codes are at least two bytes wide, so their first two bytes are
        // read as they stand. On a little-endian machine these are the low half: an int32 of 70000
        // reads as 4464.
        if (!IsNumericCode(type.m_Type))
            return false;
        *out = LoadValue<int16_t>(stored);
        return true;
    }
}

template <>
bool TypeConversion::Read<int>(Database*, int, int, const uint8_t* stored, FieldType type, int* out)
{
    return ReadInt32(stored, type, out);
}

template <>
bool TypeConversion::Read<wchar_t>(Database*, int, int, const uint8_t* stored, FieldType type, wchar_t* out)
{
    // wchar_t has four bytes on Linux and two on Windows, so the size of a raw field that matches
    // here depends on the platform. Other raw sizes fail below too, because bytes are not a
    // number.
    if (ReadRaw(stored, type, out))
        return true;
    int32_t value = 0;
    if (!ReadInt32(stored, type, &value))
        return false;
    *out = wchar_t(value);
    return true;
}

template <>
bool TypeConversion::Read<unsigned int>(Database*, int, int, const uint8_t* stored, FieldType type, unsigned int* out)
{
    // Small signed sources are extended by their sign before the cut to 32 bits, so an int8 of -1
    // reads as 4294967295.
    Numeric numeric;
    if (!LoadNumeric(stored, type.m_Type, numeric))
        return false;
    *out = numeric.m_Kind == Numeric::Floating ? TruncateToUint32(numeric.m_Floating) : uint32_t(numeric.Bits());
    return true;
}

template <>
bool TypeConversion::Read<long long>(Database*, int, int, const uint8_t* stored, FieldType type, long long* out)
{
    // A stored uint64 keeps its bits, so values from 2^63 upward read as negative.
    Numeric numeric;
    if (!LoadNumeric(stored, type.m_Type, numeric))
        return false;
    *out = numeric.m_Kind == Numeric::Floating ? TruncateToInt64(numeric.m_Floating) : int64_t(numeric.Bits());
    return true;
}

// long has long long's width on 64-bit Linux; elsewhere it reads as an int.
template <>
bool TypeConversion::Read<long>(Database* database, int object, int position, const uint8_t* stored, FieldType type,
                                long* out)
{
    // One of the two branches below has to fit the platform's long without loss; any other width
    // stops the build here.
    static_assert(sizeof(long) == sizeof(long long) || sizeof(long) == sizeof(int));
    if constexpr (sizeof(long) == sizeof(long long)) {
        long long value;
        if (!Read<long long>(database, object, position, stored, type, &value))
            return false;
        *out = long(value);
    } else {
        int value;
        if (!Read<int>(database, object, position, stored, type, &value))
            return false;
        *out = value;
    }
    return true;
}

template <>
bool TypeConversion::Read<float>(Database*, int, int, const uint8_t* stored, FieldType type, float* out)
{
    return ReadFloating(stored, type, out);
}

template <>
bool TypeConversion::Read<double>(Database*, int, int, const uint8_t* stored, FieldType type, double* out)
{
    return ReadFloating(stored, type, out);
}

template <>
bool TypeConversion::Read<const char*>(Database* database, int, int, const uint8_t* stored, FieldType type,
                                       const char** out)
{
    // The caller receives the pointer the database returned, not a copy, and has to respect the
    // lifetime of the database's text. When there is no text, `out` keeps its old value.
    const char* text = StoredText(database, stored, type);
    if (!text)
        return false;
    *out = text;
    return true;
}

template <>
bool TypeConversion::Read<CString>(Database* database, int, int, const uint8_t* stored, FieldType type, CString* out)
{
    int length = 0;
    const char* text = StoredText(database, stored, type, &length);
    if (!text)
        return false;
    // Copied by the table's length, not up to a zero byte, so a zero inside the text does not cut
    // it short.
    out->assign(text, size_t(length));
    return true;
}

template <>
bool TypeConversion::Read<String>(Database* database, int, int, const uint8_t* stored, FieldType type, String* out)
{
    int length = 0;
    const char* text = StoredText(database, stored, type, &length);
    if (!text)
        return false;
    *out = StringFromCString(CString(text, size_t(length)));
    return true;
}

template <>
bool TypeConversion::Read<Symbol>(Database* database, int, int, const uint8_t* stored, FieldType type, Symbol* out)
{
    // No length is asked for, as the symbol is made from the zero-terminated text alone.
    const char* text = StoredText(database, stored, type);
    if (!text)
        return false;
    *out = Symbol(text);
    return true;
}

template <>
bool TypeConversion::Read<Object>(Database* database, int object, int, const uint8_t* stored, FieldType type,
                                  Object* out)
{
    if (!database)
        return false;
    // An object field stores a 32-bit object index, which the database turns into a handle.
    if (type.m_Type == TYPE_OBJECT) {
        *out = database->GetObject(LoadValue<int32_t>(stored));
        return true;
    }
    // An inline struct has no index of its own. The result names the enclosing object, with the
    // struct type from the field's parameter and the offset at which the stored bytes lie. This is
    // why reads are handed the object's number.
    if (type.m_Type == TYPE_STRUCT) {
        *out = Object(*database, object, type.m_Parameter, database->GetObjectDataOffset(object, stored));
        return true;
    }
    return false;
}

template <>
bool TypeConversion::Read<Array>(Database* database, int, int, const uint8_t* stored, FieldType type, Array* out)
{
    // Both codes store the same kind of 32-bit index, so a field declared as a general object can
    // also be read as an array.
    if (!database || (type.m_Type != TYPE_OBJECT && type.m_Type != TYPE_ARRAY))
        return false;
    *out = database->GetArray(LoadValue<int32_t>(stored));
    return true;
}

// ---- Writes --------------------------------------------------------------------

template <>
bool TypeConversion::Write<bool>(Database*, uint8_t* storage, FieldType type, const bool& value)
{
    // Passed on as a plain 1 or 0, so the target gets the number in its own form, for example 1.0
    // in a float field.
    return WriteNumeric<bool>(storage, type, Numeric::FromUnsigned(value ? 1 : 0));
}

template <>
bool TypeConversion::Write<short>(Database*, uint8_t* storage, FieldType type, const short& value)
{
    // The raw attempt fails without touching the storage unless the field is bytes of this very
    // size, and the numeric path then decides.
    return WriteRaw(storage, type, value) || WriteNumeric<short>(storage, type, Numeric::FromSigned(value));
}

template <>
bool TypeConversion::Write<int>(Database*, uint8_t* storage, FieldType type, const int& value)
{
    return WriteNumeric<int>(storage, type, Numeric::FromSigned(value));
}

template <>
bool TypeConversion::Write<wchar_t>(Database*, uint8_t* storage, FieldType type, const wchar_t& value)
{
    // Every wchar_t value fits the signed 64-bit number, whether the platform's wchar_t is signed
    // or not.
    return WriteRaw(storage, type, value) || WriteNumeric<wchar_t>(storage, type, Numeric::FromSigned(value));
}

template <>
bool TypeConversion::Write<unsigned int>(Database*, uint8_t* storage, FieldType type, const unsigned int& value)
{
    return WriteNumeric<unsigned int>(storage, type, Numeric::FromUnsigned(value));
}

template <>
bool TypeConversion::Write<long long>(Database*, uint8_t* storage, FieldType type, const long long& value)
{
    return WriteNumeric<long long>(storage, type, Numeric::FromSigned(value));
}

template <>
bool TypeConversion::Write<long>(Database* database, uint8_t* storage, FieldType type, const long& value)
{
    // Unlike the read, this needs no choice by width: widening a long to long long loses nothing,
    // and the target code does the narrowing.
    return Write<long long>(database, storage, type, static_cast<long long>(value));
}

template <>
bool TypeConversion::Write<float>(Database*, uint8_t* storage, FieldType type, const float& value)
{
    // Widening to double is exact, so a float field gets back the value that was given. Integer
    // fields get the truncated value.
    return WriteNumeric<float>(storage, type, Numeric::FromFloating(value));
}

template <>
bool TypeConversion::Write<double>(Database*, uint8_t* storage, FieldType type, const double& value)
{
    return WriteNumeric<double>(storage, type, Numeric::FromFloating(value));
}

template <>
bool TypeConversion::Write<const char*>(Database* database, uint8_t* storage, FieldType type, const char* const& value)
{
    // The length is measured only for text that is there, since strlen must not be given null;
    // null ends up as the empty string.
    return WriteText(database, storage, type, value, value ? std::strlen(value) : 0);
}

template <>
bool TypeConversion::Write<CString>(Database* database, uint8_t* storage, FieldType type, const CString& value)
{
    return WriteText(database, storage, type, value.data(), value.size());
}

template <>
bool TypeConversion::Write<String>(Database* database, uint8_t* storage, FieldType type, const String& value)
{
    // Tested before the conversion, which would be wasted work for a field that cannot hold text.
    if (!type.IsString())
        return false;
    const CString text = StringToCString(value);
    return WriteText(database, storage, type, text.data(), text.size());
}

template <>
bool TypeConversion::Write<Symbol>(Database* database, uint8_t* storage, FieldType type, const Symbol& value)
{
    return WriteText(database, storage, type, value.c_str(), std::strlen(value.c_str()));
}

template <>
bool TypeConversion::Write<Object>(Database* database, uint8_t* storage, FieldType type, const Object& value)
{
    if (type.m_Type == TYPE_OBJECT) {
        // Stores a reference: later changes to the object are seen through this field.
        StoreValue<int32_t>(storage, value.GetObjectIndex());
        return true;
    }
    // An inline struct takes a copy of the contents instead. The struct index must equal the
    // field's parameter, because the bytes are laid out for that struct.
    if (type.m_Type == TYPE_STRUCT && database && value.GetStructIndex() == type.m_Parameter)
        return database->CopyStructuredObjectData(storage, value);
    return false;
}

template <>
bool TypeConversion::Write<Array>(Database*, uint8_t* storage, FieldType type, const Array& value)
{
    if (type.m_Type != TYPE_OBJECT && type.m_Type != TYPE_ARRAY)
        return false;
    // The field gets the array's object index; the elements themselves are not copied.
    StoreValue<int32_t>(storage, value.GetObjectIndex());
    return true;
}

// ---- Between stored types ------------------------------------------------------

bool TypeConversion::ConvertNumeric(void* destination, FieldType destinationType, const void* source,
                                    FieldType sourceType)
{
    // Both types are tested before anything is loaded, so a refusal leaves the destination as it
    // was. The caller must provide room for the destination type's width, as the pointers carry no
    // size.
    if (!IsNumericCode(destinationType.m_Type) || !IsNumericCode(sourceType.m_Type))
        return false;
    // The source is loaded whole before the first byte is stored, so a value may be converted in
    // place.
    Numeric numeric;
    if (!LoadNumeric(static_cast<const uint8_t*>(source), sourceType.m_Type, numeric))
        return false;
    // Only a bool destination keeps a bool source's byte as it is.
    if (destinationType.m_Type != TYPE_BOOL)
        numeric.m_BoolByte = -1;
    return StoreNumeric(static_cast<uint8_t*>(destination), destinationType.m_Type, numeric);
}

BulkItem TypeConversion::GetBulkItem(Database* database, int index)
{
    // Without a database the caller gets the item in its default state.
    BulkItem item;
    if (database)
        database->GetBulkItem(index, item);
    return item;
}

} // namespace qf::serialization::internal
