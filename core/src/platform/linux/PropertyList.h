// The application's property list: the values the application declares about
// itself (version, identifier, notification types, launch image), read from
// a small text file of the content.
#pragma once

#include "qf/String.h"

#include <map>

namespace qf {

class PropertyList {
public:
    // One "key=value" per line. Blank lines, lines starting with "#" and
    // lines without "=" are skipped; key and value are trimmed of spaces and
    // tabs; a later line wins over an earlier one with the same key.
    void Parse(const CString& text);
    // False, leaving the list empty, when the file cannot be read.
    bool Load(const CString& path);

    // Adds the entry, or replaces the value of an existing key.
    void Set(const CString& key, const CString& value) { m_Values[key] = value; }

    // Null when the key is absent.
    const CString* Find(const CString& key) const;

private:
    std::map<CString, CString> m_Values;
};

} // namespace qf
