// The program's end as the machine ends it: a running engine, told to stop
// by a signal once the lot plays, ends through the game's own termination;
// while it runs, the software GL driver draws on the game's thread and keeps
// no rasteriser threads, whose late writes into a frame's freed fence
// corrupted the heap at the program's exit.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "SeededSave.h"
#include "TestSupport.h"

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A guard against a hang only: the waits below end on states.
constexpr auto kProgramExitGuard = std::chrono::minutes(5);

// The engine started headless on a fresh root with its back-end, its output
// in a log file; killed when the test ends early.
class ProgramExitRun {
public:
    ProgramExitRun(const std::string& dir, const std::string& backend) : m_LogPath(dir + "/log.txt")
    {
        const std::vector<std::string> args = {ZT_ENGINE_PATH, "--headless", "--seconds", "3600", "--root",
                                               dir + "/root", "--property", "RuckusServerURL=" + backend,
                                               "--property", "ZORBDirectorDev=" + backend};
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, m_LogPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&m_Pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ProgramExitRun()
    {
        if (m_Pid > 0) {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
    }
    ProgramExitRun(const ProgramExitRun&) = delete;
    ProgramExitRun& operator=(const ProgramExitRun&) = delete;

    pid_t GetPid() const { return m_Pid; }
    std::string Log() const { return zt::ReadFile(m_LogPath); }

    // Until every line is in the log; false when the program ended first.
    bool WaitForLines(const std::vector<std::string>& lines) const
    {
        const auto deadline = std::chrono::steady_clock::now() + kProgramExitGuard;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string log = Log();
            bool all = true;
            for (const std::string& line : lines)
                all = all && log.find(line) != std::string::npos;
            if (all)
                return true;
            if (m_Pid <= 0 || waitpid(m_Pid, nullptr, WNOHANG) != 0)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The names of the program's threads now.
    std::vector<std::string> ThreadNames() const
    {
        std::vector<std::string> names;
        const std::string tasks = "/proc/" + std::to_string(m_Pid) + "/task";
        if (DIR* folder = opendir(tasks.c_str())) {
            while (const dirent* entry = readdir(folder)) {
                if (entry->d_name[0] == '.')
                    continue;
                std::string name = zt::ReadFile(tasks + "/" + entry->d_name + "/comm");
                if (!name.empty() && name.back() == '\n')
                    name.pop_back();
                names.push_back(name);
            }
            closedir(folder);
        }
        return names;
    }

    // Sends `signal` and waits for the end, within the guard; the exit
    // status, or -1 when the program did not exit by itself.
    int EndWith(int signal)
    {
        kill(m_Pid, signal);
        const auto deadline = std::chrono::steady_clock::now() + kProgramExitGuard;
        int status = 0;
        while (waitpid(m_Pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        m_Pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::string m_LogPath;
    pid_t m_Pid = -1;
};

} // namespace

TEST(ProgramExit, TheSoftwareRasteriserKeepsNoThreadsOfItsOwn)
{
    zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
    ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
    // Not this process's own setting: the engine chooses for itself.
    ProgramExitRun run(zt::MakeTempDir("rasteriser"), services.GetBaseURL());
    ASSERT_GT(run.GetPid(), 0);
    // Frames are drawn once the splash has gone.
    ASSERT_TRUE(run.WaitForLines({"Splash screen hidden"})) << run.Log();
    for (const std::string& name : run.ThreadNames())
        EXPECT_EQ(name.rfind("llvmpipe", 0), std::string::npos) << name;
}

TEST(ProgramExit, ASigtermOnceTheLotPlaysEndsThroughTheGamesOwnTermination)
{
    zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
    ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
    const std::string dir = zt::MakeTempDir("sigterm");
    ASSERT_TRUE(zt::SeedRunningGame(ZT_PUBLISHED_CONTENT_DIR, dir + "/root")) << "no running game was written";
    ProgramExitRun run(dir, services.GetBaseURL());
    ASSERT_GT(run.GetPid(), 0);
    ASSERT_TRUE(run.WaitForLines({"SceneGame: state 6", "Time: synchronised"})) << run.Log();
    EXPECT_EQ(run.EndWith(SIGTERM), 0) << run.Log();
    const std::string log = run.Log();
    EXPECT_NE(log.find("Frames presented: "), std::string::npos) << log;
    // The game's own deactivation ran on the way out: it schedules the
    // reminders of a player who has left.
    EXPECT_NE(log.find("Scheduling local notification: {name=ZEBSMISSYOU"), std::string::npos) << log;
}
