// Placeholder search and replacement, and the text of each value kind for
// narrow and wide results.
#include "qf/Format.h"

#include "qf/Symbol.h"
#include "VNStdC/VNStdC.h"

#include <cmath>

namespace qf {

// Placeholders such as {0} or {1:x4} are replaced by the text of a value, in narrow and wide
// strings alike. FormatPattern fills a whole pattern in one pass, while ReplaceIndex edits a text
// in place for a single index. Both call the argument's m_Format with the text after the colon;
// the numeric formatters parse that into a Specifier and pass it to IntegerText or FloatText, and
// the string formatters ignore it. The templates serve both widths, with overloads of ReadNumber
// and AppendCode where the two differ.
FormatOptions FormatOptions::Default;

namespace internal {

namespace {

// Minimum digit counts and precisions above this are taken as this, so that
// a pattern cannot ask for gigabytes of zeros.
constexpr int32_t kMaxFormatDigits = 1024;
// Fixed-point digits: the 309 integer digits of the largest double, a carry,
// the 16 fraction digits that can be non-zero, and the NUL.
constexpr size_t kFloatDigitsSize = 330;
constexpr int32_t kMaxNonZeroFractionDigits = 16;

// --- placeholder search ------------------------------------------------------------

template <class Text>
void FindPlaceholder(const Text& text, int32_t index, int32_t start, int32_t& position, uint32_t& length, Text& format)
{
    using Char = typename Text::value_type;
    // The outputs are reset first so that every early return reports "not found"; ReplaceIndex
    // ends its loop on the -1.
    position = -1;
    length = 0;
    format.clear();
    if (index < 0 || index > 9 || start < 0)
        return;
    const Char digit = static_cast<Char>('0' + index);
    size_t from = static_cast<size_t>(start);
    for (;;) {
        const size_t open = text.find(Char('{'), from);
        if (open == Text::npos)
            return;
        const size_t close = text.find(Char('}'), open + 1);
        if (close == Text::npos)
            return;
        // The search resumes just after this opening brace, not after the closing one, so in
        // "{{0}" the placeholder at position 1 is still found.
        from = open + 1;
        if (close == open + 1 || text[open + 1] != digit)
            continue;
        // This character exists because the closing brace lies at least two past the opening one.
        // It also rejects longer numbers: "{12}" is not a placeholder for index 1.
        const Char after = text[open + 2];
        if (after == Char('}') || after == Char(':')) {
            position = static_cast<int32_t>(open);
            // In "a{0:x4}b" the braces are at 1 and 6, so the length is 6 and the format is the 6
            // - 1 - 3 = 2 characters "x4".
            length = static_cast<uint32_t>(close - open + 1);
            if (after == Char(':'))
                format.assign(text, open + 3, close - open - 3);
            return;
        }
    }
}

// One pass over the pattern: each placeholder with a value gets the value's
// text, everything else is copied as it stands. Only the pattern is ever
// searched, so text inside a value is never taken for a placeholder.
template <class Text, class Argument>
Text FormatPattern(const FormatOptions& options, const Text& pattern, const Argument* arguments, int32_t count)
{
    using Char = typename Text::value_type;
    Text result;
    result.reserve(pattern.size());
    Text format;
    // Everything before copied is already in the result, while from is where the search goes on.
    // They part when a brace turns out not to open a placeholder: from moves ahead, and the
    // skipped text is copied later.
    size_t copied = 0;
    size_t from = 0;
    for (;;) {
        const size_t open = pattern.find(Char('{'), from);
        if (open == Text::npos)
            break;
        const size_t close = pattern.find(Char('}'), open + 1);
        if (close == Text::npos)
            break;
        from = open + 1;
        if (close == open + 1)
            continue;
        const Char digit = pattern[open + 1];
        const Char after = pattern[open + 2];
        if (digit < Char('0') || digit > Char('9') || (after != Char('}') && after != Char(':')))
            continue;
        const int32_t index = static_cast<int32_t>(digit - Char('0'));
        // A placeholder without an argument stays in the result as written: with two arguments,
        // "{2}" comes out as "{2}".
        if (index >= count)
            continue;
        format.clear();
        if (after == Char(':'))
            format.assign(pattern, open + 3, close - open - 3);
        result.append(pattern, copied, open - copied);
        result += arguments[index].m_Format(options, arguments[index].m_Value, format);
        copied = close + 1;
        from = close + 1;
    }
    result.append(pattern, copied, Text::npos);
    return result;
}

template <class Text, class Argument>
void ReplaceIndex(const FormatOptions& options, Text& text, int32_t index, const Argument& argument)
{
    int32_t position;
    uint32_t length;
    Text format;
    FindPlaceholder(text, index, 0, position, length, format);
    while (position >= 0) {
        const Text value = argument.m_Format(options, argument.m_Value, format);
        text.replace(static_cast<size_t>(position), length, value);
        // Searching on from behind the inserted value keeps a value that contains its own
        // placeholder from being expanded endlessly. A separate call for another index starts at 0
        // again and does search inserted text.
        FindPlaceholder(text, index, position + static_cast<int32_t>(value.size()), position, length, format);
    }
}

// --- specifiers ----------------------------------------------------------------------

struct Specifier {
    int32_t m_Letter = 0;
    bool m_HasNumber = false; // the specifier has characters after its letter
    int32_t m_Number = 0;     // clamped to [-1, kMaxFormatDigits]
};

bool IsSpace(int32_t c)
{
    // The range test guards the table lookup; codes above 255 are never spaces. Narrow callers
    // convert through unsigned char first, since a plain char may be negative.
    return c >= 0 && c < 256 && (VN::StdC::VNSTDC_WCTYPE_MAP[c] & (VN::StdC::VNSTDC_CTYPE_SPACE | VN::StdC::VNSTDC_CTYPE_BLANK));
}

int32_t ClampCount(double value)
{
    // Written as a negated comparison so that not-a-number lands here too and becomes 0, as with
    // "0e999", where zero is multiplied by infinity. The limits are applied before the cast,
    // because converting an out-of-range double to an integer is undefined. So -7 gives -1, -0.5
    // gives 0, 2.9 gives 2 and 5000 gives 1024.
    if (!(value > -1.0))
        return value < 0 ? -1 : 0;
    return value > kMaxFormatDigits ? kMaxFormatDigits : static_cast<int32_t>(value);
}

// Narrow specifiers read the number after the letter as a floating-point
// number (so "2.5" and "1e1" are numbers) and truncate it.
int32_t ReadNumber(const CString& text, size_t from)
{
    size_t i = from;
    while (i < text.size() && IsSpace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    double value = 0.0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10.0 + (text[i] - '0');
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale *= 0.1) {
            value += (text[i] - '0') * scale;
            digits = true;
        }
    }
    // An exponent counts only after at least one digit, and the size test ensures that text[j] can
    // be read.
    if (digits && i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        bool negativeExponent = false;
        if (text[j] == '+' || text[j] == '-')
            negativeExponent = text[j++] == '-';
        int exponent = 0;
        // The exponent stops growing at 1000 or more, so a long run of digits cannot overflow the
        // int; the loop still consumes them.
        for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j)
            exponent = exponent < 1000 ? exponent * 10 + (text[j] - '0') : exponent;
        value *= std::pow(10.0, negativeExponent ? -exponent : exponent);
    }
    return ClampCount(negative ? -value : value);
}

// Wide specifiers read it as a decimal integer.
int32_t ReadNumber(const String& text, size_t from)
{
    size_t i = from;
    while (i < text.size() && IsSpace(static_cast<int32_t>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    double value = 0.0;
    // Growth stops once the value reaches 1e9, far above the clamp, so further digits cannot
    // change the outcome.
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = value < 1e9 ? value * 10.0 + (text[i] - L'0') : value;
    return ClampCount(negative ? -value : value);
}

template <class Text>
Specifier ReadSpecifier(const Text& format, int32_t defaultLetter)
{
    Specifier specifier;
    // The first character is taken as the letter whatever it is: "x4" gives letter x and number 4,
    // but "08" gives letter '0' and number 8.
    specifier.m_Letter = format.empty() ? defaultLetter : static_cast<int32_t>(format[0]);
    if (format.size() >= 2) {
        // Kept apart from the number so that FloatText can tell "f", which uses the default
        // precision, from "f0", which asks for no fraction digits.
        specifier.m_HasNumber = true;
        specifier.m_Number = ReadNumber(format, 1);
    }
    return specifier;
}

// --- numbers -------------------------------------------------------------------------

// Separators are character codes: narrow text gets their UTF-8 form.
void AppendCode(CString& text, int32_t code)
{
    const wchar_t c = static_cast<wchar_t>(code);
    WcharToUTF8(&c, &c + 1, text);
}

void AppendCode(String& text, int32_t code)
{
    text.push_back(static_cast<wchar_t>(code));
}

template <class Text>
void InsertCode(Text& text, size_t position, int32_t code)
{
    // The code is built as a piece first because one separator may take several bytes in narrow
    // text; U+00A0 becomes C2 A0.
    Text piece;
    AppendCode(piece, code);
    text.insert(position, piece);
}

// Group separators at `end` - g, `end` - 2g, ... while the position stays above `stop`.
template <class Text>
void InsertGroups(Text& text, const FormatOptions& options, int64_t end, int64_t stop)
{
    const int64_t size = options.m_GroupSize;
    if (size <= 0)
        return; // 0 disables grouping; a negative size has no meaning
    // Working from right to left keeps the remaining positions valid however long a separator is.
    // With end 7 and size 3, "1234567" is split at 4 and then at 1. The strict comparison with
    // stop prevents a separator before the first digit.
    for (int64_t position = end - size; position > stop; position -= size)
        InsertCode(text, static_cast<size_t>(position), options.m_GroupSeparator);
}

template <class Text>
Text IntegerText(const FormatOptions& options, bool negative, uint32_t magnitude, const Specifier& specifier)
{
    using Char = typename Text::value_type;
    const uint32_t base = specifier.m_Letter == 'x' ? 16 : 10;
    // Large enough for any 32-bit magnitude: at most 10 decimal or 8 hexadecimal digits, collected
    // lowest first and written out backwards below.
    Char digits[16];
    int32_t count = 0;
    // The body runs before the test so that zero still produces one digit.
    do {
        const uint32_t digit = magnitude % base;
        digits[count++] = static_cast<Char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        magnitude /= base;
    } while (magnitude != 0);

    Text text;
    if (negative)
        text.push_back(Char('-'));
    // The minimum counts digits only, not the sign: -5 with "d3" gives "-005". A negative number
    // adds no padding.
    if (specifier.m_HasNumber && specifier.m_Number > count)
        text.append(static_cast<size_t>(specifier.m_Number - count), Char('0'));
    while (count > 0)
        text.push_back(digits[--count]);
    // Grouping follows the padding, so added zeros are grouped as well. For a negative value the
    // stop is 1, which keeps a separator from landing directly after the minus sign.
    if (specifier.m_Letter == 'n')
        InsertGroups(text, options, static_cast<int64_t>(text.size()), negative ? 1 : 0);
    return text;
}

template <class Text>
Text FloatText(const FormatOptions& options, double value, const Specifier& specifier)
{
    using Char = typename Text::value_type;
    Text text;
    if (std::isnan(value) || std::isinf(value)) {
        // Words, as printf writes them: no separator, no digits to group.
        const char* word = std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
        for (; *word; ++word)
            text.push_back(static_cast<Char>(*word));
        return text;
    }
    // Without a number the precision is 2; a negative one counts as 0.
    const int32_t precision = specifier.m_HasNumber ? (specifier.m_Number < 0 ? 0 : specifier.m_Number) : 2;
    // Only up to 16 fraction digits are requested, which keeps the output within the digit buffer;
    // zeros make up the rest, so a precision of 20 appends four.
    const int32_t made = precision < kMaxNonZeroFractionDigits ? precision : kMaxNonZeroFractionDigits;
    char digits[kFloatDigitsSize];
    int decimalPosition = 0;
    int sign = 0;
    // The digits come back without a point, with its position and the sign reported separately.
    // For 12.5 at two digits that is "1250" with position 2, which becomes "12.50".
    VN::StdC::FcvtBufSized(value, made, &decimalPosition, &sign, digits, sizeof digits);
    for (const char* digit = digits; *digit; ++digit)
        text.push_back(static_cast<Char>(*digit));
    text.append(static_cast<size_t>(precision - made), Char('0'));

    // The separator goes in even without fraction digits ("12.").
    InsertCode(text, static_cast<size_t>(decimalPosition), options.m_DecimalSeparator);
    // A value below one has no integer digit yet, so ".50" becomes "0.50" and the position moves
    // along with it. A value such as 0.999 that rounds up to 1.00 already has its digit, which is
    // why the position is tested too.
    if (std::fabs(value) < 1.0 && decimalPosition == 0) {
        text.insert(text.begin(), Char('0'));
        decimalPosition = 1;
    }
    // Grouping ends at the decimal position, leaving the fraction untouched. The sign is added
    // only afterwards, so the stop can be 0 here.
    if (specifier.m_Letter == 'n')
        InsertGroups(text, options, decimalPosition, 0);
    if (sign)
        text.insert(text.begin(), Char('-'));
    return text;
}

uint32_t Magnitude(int32_t value)
{
    // Subtracting in unsigned arithmetic handles the smallest int, whose magnitude of 2147483648
    // does not fit in an int.
    return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

} // namespace

// To walk through repeated placeholders, a caller passes a start beyond the previous match; a
// position of -1 means there are no more.
FormatReplacePosition GetReplacePosition(const String& text, int32_t index, int32_t start)
{
    FormatReplacePosition result;
    FindPlaceholder(text, index, start, result.m_Position, result.m_Length, result.m_Format);
    return result;
}

FormatReplacePositionCString GetReplacePositionCString(const CString& text, int32_t index, int32_t start)
{
    FormatReplacePositionCString result;
    FindPlaceholder(text, index, start, result.m_Position, result.m_Length, result.m_Format);
    return result;
}

void ReplaceErased(const FormatOptions& options, CString& text, int32_t index, const FormatArgumentCString& argument)
{
    ReplaceIndex(options, text, index, argument);
}

void ReplaceErased(const FormatOptions& options, String& text, int32_t index, const FormatArgument& argument)
{
    ReplaceIndex(options, text, index, argument);
}

// Indexes are a single digit, so arguments after the tenth can never be reached from a pattern.
CString FormatErasedArguments(const FormatOptions& options, const CString& pattern,
                              const FormatArgumentCString* arguments, int32_t count)
{
    return FormatPattern(options, pattern, arguments, count);
}

String FormatErasedArguments(const FormatOptions& options, const String& pattern, const FormatArgument* arguments,
                             int32_t count)
{
    return FormatPattern(options, pattern, arguments, count);
}

// --- narrow values ---------------------------------------------------------------------

template <>
CString FormatValueCString<int>(const FormatOptions& options, const int& value, const CString& format)
{
    const Specifier specifier = ReadSpecifier(format, 'd');
    // Narrow hexadecimal shows the bit pattern instead of a sign: -1 gives "ffffffff".
    if (specifier.m_Letter == 'x')
        return IntegerText<CString>(options, false, static_cast<uint32_t>(value), specifier);
    return IntegerText<CString>(options, value < 0, Magnitude(value), specifier);
}

template <>
CString FormatValueCString<unsigned int>(const FormatOptions& options, const unsigned int& value,
                                         const CString& format)
{
    // Unsigned values keep their own magnitude: 4000000000 is not negative.
    return IntegerText<CString>(options, false, value, ReadSpecifier(format, 'd'));
}

template <>
CString FormatValueCString<float>(const FormatOptions& options, const float& value, const CString& format)
{
    // Widening is exact, so a high precision reveals the float's real value: 0.1f with "f10" gives
    // "0.1000000015".
    return FloatText<CString>(options, static_cast<double>(value), ReadSpecifier(format, 'f'));
}

template <>
CString FormatValueCString<double>(const FormatOptions& options, const double& value, const CString& format)
{
    return FloatText<CString>(options, value, ReadSpecifier(format, 'f'));
}

template <>
CString FormatValueCString<void*>(const FormatOptions&, void* const& value, const CString&)
{
    char text[40];
    VN::StdC::Snprintf(text, sizeof text, "0x%08p", value);
    return CString(text);
}

template <>
CString FormatValueCString<const char*>(const FormatOptions&, const char* const& value, const CString&)
{
    // A null pointer formats as empty text and is tested before a string is built from it.
    return value ? CString(value) : CString();
}

template <>
CString FormatValueCString<char*>(const FormatOptions&, char* const& value, const CString&)
{
    return value ? CString(value) : CString();
}

template <>
CString FormatValueCString<CString>(const FormatOptions&, const CString& value, const CString&)
{
    return value;
}

template <>
CString FormatValueCString<Symbol>(const FormatOptions&, const Symbol& value, const CString&)
{
    return CString(value.c_str());
}

// --- wide values -------------------------------------------------------------------------

template <>
String FormatValue<int>(const FormatOptions& options, const int& value, const String& format)
{
    // Unlike the narrow version, hexadecimal keeps the sign here: -255 with "x" gives "-ff".
    return IntegerText<String>(options, value < 0, Magnitude(value), ReadSpecifier(format, 'd'));
}

template <>
String FormatValue<float>(const FormatOptions& options, const float& value, const String& format)
{
    return FloatText<String>(options, static_cast<double>(value), ReadSpecifier(format, 'f'));
}

template <>
String FormatValue<double>(const FormatOptions& options, const double& value, const String& format)
{
    return FloatText<String>(options, value, ReadSpecifier(format, 'f'));
}

template <>
String FormatValue<String>(const FormatOptions&, const String& value, const String&)
{
    // Strings are inserted whole; a specifier after the colon has no effect on them.
    return value;
}

template <>
String FormatValue<const wchar_t*>(const FormatOptions&, const wchar_t* const& value, const String&)
{
    return value ? String(value) : String();
}

template <>
String FormatValue<wchar_t*>(const FormatOptions&, wchar_t* const& value, const String&)
{
    return value ? String(value) : String();
}

template <>
String FormatValue<const char*>(const FormatOptions&, const char* const& value, const String&)
{
    return StringFromCString(value);
}

template <>
String FormatValue<char*>(const FormatOptions&, char* const& value, const String&)
{
    return StringFromCString(static_cast<const char*>(value));
}

} // namespace internal

} // namespace qf
