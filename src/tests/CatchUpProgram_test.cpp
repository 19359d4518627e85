// The engine program catches its household up after time away: a first run
// on a fresh root makes and saves the new game, a second run on the same
// root, whose back-end clock stands two hours ahead, loads it, restores both
// people of the household from their saved state and brings them up to
// date, saying so in its log.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "TestSupport.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kCatchUpProgramHousehold[] = {"ZEB_PLAYER_CREATED", "ZEB_PLAYER_PARTNER"};

// The log line of a person caught up.
std::string CatchUpProgramLine(const char* zeb) { return std::string("Catch-up: ") + zeb + " caught up "; }

bool CatchUpProgramAllCaughtUp(const std::string& log)
{
    for (const char* zeb : kCatchUpProgramHousehold)
        if (log.find(CatchUpProgramLine(zeb)) == std::string::npos)
            return false;
    return true;
}

// Whether the save folder holds a generation with its marker.
bool CatchUpProgramSaved(const std::string& saveFile)
{
    std::error_code missing;
    const bool empty = std::filesystem::is_empty(saveFile + "/success", missing);
    return !missing && !empty;
}

// Runs `command` (its output going to `logFile`) until its log satisfies
// `done` or it ends by itself; a run stopped early is ended by its process
// id. The log as it stood.
std::string CatchUpProgramRunUntil(const std::string& command, const std::string& logFile,
                                   const std::function<bool(const std::string&)>& done)
{
    const std::string shell = "exec " + command + " > " + logFile + " 2>&1";
    pid_t pid = 0;
    const std::vector<std::string> args = {"/bin/sh", "-c", shell};
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0)
        return std::string();
    int status = 0;
    // The program's own --seconds bounds the wait; the log is read as it grows.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (done(zt::ReadFile(logFile))) {
            kill(pid, SIGTERM);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return zt::ReadFile(logFile);
}

} // namespace

TEST(CatchUpProgram, TwoHoursAwayCatchesUpBothOfTheHousehold)
{
    const std::string dir = zt::MakeTempDir("catch-up-run");
    const auto command = [&dir](const zt::DevServicesProcess& services, int seconds) {
        return std::string(ZT_ENGINE_PATH) + " --headless --seconds " + std::to_string(seconds) + " --root " + dir +
               "/root --property RuckusServerURL=" + services.GetBaseURL();
    };

    // The first run plays until the new game is on disk: it is saved once
    // the back-end's time is known, which a loaded machine (or a sanitized
    // build) reaches late.
    {
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        const std::string saveFile = dir + "/root/documents/savegames/savegame.ssf";
        const std::string first = CatchUpProgramRunUntil(command(services, 180), dir + "/first.txt",
                                                         [&saveFile](const std::string&) {
                                                             return CatchUpProgramSaved(saveFile);
                                                         });
        EXPECT_NE(first.find("Time: synchronised"), std::string::npos) << first;
        ASSERT_TRUE(CatchUpProgramSaved(saveFile)) << "the first run saved nothing:\n" << first;
    }

    // The second run's back-end is two hours ahead; it stops once both
    // people say they caught up.
    zt::DevServicesProcess ahead(ZDEVSERVICES_BINARY, {"--time-offset-ms", "7200000"});
    ASSERT_FALSE(ahead.GetAddress().empty()) << "the dev services did not start";
    const std::string second =
        CatchUpProgramRunUntil(command(ahead, 60), dir + "/second.txt", CatchUpProgramAllCaughtUp);
    EXPECT_NE(second.find("AppEngine: save game of slot 1 ready"), std::string::npos) << second;
    for (const char* zeb : kCatchUpProgramHousehold) {
        const size_t line = second.find(CatchUpProgramLine(zeb));
        ASSERT_NE(line, std::string::npos) << zeb << " was not caught up:\n" << second;
        // About two hours: the seconds the run took to start come on top.
        const long seconds = std::stol(second.substr(line + CatchUpProgramLine(zeb).size()));
        EXPECT_GE(seconds, 7200 - 60) << zeb;
        EXPECT_LE(seconds, 7200 + 600) << zeb;
        // From the state the first run saved: nobody is placed afresh.
        EXPECT_EQ(second.find(std::string("Zeb ") + zeb + " activated"), std::string::npos)
            << zeb << " was placed afresh, not restored:\n" << second;
    }
}
