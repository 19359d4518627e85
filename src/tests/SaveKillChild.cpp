// The program that the save crash test starts again and again: it opens the
// save in the documents root it is given (or makes a new game), then counts,
// earns a coin and saves in a loop, reporting each completed save, until it
// is killed, possibly at a chosen call of its first save.
//
// It loads the game definitions of the published content before the save.
//
// Usage: save_kill_child --root DIR [--large] [--kill-at K] [--saves N] [--no-save]
// Prints "new game" when nothing was listed, then "loaded C M" (the counter
// "kill_test" and the money), then "saved C" after every save that completed.
// Exit status: 0 after N saves or with --no-save, 3 when the first save ended
// before call K, 4 when a save with --kill-at failed, 2 on bad use.
#include "LargeTown.h"
#include "savegame/GameDefinitions.h"
#include "savegame/SaveGame.h"

#include "FailingFileSystem.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using qf::app::SaveGame;
using zt::FailingFileSystem;

struct ChildOptions {
    std::string m_Root;
    bool m_Large = false;
    int m_KillAt = 0;
    long m_Saves = -1;
    bool m_NoSave = false;
};

bool ParseChildOptions(int argc, char** argv, ChildOptions& options)
{
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        const bool hasValue = index + 1 < argc;
        if (argument == "--root" && hasValue)
            options.m_Root = argv[++index];
        else if (argument == "--large")
            options.m_Large = true;
        else if (argument == "--kill-at" && hasValue)
            options.m_KillAt = std::atoi(argv[++index]);
        else if (argument == "--saves" && hasValue)
            options.m_Saves = std::atol(argv[++index]);
        else if (argument == "--no-save")
            options.m_NoSave = true;
        else
            return false;
    }
    return !options.m_Root.empty() && options.m_KillAt >= 0;
}

void Report(const std::string& line)
{
    // One write per line, so the reader never sees half a line from a
    // process killed mid-report.
    const std::string text = line + "\n";
    if (write(STDOUT_FILENO, text.data(), text.size()) != ssize_t(text.size()))
        _exit(5);
}

} // namespace

int main(int argc, char** argv)
{
    ChildOptions options;
    if (!ParseChildOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s --root DIR [--large] [--kill-at K] [--saves N] [--no-save]\n", argv[0]);
        return 2;
    }
    for (const char* folder : {"savegames", "updates", "tmp"})
        std::filesystem::create_directories(options.m_Root + "/" + folder);
    auto posix = std::make_shared<qf::PosixFileSystem>();
    auto saveFiles = std::make_shared<FailingFileSystem>(posix);
    qf::VFS* vfs = qf::VFS::GetVFS();
    vfs->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
    if (options.m_KillAt > 0)
        vfs->Mount(saveFiles, qf::CString((options.m_Root + "/savegames").c_str()), "/savegames");
    else
        vfs->Mount(posix, qf::CString((options.m_Root + "/savegames").c_str()), "/savegames");
    vfs->Mount(posix, qf::CString((options.m_Root + "/updates").c_str()), "/updates");
    vfs->Mount(posix, qf::CString((options.m_Root + "/tmp").c_str()), "/tmp");
    std::srand(unsigned(std::time(nullptr)) ^ unsigned(getpid()));
    qf::app::CreateGameDefinitions();

    SaveGame::SaveGameList saves = SaveGame::LoadSaveGames();
    std::shared_ptr<SaveGame> game;
    if (!saves.empty()) {
        game = saves.front();
    } else {
        Report("new game");
        game = std::make_shared<SaveGame>();
        if (!game->IsLoaded()) {
            std::fprintf(stderr, "the new-game template did not load\n");
            return 1;
        }
        if (options.m_Large && !zt::BuildLargeTown(game->GetDatabase())) {
            std::fprintf(stderr, "the large town could not be built\n");
            return 1;
        }
    }
    const int loaded = game->GetPlayerData().Get<int32_t>("kill_test", 0);
    Report("loaded " + std::to_string(loaded) + " " + std::to_string(game->GetMoney()));
    if (options.m_NoSave)
        return 0;

    if (options.m_KillAt > 0) {
        using Operation = FailingFileSystem::Operation;
        saveFiles->KillBeforeCall({Operation::Open, Operation::Write, Operation::Flush, Operation::Close,
                                   Operation::Sync, Operation::Delete, Operation::Rename},
                                  options.m_KillAt);
    }
    for (long done = 0; options.m_Saves < 0 || done < options.m_Saves;) {
        const int counter = game->IncrementCounter("kill_test");
        game->AdjustMoneyNoTelemetry(1);
        const bool saved = game->Save();
        if (saved) {
            Report("saved " + std::to_string(counter));
            ++done;
        }
        if (options.m_KillAt > 0)
            return saved ? 3 : 4;
    }
    return 0;
}
