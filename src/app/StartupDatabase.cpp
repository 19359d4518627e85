// The check of a start-up database's presence.
#include "app/StartupDatabase.h"

#include "qf/IFileSystem.h"
#include "qf/LogBuffer.h"
#include "qf/VFS.h"

namespace qf::app {

// Looks the path up in the virtual file system; a missing file system, a failed lookup and a
// directory all end in the same logged false.
bool CheckStartupDatabase(const CString& path)
{
    VFS* vfs = VFS::GetVFS();
    IFileSystem::FileInfo info;
    if (vfs != nullptr && vfs->GetFileInfo(path, info) && !info.m_IsDirectory) {
        return true;
    }
    log::error.GetStream() << "Start-up database missing: " << path << "\n";
    return false;
}

} // namespace qf::app
