// Developer settings read from a small text file: one entry a line, a key
// with an optional "=" and value ("true" without one), "#" starting a
// comment that runs to the end of the line.
#pragma once

#include "qf/String.h"

#include <cstddef>
#include <map>
#include <string_view>

namespace qf {
namespace debug {

class DebugArguments {
public:
    // Only this much of a file is read; the rest is ignored.
    static constexpr size_t kMaxFileBytes = 10240;

    // When the file (a path of the virtual file system) opens: marks the
    // arguments loaded and reads the file's first kMaxFileBytes bytes.
    // False, changing nothing, when it does not open.
    bool ProcessFile(const CString& path);
    // Adds the entries of `text`; an entry repeated later replaces the
    // earlier value. Keys and values are trimmed of blanks; a line without
    // a key adds nothing.
    void ProcessString(std::string_view text);

    // True, with the value, when the key was given.
    bool GetValueForKey(CString& value, const CString& key) const;
    // A file was read.
    bool IsLoaded() const { return m_Loaded; }
    size_t GetCount() const { return m_Values.size(); }

private:
    std::map<CString, CString> m_Values;
    bool m_Loaded = false;
};

} // namespace debug
} // namespace qf
