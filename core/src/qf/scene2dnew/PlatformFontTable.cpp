// Reading the platform-font table and opening the faces it names.
#include "qf/scene2dnew/PlatformFontTable.h"

#include "platform/linux/freetype/FreeTypeFace.h"
#include "qf/IInputStream.h"
#include "qf/VFS.h"

#include <map>

namespace qf {

namespace {

// Carriage returns count as blanks because Parse splits at line feeds only, which leaves one at
// the end of each line of a CRLF file. For text that is all blanks the first loop runs up to the
// end and the result is empty.
CString PlatformFontTrim(const CString& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t' || text[first] == '\r'))
        ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t' || text[last - 1] == '\r'))
        --last;
    return text.substr(first, last - first);
}

} // namespace

PlatformFontTable PlatformFontTable::Parse(const CString& text)
{
    PlatformFontTable table;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line feed ends at the end of the text; start then passes the size
        // and the loop stops.
        if (end == CString::npos)
            end = text.size();
        const CString line = PlatformFontTrim(text.substr(start, end - start));
        start = end + 1;
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == CString::npos)
            continue;
        const CString name = PlatformFontTrim(line.substr(0, equals));
        if (name.empty())
            continue;
        std::vector<CString> files;
        // Only the first equals sign divides the line, so a file name may contain one.
        const CString list = line.substr(equals + 1);
        size_t from = 0;
        // The bound is inclusive so that an empty list or a trailing comma gives one more, empty
        // piece, which is dropped. A name with no files is still stored: it hides earlier lines of
        // that name, and OpenFace returns null for it.
        while (from <= list.size()) {
            size_t comma = list.find(',', from);
            if (comma == CString::npos)
                comma = list.size();
            const CString file = PlatformFontTrim(list.substr(from, comma - from));
            if (!file.empty())
                files.push_back(file);
            from = comma + 1;
        }
        table.m_Entries.emplace_back(name, std::move(files));
    }
    return table;
}

// The pointer leads into this table's own entries, so it must not outlive the table.
const std::vector<CString>* PlatformFontTable::Find(const CString& name) const
{
    // The last line of a name decides, as a later setting overrides.
    for (auto entry = m_Entries.rbegin(); entry != m_Entries.rend(); ++entry)
        if (entry->first == name)
            return &entry->second;
    return nullptr;
}

std::shared_ptr<FreeTypeFace> PlatformFontTable::OpenFace(IFileSystem& fileSystem, const CString& name) const
{
    // The faces are kept for the whole process under their full path, and a path found here is not
    // read from the file system again.
    static std::map<CString, std::shared_ptr<FreeTypeFace>> s_Faces;
    const std::vector<CString>* files = Find(name);
    if (!files)
        return nullptr;
    for (const CString& file : *files) {
        const CString path = CString(kFontFolder) + file;
        auto known = s_Faces.find(path);
        if (known != s_Faces.end())
            return known->second;
        std::unique_ptr<IInputStream> stream = fileSystem.OpenInputStream(path);
        // Files that fail are not remembered. With "a.ttf, b.ttf" and no a.ttf, each call tries
        // a.ttf again before it takes b.ttf from the map.
        if (!stream)
            continue;
        std::shared_ptr<FreeTypeFace> face = FreeTypeFace::Open(*stream);
        if (!face)
            continue;
        s_Faces[path] = face;
        return face;
    }
    return nullptr;
}

const PlatformFontTable& PlatformFontTable::GetPublished()
{
    static PlatformFontTable s_Table;
    // Set only after the file has been read, so a call made before the content is mounted gets an
    // empty table and a later one tries again.
    static bool s_Loaded = false;
    if (s_Loaded)
        return s_Table;
    VFS* vfs = VFS::GetVFS();
    if (!vfs)
        return s_Table;
    std::unique_ptr<IInputStream> stream = vfs->OpenInputStream(kTablePath);
    if (!stream)
        return s_Table;
    const ByteVector bytes = stream->Read();
    // The length is passed along because the bytes need not end in a zero.
    s_Table = Parse(CString(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    s_Loaded = true;
    return s_Table;
}

} // namespace qf
