// The existence questions every file system answers through GetFileInfo.
#include "qf/IFileSystem.h"

namespace qf {

bool IFileSystem::Exists(const CString& path)
{
    FileInfo info;
    return GetFileInfo(path, info);
}

bool IFileSystem::FileExists(const CString& path)
{
    FileInfo info;
    // The order matters: info is read only after GetFileInfo has succeeded, so a path that does
    // not exist is neither a file nor a directory.
    return GetFileInfo(path, info) && !info.m_IsDirectory;
}

bool IFileSystem::DirectoryExists(const CString& path)
{
    FileInfo info;
    return GetFileInfo(path, info) && info.m_IsDirectory;
}

std::unique_ptr<IOutputStream> IFileSystem::OpenOwnerOnlyOutputStream(const CString&)
{
    // Refuses instead of falling back to OpenOutputStream, which makes no promise about who else
    // may open the file.
    return nullptr;
}

bool IFileSystem::Rename(const CString&, const CString&)
{
    return false;
}

bool IFileSystem::Sync(const CString&)
{
    return false;
}

} // namespace qf
