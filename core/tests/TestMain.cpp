// Test entry point: gives the process a temporary root of its own, so that
// suites can run in parallel without touching the user's files.
#include "TestProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace zt {
void SetTempRoot(const std::string& root);
}

namespace {

std::string MakeRoot()
{
    const char* base = std::getenv("ZT_TEST_TMP");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zebtown-test-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    return pattern;
}

// The folders are made by the library, not by shell commands: a process per
// folder costs more than many a test that runs in the process.
void PointEnvironmentAt(const std::string& root)
{
    for (const char* sub : {"home", "cache", "data", "config", "tmp"}) {
        std::error_code error;
        std::filesystem::create_directory(root + "/" + sub, error);
        if (error) {
            std::fprintf(stderr, "cannot make %s/%s: %s\n", root.c_str(), sub, error.message().c_str());
            std::exit(2);
        }
    }
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    // GoogleTest keeps captured streams and death-test files there.
    setenv("TEST_TMPDIR", (root + "/tmp/").c_str(), 1);
    setenv("ZEBTOWN_ROOT", root.c_str(), 1);
}

std::string g_RootToRemove;
pid_t g_RootOwner = 0;

void RemoveRoot()
{
    // A forked child (a death test) shares the root and must leave it alone.
    if (getpid() != g_RootOwner)
        return;
    if (g_RootToRemove.empty() || std::getenv("ZT_KEEP_TEST_TMP"))
        return;
    std::error_code error;
    std::filesystem::remove_all(g_RootToRemove, error);
    if (error)
        std::fprintf(stderr, "cannot remove %s: %s\n", g_RootToRemove.c_str(), error.message().c_str());
}

// Ends the process when a test runs past its time limit, naming the test.
// CTest runs a whole suite in one process, so its limit on that process is
// the sum of the tests' and would neither stop a hang soon nor say which
// test hung. A guard against hangs only: no test waits for it.
class TestTimeLimit : public testing::EmptyTestEventListener {
public:
    explicit TestTimeLimit(std::chrono::seconds limit)
        : m_Limit(limit)
        // A test may point the standard error stream elsewhere while it runs.
        , m_Report(fcntl(2, F_DUPFD_CLOEXEC, 3))
        , m_Watcher([this] { Watch(); })
    {
    }
    ~TestTimeLimit() override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop = true;
        }
        m_Changed.notify_one();
        m_Watcher.join();
        if (m_Report >= 0)
            close(m_Report);
    }
    TestTimeLimit(const TestTimeLimit&) = delete;
    TestTimeLimit& operator=(const TestTimeLimit&) = delete;

    void OnTestStart(const testing::TestInfo& test) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Test = std::string(test.test_suite_name()) + "." + test.name();
            m_Deadline = std::chrono::steady_clock::now() + m_Limit;
            m_Running = true;
        }
        m_Changed.notify_one();
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Running = false;
        }
        m_Changed.notify_one();
    }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        while (!m_Stop) {
            if (!m_Running) {
                m_Changed.wait(lock);
                continue;
            }
            const auto deadline = m_Deadline;
            m_Changed.wait_until(lock, deadline);
            if (m_Running && !m_Stop && m_Deadline == deadline && std::chrono::steady_clock::now() >= deadline) {
                dprintf(m_Report >= 0 ? m_Report : 2, "[  FAILED  ] %s: still running after its limit of %lld s\n",
                        m_Test.c_str(), static_cast<long long>(m_Limit.count()));
                std::_Exit(1);
            }
        }
    }

    const std::chrono::seconds m_Limit;
    const int m_Report;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::string m_Test;
    std::chrono::steady_clock::time_point m_Deadline;
    bool m_Running = false;
    bool m_Stop = false;
    std::thread m_Watcher;
};

// Seconds a test may run: ZT_TEST_TIME_LIMIT, 0 for no limit; 120 by default.
long TestTimeLimitSeconds()
{
    const char* text = std::getenv("ZT_TEST_TIME_LIMIT");
    if (!text || !*text)
        return 120;
    char* end = nullptr;
    const long seconds = std::strtol(text, &end, 10);
    return *end == '\0' && seconds >= 0 ? seconds : 120;
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--zt_alone_suites") == 0) {
            for (const std::string& suite : zt::AloneSuites())
                std::printf("%s\n", suite.c_str());
            return 0;
        }
    }
    std::string root = MakeRoot();
    zt::SetTempRoot(root);
    PointEnvironmentAt(root);
#if defined(__SANITIZE_ADDRESS__)
    // The leak check at exit stops and scans every thread; the software
    // rasteriser's worker threads, still alive then, crash that scan. Drawing
    // on the calling thread keeps the check working.
    setenv("LP_NUM_THREADS", "0", 0);
#endif
    if (chdir(root.c_str()) != 0)
        return 2;
    g_RootToRemove = root;
    g_RootOwner = getpid();
    std::atexit(RemoveRoot);
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    TestTimeLimit* limit = nullptr;
    if (const long seconds = TestTimeLimitSeconds(); seconds > 0) {
        limit = new TestTimeLimit(std::chrono::seconds(seconds));
        listeners.Append(limit);
    }
    const int result = RUN_ALL_TESTS();
    if (limit)
        delete listeners.Release(limit);
    return result;
}
