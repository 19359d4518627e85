// One line per content file that does not load.
#include "qf/UnloadableFileReport.h"

#include "qf/IFileSystem.h"
#include "qf/LogBuffer.h"
#include "qf/VFS.h"

#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <utility>

namespace qf {

bool ReportUnloadableFile(log::LogBuffer& channel, const char* kind, VFS& vfs, const CString& path,
                          const char* fault)
{
    // Never destroyed: loads may still fail while the process shuts down.
    static std::mutex* s_Lock = new std::mutex;
    static std::set<std::string>* s_Reported = new std::set<std::string>;
    IFileSystem::FileInfo info;
    vfs.GetFileInfo(path, info);
    std::string key = std::string(kind) + '\n' + path.c_str() + '\n' + fault + '\n' + std::to_string(info.m_Size) +
                      '\n' + std::to_string(info.m_Modified.GetSeconds());
    {
        std::lock_guard<std::mutex> hold(*s_Lock);
        if (!s_Reported->insert(std::move(key)).second)
            return false;
    }
    std::ostream& stream = channel.GetStream();
    stream << kind << ' ' << path.c_str() << " does not load: " << fault << '\n';
    stream.flush();
    return true;
}

} // namespace qf
