// Names and text forms shared by the dump and build commands.
#include "JsonFormat.h"

#include "qf/Base64.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace zdb {

namespace {

// Indexed by type code; the names are those of the type codes in code.
constexpr const char* kTypeNames[] = {
    nullptr,        "TYPE_INT8",   "TYPE_UINT8",  "TYPE_INT16",     "TYPE_UINT16", "TYPE_INT32",
    "TYPE_UINT32",  "TYPE_INT64",  "TYPE_UINT64", "TYPE_BOOL",      "TYPE_FLOAT",  "TYPE_DOUBLE",
    "TYPE_CHAR",    "TYPE_STRING", "TYPE_BYTES",  "TYPE_OBJECT",    "TYPE_STRUCT", "TYPE_ARRAY",
    "TYPE_ENUM",    "TYPE_ENUM_BITS", "TYPE_SYMBOL", "TYPE_CSTRING", "TYPE_BULK",
};
// Slot 0 counts too, so this is 23 and the codes with a name run from 1 to 22.
constexpr int kTypeNameCount = int(sizeof(kTypeNames) / sizeof(kTypeNames[0]));

// Both letter cases are accepted; -1 marks anything else, and the callers test for it before they
// combine digits.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Writes the highest four bits first and keeps leading zeros, so the length depends on the type
// alone, as BitsFromText demands. A float's infinity gives "0x7F800000".
template <class Bits>
std::string BitsText(Bits bits)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = int(sizeof(Bits) * 8) - 4; shift >= 0; shift -= 4)
        text.push_back(kDigits[(bits >> shift) & 0xF]);
    return text;
}

// The length must be exact: 10 characters for 32 bits, 18 for 64. After a bad digit `bits` holds a
// partial value, so callers use it only on true.
template <class Bits>
bool BitsFromText(std::string_view text, Bits& bits)
{
    if (text.size() != 2 + sizeof(Bits) * 2 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return false;
    bits = 0;
    for (size_t i = 2; i < text.size(); ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0)
            return false;
        // Each digit pushes the earlier ones up by four bits: "1F" goes from 1 to 16 + 15 = 31.
        // The length test above ensures that no digit is shifted out at the top.
        bits = Bits(bits << 4) | Bits(digit);
    }
    return true;
}

// JSON needs a point or an exponent for the value to read back as a
// floating value rather than an integer ("-0" would lose its sign).
template <class Float>
std::string FloatingText(Float value)
{
    char buffer[64];
    // Without a format argument, to_chars gives the shortest text that reads back exactly. It
    // writes no terminating zero, so the text's end comes from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    std::string text(buffer, result.ptr);
    // 3 comes out as "3" and becomes "3.0", while "1e+30" already has an exponent and stays as it
    // is. Infinities and NaNs never get here, since the callers divert them first.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

} // namespace

const char* GetTypeName(int code)
{
    return code > 0 && code < kTypeNameCount ? kTypeNames[code] : nullptr;
}

int FindTypeCode(std::string_view name)
{
    // Starts at 1 because slot 0 is a null pointer, which must not be compared with a string_view.
    for (int code = 1; code < kTypeNameCount; ++code)
        if (name == kTypeNames[code])
            return code;
    return -1;
}

std::string ToHex(const uint8_t* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0xF]);
    }
    return text;
}

// An empty text gives an empty vector and true. When a bad digit is met, `bytes` is already
// resized and partly filled, so its content counts only on true.
bool FromHex(std::string_view text, std::vector<uint8_t>& bytes)
{
    if (text.size() % 2)
        return false;
    bytes.resize(text.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[i] = uint8_t(high << 4 | low);
    }
    return true;
}

std::string ToBase64(const uint8_t* bytes, size_t count)
{
    std::string text;
    // The encoder takes int counts: encode in whole groups of 3 bytes.
    constexpr size_t kPiece = size_t(3) << 24;
    // Since every piece but the last is a multiple of 3 bytes, padding can only come at the very
    // end, and the joined pieces read as one encoding.
    for (size_t done = 0; done < count;) {
        const size_t take = count - done < kPiece ? count - done : kPiece;
        const size_t at = text.size();
        // Makes room for 4 characters per started group of 3 bytes: 4 bytes need (4 + 2) / 3 * 4 =
        // 8. The pointer is taken after this resize, which may move the buffer.
        text.resize(at + (take + 2) / 3 * 4);
        const int written = qf::base64::Encode(bytes + done, int(take), text.data() + at);
        text.resize(at + size_t(written));
        done += take;
    }
    return text;
}

bool FromBase64(std::string_view text, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (text.empty())
        return true;
    // Padded Base64 comes in groups of 4 characters, and the decoder takes int sizes, so a longer
    // text is refused before the casts below.
    if (text.size() % 4 || text.size() > size_t(INT32_MAX))
        return false;
    // This is the upper bound, 3 bytes for each 4 characters; the resize after decoding cuts off
    // what padding left unused.
    bytes.resize(text.size() / 4 * 3);
    const int decoded = qf::base64::Decode(text.data(), int(text.size()), bytes.data(), int(bytes.size()));
    if (decoded < 0)
        return false;
    bytes.resize(size_t(decoded));
    return true;
}

std::string FloatText(float value)
{
    // The bits are copied rather than converted, so the sign and payload of a NaN survive the way
    // through text.
    if (!std::isfinite(value)) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return BitsText(bits);
    }
    return FloatingText(value);
}

std::string DoubleText(double value)
{
    if (!std::isfinite(value)) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return BitsText(bits);
    }
    return FloatingText(value);
}

bool FloatFromBits(std::string_view text, float& value)
{
    // `value` is left untouched on false. Finite bits are accepted as well: "0x3F800000" reads as
    // 1.0.
    uint32_t bits;
    if (!BitsFromText(text, bits))
        return false;
    std::memcpy(&value, &bits, sizeof(bits));
    return true;
}

bool DoubleFromBits(std::string_view text, double& value)
{
    uint64_t bits;
    if (!BitsFromText(text, bits))
        return false;
    std::memcpy(&value, &bits, sizeof(bits));
    return true;
}

} // namespace zdb
