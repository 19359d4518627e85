// Base64 encoding and decoding over a variant's alphabet and table.
#include "qf/Base64.h"

#include <climits>

namespace qf::base64 {

namespace {

// Codes bytes three at a time into four characters and back, with the pointer overloads of Encode
// and Decode doing the work. The CString overloads size their output for the largest result, call
// the pointer ones and shrink to the count returned; the wide-string pair adds a UTF-8 conversion
// around those. A null variant is resolved to this constant. Decoding is strict: one bad character
// fails the whole text instead of being skipped.
constexpr Base64Variant g_DefaultVariant("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", true);

const Base64Variant& Resolve(const Base64Variant* variant)
{
    return variant ? *variant : g_DefaultVariant;
}

// Looks up `count` characters into a 24-bit value, most significant first;
// false when one of them is outside the alphabet.
bool Gather(const Base64Variant& v, const char* chars, int count, uint32_t& value)
{
    value = 0;
    // Runs four times whatever `count` is, so absent characters shift in as zero bits and the
    // first byte always ends up in bits 16 to 23. With "Zg" the values 25, 32, 0, 0 give 0x660000,
    // whose top byte is 'f'.
    for (int i = 0; i < 4; ++i) {
        uint32_t bits = 0;
        if (i < count) {
            bits = v.m_Decode[static_cast<uint8_t>(chars[i])];
            if (bits == 255)
                return false;
        }
        value = (value << 6) | bits;
    }
    return true;
}

} // namespace

void Init()
{
}

int Encode(const void* bytes, int length, char* output, const Base64Variant* variant)
{
    if (!bytes || !output || length <= 0)
        return 0;
    const Base64Variant& v = Resolve(variant);
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    char* out = output;
    int i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t value = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        *out++ = v.m_Alphabet[(value >> 18) & 0x3F];
        *out++ = v.m_Alphabet[(value >> 12) & 0x3F];
        *out++ = v.m_Alphabet[(value >> 6) & 0x3F];
        *out++ = v.m_Alphabet[value & 0x3F];
    }
    const int rest = length - i;
    // One leftover byte gives two characters and two give three; the unused low bits are zero.
    if (rest > 0) {
        uint32_t value = uint32_t(in[i]) << 16;
        if (rest == 2)
            value |= uint32_t(in[i + 1]) << 8;
        *out++ = v.m_Alphabet[(value >> 18) & 0x3F];
        *out++ = v.m_Alphabet[(value >> 12) & 0x3F];
        if (rest == 2)
            *out++ = v.m_Alphabet[(value >> 6) & 0x3F];
        if (v.m_Padding) {
            if (rest == 1)
                *out++ = '=';
            *out++ = '=';
        }
    }
    return static_cast<int>(out - output);
}

int Decode(const char* text, int length, void* output, int capacity, const Base64Variant* variant)
{
    // Tested before the pointers, so empty text decodes to 0 bytes even when a pointer is null.
    if (length <= 0)
        return 0;
    if (!text || !output || capacity < 0)
        return -1;
    const Base64Variant& v = Resolve(variant);
    uint8_t* out = static_cast<uint8_t*>(output);
    const int groups = length / 4;
    const int rest = length % 4;
    int written = 0;

    for (int g = 0; g < groups; ++g) {
        const char* chars = text + 4 * g;
        int dataChars = 4;
        // An '=' in third place counts as padding only if the fourth is '=' too. "YQ=A" therefore
        // keeps four data characters, and Gather rejects it because '=' is outside the default
        // alphabet.
        if (chars[3] == '=')
            dataChars = chars[2] == '=' ? 2 : 3;
        // Padding ends the text: bytes after it would land behind a gap.
        if (dataChars < 4 && (g + 1 < groups || rest != 0))
            return -1;
        uint32_t value;
        if (!Gather(v, chars, dataChars, value))
            return -1;
        const int count = dataChars - 1;
        // Checked before the group stores anything, so no byte lands past `capacity`. Groups
        // decoded earlier stay in the output when a later one fails.
        if (count > capacity - written)
            return -1;
        // Bits left over in a short group are ignored, not checked: "YR==" decodes to "a" just as
        // "YQ==" does.
        out[written++] = static_cast<uint8_t>(value >> 16);
        if (count > 1)
            out[written++] = static_cast<uint8_t>(value >> 8);
        if (count > 2)
            out[written++] = static_cast<uint8_t>(value);
    }

    if (rest > 0) {
        const char* chars = text + 4 * groups;
        // Accepts a final group with one '=' missing: "YQ=" has two data characters and gives one
        // byte.
        const int dataChars = rest == 3 && chars[2] == '=' ? 2 : rest;
        uint32_t value;
        if (!Gather(v, chars, dataChars, value))
            return -1;
        // One or two characters give one byte, three give two.
        const int count = dataChars == 3 ? 2 : 1;
        if (count > capacity - written)
            return -1;
        out[written++] = static_cast<uint8_t>(value >> 16);
        if (count > 1)
            out[written++] = static_cast<uint8_t>(value >> 8);
    }
    return written;
}

void Encode(const CString& bytes, CString& output, const Base64Variant* variant)
{
    // The two strings must be different objects, since the output is emptied before the input is
    // read.
    output.clear();
    output.resize((bytes.size() + 2) / 3 * 4);
    // Whole groups of three per pass keep every pass within int sizes.
    constexpr size_t kChunk = (size_t(1) << 30) / 3 * 3;
    size_t done = 0;
    size_t written = 0;
    while (done < bytes.size()) {
        const size_t take = bytes.size() - done < kChunk ? bytes.size() - done : kChunk;
        // Only the last pass can have a length that is not a multiple of three, so padding cannot
        // appear in the middle of the text.
        written += static_cast<size_t>(Encode(bytes.data() + done, static_cast<int>(take), output.data() + written, variant));
        done += take;
    }
    output.resize(written);
}

int Decode(const CString& text, CString& output, const Base64Variant* variant)
{
    output.clear();
    if (text.size() > static_cast<size_t>(INT_MAX))
        return -1;
    // At most 3 * INT_MAX / 4 bytes, so the capacity fits an int.
    const size_t capacity = (text.size() + 3) / 4 * 3;
    output.resize(capacity);
    const int sum = Decode(text.data(), static_cast<int>(text.size()), output.data(), static_cast<int>(capacity), variant);
    // A failed decode may already have written some groups; resizing to 0 discards them.
    output.resize(sum > 0 ? static_cast<size_t>(sum) : 0);
    return sum;
}

CString EncodeString(const String& text, const Base64Variant* variant)
{
    CString encoded;
    Encode(StringToCString(text), encoded, variant);
    return encoded;
}

String DecodeString(const CString& text, const Base64Variant* variant)
{
    CString bytes;
    // Failure and empty text both give an empty string here; callers that must tell them apart
    // need Decode.
    if (Decode(text, bytes, variant) < 0)
        return String();
    return StringFromCString(bytes);
}

} // namespace qf::base64
