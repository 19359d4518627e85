// Bounded formatted printing: a C99 printf core whose output goes, piece by
// piece, to a string writer that cuts overlong output at a UTF-8 character
// boundary and always leaves room for the NUL.
#include "VNStdC/VNStdC.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace VN::StdC {

namespace {

// Formats text into a bounded buffer while counting the bytes the full output would take. The
// format is walked once: literal runs go straight to the writer, and each conversion is parsed
// into a description, then handed to a converter that takes its argument. Most converters assemble
// prefix, zeros and text pieces, which one routine pads and writes. The argument list is passed by
// pointer throughout, so every read advances the same list and arguments must be taken in format
// order, even for conversions that end up copied as written.
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// A wider conversion is copied as written instead of converted.
constexpr int kMaxWidth = 1024;
// Applies to the floating-point conversions; a larger precision also leaves the conversion as
// written.
constexpr int kMaxFloatPrecision = 1032;
// Converted 32-bit strings pass through a buffer of this size.
constexpr size_t kWideBufferSize = 1032;
// Longer wide strings are refused by ConvertWideString, unless a precision stops the reading
// earlier.
constexpr size_t kMaxWideCharacters = kWideBufferSize - 1;
// Characters converted per pass: even at four bytes each they fit the buffer.
constexpr size_t kWideCharactersPerPass = (kWideBufferSize - 1) / 4;
// Digits of the fixed and exponent forms: the 309 integer digits of the
// largest double, the fraction digits and a carry. Beyond them come zeros.
constexpr int kMaxFloatDigits = 330;

// Storing and counting are separate: m_Count grows with every piece, while m_Position stops at the
// first piece that does not fit. With a buffer present, m_Position stays at most m_Capacity - 1,
// so the NUL has a place.
class StringWriter {
public:
    // A capacity of zero drops the buffer, so later calls just count and the subtraction of one in
    // Write cannot wrap.
    StringWriter(char* buffer, size_t capacity)
        : m_Buffer(capacity != 0 ? buffer : nullptr)
        , m_Capacity(capacity)
    {
    }

    void Write(const char* piece, size_t length);
    void WriteRepeated(char c, size_t count);
    void Terminate()
    {
        if (m_Buffer)
            m_Buffer[m_Position] = '\0';
    }
    // Length of the uncut output without the NUL, which may exceed what was stored.
    size_t GetCount() const { return m_Count; }

private:
    char* m_Buffer;
    size_t m_Capacity;
    size_t m_Position = 0;
    size_t m_Count = 0;
    // Once set it stays set, so a short later piece cannot slip in behind a cut one.
    bool m_Overflow = false;
};

void StringWriter::Write(const char* piece, size_t length)
{
    // Counted before any early return, so that cut output still reports its full length.
    m_Count += length;
    if (m_Overflow || !m_Buffer || length == 0)
        return;
    // One byte is held back for the NUL: capacity 8 with 5 bytes stored leaves room for 2.
    const size_t room = m_Capacity - 1 - m_Position;
    if (length <= room) {
        std::memcpy(m_Buffer + m_Position, piece, length);
        m_Position += length;
        return;
    }
    // The first piece that does not fit is cut after its last whole
    // character, and nothing after it is stored.
    m_Overflow = true;
    size_t taken = 0;
    while (taken < length) {
        const unsigned char lead = static_cast<unsigned char>(piece[taken]);
        // The lead byte gives the length of the character; bytes below 0xC2 are taken singly, and
        // 0xF8 or above ends the copy. With room 4, two letters and a three-byte character keep
        // the two letters, as 2 + 3 exceeds 4. The piece is longer than the room, so the scan ends
        // inside it.
        const size_t size = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 0;
        if (size == 0 || taken + size > room)
            break;
        taken += size;
    }
    std::memcpy(m_Buffer + m_Position, piece, taken);
    m_Position += taken;
}

void StringWriter::WriteRepeated(char c, size_t count)
{
    // Long runs go out in blocks: 100 characters take one write of 64 and one of 36.
    char run[64];
    std::memset(run, c, sizeof run);
    // Once nothing more can be stored only the count matters, however long the run.
    while (count > 0 && !m_Overflow && m_Buffer) {
        const size_t piece = count < sizeof run ? count : sizeof run;
        Write(run, piece);
        count -= piece;
    }
    // Write has already counted the blocks passed to it; this adds the remainder that was skipped.
    m_Count += count;
}

// RightZeros is a request: Emit falls back to blanks when the field does not permit zero filling.
enum class Alignment { Right, RightZeros, Left };
enum class SignMode { MinusOnly, Always, Space };
enum class Modifier { None, Char, Short, Long, LongLong, IntMax, Size, PtrDiff, LongDouble, Int8, Int16, Int32, Int64, Int128 };

// One conversion as read from the format.
struct FormatData {
    Alignment m_Alignment = Alignment::Right;
    SignMode m_SignMode = SignMode::MinusOnly;
    bool m_Alternative = false;
    int m_Width = 0;
    int m_Precision = -1; // -1: none given
    Modifier m_Modifier = Modifier::None;
    char m_Conversion = 0;
    char m_DecimalPoint = '.';
};

// The output of one conversion: prefix, zeros, then text pieces each
// followed by its own run of zeros. Padding to the width goes around it.
struct Field {
    // The text is borrowed, so whatever it points to must live until Emit returns. Zeros are kept
    // as a count, which lets a long precision do without a large buffer.
    struct Piece {
        const char* m_Text;
        size_t m_Length;
        size_t m_Zeros;
    };

    // A minus takes priority over the requested plus or blank.
    void SetSign(bool negative, SignMode mode)
    {
        if (negative)
            m_Prefix[m_PrefixLength++] = '-';
        else if (mode == SignMode::Always)
            m_Prefix[m_PrefixLength++] = '+';
        else if (mode == SignMode::Space)
            m_Prefix[m_PrefixLength++] = ' ';
    }
    // There is room for four pieces, and the exponent form uses them all: first digit, point,
    // fraction and exponent.
    void Add(const char* text, size_t length, size_t zeros = 0) { m_Pieces[m_PieceCount++] = { text, length, zeros }; }

    // Holds a sign or a two-character base mark, without a NUL.
    char m_Prefix[4] = {};
    size_t m_PrefixLength = 0;
    // Zeros demanded by the precision or the octal '#' flag, as opposed to width padding.
    size_t m_LeadingZeros = 0;
    Piece m_Pieces[4] = {};
    int m_PieceCount = 0;
    bool m_ZeroFill = false; // whether the '0' flag pads with zeros
};

void Emit(StringWriter& out, const FormatData& format, const Field& field)
{
    // The full length must be known before the first byte goes out, since right alignment puts the
    // padding in front.
    size_t total = field.m_PrefixLength + field.m_LeadingZeros;
    for (int i = 0; i < field.m_PieceCount; ++i)
        total += field.m_Pieces[i].m_Length + field.m_Pieces[i].m_Zeros;
    const size_t width = static_cast<size_t>(format.m_Width);
    const size_t padding = width > total ? width - total : 0;
    const bool zeros = format.m_Alignment == Alignment::RightZeros && field.m_ZeroFill;
    if (format.m_Alignment != Alignment::Left && !zeros)
        out.WriteRepeated(' ', padding);
    out.Write(field.m_Prefix, field.m_PrefixLength);
    // Zero padding follows the prefix, so the sign stays in front: "%06d" with -42 has a total of
    // 3 and a padding of 3 and prints "-00042".
    out.WriteRepeated('0', field.m_LeadingZeros + (zeros ? padding : 0));
    for (int i = 0; i < field.m_PieceCount; ++i) {
        out.Write(field.m_Pieces[i].m_Text, field.m_Pieces[i].m_Length);
        out.WriteRepeated('0', field.m_Pieces[i].m_Zeros);
    }
    if (format.m_Alignment == Alignment::Left)
        out.WriteRepeated(' ', padding);
}

// --- reading the conversion ----------------------------------------------------

int ReadCount(const char*& p)
{
    // The value stops growing once it passes INT_MAX, which keeps the wider type from overflowing,
    // but the remaining digits are still skipped. Without any digit the result is 0.
    long long count = 0;
    while (*p >= '0' && *p <= '9') {
        if (count <= INT_MAX)
            count = count * 10 + (*p - '0');
        ++p;
    }
    return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

// Moves past the modifier when there is one. Having none is also a success and leaves both
// arguments unchanged.
bool ReadModifier(const char*& p, Modifier& modifier)
{
    switch (*p) {
    case 'h':
        modifier = p[1] == 'h' ? Modifier::Char : Modifier::Short;
        p += p[1] == 'h' ? 2 : 1;
        return true;
    case 'l':
        modifier = p[1] == 'l' ? Modifier::LongLong : Modifier::Long;
        p += p[1] == 'l' ? 2 : 1;
        return true;
    case 'q': modifier = Modifier::LongLong; ++p; return true;
    case 'j': modifier = Modifier::IntMax; ++p; return true;
    case 'z': modifier = Modifier::Size; ++p; return true;
    case 't': modifier = Modifier::PtrDiff; ++p; return true;
    case 'L': modifier = Modifier::LongDouble; ++p; return true;
    case 'I': {
        static const struct {
            const char* m_Digits;
            Modifier m_Modifier;
        } kSizes[] = { { "128", Modifier::Int128 }, { "16", Modifier::Int16 }, { "32", Modifier::Int32 },
                       { "64", Modifier::Int64 }, { "8", Modifier::Int8 } };
        for (const auto& size : kSizes) {
            const size_t length = std::strlen(size.m_Digits);
            // The comparison stops at a NUL, so a format that ends right after 'I' is not read
            // beyond its end.
            if (std::strncmp(p + 1, size.m_Digits, length) == 0) {
                modifier = size.m_Modifier;
                p += 1 + length;
                return true;
            }
        }
        return false; // 'I' alone or with another size is no modifier
    }
    default:
        return true;
    }
}

// Reads flags, width, precision and modifier; `p` ends on the conversion
// letter. False when the conversion cannot be converted; `p` then points at
// the character where reading stopped.
bool ReadFormat(const char*& p, va_list* args, FormatData& format)
{
    // Flags may come in any order and repeat, so they are collected first and their conflicts
    // settled afterwards.
    bool left = false, zeros = false, plus = false, space = false;
    for (;; ++p) {
        if (*p == '-')
            left = true;
        else if (*p == '0')
            zeros = true;
        else if (*p == '+')
            plus = true;
        else if (*p == ' ')
            space = true;
        else if (*p == '#')
            format.m_Alternative = true;
        else
            break;
    }
    if (*p == '*') {
        const int width = va_arg(*args, int);
        if (width < 0) {
            left = true;
            // INT_MIN has no positive counterpart in int. INT_MAX stands in for it and is above
            // kMaxWidth anyway.
            format.m_Width = width == INT_MIN ? INT_MAX : -width;
        } else {
            format.m_Width = width;
        }
        ++p;
    } else {
        // The flag loop has already taken leading zeros, so "%08d" arrives here with the 8.
        format.m_Width = ReadCount(p);
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            const int precision = va_arg(*args, int);
            format.m_Precision = precision < 0 ? 0 : precision;
            ++p;
        } else {
            // A point without digits means precision 0, which differs from -1 for none given.
            format.m_Precision = ReadCount(p);
        }
    }
    // '-' overrides '0', and on the next line '+' overrides the blank.
    format.m_Alignment = left ? Alignment::Left : (zeros ? Alignment::RightZeros : Alignment::Right);
    format.m_SignMode = plus ? SignMode::Always : (space ? SignMode::Space : SignMode::MinusOnly);
    if (!ReadModifier(p, format.m_Modifier))
        return false;
    format.m_Conversion = *p;
    // A format that ends inside a conversion fails here, with the pointer left on the NUL.
    return *p != '\0';
}

// --- integers ------------------------------------------------------------------

struct IntegerValue {
    UInt128 m_Magnitude = 0;
    bool m_Negative = false;
};

// Types narrower than int arrive promoted to int, so they are read as int and then narrowed:
// "%hhd" with 300 prints 44. Reading a different type than was passed would also upset the
// arguments after it.
IntegerValue ReadSigned(va_list* args, Modifier modifier)
{
    Int128 value;
    switch (modifier) {
    case Modifier::Char:
    case Modifier::Int8: value = static_cast<signed char>(va_arg(*args, int)); break;
    case Modifier::Short:
    case Modifier::Int16: value = static_cast<short>(va_arg(*args, int)); break;
    case Modifier::Long: value = va_arg(*args, long); break;
    case Modifier::LongLong:
    case Modifier::LongDouble:
    case Modifier::Int64: value = va_arg(*args, long long); break;
    case Modifier::IntMax: value = va_arg(*args, intmax_t); break;
    case Modifier::Size: value = va_arg(*args, std::make_signed_t<size_t>); break;
    case Modifier::PtrDiff: value = va_arg(*args, ptrdiff_t); break;
    case Modifier::Int128: value = va_arg(*args, Int128); break;
    default: value = va_arg(*args, int); break;
    }
    IntegerValue result;
    result.m_Negative = value < 0;
    // Subtracting as unsigned gives the right magnitude even for the lowest 128-bit value, which
    // cannot be negated as signed.
    result.m_Magnitude = result.m_Negative ? UInt128(0) - static_cast<UInt128>(value) : static_cast<UInt128>(value);
    return result;
}

UInt128 ReadUnsigned(va_list* args, Modifier modifier)
{
    switch (modifier) {
    case Modifier::Char:
    // Narrowing drops the promoted upper bits, so -1 passed to "%hhu" prints 255.
    case Modifier::Int8: return static_cast<unsigned char>(va_arg(*args, unsigned int));
    case Modifier::Short:
    case Modifier::Int16: return static_cast<unsigned short>(va_arg(*args, unsigned int));
    case Modifier::Long: return va_arg(*args, unsigned long);
    case Modifier::LongLong:
    case Modifier::LongDouble:
    case Modifier::Int64: return va_arg(*args, unsigned long long);
    case Modifier::IntMax: return va_arg(*args, uintmax_t);
    case Modifier::Size: return va_arg(*args, size_t);
    // Made unsigned at its own width first; widening a negative value directly would fill the
    // upper bits of the 128-bit result.
    case Modifier::PtrDiff: return static_cast<std::make_unsigned_t<ptrdiff_t>>(va_arg(*args, ptrdiff_t));
    case Modifier::Int128: return va_arg(*args, UInt128);
    default: return va_arg(*args, unsigned int);
    }
}

// Writes the digits of `value` into `out` (at least 129 bytes); returns their count.
size_t MakeDigits(UInt128 value, unsigned base, bool upper, char* out)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Base 2 is the longest case, with one digit for each of the 128 bits.
    char reversed[128];
    size_t count = 0;
    do {
        // Larger values lose one digit at a time by 128-bit division until the upper half is
        // empty.
        if (value >> 64 == 0) {
            // The common case stays in 64-bit arithmetic.
            uint64_t small = static_cast<uint64_t>(value);
            // The body runs at least once, so zero yields one '0'.
            do {
                reversed[count++] = digits[small % base];
                small /= base;
            } while (small != 0);
            break;
        }
        reversed[count++] = digits[static_cast<unsigned>(value % base)];
        value /= base;
    } while (value != 0);
    // Digits were produced from the lowest up. The result has no NUL, so callers must use the
    // returned count.
    for (size_t i = 0; i < count; ++i)
        out[i] = reversed[count - 1 - i];
    return count;
}

void ConvertInteger(StringWriter& out, const FormatData& format, va_list* args)
{
    const char conversion = format.m_Conversion;
    const bool isSigned = conversion == 'd' || conversion == 'i';
    IntegerValue value;
    if (isSigned)
        value = ReadSigned(args, format.m_Modifier);
    else
        value.m_Magnitude = ReadUnsigned(args, format.m_Modifier);
    const unsigned base = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : conversion == 'b' ? 2 : 10;

    char digits[130];
    // Zero with an explicit precision of 0 prints no digits at all, though sign and padding still
    // apply.
    const size_t count = value.m_Magnitude == 0 && format.m_Precision == 0
                             ? 0
                             : MakeDigits(value.m_Magnitude, base, conversion == 'X', digits);
    Field field;
    if (isSigned)
        field.SetSign(value.m_Negative, format.m_SignMode);
    if (format.m_Alternative && base != 8 && base != 10) {
        field.m_Prefix[field.m_PrefixLength++] = '0';
        field.m_Prefix[field.m_PrefixLength++] = conversion == 'b' ? 'b' : conversion;
    }
    // The precision is a minimum number of digits: "%.5d" with 42 adds three zeros.
    if (format.m_Precision > 0 && static_cast<size_t>(format.m_Precision) > count)
        field.m_LeadingZeros = static_cast<size_t>(format.m_Precision) - count;
    // Octal '#' asks for a leading zero and adds one if none is there yet: 8 prints as "010". The
    // count is tested first because the digit buffer is unset when no digits were made.
    if (format.m_Alternative && base == 8 && field.m_LeadingZeros == 0 && (count == 0 || digits[0] != '0'))
        field.m_LeadingZeros = 1;
    // A given precision switches zero filling off: "%08.3d" with 7 prints five blanks and "007".
    field.m_ZeroFill = format.m_Precision < 0;
    field.Add(digits, count);
    Emit(out, format, field);
}

void ConvertPointer(StringWriter& out, const FormatData& format, va_list* args)
{
    // The whole address, so that 64-bit pointers are not cut to 32 bits.
    const uintptr_t value = reinterpret_cast<uintptr_t>(va_arg(*args, void*));
    char digits[130];
    // Pointers come out as lower-case hex without a prefix, so a null pointer prints "0".
    const size_t count = MakeDigits(value, 16, false, digits);
    Field field;
    if (format.m_Precision > 0 && static_cast<size_t>(format.m_Precision) > count)
        field.m_LeadingZeros = static_cast<size_t>(format.m_Precision) - count;
    field.m_ZeroFill = format.m_Precision < 0;
    field.Add(digits, count);
    Emit(out, format, field);
}

// --- characters and strings ------------------------------------------------------

void ConvertCharacter(StringWriter& out, const FormatData& format, va_list* args)
{
    // 32-bit characters print their low byte, like 8-bit ones.
    const unsigned int value = va_arg(*args, unsigned int);
    const char byte = static_cast<char>(value & 0xFF);
    Field field;
    // The explicit length lets a NUL character be written and counted like any other byte.
    field.Add(&byte, 1);
    Emit(out, format, field);
}

void ConvertNarrowString(StringWriter& out, const FormatData& format, const char* text)
{
    // The precision applies to the replacement text too, so "%.3s" with a null pointer prints
    // "(nu".
    if (!text)
        text = "(null)";
    size_t length = 0;
    // With a precision the text need not be NUL-terminated: read no further.
    if (format.m_Precision < 0)
        length = Strlen(text);
    else
        while (length < static_cast<size_t>(format.m_Precision) && text[length])
            ++length;
    Field field;
    field.Add(text, length);
    Emit(out, format, field);
}

bool ConvertWideString(StringWriter& out, const FormatData& format, const wchar_t* text)
{
    if (!text) {
        ConvertNarrowString(out, format, nullptr);
        return true;
    }
    // The precision counts source characters here, whereas the narrow version counts bytes.
    const size_t limit = format.m_Precision < 0 ? SIZE_MAX : static_cast<size_t>(format.m_Precision);
    size_t taken = 0;
    // The limit is tested before the character, so text without a NUL is not read past its
    // precision.
    while (taken < limit && text[taken] != 0) {
        // The 1032nd character makes the conversion fail. Nothing has been written by then, so the
        // caller can still copy it as written.
        if (++taken > kMaxWideCharacters)
            return false;
    }
    // This pass measures the UTF-8 length, since the padding in front depends on it and the width
    // counts bytes.
    const size_t bytes = Strlcpy(nullptr, text, 0, taken);
    const size_t width = static_cast<size_t>(format.m_Width);
    const size_t padding = width > bytes ? width - bytes : 0;
    if (format.m_Alignment != Alignment::Left)
        out.WriteRepeated(' ', padding);
    // Text whose UTF-8 form is longer than the buffer is converted in passes,
    // so it prints whole.
    char buffer[kWideBufferSize];
    // 600 characters go out as 257, 257 and 86. Passes end between characters, so the writer sees
    // whole ones when it has to cut.
    for (size_t done = 0; done < taken; done += kWideCharactersPerPass) {
        const size_t count = taken - done < kWideCharactersPerPass ? taken - done : kWideCharactersPerPass;
        const size_t stored = Strlcpy(buffer, text + done, sizeof buffer, count);
        out.Write(buffer, stored);
    }
    if (format.m_Alignment == Alignment::Left)
        out.WriteRepeated(' ', padding);
    return true;
}

void StoreCount(const FormatData& format, va_list* args, size_t count)
{
    // The pointer is taken from the list even when it is null and nothing gets stored.
    void* target = va_arg(*args, void*);
    if (!target)
        return;
    // The modifier must match the caller's variable, as it decides how many bytes are written
    // there. The count includes output that did not fit.
    switch (format.m_Modifier) {
    case Modifier::Char:
    case Modifier::Int8: *static_cast<signed char*>(target) = static_cast<signed char>(count); break;
    case Modifier::Short:
    case Modifier::Int16: *static_cast<short*>(target) = static_cast<short>(count); break;
    case Modifier::None:
    case Modifier::Int32: *static_cast<int*>(target) = static_cast<int>(count); break;
    default: *static_cast<long long*>(target) = static_cast<long long>(count); break;
    }
}

// --- floating point ------------------------------------------------------------------

size_t TrimZeros(const char* text, size_t length)
{
    // Shortens the length and leaves the text alone; a run of nothing but zeros gives 0.
    while (length > 0 && text[length - 1] == '0')
        --length;
    return length;
}

void ConvertFloat(StringWriter& out, const FormatData& format, double value)
{
    const char conversion = format.m_Conversion;
    const bool upper = conversion >= 'A' && conversion <= 'Z';
    char kind = static_cast<char>(upper ? conversion - 'A' + 'a' : conversion);
    if (kind == 'a')
        kind = 'g';
    Field field;
    // Handled before the digit routines, which leave the sign unwritten for these values. Zero
    // filling stays off, so they are padded with blanks, and NaN gets no minus.
    if (std::isinf(value) || std::isnan(value)) {
        field.SetSign(std::isinf(value) && value < 0, format.m_SignMode);
        const char* text = std::isinf(value) ? (upper ? "INF" : "inf") : (upper ? "NAN" : "nan");
        field.Add(text, 3);
        Emit(out, format, field);
        return;
    }
    int precision = format.m_Precision < 0 ? 6 : format.m_Precision;
    bool trim = false;
    char digits[kMaxFloatDigits + 8];
    int decimalPosition = 0;
    int sign = 0;
    if (kind == 'g') {
        // For 'g' the precision counts significant digits, of which there must be at least one.
        if (precision == 0)
            precision = 1;
        // The choice of form needs the exponent after rounding: 99.9 with "%.2g" rounds to "10" at
        // position 3, so the exponent is 2 and the result is "1e+02".
        EcvtBufSized(value, precision < kMaxFloatDigits ? precision : kMaxFloatDigits, &decimalPosition, &sign,
                     digits, sizeof digits);
        // Zero has position 0, which would otherwise read as exponent -1.
        const int exponent = value == 0.0 ? 0 : decimalPosition - 1;
        if (exponent < -4 || exponent >= precision) {
            kind = 'e';
            precision -= 1;
        } else {
            kind = 'f';
            // Turns significant digits into fraction digits: 1234.5 with "%g" has exponent 3, so 6
            // becomes 2. The exponent is below the precision here, so the result is not negative.
            precision -= 1 + exponent;
        }
        // '#' keeps the trailing zeros that 'g' otherwise drops.
        trim = !format.m_Alternative;
    }

    // A local copy, because the field keeps its address until Emit.
    const char point = format.m_DecimalPoint;
    // Declared outside the branches for the same reason: the field still points to it when Emit
    // runs.
    char exponentText[8];
    if (kind == 'f') {
        // At most 16 fraction digits are made and the rest become counted zeros, so "%.20f" adds
        // four. The largest double then needs 309 + 16 = 325 digits, which fit the buffer.
        const int made = precision < 16 ? precision : 16;
        FcvtBufSized(value, made, &decimalPosition, &sign, digits, sizeof digits);
        const size_t length = Strlen(digits);
        // In the fixed form the position is the number of integer digits, 0 for values below one,
        // and so splits the string in two.
        const size_t integerLength = static_cast<size_t>(decimalPosition);
        const char* fraction = digits + integerLength;
        size_t fractionLength = length - integerLength;
        size_t zeros = static_cast<size_t>(precision - made);
        if (trim) {
            fractionLength = TrimZeros(fraction, fractionLength);
            zeros = 0;
        }
        field.SetSign(sign != 0, format.m_SignMode);
        // A value below one has no integer digits, so the zero in front of the point is supplied
        // here.
        if (integerLength > 0)
            field.Add(digits, integerLength);
        else
            field.Add("0", 1);
        // With no fraction the point is left out, unless '#' asks for it.
        if (fractionLength + zeros > 0 || format.m_Alternative)
            field.Add(&point, 1);
        field.Add(fraction, fractionLength, zeros);
    } else {
        // One digit stands before the point and the precision counts those after it. A precision
        // of 1032 wants 1033 digits: 330 are made and 703 zeros follow.
        const int wanted = precision + 1;
        const int made = wanted < kMaxFloatDigits ? wanted : kMaxFloatDigits;
        EcvtBufSized(value, made, &decimalPosition, &sign, digits, sizeof digits);
        const int exponent = value == 0.0 ? 0 : decimalPosition - 1;
        size_t fractionLength = Strlen(digits) - 1;
        size_t zeros = static_cast<size_t>(wanted - made);
        if (trim) {
            fractionLength = TrimZeros(digits + 1, fractionLength);
            zeros = 0;
        }
        const int magnitude = exponent < 0 ? -exponent : exponent;
        int length = 0;
        exponentText[length++] = upper ? 'E' : 'e';
        exponentText[length++] = exponent < 0 ? '-' : '+';
        // The exponent has at least two digits and a third when needed: e+05, but e+300.
        if (magnitude >= 100)
            exponentText[length++] = static_cast<char>('0' + magnitude / 100);
        exponentText[length++] = static_cast<char>('0' + magnitude / 10 % 10);
        exponentText[length++] = static_cast<char>('0' + magnitude % 10);
        field.SetSign(sign != 0, format.m_SignMode);
        field.Add(digits, 1);
        if (fractionLength + zeros > 0 || format.m_Alternative)
            field.Add(&point, 1);
        field.Add(digits + 1, fractionLength, zeros);
        field.Add(exponentText, static_cast<size_t>(length));
    }
    // Unlike for integers, a precision does not switch zero filling off.
    field.m_ZeroFill = true;
    Emit(out, format, field);
}

// --- the conversion loop ---------------------------------------------------------------

// Converts one conversion whose letter is read; false when it is to be copied as written.
bool Convert(StringWriter& out, const FormatData& format, va_list* args)
{
    // An overlong width is still a conversion of a known letter: its
    // argument is used up so that the later conversions get their own.
    const bool tooWide = format.m_Width > kMaxWidth;
    switch (format.m_Conversion) {
    case 'd':
    case 'i':
        if (tooWide) {
            // The value is read and dropped, purely to move the list on.
            ReadSigned(args, format.m_Modifier);
            return false;
        }
        ConvertInteger(out, format, args);
        return true;
    case 'u':
    case 'o':
    case 'x':
    case 'X':
    case 'b':
        if (tooWide) {
            ReadUnsigned(args, format.m_Modifier);
            return false;
        }
        ConvertInteger(out, format, args);
        return true;
    case 'p':
        if (tooWide) {
            (void)va_arg(*args, void*);
            return false;
        }
        ConvertPointer(out, format, args);
        return true;
    case 'c':
    case 'C':
        if (tooWide) {
            (void)va_arg(*args, unsigned int);
            return false;
        }
        ConvertCharacter(out, format, args);
        return true;
    case 's':
    case 'S':
        // Either an upper-case S or the 'l' modifier selects wide text.
        if (format.m_Conversion == 'S' || format.m_Modifier == Modifier::Long) {
            const wchar_t* text = va_arg(*args, const wchar_t*);
            // The argument has already been taken above, so a refusal for width leaves the list in
            // step.
            return !tooWide && ConvertWideString(out, format, text);
        } else {
            const char* text = va_arg(*args, const char*);
            if (tooWide)
                return false;
            ConvertNarrowString(out, format, text);
            return true;
        }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A': {
        // A long double has to be read as its own type and is then narrowed to double; a float
        // arrives already promoted.
        const double value = format.m_Modifier == Modifier::LongDouble ? static_cast<double>(va_arg(*args, long double))
                                                                       : va_arg(*args, double);
        if (tooWide || format.m_Precision > kMaxFloatPrecision)
            return false;
        ConvertFloat(out, format, value);
        return true;
    }
    case 'n':
        if (tooWide) {
            (void)va_arg(*args, void*);
            return false;
        }
        // Stores the count of everything before this conversion, cut output included.
        StoreCount(format, args, out.GetCount());
        return true;
    // An unknown letter takes no value argument, as its type cannot be told.
    default:
        return false;
    }
}

void FormatAll(StringWriter& out, const char* format, va_list* args)
{
    const char* p = format;
    while (*p) {
        if (*p != '%') {
            // A literal run goes out in one piece, so the writer can see whole multi-byte
            // characters if it has to cut.
            const char* literal = p;
            while (*p && *p != '%')
                ++p;
            out.Write(literal, static_cast<size_t>(p - literal));
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            out.Write("%", 1);
            ++p;
            continue;
        }
        // Fresh for each conversion, so no flag or width carries over.
        FormatData data;
        // Convert runs only after a complete read; when either fails, the text is copied from the
        // '%' on.
        if (!ReadFormat(p, args, data) || !Convert(out, data, args)) {
            // Not converted: the conversion's text is copied as it stands.
            const size_t length = static_cast<size_t>(p - start) + (*p ? 1 : 0);
            // The stopping character is included unless it is the NUL: "%5y" copies three
            // characters, and a final "%5" copies two.
            out.Write(start, length);
        }
        // Steps over the conversion letter but stays on a NUL, so the loop can end.
        if (*p)
            ++p;
    }
}

} // namespace

// Returns the length of the uncut output, so a result at or above the capacity means the text was
// cut. A null buffer or zero capacity can be used to measure.
int Vsnprintf(char* buffer, size_t capacity, const char* format, va_list args)
{
    StringWriter out(buffer, capacity);
    if (format) {
        // Work on a copy leaves the caller's list where it was. It also gives a true va_list to
        // point to, since a parameter of that type may have decayed to a pointer.
        va_list copy;
        va_copy(copy, args);
        FormatAll(out, format, &copy);
        va_end(copy);
    }
    // Runs for a null format too, which leaves an empty string in the buffer.
    out.Terminate();
    // A count beyond INT_MAX cannot be returned as int, so it becomes -1 like a null format.
    if (!format || out.GetCount() > static_cast<size_t>(INT_MAX))
        return -1;
    return static_cast<int>(out.GetCount());
}

int Snprintf(char* buffer, size_t capacity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The list has to be ended before returning, so the result is held first.
    const int result = Vsnprintf(buffer, capacity, format, args);
    va_end(args);
    return result;
}

} // namespace VN::StdC
