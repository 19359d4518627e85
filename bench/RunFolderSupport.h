// The folders a benchmark over a save mounts: this build's published content,
// and save and temporary folders of its own in the run's folder.
#pragma once

#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "savegame/SaveGame.h"

#include <filesystem>
#include <memory>
#include <string>

namespace zt::bench {

// Mounts "/published", "/savegames" and "/tmp" (the last two made under
// `folder`) and opens the save file there anew. False when it cannot.
inline bool MountRunFolder(const std::string& folder)
{
    for (const char* sub : {"savegames", "tmp"})
        std::filesystem::create_directories(folder + "/" + sub);
    auto posix = std::make_shared<qf::PosixFileSystem>();
    qf::VFS* vfs = qf::VFS::GetVFS();
    vfs->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
    vfs->Mount(posix, qf::CString((folder + "/savegames").c_str()), "/savegames");
    vfs->Mount(posix, qf::CString((folder + "/tmp").c_str()), "/tmp");
    return qf::app::SaveGame::ReopenSafeSaveFile();
}

} // namespace zt::bench
