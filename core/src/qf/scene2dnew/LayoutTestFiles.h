// Test support for layouts: the databases of LayoutTestSupport.h saved in
// the test process's own folder, shown in the virtual file system.
#pragma once

#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutTestSupport.h"

#include "TestSupport.h"

#include <memory>
#include <string>

namespace qf::scene2d_new::layouts {

// The folder tests write their databases to, shown at "/layouttest".
inline const char* LayoutTestFolder()
{
    static const std::string s_Folder = [] {
        const std::string folder = zt::MakeTempDir("layouts");
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), folder.c_str(), "/layouttest");
        return folder;
    }();
    return s_Folder.c_str();
}

// Saves the database as `name` in the test folder; returns its virtual path.
inline CString LayoutTestSave(serialization::Database& database, const std::string& name)
{
    const std::string folder = LayoutTestFolder();
    zt::WriteFile(folder + "/" + name, LayoutTestImage(database));
    const CString path(("/layouttest/" + name).c_str());
    // A test that cleared the file system's mounts leaves the folder unshown
    // for the tests after it: show it again, now that the file is in it.
    IFileSystem::FileInfo info;
    if (!VFS::GetVFS()->GetFileInfo(path, info))
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), folder.c_str(), "/layouttest");
    return path;
}

} // namespace qf::scene2d_new::layouts
