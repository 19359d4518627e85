// The text forms that the database tool's JSON uses on both sides, dumping and
// building: names of the type codes, bytes as hex or Base64, and floating
// values written so that they read back bit for bit.
#pragma once

#include "qf/serialization/FieldType.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zdb {

// Structs inside structs are followed this many levels deep at most, so that
// a deep chain of nested structs cannot exhaust the stack.
inline constexpr int kMaxStructNesting = 1000;

// The field type of a stored code and parameter. A code without a type (an
// unknown one read from a damaged image) becomes TYPE_NONE, which no check
// accepts, so that no value outside the type codes is ever held as one.
inline qf::serialization::FieldType MakeFieldType(int code, int parameter)
{
    using qf::serialization::FieldType;
    return FieldType(FieldType::IsValidCode(code) ? qf::serialization::PrimitiveType(code) : qf::serialization::TYPE_NONE,
                     parameter);
}

// "TYPE_INT32" for 5; null for a code without a name.
const char* GetTypeName(int code);
// The code of a type name, -1 for an unknown name.
int FindTypeCode(std::string_view name);

std::string ToHex(const uint8_t* bytes, size_t count);
// False for an odd length or a character that is not a hex digit.
bool FromHex(std::string_view text, std::vector<uint8_t>& bytes);

std::string ToBase64(const uint8_t* bytes, size_t count);
bool FromBase64(std::string_view text, std::vector<uint8_t>& bytes);

// The shortest text that reads back as the same value, always with a point
// or an exponent; a value that JSON cannot hold (infinite, not a number) is
// "0x" and the hex digits of its bits instead.
std::string FloatText(float value);
std::string DoubleText(double value);
// Reads the "0x" form of FloatText/DoubleText back into bits; false when the
// text is not "0x" followed by exactly 8 (float) or 16 (double) hex digits.
bool FloatFromBits(std::string_view text, float& value);
bool DoubleFromBits(std::string_view text, double& value);

} // namespace zdb
