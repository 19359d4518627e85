// Conversions between stored and native values, as tables: each case puts
// raw bytes of a stored type into a field and reads them as a native type,
// or writes a native value into a field of a stored type and checks the bytes.
#include "qf/serialization/TypeConversion.h"

#include "qf/Symbol.h"
#include "qf/serialization/Database.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace qf::serialization {
namespace {

// Exercises conversions through a real database field. Stored lays raw bytes into a new object's
// field; ReadAs reads them back as a native type, while WriteAs sets a value over a known byte
// pattern and returns the resulting bytes. Both wrap the outcome in an optional, so a refused
// conversion cannot be mistaken for a zero. Field contents travel in the low bytes of a uint64_t,
// so the expected numbers assume a little-endian machine. The tests for ConvertNumeric and
// FieldType equality need no field and call the code directly.
class TypeConversionTest : public ::testing::Test {
protected:
    // Enum 0, for the enum codes.
    TypeConversionTest() { m_Database.CreateEnumWithArray("E", m_Database.CreateArray(FieldType(TYPE_CSTRING, 0), 0).GetObjectIndex()); }

    // A field of `type` holding the low bytes of `raw`.
    Object Stored(FieldType type, uint64_t raw)
    {
        Object object = m_Database.CreateObject();
        uint8_t* value = object.GetDataForWrite("v", type);
        // The null check keeps the copy from writing through a null pointer. The expectation after
        // it records the failure but does not stop the test, so the object is still returned.
        if (value)
            std::memcpy(value, &raw, m_Database.GetFieldSize(type));
        EXPECT_NE(value, nullptr);
        return object;
    }

    template <class T>
    std::optional<T> ReadAs(FieldType type, uint64_t raw)
    {
        T value{};
        if (!Stored(type, raw).Read("v", &value))
            return std::nullopt;
        return value;
    }

    // Writes `value` into a field of `type` holding 0xAB bytes; the bytes
    // after the write, or nothing when the write was refused (and then the
    // bytes must be untouched).
    template <class T>
    std::optional<uint64_t> WriteAs(FieldType type, const T& value)
    {
        // The pattern is nonzero in every byte, so a refused write that cleared or partly filled
        // the field would show.
        Object object = Stored(type, 0xABABABABABABABABull);
        const bool written = object.Set("v", value, type);
        // Starts at zero because the copy fills only the field's width: 300 written to a one-byte
        // field must come back as 44 with nothing above it.
        uint64_t raw = 0;
        std::memcpy(&raw, object.GetData("v"), m_Database.GetFieldSize(type));
        if (!written) {
            // Shifts the pattern down to the field's width: two bytes give a shift of 48 and leave
            // 0xABAB. The field must be 1 to 8 bytes wide, since a larger one would overrun `raw`
            // and an empty one would shift by 64, which is undefined.
            EXPECT_EQ(raw, 0xABABABABABABABABull >> (64 - 8 * m_Database.GetFieldSize(type)));
            return std::nullopt;
        }
        return raw;
    }

    // The bit pattern is zero-extended to 64 bits to match what WriteAs returns for a four-byte
    // field. The literal's suffix picks the overload, so a float case needs the `f`.
    static uint64_t Bits(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return bits;
    }
    static uint64_t Bits(double value)
    {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        return bits;
    }

    // GoogleTest builds a new fixture for each test, so strings added by one test do not shift the
    // indices seen by another.
    Database m_Database;
};

// The parameter is 0 for these codes. TYPE_BYTES has no constant here because its parameter is the
// size, which varies by case.
const FieldType kInt8(TYPE_INT8, 0), kUint8(TYPE_UINT8, 0), kInt16(TYPE_INT16, 0), kUint16(TYPE_UINT16, 0),
    kInt32(TYPE_INT32, 0), kUint32(TYPE_UINT32, 0), kInt64(TYPE_INT64, 0), kUint64(TYPE_UINT64, 0),
    kBool(TYPE_BOOL, 0), kFloat(TYPE_FLOAT, 0), kDouble(TYPE_DOUBLE, 0), kChar(TYPE_CHAR, 0), kEnum(TYPE_ENUM, 0),
    kCString(TYPE_CSTRING, 0), kObject(TYPE_OBJECT, 0);

// Integers keep their low bits, so 2^32 + 5 read as int gives 5, and the stored type decides the
// extension: 0xFFFFFFFF from kUint32 is -1 as int but 4294967295 as long long. Floating values
// lose their fraction and then saturate, so 3e10 becomes the largest int, while NaN becomes 0.
TEST_F(TypeConversionTest, ReadsIntegersByTheStoredSignedness)
{
    struct Case {
        FieldType m_Type;
        uint64_t m_Raw;
        std::optional<int> m_Int;
        std::optional<long long> m_Long;
        std::optional<unsigned> m_Unsigned;
    };
    const Case cases[] = {
        {kInt64, (1ull << 32) + 5, 5, (1ll << 32) + 5, 5u},
        {kUint8, 200, 200, 200, 200u},
        {kInt8, uint8_t(-56), -56, -56, unsigned(-56)},
        {kInt16, uint16_t(-3), -3, -3, unsigned(-3)},
        {kUint16, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFu},
        {kChar, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFu},
        {kUint32, 0xFFFFFFFF, -1, 0xFFFFFFFFll, 0xFFFFFFFFu},
        {kUint64, ~0ull, -1, -1, 0xFFFFFFFFu},
        {kBool, 1, 1, 1, 1u},
        {kEnum, 2, 2, 2, 2u},
        {kFloat, Bits(-2.7f), -2, -2, unsigned(-2)},
        {kDouble, Bits(3e10), std::numeric_limits<int>::max(), 30000000000ll, 0xFFFFFFFFu},
        {kDouble, Bits(std::nan("")), 0, 0, 0u},
        {kCString, 0, std::nullopt, std::nullopt, std::nullopt},
        {kObject, 0, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadAs<int>(c.m_Type, c.m_Raw), c.m_Int) << c.m_Type.m_Type;
        EXPECT_EQ(ReadAs<long long>(c.m_Type, c.m_Raw), c.m_Long) << c.m_Type.m_Type;
        EXPECT_EQ(ReadAs<unsigned>(c.m_Type, c.m_Raw), c.m_Unsigned) << c.m_Type.m_Type;
    }
}

// Narrowing to short wraps even from floating types: 70000.9 is cut to 70000, and 70000 - 65536
// leaves 4464 rather than a clamped 32767. Two raw bytes are also accepted as a short.
TEST_F(TypeConversionTest, ReadsShortsFromTheLowBytes)
{
    struct Case {
        FieldType m_Type;
        uint64_t m_Raw;
        std::optional<short> m_Expected;
    };
    const Case cases[] = {
        {kInt8, uint8_t(-5), -5},      {kUint8, 250, 250},          {kBool, 1, 1},
        {kInt32, 70000, 4464},         {kUint16, 0xFFFF, -1},       {kFloat, Bits(-2.7f), -2},
        {kDouble, Bits(70000.9), 4464}, {FieldType(TYPE_BYTES, 2), 0x1234, 0x1234},
        {kCString, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadAs<short>(c.m_Type, c.m_Raw), c.m_Expected) << c.m_Type.m_Type;
}

TEST_F(TypeConversionTest, ReadsFloatsAndBools)
{
    EXPECT_EQ(ReadAs<float>(kBool, 0), 0.0f);
    EXPECT_EQ(ReadAs<float>(kBool, 1), 1.0f);
    EXPECT_EQ(ReadAs<double>(kUint32, 0xFFFFFFFF), 4294967295.0);
    EXPECT_EQ(ReadAs<double>(kInt32, uint32_t(-7)), -7.0);
    // 2^64 - 1 does not fit a float's 24-bit significand, so it rounds up to 2^64.
    EXPECT_EQ(ReadAs<float>(kUint64, ~0ull), 18446744073709551616.0f);
    EXPECT_EQ(ReadAs<double>(kFloat, Bits(0.5f)), 0.5);
    // Truth is tested on the stored value itself. Going through int would lose both this 0.25 and
    // the 1 << 40 below, whose low 32 bits are zero.
    EXPECT_EQ(ReadAs<bool>(kFloat, Bits(0.25f)), true);
    EXPECT_EQ(ReadAs<bool>(kInt64, 1ull << 40), true);
    EXPECT_EQ(ReadAs<bool>(kBool, 2), true);
    EXPECT_EQ(ReadAs<bool>(kInt16, 0), false);
    EXPECT_EQ(ReadAs<bool>(kCString, 0), std::nullopt);
    EXPECT_EQ(ReadAs<float>(kCString, 0), std::nullopt);
}

TEST_F(TypeConversionTest, StringCodesAreInterchangeableAndNeverNumbers)
{
    // The field stores this string index, not the characters, and the three codes share the one
    // table.
    const int index = m_Database.GetCData("text");
    for (PrimitiveType code : {TYPE_STRING, TYPE_SYMBOL, TYPE_CSTRING}) {
        const FieldType type(code, 0);
        EXPECT_STREQ(*ReadAs<const char*>(type, uint64_t(index)), "text");
        EXPECT_EQ(ReadAs<CString>(type, uint64_t(index)), CString("text"));
        EXPECT_EQ(ReadAs<String>(type, uint64_t(index)), String(L"text"));
        EXPECT_EQ(ReadAs<Symbol>(type, uint64_t(index)), Symbol("text"));
        EXPECT_EQ(ReadAs<int>(type, uint64_t(index)), std::nullopt);
        // An index that names no string reads nothing.
        EXPECT_EQ(ReadAs<const char*>(type, 999), std::nullopt);
    }
}

// The source type decides the extension: int -1 fills all 64 bits of kInt64, while the unsigned
// maximum leaves the upper half zero. Narrow fields keep the low bits, so 300 becomes 300 - 256 =
// 44 in one byte, but kBool stores 1 for a nonzero value. Four raw bytes refuse an int despite the
// equal size.
TEST_F(TypeConversionTest, WritesIntegersInTheStoredWidth)
{
    struct Case {
        FieldType m_Type;
        std::optional<uint64_t> m_FromInt300;
        std::optional<uint64_t> m_FromMinusOne;
        std::optional<uint64_t> m_FromUnsignedMax;
    };
    const Case cases[] = {
        {kUint8, 44, 0xFF, 0xFF},
        {kInt8, 44, 0xFF, 0xFF},
        {kBool, 1, 1, 1},
        {kInt16, 300, 0xFFFF, 0xFFFF},
        {kChar, 300, 0xFFFF, 0xFFFF},
        {kInt32, 300, 0xFFFFFFFF, 0xFFFFFFFF},
        {kEnum, 300, 0xFFFFFFFF, 0xFFFFFFFF},
        {kInt64, 300, ~0ull, 0xFFFFFFFF},
        {kUint64, 300, ~0ull, 0xFFFFFFFF},
        {kFloat, Bits(300.0f), Bits(-1.0f), Bits(4294967295.0f)},
        {kDouble, Bits(300.0), Bits(-1.0), Bits(4294967295.0)},
        {kCString, std::nullopt, std::nullopt, std::nullopt},
        {FieldType(TYPE_BYTES, 4), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The native type is deduced from the literal, so changing a suffix here would test
        // another conversion.
        EXPECT_EQ(WriteAs(c.m_Type, 300), c.m_FromInt300) << c.m_Type.m_Type;
        EXPECT_EQ(WriteAs(c.m_Type, -1), c.m_FromMinusOne) << c.m_Type.m_Type;
        EXPECT_EQ(WriteAs(c.m_Type, 0xFFFFFFFFu), c.m_FromUnsignedMax) << c.m_Type.m_Type;
    }
    EXPECT_EQ(WriteAs(kInt64, -5ll), uint64_t(-5ll));
}

// The fraction goes first, then the range is handled: 300.9 becomes 300 and wraps to 44 in one
// byte, while 1e20 saturates at the 32-bit limit. A negative value wraps in an unsigned field, so
// -2.7 gives 0xFFFFFFFE. kBool compares with zero before any truncation, which is why 0.1 stores
// 1.
TEST_F(TypeConversionTest, WritesFloatingValuesTruncatedTowardZero)
{
    struct Case {
        FieldType m_Type;
        double m_Value;
        std::optional<uint64_t> m_Expected;
    };
    const Case cases[] = {
        {kInt32, 2.5, 2},
        {kInt32, -2.7, uint32_t(-2)},
        {kUint32, -2.7, 0xFFFFFFFE},
        {kUint8, 300.9, 44},
        {kInt32, 1e20, 0x7FFFFFFF},
        {kInt32, -1e20, 0x80000000},
        {kUint32, 1e20, 0xFFFFFFFF},
        {kInt64, -3e10, uint64_t(int64_t(-30000000000))},
        {kUint64, 1.5e19, 15000000000000000000ull},
        {kInt32, std::nan(""), 0},
        {kBool, 0.1, 1},
        {kBool, 0.0, 0},
        {kFloat, 0.5, Bits(0.5f)},
        {kCString, 1.0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WriteAs(c.m_Type, c.m_Value), c.m_Expected) << c.m_Type.m_Type << " " << c.m_Value;
    // The table holds doubles, so float and bool sources need their own checks.
    EXPECT_EQ(WriteAs(kInt16, 2.9f), 2u);
    EXPECT_EQ(WriteAs(kDouble, true), Bits(1.0));
}

TEST_F(TypeConversionTest, WritesTextOnlyIntoStringCodes)
{
    for (PrimitiveType code : {TYPE_STRING, TYPE_SYMBOL, TYPE_CSTRING}) {
        const FieldType type(code, 0);
        // Relies on equal text getting the same index, so the lookup finds the entry that the
        // write used.
        EXPECT_EQ(WriteAs(type, "abc"), uint64_t(m_Database.GetCData("abc")));
        EXPECT_EQ(WriteAs(type, CString("def")), uint64_t(m_Database.GetCData("def")));
        // Wide text is stored as UTF-8: each U+00E9 becomes the two bytes C3 A9.
        EXPECT_EQ(WriteAs(type, String(L"\u00e9t\u00e9")), uint64_t(m_Database.GetCData("\xc3\xa9t\xc3\xa9")));
        EXPECT_EQ(WriteAs(type, Symbol("sym")), uint64_t(m_Database.GetCData("sym")));
    }
    // A refused write must not leave its text behind in the string table, so the count is compared
    // as well.
    const int before = m_Database.GetCDataCount();
    EXPECT_EQ(WriteAs(kInt32, "never"), std::nullopt);
    EXPECT_EQ(m_Database.GetCDataCount(), before);
}

TEST_F(TypeConversionTest, PlainValuesAreStoredAsTheirBytes)
{
    struct Tile {
        int16_t m_X;
        int16_t m_Y;
    };
    EXPECT_EQ(FieldType::FromCType<Tile>(), FieldType(TYPE_BYTES, 4));
    const Tile tile{3, -4};
    // m_X is the low half and m_Y the high half: 3 is 0x0003 and -4 is 0xFFFC, giving 0xFFFC0003.
    EXPECT_EQ(WriteAs(FieldType(TYPE_BYTES, 4), tile), 0xFFFC0003u);
    EXPECT_EQ(WriteAs(FieldType(TYPE_BYTES, 8), tile), std::nullopt);
    const std::optional<Tile> read = ReadAs<Tile>(FieldType(TYPE_BYTES, 4), 0x00070002);
    // Stops the test on an empty result, because the next lines dereference it.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->m_X, 2);
    EXPECT_EQ(read->m_Y, 7);
    EXPECT_EQ(ReadAs<Tile>(kInt32, 1).has_value(), false);
}

// Equal types copy the stored byte as it is, so a bool holding 2 stays 2, whereas an int32 of 7
// becomes 1 in a bool. Signedness follows the source: int8 -1 widens to 0xFFFF, but uint8 0xFF
// stays 0xFF.
TEST_F(TypeConversionTest, ConvertsBetweenNumericStoredTypes)
{
    struct Case {
        FieldType m_To;
        FieldType m_From;
        uint64_t m_Source;
        std::optional<uint64_t> m_Expected;
    };
    const Case cases[] = {
        {kUint16, kInt8, uint8_t(-1), 0xFFFF},
        {kInt32, kUint8, 0xFF, 0xFF},
        {kBool, kBool, 2, 2},
        {kInt32, kBool, 2, 2},
        {kBool, kInt32, 7, 1},
        {kUint8, kFloat, Bits(3.9f), 3},
        {kUint32, kDouble, Bits(-1.5), 0xFFFFFFFF},
        {kFloat, kInt64, uint64_t(-8ll), Bits(-8.0f)},
        {kDouble, kUint64, 1ull << 63, Bits(9223372036854775808.0)},
        {kEnum, kChar, 0xFFFF, 0xFFFF},
        {kInt32, kCString, 0, std::nullopt},
        {kCString, kInt32, 0, std::nullopt},
        {kInt32, FieldType(TYPE_NONE, 0), 0, std::nullopt},
    };
    for (const Case& c : cases) {
        uint64_t destination = 0;
        const bool converted = internal::TypeConversion::ConvertNumeric(&destination, c.m_To, &c.m_Source, c.m_From);
        EXPECT_EQ(converted ? std::optional<uint64_t>(destination) : std::nullopt, c.m_Expected)
            << c.m_From.m_Type << " to " << c.m_To.m_Type;
    }
}

TEST(FieldType, EqualityComparesParametersOnlyWhereTheyMatter)
{
    EXPECT_EQ(FieldType(TYPE_INT32, 0), FieldType(TYPE_INT32, 7));
    EXPECT_NE(FieldType(TYPE_STRUCT, 1), FieldType(TYPE_STRUCT, 2));
    EXPECT_NE(FieldType(TYPE_BYTES, 4), FieldType(TYPE_BYTES, 2));
    EXPECT_NE(FieldType(TYPE_STRING, 0), FieldType(TYPE_CSTRING, 0));
    // TYPE_NONE counts as numeric here, yet ConvertNumeric refuses it as a source, so this test
    // alone does not promise a conversion.
    EXPECT_TRUE(FieldType(TYPE_NONE, 0).IsNumeric());
    EXPECT_TRUE(FieldType(TYPE_ENUM_BITS, 0).IsNumeric());
    EXPECT_FALSE(FieldType(TYPE_STRING, 0).IsNumeric());
    EXPECT_EQ(FieldType::FromCType<unsigned int>(), FieldType(TYPE_UINT32, 0));
    EXPECT_EQ(FieldType::FromCType<String>(), FieldType(TYPE_STRING, 0));
    EXPECT_EQ(FieldType::FromCType<Array>(), FieldType(TYPE_OBJECT, 0));
}

} // namespace
} // namespace qf::serialization
