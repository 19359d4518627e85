// Runs the seeding program for the game tests (SeededSave.h).
#include "SeededSave.h"

#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Each Seed function turns a root and a fixed state name into one call of WriteSeededSave, which
// runs the seeding program and blocks until it exits. The state is only a string here; the program
// matches it against its own table.
extern char** environ;

namespace zt {

bool WriteSeededSave(const std::string& published, const std::string& documents, const char* existence)
{
    std::string program = ZT_SEED_SAVE_PROGRAM;
    // argv takes non-const char pointers, so the arguments are copied into strings that live past
    // the spawn.
    std::string publishedArg = published;
    std::string documentsArg = documents;
    std::string existenceArg = existence;
    char* argv[] = { program.data(), publishedArg.data(), documentsArg.data(), existenceArg.data(), nullptr };
    // Puts the caller's buffered output ahead of what the child prints.
    std::fflush(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    // Statuses 1 (no save written) and 2 (unknown state name) both become false, as does death by
    // a signal.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool SeedRunningGame(const std::string& published, const std::string& root)
{
    return WriteSeededSave(published, root + "/documents", "GameRunning");
}

bool SeedQuietRunningGame(const std::string& published, const std::string& root)
{
    return WriteSeededSave(published, root + "/documents", "GameRunningQuiet");
}

bool SeedRunningGamePastTutorial(const std::string& published, const std::string& root)
{
    return WriteSeededSave(published, root + "/documents", "GameRunningPastTutorial");
}

bool SeedQuietRunningGameWithTownOpen(const std::string& published, const std::string& root)
{
    return WriteSeededSave(published, root + "/documents", "GameRunningTownOpen");
}

bool SeedQuietRunningGameWithEmptyHouse(const std::string& published, const std::string& root)
{
    return WriteSeededSave(published, root + "/documents", "GameRunningTownHouse");
}

bool SeedQuietRunningGameWithSalon(const std::string& published, const std::string& root)
{
    // The name must equal a table entry exactly, or the program exits with 2.
    return WriteSeededSave(published, root + "/documents", "GameRunningTownSalon");
}

} // namespace zt
