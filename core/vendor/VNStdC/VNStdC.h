// The portable C library: string routines, number text and bounded formatted
// printing that behave the same on every platform, whatever the platform's own
// C library does.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace VN::StdC {

// Latin-1 character classes, one byte per character.
enum : uint8_t {
    VNSTDC_CTYPE_CONTROL = 0x01,
    VNSTDC_CTYPE_SPACE = 0x02,
    VNSTDC_CTYPE_BLANK = 0x04,
    VNSTDC_CTYPE_PUNCT = 0x08,
    VNSTDC_CTYPE_DIGIT = 0x10,
    VNSTDC_CTYPE_XDIGIT = 0x20,
    VNSTDC_CTYPE_LOWER = 0x40,
    VNSTDC_CTYPE_UPPER = 0x80,
};

extern const uint8_t VNSTDC_WCTYPE_MAP[256];
// The upper-case form of each Latin-1 character (itself when it has none in Latin-1).
extern const uint8_t VNSTDC_WUPPER_MAP[256];

// --- strings (8-bit characters) ----------------------------------------------

size_t Strlen(const char* text);
// Compares bytes as unsigned values: the difference of the first differing bytes, or 0.
int Strcmp(const char* a, const char* b);
// The first occurrence of `character` (the terminating NUL when it is 0), or null.
char* Strchr(const char* text, int character);
// The first character of `text` that is in `set`, or null.
char* Strpbrk(const char* text, const char* set);
// Copies up to `count` characters and NUL-fills the rest of the `count`; adds no
// NUL when the source has `count` characters or more.
char* Strncpy(char* dest, const char* source, size_t count);
// 0 when equal, else -1 or 1 by the first differing byte compared as signed.
int Memcmp(const void* a, const void* b, size_t count);

// Converts at most `count` characters of `text` (stopping at a 0 character) to
// UTF-8. A character is stored only while the bytes stored stay below
// `capacity`, and the NUL always follows when `dest` is not null and
// `capacity` is not 0. Returns the bytes the whole conversion needs; a null
// `dest` only measures. Values above 0x1FFFFF become U+FFFD.
size_t Strlcpy(char* dest, const wchar_t* text, size_t capacity, size_t count);
// The same for 16-bit units, each encoded on its own (surrogates included).
size_t Strlcpy(char* dest, const char16_t* text, size_t capacity, size_t count);

// --- numbers -----------------------------------------------------------------

// Base 10 writes a sign; other bases write the unsigned 32-bit bits. Bases
// outside 2..36 write the empty string. The buffer holds at least 33 bytes.
char* I32toa(int32_t value, char* buffer, int base);
// Parse a number (leading blanks, optional sign, base 0 or 2..36). Overflow
// sets errno to ERANGE and saturates; no digits give 0 with `end` at `text`.
uint64_t StrtoU64(const char* text, char** end, int base);
// The low 32 bits of the signed 64-bit parse.
int32_t StrtoI32(const char* text, char** end, int base);

// Digits of `value` with `digits` digits after the decimal point (fcvt): no
// point, no sign, NUL-terminated. `decimalPosition` receives the count of
// integer digits and `sign` 1 for negative values. Infinity and NaN give
// "INF" and "NAN" and leave `sign` unwritten. The buffer holds at least 64
// bytes; a result longer than 63 digits keeps its first 63.
char* FcvtBuf(double value, int digits, int* decimalPosition, int* sign, char* buffer);
// The same for `digits` significant digits (ecvt); values below 1 start at
// their first non-zero digit with a negative or zero decimal position.
char* EcvtBuf(double value, int digits, int* decimalPosition, int* sign, char* buffer);
// FcvtBuf and EcvtBuf into a buffer of `capacity` bytes (at least 1).
char* FcvtBufSized(double value, int digits, int* decimalPosition, int* sign, char* buffer, size_t capacity);
char* EcvtBufSized(double value, int digits, int* decimalPosition, int* sign, char* buffer, size_t capacity);

// --- formatted printing --------------------------------------------------------

// C99 printf into `buffer`, plus %b (binary), the "q" and "I8".."I128" length
// modifiers and 32-bit %C/%S/%lc/%ls. Returns the length of the whole output
// (stored or not), or -1 when it exceeds INT_MAX. The stored text is always
// NUL-terminated when `buffer` is not null and `capacity` is not 0; output
// that does not fit is cut at a UTF-8 character boundary.
int Snprintf(char* buffer, size_t capacity, const char* format, ...);
int Vsnprintf(char* buffer, size_t capacity, const char* format, va_list args);

} // namespace VN::StdC
