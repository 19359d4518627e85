// The engine's two string kinds and the UTF-8 conversions between them.
// Narrow strings (CString) hold UTF-8 bytes: paths, keys, log lines, file
// text. Wide strings (String) hold one code point per 32-bit character: all
// text shown to the player.
#pragma once

#include "qf/vnstl.h"

#include <cstddef>
#include <iosfwd>

namespace qf {

using CString = vnstl::basic_string<char, CStringVNSTLAllocator>;
using String = vnstl::basic_string<wchar_t, StringVNSTLAllocator>;

static_assert(sizeof(wchar_t) == 4, "wide strings hold 32-bit code points");

// Decodes every byte of `text` (its size, not its first NUL).
String StringFromCString(const CString& text);
// Decodes up to the first NUL; null gives the empty string.
String StringFromCString(const char* text);
// UTF-8 of a wide string, allocated once at its exact size.
CString StringToCString(const String& text);
// Bytes the UTF-8 form of `text` takes.
size_t StringGetSizeUTF8(const String& text);

// Decodes `count` bytes and appends the code points to `out`; count < 1 appends nothing.
template <class BytePointer>
void UTF8ToWChar(BytePointer bytes, int count, String& out);

// Encodes [first, last) into `out` and returns the pointer past the last byte
// written (no NUL is added).
char* WcharToUTF8(const wchar_t* first, const wchar_t* last, char* out);
// Encodes [first, last) and appends to `out`.
void WcharToUTF8(const wchar_t* first, const wchar_t* last, CString& out);

// Bytes one code point takes in UTF-8 (0 for values at or above 0x110000).
size_t UTF8SizeOf(wchar_t c);

std::ostream& operator<<(std::ostream& stream, const CString& text);
std::ostream& operator<<(std::ostream& stream, const String& text);
std::ostream& operator<<(std::ostream& stream, const wchar_t* text);

} // namespace qf
