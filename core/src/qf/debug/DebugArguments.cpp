// Reading the developer settings file.
#include "qf/debug/DebugArguments.h"

#include "qf/IInputStream.h"
#include "qf/VFS.h"

#include <memory>
#include <string>

namespace qf {
namespace debug {

namespace {

std::string_view DebugArgumentsTrim(std::string_view text)
{
    const char* const blanks = " \t\r\f\v";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

} // namespace

bool DebugArguments::ProcessFile(const CString& path)
{
    VFS* vfs = VFS::GetVFS();
    std::unique_ptr<IInputStream> in = vfs ? vfs->OpenInputStream(path) : nullptr;
    if (!in)
        return false;
    m_Loaded = true;
    std::string text(kMaxFileBytes, '\0');
    size_t filled = 0;
    while (filled < text.size()) {
        const int read = in->Read(text.data() + filled, int(text.size() - filled));
        if (read <= 0)
            break;
        filled += size_t(read);
    }
    text.resize(filled);
    ProcessString(text);
    return true;
}

void DebugArguments::ProcessString(std::string_view text)
{
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        const size_t comment = line.find('#');
        if (comment != std::string_view::npos)
            line = line.substr(0, comment);
        const size_t equals = line.find('=');
        const std::string_view key = DebugArgumentsTrim(line.substr(0, equals));
        if (key.empty())
            continue;
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view("true") : DebugArgumentsTrim(line.substr(equals + 1));
        m_Values[CString(key)] = CString(value);
    }
}

bool DebugArguments::GetValueForKey(CString& value, const CString& key) const
{
    const auto found = m_Values.find(key);
    if (found == m_Values.end())
        return false;
    value = found->second;
    return true;
}

} // namespace debug
} // namespace qf
