// String routines of the portable C library on 8-bit characters, and the
// 32-bit and 16-bit to UTF-8 copies.
#include "VNStdC/VNStdC.h"

#include <type_traits>

namespace VN::StdC {

// Measures, compares, searches and copies text byte by byte, and turns 32-bit or 16-bit characters
// into UTF-8. Both Strlcpy overloads go through CopyToUTF8, which encodes each character into a
// small array, adds up the full length and stores only whole characters that leave room for the
// NUL. Strcmp orders bytes as unsigned values and Memcmp as signed ones, so they can disagree
// about bytes from 0x80 up.
size_t Strlen(const char* text)
{
    const char* end = text;
    while (*end)
        ++end;
    return static_cast<size_t>(end - text);
}

int Strcmp(const char* a, const char* b)
{
    const unsigned char* left = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* right = reinterpret_cast<const unsigned char*>(b);
    // Testing `left` for the NUL is enough: if `right` ends first, the bytes differ and the loop
    // stops there.
    while (*left && *left == *right) {
        ++left;
        ++right;
    }
    return static_cast<int>(*left) - static_cast<int>(*right);
}

char* Strchr(const char* text, int character)
{
    const char wanted = static_cast<char>(character);
    for (;; ++text) {
        // The match is tested before the end, so that searching for 0 finds the terminator.
        if (*text == wanted)
            return const_cast<char*>(text);
        if (*text == '\0')
            return nullptr;
    }
}

char* Strpbrk(const char* text, const char* set)
{
    for (; *text; ++text) {
        for (const char* candidate = set; *candidate; ++candidate) {
            if (*candidate == *text)
                return const_cast<char*>(text);
        }
    }
    return nullptr;
}

char* Strncpy(char* dest, const char* source, size_t count)
{
    size_t i = 0;
    for (; i < count && source[i]; ++i)
        dest[i] = source[i];
    // Continues from where the copy stopped; if the source filled `count`, nothing is left to fill
    // and no NUL is written.
    for (; i < count; ++i)
        dest[i] = '\0';
    return dest;
}

int Memcmp(const void* a, const void* b, size_t count)
{
    const signed char* left = static_cast<const signed char*>(a);
    const signed char* right = static_cast<const signed char*>(b);
    for (size_t i = 0; i < count; ++i) {
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    }
    return 0;
}

namespace {

// Encodes one code point as the 32-bit copy does; returns its byte count.
size_t EncodeUTF8(uint32_t c, unsigned char* out)
{
    if (c < 0x80) {
        out[0] = static_cast<unsigned char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c <= 0xFFFF) {
        out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 3;
    }
    // The bound is what four bytes can hold, 21 bits, not the end of Unicode: 0x1FFFFF becomes F7
    // BF BF BF.
    if (c <= 0x1FFFFF) {
        out[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
        out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 4;
    }
    out[0] = 0xEF; // U+FFFD, the replacement character
    out[1] = 0xBF;
    out[2] = 0xBD;
    return 3;
}

template <class Char>
size_t CopyToUTF8(char* dest, const Char* text, size_t capacity, size_t count)
{
    size_t needed = 0;
    size_t stored = 0;
    bool storing = dest != nullptr;
    for (size_t i = 0; i < count && text[i] != 0; ++i) {
        unsigned char bytes[4];
        using Unsigned = std::conditional_t<sizeof(Char) == 2, uint16_t, uint32_t>;
        // A negative 32-bit character such as -5 turns into 0xFFFFFFFB and so is encoded as the
        // replacement character.
        const size_t size = EncodeUTF8(static_cast<Unsigned>(text[i]), bytes);
        // Grows even after storing has stopped, so the result is the full length. While storing,
        // it is the end of this character in `dest`; the strict comparison below keeps a byte for
        // the NUL.
        needed += size;
        // Once one character does not fit, no later one may be stored either,
        // or the text would have a hole in it.
        if (storing && needed < capacity) {
            for (size_t b = 0; b < size; ++b)
                dest[stored++] = static_cast<char>(bytes[b]);
        } else {
            storing = false;
        }
    }
    // `stored` is below `capacity` here, because characters were accepted only while their end
    // stayed below it.
    if (dest && capacity != 0)
        dest[stored] = '\0';
    return needed;
}

} // namespace

size_t Strlcpy(char* dest, const wchar_t* text, size_t capacity, size_t count)
{
    return CopyToUTF8(dest, text, capacity, count);
}

size_t Strlcpy(char* dest, const char16_t* text, size_t capacity, size_t count)
{
    return CopyToUTF8(dest, text, capacity, count);
}

} // namespace VN::StdC
