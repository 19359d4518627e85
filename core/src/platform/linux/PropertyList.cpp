// Parsing the application's property list.
#include "platform/linux/PropertyList.h"

#include <cstdio>

namespace qf {

namespace {

// Turns "key=value" text into a map and looks values up in it. Load reads the whole file into
// memory and passes it to Parse, which replaces the old entries instead of merging with them. Find
// then hands out a pointer into the map.
CString Trim(const CString& text)
{
    // Counting "\r" as blank lets lines that end in "\r\n" parse like the others.
    size_t first = text.find_first_not_of(" \t\r");
    if (first == CString::npos)
        return CString();
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

void PropertyList::Parse(const CString& text)
{
    m_Values.clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == CString::npos)
            end = text.size();
        CString line = Trim(text.substr(start, end - start));
        // On a last line without a newline this passes the end of the text, which stops the loop.
        start = end + 1;
        // The first "=" splits the line, so "Formula=a=b" gives the value "a=b".
        size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == CString::npos)
            continue;
        CString key = Trim(line.substr(0, equals));
        if (!key.empty())
            m_Values[key] = Trim(line.substr(equals + 1));
    }
}

bool PropertyList::Load(const CString& path)
{
    m_Values.clear();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    CString text;
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, count);
    std::fclose(file);
    Parse(text);
    return true;
}

const CString* PropertyList::Find(const CString& key) const
{
    auto it = m_Values.find(key);
    return it == m_Values.end() ? nullptr : &it->second;
}

} // namespace qf
