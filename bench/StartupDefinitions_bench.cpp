// The game definitions the loading task builds at start-up (the
// application's Init and InitSingletonData over the published content)
// against plain loads of the same databases, and the headless program's cold
// start to its first frame against a bare EGL program that clears once. The definitions are built once per process, so
// each iteration builds them in a fresh child process and reports only the
// time the two parts took.
#include "app/Application.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/Platform.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Notes every database the definitions open, by its path below "/published".
class StartupRecordingFileSystem : public qf::PosixFileSystem {
public:
    std::unique_ptr<qf::IInputStream> OpenInputStream(const qf::CString& path) override
    {
        Note(path);
        return PosixFileSystem::OpenInputStream(path);
    }
    qf::Ref<qf::MemoryMap> OpenMemoryMap(const qf::CString& path) override
    {
        Note(path);
        return PosixFileSystem::OpenMemoryMap(path);
    }

    std::vector<std::string> m_Opened;

private:
    void Note(const qf::CString& path)
    {
        const std::string opened = path.c_str();
        const std::string root = ZT_PUBLISHED_CONTENT_DIR;
        if (opened.size() < 3 || opened.compare(opened.size() - 3, 3, ".sb") != 0 || opened.rfind(root, 0) != 0)
            return;
        const std::string published = "/published" + opened.substr(root.size());
        for (const std::string& each : m_Opened) {
            if (each == published)
                return;
        }
        m_Opened.push_back(published);
    }
};

// The databases the definitions opened, learnt from the first child.
std::vector<std::string> g_DefinitionDatabases;

// In a child process: a fresh application builds both parts of the
// definitions; the seconds they took, then the databases opened, one a line,
// are written to `out`. Never returns.
[[noreturn]] void BuildDefinitionsInChild(int out)
{
    auto recorder = std::make_shared<StartupRecordingFileSystem>();
    qf::VFS::GetVFS()->Mount(recorder, ZT_PUBLISHED_CONTENT_DIR, "/published");
    qf::Platform::GetPlatform();
    // Left to the process's end: only the two parts are measured.
    auto* application = new qf::app::Application;
    const auto start = std::chrono::steady_clock::now();
    application->Init();
    application->InitSingletonData();
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    std::string report = std::to_string(taken.count()) + "\n";
    for (const std::string& path : recorder->m_Opened)
        report += path + "\n";
    const char* next = report.data();
    size_t left = report.size();
    while (left > 0) {
        const ssize_t written = write(out, next, left);
        if (written <= 0)
            break;
        next += written;
        left -= size_t(written);
    }
    _exit(0);
}

// The seconds one child took over the definitions; negative on failure.
double TimeDefinitionsInChild()
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1.0;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return -1.0;
    }
    if (child == 0) {
        close(pipeEnds[0]);
        BuildDefinitionsInChild(pipeEnds[1]);
    }
    close(pipeEnds[1]);
    std::string report;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        report.append(buffer, size_t(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty())
        return -1.0;
    const size_t firstLine = report.find('\n');
    if (g_DefinitionDatabases.empty()) {
        size_t begin = firstLine + 1;
        while (begin < report.size()) {
            const size_t end = report.find('\n', begin);
            g_DefinitionDatabases.push_back(report.substr(begin, end - begin));
            begin = end + 1;
        }
    }
    return std::strtod(report.c_str(), nullptr);
}

void BM_StartupDefinitions(benchmark::State& state)
{
    for (auto _ : state) {
        const double seconds = TimeDefinitionsInChild();
        if (seconds < 0) {
            state.SkipWithError("the child building the definitions failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_PlainLoadsOfTheDefinitionDatabases(benchmark::State& state)
{
    if (g_DefinitionDatabases.empty())
        TimeDefinitionsInChild();
    if (g_DefinitionDatabases.empty()) {
        state.SkipWithError("no databases learnt from the definitions");
        return;
    }
    static bool mounted = false;
    if (!mounted) {
        mounted = true;
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    }
    for (auto _ : state) {
        for (const std::string& path : g_DefinitionDatabases) {
            qf::serialization::Database database(qf::CString(path.c_str()));
            benchmark::DoNotOptimize(database.IsValid());
        }
    }
    state.counters["databases"] = double(g_DefinitionDatabases.size());
}

// Runs the program with its output thrown away; the wall seconds from the
// spawn to its end, negative when it could not start or did not end with
// status 0.
double TimeProgram(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    int status = 0;
    if (spawned == 0)
        waitpid(child, &status, 0);
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    return taken.count();
}

// The headless program from its start to its first presented frame and its
// exit, in a root of its own each time.
void BM_HeadlessColdStartToFirstFrame(benchmark::State& state)
{
    const std::string resources = std::filesystem::path(ZT_PUBLISHED_CONTENT_DIR).parent_path().string();
    int run = 0;
    for (auto _ : state) {
        const char* tmp = std::getenv("TMPDIR");
        const std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/zebtown-coldstart-" +
                                 std::to_string(getpid()) + "-" + std::to_string(run++);
        const double seconds =
            TimeProgram({ZT_ENGINE_PATH, "--headless", "--frames", "1", "--root", root, "--resources", resources});
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        if (seconds < 0) {
            state.SkipWithError("the headless program did not start and end cleanly");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

// The floor under it: a bare program that makes the same kind of EGL context,
// clears it once and exits.
void BM_BareEglClear(benchmark::State& state)
{
    for (auto _ : state) {
        const double seconds = TimeProgram({ZT_BARE_EGL_CLEAR_PATH});
        if (seconds < 0) {
            state.SkipWithError("the bare EGL program did not start and end cleanly");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

BENCHMARK(BM_StartupDefinitions)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PlainLoadsOfTheDefinitionDatabases)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HeadlessColdStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_BareEglClear)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
