// Writes the seeded saves of the game tests (SeededSave.h).
#include "SeededSave.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "savegame/GameDefinitions.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace zt {

bool WriteSeededSave(const std::string& published, const std::string& documents,
                     qf::app::SaveGame::ExistenceState state)
{
    const std::string savegames = documents + "/savegames";
    const std::string scratch = documents + "/seed-tmp";
    std::error_code error;
    std::filesystem::create_directories(savegames, error);
    std::filesystem::create_directories(scratch, error);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        qf::VFS* vfs = qf::VFS::GetVFS();
        auto posix = std::make_shared<qf::PosixFileSystem>();
        vfs->Mount(posix, qf::CString(published.c_str()), "/published");
        vfs->Mount(posix, qf::CString(savegames.c_str()), "/savegames");
        vfs->Mount(posix, qf::CString(scratch.c_str()), "/tmp");
        bool made = qf::app::SaveGame::ReopenSafeSaveFile();
        if (made) {
            // As the game makes a new game: over its definitions, which give
            // the new game its goals' order.
            qf::app::CreateGameDefinitions();
            qf::app::SaveGame save;
            save.SetExistence(state);
            made = save.IsLoaded() && save.GetExistence() == state && save.Save();
        }
        // Without the exit handlers, which would take the caller's folders.
        _exit(made ? 0 : 1);
    }
    int status = 0;
    const bool written = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::filesystem::remove_all(scratch, error);
    return written;
}

bool SeedRunningGame(const std::string& published, const std::string& root)
{
    return WriteSeededSave(published, root + "/documents", qf::app::SaveGame::kGameRunning);
}

} // namespace zt
