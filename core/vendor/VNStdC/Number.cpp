// Integer text of the portable C library: writing 32-bit integers in any base
// and the 64-bit number parser behind StrtoU64 and StrtoI32.
#include "VNStdC/VNStdC.h"

#include <cerrno>

namespace VN::StdC {

// Converts between integers and text in bases 2 to 36. Writing peels digits off the low end and
// then reverses them. Reading goes through one shared scan that collects a 64-bit magnitude, a
// sign and an overflow flag; the two public parsers differ in how they turn those into a result
// and when they set errno. A base outside the range gives an empty string or zero.
char* I32toa(int32_t value, char* buffer, int base)
{
    if (base < 2 || base > 36) {
        buffer[0] = '\0';
        return buffer;
    }
    char* out = buffer;
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (base == 10 && value < 0) {
        *out++ = '-';
        // Negating as unsigned also works for INT32_MIN, whose magnitude 2147483648 does not fit
        // int32_t. In other bases a negative value keeps its bit pattern, so -1 in base 16 is
        // "ffffffff".
        magnitude = 0u - magnitude;
    }
    // Base 2 is the longest case with 32 digits; the caller's buffer needs one more byte for the
    // NUL.
    char reversed[32];
    int count = 0;
    do {
        const uint32_t digit = magnitude % static_cast<uint32_t>(base);
        reversed[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        magnitude /= static_cast<uint32_t>(base);
    } while (magnitude != 0);
    while (count > 0)
        *out++ = reversed[--count];
    *out = '\0';
    return buffer;
}

namespace {

int DigitValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // 55 is 'A' - 10, so A gives 10 and Z gives 35.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return VNSTDC_WUPPER_MAP[c] - 55;
    // Larger than every accepted base, so the scan stops here.
    return 99;
}

struct Parsed {
    uint64_t magnitude = 0;
    bool negative = false;
    bool overflow = false;
};

// The shared scan: blanks, sign, base, digits. Sets `end` as both parsers do.
Parsed ParseDigits(const char* text, char** end, int base)
{
    Parsed result;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    // Set first, so that input without digits reports nothing consumed, even after blanks, a sign
    // or "0x".
    if (end)
        *end = const_cast<char*>(text);
    while (VNSTDC_WCTYPE_MAP[*p] & (VNSTDC_CTYPE_SPACE | VNSTDC_CTYPE_BLANK))
        ++p;
    if (*p == '+' || *p == '-') {
        result.negative = *p == '-';
        ++p;
    }
    if (base == 1 || base < 0 || base > 36)
        return result;
    const bool hexPrefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    if (base == 0)
        base = hexPrefix ? 16 : (p[0] == '0' ? 8 : 10);
    if (base == 16 && hexPrefix)
        p += 2;

    // Testing against this limit first keeps the multiplication below from wrapping. In base 10,
    // 1844674407370955161 equals the limit: a following 5 still fits, a 6 overflows.
    const uint64_t limit = UINT64_MAX / static_cast<uint64_t>(base);
    bool anyDigit = false;
    for (;; ++p) {
        const int digit = DigitValue(*p);
        if (digit >= base)
            break;
        anyDigit = true;
        if (result.overflow)
            continue; // keep consuming so that `end` lands after the number
        if (result.magnitude > limit ||
            result.magnitude * static_cast<uint64_t>(base) > UINT64_MAX - static_cast<uint64_t>(digit)) {
            result.overflow = true;
            continue;
        }
        result.magnitude = result.magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    if (anyDigit && end)
        *end = const_cast<char*>(reinterpret_cast<const char*>(p));
    if (!anyDigit)
        result.magnitude = 0;
    return result;
}

} // namespace

uint64_t StrtoU64(const char* text, char** end, int base)
{
    const Parsed parsed = ParseDigits(text, end, base);
    if (parsed.overflow) {
        errno = ERANGE;
        return UINT64_MAX;
    }
    // A minus sign wraps modulo 2 to the 64th, so "-1" gives UINT64_MAX without an error.
    return parsed.negative ? 0u - parsed.magnitude : parsed.magnitude;
}

int32_t StrtoI32(const char* text, char** end, int base)
{
    const Parsed parsed = ParseDigits(text, end, base);
    int64_t value;
    if (parsed.negative) {
        // The negative range reaches one further than INT64_MAX, so -9223372036854775808 is
        // accepted.
        if (parsed.overflow || parsed.magnitude > static_cast<uint64_t>(INT64_MAX) + 1u) {
            errno = ERANGE;
            value = INT64_MIN;
        } else {
            value = static_cast<int64_t>(0u - parsed.magnitude);
        }
    } else if (parsed.overflow || parsed.magnitude > static_cast<uint64_t>(INT64_MAX)) {
        errno = ERANGE;
        value = INT64_MAX;
    } else {
        value = static_cast<int64_t>(parsed.magnitude);
    }
    // Range checks apply to 64 bits and the low 32 are returned: "4294967297" gives 1, and a
    // saturated INT64_MAX gives -1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

} // namespace VN::StdC
