// The bridge's text conversions between the SDK's UTF-8 and the game's wide
// strings.
#pragma once

#include "qf/String.h"

#include <string>

namespace qf::zorb {

inline std::wstring WideFromUtf8(const std::string& text)
{
    const String wide = StringFromCString(CString(text.c_str(), text.size()));
    return std::wstring(wide.data(), wide.size());
}

inline std::string Utf8FromWide(const std::wstring& text)
{
    const CString narrow = StringToCString(String(text.c_str(), text.size()));
    return std::string(narrow.data(), narrow.size());
}

inline std::string Utf8FromString(const String& text)
{
    const CString narrow = StringToCString(text);
    return std::string(narrow.data(), narrow.size());
}

} // namespace qf::zorb
