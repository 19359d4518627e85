// Text from a pattern with numbered placeholders: "{0}" to "{9}", optionally
// with a specifier as in "{0:d3}" or "{1:n}", replaced by the text of values.
// Narrow patterns give narrow text, wide patterns wide text; numbers follow
// the FormatOptions (which the locale fills with its separators).
#pragma once

#include "qf/String.h"

#include <cstdint>
#include <type_traits>

namespace qf {

class Symbol;

class FormatOptions {
public:
    constexpr FormatOptions() = default;

    // Character codes, except the group size (digits per group; 0 disables grouping).
    int32_t m_DecimalSeparator = '.';
    int32_t m_GroupSeparator = ',';
    int32_t m_GroupSize = 3;
    int32_t m_HourMinuteSeparator = ':';
    int32_t m_MinuteSecondSeparator = ':';
    int32_t m_SecondMillisecondSeparator = '.';

    // The options of the overloads without options; set by the locale at start-up.
    static FormatOptions Default;
};

namespace internal {

// Where the next placeholder of one index is: the position of its '{' (-1
// when there is none), its length through the '}', and its specifier (the
// text between ':' and '}', empty without one).
struct FormatReplacePositionCString {
    int32_t m_Position = -1;
    uint32_t m_Length = 0;
    CString m_Format;
};

struct FormatReplacePosition {
    int32_t m_Position = -1;
    uint32_t m_Length = 0;
    String m_Format;
};

// The next placeholder of `index` (0-9) at or after `start`.
FormatReplacePosition GetReplacePosition(const String& text, int32_t index, int32_t start);
FormatReplacePositionCString GetReplacePositionCString(const CString& text, int32_t index, int32_t start);

// The text of one value for one specifier. Specialised per value kind; a
// kind without a specialisation does not link.
template <class T>
CString FormatValueCString(const FormatOptions& options, const T& value, const CString& format);
template <class T>
String FormatValue(const FormatOptions& options, const T& value, const String& format);

// Narrow text: integers ("d", "x" for the 32-bit bits, "n" grouped; digits
// after the letter give a minimum digit count), floats ("f" or "n"; digits
// give the precision, 2 by default), "0x" and eight or more hexadecimal
// digits for pointers, strings and symbols as they are.
template <> CString FormatValueCString<int>(const FormatOptions&, const int&, const CString&);
template <> CString FormatValueCString<unsigned int>(const FormatOptions&, const unsigned int&, const CString&);
template <> CString FormatValueCString<float>(const FormatOptions&, const float&, const CString&);
template <> CString FormatValueCString<double>(const FormatOptions&, const double&, const CString&);
template <> CString FormatValueCString<void*>(const FormatOptions&, void* const&, const CString&);
template <> CString FormatValueCString<const char*>(const FormatOptions&, const char* const&, const CString&);
template <> CString FormatValueCString<char*>(const FormatOptions&, char* const&, const CString&);
template <> CString FormatValueCString<CString>(const FormatOptions&, const CString&, const CString&);
template <> CString FormatValueCString<Symbol>(const FormatOptions&, const Symbol&, const CString&);

// Wide text: integers ("x" gives a sign and the magnitude in hexadecimal),
// floats, wide strings as they are, narrow C strings decoded from UTF-8.
template <> String FormatValue<int>(const FormatOptions&, const int&, const String&);
template <> String FormatValue<float>(const FormatOptions&, const float&, const String&);
template <> String FormatValue<double>(const FormatOptions&, const double&, const String&);
template <> String FormatValue<String>(const FormatOptions&, const String&, const String&);
template <> String FormatValue<const wchar_t*>(const FormatOptions&, const wchar_t* const&, const String&);
template <> String FormatValue<wchar_t*>(const FormatOptions&, wchar_t* const&, const String&);
template <> String FormatValue<const char*>(const FormatOptions&, const char* const&, const String&);
template <> String FormatValue<char*>(const FormatOptions&, char* const&, const String&);

// One value behind a type-erased pointer, so that the replacement loops live
// in one place. Arrays are formatted as pointers to their first element.
template <class T>
CString FormatErasedCString(const FormatOptions& options, const void* value, const CString& format)
{
    return FormatValueCString<std::decay_t<const T>>(options, *static_cast<const T*>(value), format);
}

template <class T>
String FormatErased(const FormatOptions& options, const void* value, const String& format)
{
    return FormatValue<std::decay_t<const T>>(options, *static_cast<const T*>(value), format);
}

struct FormatArgumentCString {
    const void* m_Value;
    CString (*m_Format)(const FormatOptions&, const void*, const CString&);
};

struct FormatArgument {
    const void* m_Value;
    String (*m_Format)(const FormatOptions&, const void*, const String&);
};

void ReplaceErased(const FormatOptions& options, CString& text, int32_t index, const FormatArgumentCString& argument);
void ReplaceErased(const FormatOptions& options, String& text, int32_t index, const FormatArgument& argument);
CString FormatErasedArguments(const FormatOptions& options, const CString& pattern,
                              const FormatArgumentCString* arguments, int32_t count);
String FormatErasedArguments(const FormatOptions& options, const String& pattern, const FormatArgument* arguments,
                             int32_t count);

// Replaces every placeholder of `index` in `text`, in place, searching on
// after each inserted value (so a value is never rescanned for its own index).
template <class T>
void Replace(const FormatOptions& options, CString& text, int32_t index, const T& value)
{
    ReplaceErased(options, text, index, FormatArgumentCString{ &value, &FormatErasedCString<T> });
}

template <class T>
void Replace(const FormatOptions& options, String& text, int32_t index, const T& value)
{
    ReplaceErased(options, text, index, FormatArgument{ &value, &FormatErased<T> });
}

} // namespace internal

// A copy of the pattern with placeholder i replaced by the i-th value. The
// pattern is read once: text inside inserted values is never taken for a
// placeholder, and placeholders without a value stay as written.
template <class... Args>
CString Format(const FormatOptions& options, const CString& pattern, const Args&... args)
{
    static_assert(sizeof...(Args) >= 1 && sizeof...(Args) <= 10, "placeholders are numbered 0 to 9");
    const internal::FormatArgumentCString arguments[] = { { &args, &internal::FormatErasedCString<Args> }... };
    return internal::FormatErasedArguments(options, pattern, arguments, static_cast<int32_t>(sizeof...(Args)));
}

template <class... Args>
String Format(const FormatOptions& options, const String& pattern, const Args&... args)
{
    static_assert(sizeof...(Args) >= 1 && sizeof...(Args) <= 10, "placeholders are numbered 0 to 9");
    const internal::FormatArgument arguments[] = { { &args, &internal::FormatErased<Args> }... };
    return internal::FormatErasedArguments(options, pattern, arguments, static_cast<int32_t>(sizeof...(Args)));
}

template <class... Args>
CString Format(const CString& pattern, const Args&... args)
{
    return Format(FormatOptions::Default, pattern, args...);
}

template <class... Args>
String Format(const String& pattern, const Args&... args)
{
    return Format(FormatOptions::Default, pattern, args...);
}

} // namespace qf
