// Test entry point: gives the process a temporary root of its own, so that
// suites can run in parallel without touching the user's files.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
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

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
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
    return RUN_ALL_TESTS();
}
