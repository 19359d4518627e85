// Engine threads: starting detached bodies, thread identity, the sleep
// arithmetic and thread names.
#include "qf/IThread.h"
#include "qf/Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <limits>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Records what a started body sees of its own thread; m_Done is its last act.
class ObservingThread : public qf::IThread {
public:
    void Run() override
    {
        // Zero-filled, so a failed name query leaves an empty string; 32 bytes is more than the 16
        // that a Linux thread name takes with its NUL.
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        m_Name = name;
        pthread_attr_t attributes;
        // The attributes hold resources only when the query succeeds, so they are destroyed only
        // inside this branch. On failure m_DetachState keeps -1, which matches neither detach
        // state, and the test fails.
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            pthread_attr_getdetachstate(&attributes, &m_DetachState);
            pthread_attr_destroy(&attributes);
        }
        m_ID = GetCurrentThreadID();
        // This store publishes the plain fields written above: a reader that has seen true may
        // read them without a lock. Moving any of those writes below it would be a data race.
        m_Done.store(true);
    }

    std::string m_Name;
    int m_DetachState = -1;
    int32_t m_ID = 0;
    std::atomic<bool> m_Done{false};
};

// Polls because a detached thread cannot be joined. The predicate is tested before the deadline,
// so a condition that already holds succeeds at once, and a body that never runs gives false after
// 30 seconds instead of hanging the test.
template <class Predicate>
bool WaitFor(Predicate done)
{
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(IThread, StartRunsTheBodyOnANamedDetachedThread)
{
    ObservingThread thread;
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(WaitFor([&] { return thread.m_Done.load(); }));
    EXPECT_EQ(thread.m_Name, "qf::IThread");
    EXPECT_EQ(thread.m_DetachState, PTHREAD_CREATE_DETACHED);
    // The started thread may have ended by now, but the calling thread was alive throughout, so
    // the two ids cannot be one reused id.
    EXPECT_NE(thread.m_ID, qf::IThread::GetCurrentThreadID());
}

class CountingThread : public qf::IThread {
public:
    // Several threads run this body on one object at the same time, so the increment has to be
    // atomic.
    void Run() override { m_Runs.fetch_add(1); }
    std::atomic<int> m_Runs{0};
};

TEST(IThread, EachStartRunsTheBodyAgain)
{
    CountingThread thread;
    const int starts = 3;
    for (int i = 0; i < starts; ++i)
        ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(WaitFor([&] { return thread.m_Runs.load() == starts; }));
}

TEST(IThread, ThreadIDIsTheKernelIdAndDiffersBetweenLiveThreads)
{
    // The main thread's kernel id is the process id.
    EXPECT_EQ(qf::IThread::GetCurrentThreadID(), static_cast<int32_t>(getpid()));

    const int count = 4;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Sized before any thread starts: the threads refer to elements by index, and growing the
    // vector later would move them.
    std::vector<std::promise<int32_t>> ids(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        // The index is captured by value because the loop changes it while the thread may not have
        // read it yet.
        threads.emplace_back([&, i] {
            ids[i].set_value(qf::IThread::GetCurrentThreadID());
            released.wait(); // all alive at once, so no id can be reused
        });
    }
    std::vector<int32_t> seen;
    // Each get() blocks until that thread has reported, so the release below happens only after
    // all four ids were taken.
    for (auto& id : ids)
        seen.push_back(id.get_future().get());
    release.set_value();
    for (auto& thread : threads)
        thread.join();
    seen.push_back(qf::IThread::GetCurrentThreadID());
    // Sorting brings equal ids next to each other, so finding no adjacent pair means all five are
    // distinct.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

TEST(IThread, SplitSleepTime)
{
    struct Case {
        float seconds;
        int64_t whole;
        int64_t nanoseconds;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // The fractions are exact in binary: 2.75 splits into 2 and 0.75 * 1e9 = 750000000. NaN fails
    // the "greater than zero" test like a negative value, and 0.25e-9 gives 0.25 nanoseconds,
    // which truncates to 0.
    const Case cases[] = {
        {2.75f, 2, 750000000},
        {0.5f, 0, 500000000},
        {1.0f, 1, 0},
        {0.0f, 0, 0},
        {-1.5f, 0, 0},
        {nan, 0, 0},
        {0.25e-9f, 0, 0},
    };
    for (const Case& c : cases) {
        qf::IThread::SleepTime split = qf::IThread::SplitSleepTime(c.seconds);
        EXPECT_EQ(split.seconds, c.whole) << c.seconds;
        EXPECT_EQ(split.nanoseconds, c.nanoseconds) << c.seconds;
    }
    // Absurd durations are capped, never wrapped into a short or negative sleep.
    for (float huge : {infinity, 1.0e30f}) {
        qf::IThread::SleepTime split = qf::IThread::SplitSleepTime(huge);
        // 2^40 is about 1.1e12, far below the 9.0e15 cap.
        EXPECT_GT(split.seconds, int64_t(1) << 40) << huge;
        EXPECT_EQ(split.nanoseconds, 0) << huge;
    }
}

TEST(IThread, SleepWaitsAtLeastTheRequestAndIgnoresNonPositiveDurations)
{
    for (float nothing : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()})
        qf::IThread::Sleep(nothing);
    auto start = std::chrono::steady_clock::now();
    qf::IThread::Sleep(0.02f);
    // One millisecond of tolerance, and no upper bound, since a busy system may wake the thread
    // much later.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 19ms);
}

TEST(IThread, NameBytesKeptCutsAtACharacterBoundary)
{
    struct Case {
        const char* name;
        size_t kept;
    };
    // In the 3-byte case the first byte left out is index 15, a continuation byte; the cut steps
    // back over 14 to the lead byte at 13 and keeps 13. In the last case index 15 is '!', so all
    // 15 bytes stay.
    const Case cases[] = {
        {nullptr, 0},
        {"", 0},
        {"Worker", 6},
        {"exactly15bytes!", 15},
        {"sixteen bytes ok", 15},
        {"abcdefghijklmn\xC3\xA9", 14},         // 2-byte character across the limit
        {"abcdefghijklm\xE2\x82\xAC", 13},      // 3-byte character across the limit
        {"abcdefghijkl\xF0\x9F\x90\x9D", 12},   // 4-byte character across the limit
        {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC!", 15}, // ends on a boundary
    };
    for (const Case& c : cases)
        EXPECT_EQ(qf::IThread::NameBytesKept(c.name), c.kept) << (c.name ? c.name : "(null)");
}

// Works on a thread of its own, so the test runner's name is untouched. The name "before" makes a
// call that changes nothing visible, and the join lets the result be read without a lock.
std::string NameOfThreadAfterSetName(const char* name)
{
    std::string result;
    std::thread other([&] {
        pthread_setname_np(pthread_self(), "before");
        qf::IThread::SetName(name);
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof(buffer));
        result = buffer;
    });
    other.join();
    return result;
}

TEST(IThread, NamingAThreadDoesNotMakeThePlatform)
{
    // Run alone (one test a process) nothing has made the platform yet; a
    // thread starting, as every started thread names itself, must not.
    if (qf::Platform::IsInitialized())
        GTEST_SKIP() << "the platform exists already in this process";
    EXPECT_EQ(NameOfThreadAfterSetName("Loader"), "Loader");
    EXPECT_FALSE(qf::Platform::IsInitialized());
}

TEST(IThread, SetNameNamesTheCallingThreadWithinTheSystemLimit)
{
    EXPECT_EQ(NameOfThreadAfterSetName("Prism Render Thread"), "Prism Render Th");
    EXPECT_EQ(NameOfThreadAfterSetName("abcdefghijklmn\xC3\xA9"), "abcdefghijklmn");
    EXPECT_EQ(NameOfThreadAfterSetName("Loader"), "Loader");
    // Null returns before any name is applied, so the earlier name remains.
    EXPECT_EQ(NameOfThreadAfterSetName(nullptr), "before");
}

} // namespace
