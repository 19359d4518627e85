// Test helpers around the test process: running some of a test in a fresh
// process (for tests that tear down process-wide state such as the shutdown
// list or the debug singletons), and capturing the standard error stream into
// a file below the test's own temporary root.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace zt {

// CTest runs a suite's tests in one process (cmake/ZebtownTestList.cmake).
// A suite whose tests change state of the whole process (the environment,
// the time zone, the file mode mask), which a test that fails or crashes
// before it puts it back would leave changed for the tests after it, is
// marked at file scope with ZT_EACH_TEST_ALONE(Suite): each of its tests
// runs in a process of its own. `--zt_alone_suites` prints the marked suites.
bool MarkSuiteAlone(const char* suite);
std::vector<std::string>& AloneSuites();

#define ZT_EACH_TEST_ALONE(suite) \
    [[maybe_unused]] static const bool ztEachTestAlone_##suite = ::zt::MarkSuiteAlone(#suite)

// Runs `body` (gtest assertions allowed) in a child process that exits
// through std::exit, so that its static objects are destroyed as at a real
// process exit. The child's failures are shown on its stderr, which must also
// match `stderrPattern`.
template <class Body>
void RunInChildProcess(Body body, const char* stderrPattern = "")
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            testing::TestPartResultArray results;
            {
                testing::ScopedFakeTestPartResultReporter reporter(
                    testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
                body();
            }
            int failures = 0;
            for (int i = 0; i < results.size(); ++i) {
                const testing::TestPartResult& result = results.GetTestPartResult(i);
                if (result.failed()) {
                    std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?",
                                 result.line_number(), result.summary());
                    ++failures;
                }
            }
            std::exit(failures ? 1 : 0);
        },
        testing::ExitedWithCode(0), stderrPattern);
}

// Collects what is written to file descriptor 2 while it is active.
class StderrCapture {
public:
    StderrCapture()
    {
        m_Path = MakeTempDir("stderr") + "/captured";
        std::fflush(stderr);
        m_Saved = dup(2);
        int file = open(m_Path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        if (file >= 0) {
            dup2(file, 2);
            close(file);
        }
    }
    ~StderrCapture() { Restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Stops capturing and returns what was written.
    std::string Finish()
    {
        Restore();
        return ReadFile(m_Path);
    }

private:
    void Restore()
    {
        if (m_Saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_Saved, 2);
        close(m_Saved);
        m_Saved = -1;
    }

    std::string m_Path;
    int m_Saved = -1;
};

} // namespace zt
