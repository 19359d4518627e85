// Run loops: the factory, ticking on a thread of the loop's own, stopping
// during a tick, ending while the caller holds the tick up, and a loop
// thread that cannot be created.
#include "qf/ThreadedRunLoop.h"

#include "qf/Platform.h"
#include "qf/ThreadGraphicsState.h"

#include "NullPlatformDelegate.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <set>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A platform delegate that counts ticks, notes their threads and can hold a
// tick until the test lets it go, as the application lock does.
class TickProbe : public zt::NullPlatformDelegate {
public:
    void OnRunLoopTick() override
    {
        std::function<void()> hook;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            ++m_Ticks;
            m_Threads.insert(std::this_thread::get_id());
            if (m_Loop && !m_Loop->IsThreadExecuting())
                m_TickOutsideLoopThread = true;
            hook = std::move(m_Hook);
            m_Hook = nullptr;
            if (m_Hold) {
                m_Held = true;
                m_Changed.notify_all();
                m_Changed.wait(lock, [this] { return !m_Hold; });
                m_Held = false;
            }
            m_Changed.notify_all();
        }
        if (hook)
            hook();
    }

    // Bounded waits on the probe's state; false when the time ran out.
    bool WaitForTicks(int count) { return WaitUntil([&] { return m_Ticks >= count; }); }
    bool WaitUntilHeld() { return WaitUntil([&] { return m_Held; }); }

    void HoldNextTick()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Hold = true;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Hold = false;
        m_Changed.notify_all();
    }
    void RunInNextTick(std::function<void()> hook)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Hook = std::move(hook);
    }
    int Ticks()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Ticks;
    }
    std::set<std::thread::id> Threads()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Threads;
    }

    qf::IRunLoop* m_Loop = nullptr;
    bool m_TickOutsideLoopThread = false;


private:
    template <class Predicate>
    bool WaitUntil(Predicate done)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, 30s, done);
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_Ticks = 0;
    std::set<std::thread::id> m_Threads;
    bool m_Hold = false;
    bool m_Held = false;
    std::function<void()> m_Hook;
};

class ThreadedRunLoopTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_Probe.m_Loop = &m_Loop;
        qf::Platform::GetPlatform()->AddPlatformDelegate(&m_Probe);
    }
    void TearDown() override
    {
        m_Probe.Release();
        m_Loop.Join();
        qf::Platform::GetPlatform()->RemovePlatformDelegate(&m_Probe);
    }

    TickProbe m_Probe;
    qf::ThreadedRunLoop m_Loop;
};

TEST(IRunLoop, EveryTypeBuildsTheThreadedLoop)
{
    const qf::RunLoopType saved = qf::IRunLoop::s_RunLoopType;
    EXPECT_EQ(saved, qf::RunLoopTypeThreaded);
    EXPECT_TRUE(qf::IRunLoop::s_LockedFPSMode);
    for (qf::RunLoopType type :
         { qf::RunLoopTypeThreaded, qf::RunLoopTypeDisplayLink, qf::RunLoopTypeThreadedDisplayLink }) {
        qf::IRunLoop::s_RunLoopType = type;
        std::shared_ptr<qf::IRunLoop> loop = qf::IRunLoop::CreateRunLoop();
        ASSERT_TRUE(loop) << type;
        EXPECT_NE(dynamic_cast<qf::ThreadedRunLoop*>(loop.get()), nullptr) << type;
        EXPECT_TRUE(loop->IsThreaded()) << type;
    }
    qf::IRunLoop::s_RunLoopType = saved;
}

TEST_F(ThreadedRunLoopTest, StartTwiceTicksOnOneThreadOfItsOwnUntilJoined)
{
    m_Loop.Start();
    m_Loop.Start();
    EXPECT_TRUE(m_Loop.IsRunning());
    ASSERT_TRUE(m_Probe.WaitForTicks(50));
    EXPECT_FALSE(m_Loop.IsThreadExecuting());
    m_Loop.Join();

    EXPECT_FALSE(m_Loop.IsRunning());
    EXPECT_TRUE(m_Loop.WaitForExit(0));
    const std::set<std::thread::id> threads = m_Probe.Threads();
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    EXPECT_FALSE(m_Probe.m_TickOutsideLoopThread) << "IsThreadExecuting() is true inside a tick";
}

// The loop thread draws, so it lets go of its graphics state before its end
// is heard: a waiter may end the process at once, and the driver's own
// thread-exit clean-up would then race the process's.
std::atomic<int> g_GraphicsReleases{0};
std::atomic<bool> g_ReleasedBeforeTheEnd{false};
qf::ThreadedRunLoop* g_ReleasingLoop = nullptr;

void RecordGraphicsRelease()
{
    g_GraphicsReleases.fetch_add(1);
    // Stopped, and its thread not yet counted as ended.
    g_ReleasedBeforeTheEnd.store(g_ReleasingLoop != nullptr && !g_ReleasingLoop->IsRunning()
                                 && !g_ReleasingLoop->WaitForExit(0));
}

TEST_F(ThreadedRunLoopTest, TheLoopThreadLetsGoOfItsGraphicsStateBeforeItsEndIsHeard)
{
    g_GraphicsReleases.store(0);
    g_ReleasedBeforeTheEnd.store(false);
    g_ReleasingLoop = &m_Loop;
    qf::SetThreadGraphicsRelease(&RecordGraphicsRelease);
    m_Loop.Start();
    ASSERT_TRUE(m_Probe.WaitForTicks(3));
    m_Loop.Join();
    qf::SetThreadGraphicsRelease(nullptr);
    g_ReleasingLoop = nullptr;
    EXPECT_EQ(g_GraphicsReleases.load(), 1);
    EXPECT_TRUE(g_ReleasedBeforeTheEnd.load()) << "released after the loop stopped and before its thread said it had ended";
}

TEST_F(ThreadedRunLoopTest, StopDuringATickReturnsAfterItAndNoTickFollows)
{
    m_Probe.HoldNextTick();
    m_Loop.Start();
    ASSERT_TRUE(m_Probe.WaitUntilHeld());
    const int ticks = m_Probe.Ticks();

    std::atomic<bool> stopReturned{ false };
    std::thread stopper([&] {
        m_Loop.Stop();
        stopReturned = true;
    });
    // Stop() clears the flag at once and then waits for the held tick.
    for (auto deadline = std::chrono::steady_clock::now() + 30s; m_Loop.IsRunning();) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::yield();
    }
    EXPECT_FALSE(stopReturned.load());
    m_Probe.Release();
    stopper.join();
    EXPECT_TRUE(m_Loop.WaitForExit(30000));
    EXPECT_EQ(m_Probe.Ticks(), ticks);
}

TEST_F(ThreadedRunLoopTest, NeverStartedLoopJoinsAtOnce)
{
    EXPECT_TRUE(m_Loop.WaitForExit(0));
    m_Loop.Join();
    m_Loop.Stop();
    EXPECT_FALSE(m_Loop.IsRunning());
    EXPECT_EQ(m_Probe.Ticks(), 0);
}

// The application ending: the tick waits for the caller (the application
// lock), so the caller stops the loop without its lock and waits on the
// loop's exit only after letting the tick go.
TEST_F(ThreadedRunLoopTest, RequestStopEndsTheLoopWhileTheCallerHoldsTheTickUp)
{
    m_Probe.HoldNextTick();
    m_Loop.Start();
    ASSERT_TRUE(m_Probe.WaitUntilHeld());
    const int ticks = m_Probe.Ticks();

    m_Loop.RequestStop();
    EXPECT_FALSE(m_Loop.IsRunning());
    EXPECT_FALSE(m_Loop.WaitForExit(0));
    m_Probe.Release();
    EXPECT_TRUE(m_Loop.WaitForExit(30000));
    EXPECT_EQ(m_Probe.Ticks(), ticks);
}

TEST_F(ThreadedRunLoopTest, JoinFromInsideATickDoesNotWaitForItself)
{
    std::atomic<bool> joined{ false };
    m_Probe.RunInNextTick([&] {
        m_Loop.Join();
        joined = true;
    });
    m_Loop.Start();
    EXPECT_TRUE(m_Loop.WaitForExit(30000));
    EXPECT_TRUE(joined.load());
}

TEST_F(ThreadedRunLoopTest, StartAfterStopTicksAgain)
{
    m_Loop.Start();
    ASSERT_TRUE(m_Probe.WaitForTicks(1));
    m_Loop.Stop();
    EXPECT_FALSE(m_Loop.IsRunning());
    m_Loop.Start();
    EXPECT_TRUE(m_Loop.IsRunning());
    const int ticks = m_Probe.Ticks();
    ASSERT_TRUE(m_Probe.WaitForTicks(ticks + 10));
    m_Loop.Join();
    EXPECT_TRUE(m_Loop.WaitForExit(0));
}

TEST_F(ThreadedRunLoopTest, ThreadThatCannotBeCreatedLeavesTheLoopStoppedWithOneErrorLine)
{
    zt::RunInChildProcess([this] {
        // Every new thread now asks for a stack no machine can give.
        pthread_attr_t saved;
        ASSERT_EQ(pthread_getattr_default_np(&saved), 0);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        ASSERT_EQ(pthread_attr_setstacksize(&huge, size_t(1) << 45), 0);
        ASSERT_EQ(pthread_setattr_default_np(&huge), 0);

        zt::StderrCapture capture;
        m_Loop.Start();
        const std::string written = capture.Finish();
        pthread_setattr_default_np(&saved);

        EXPECT_FALSE(m_Loop.IsRunning());
        EXPECT_TRUE(m_Loop.WaitForExit(0));
        EXPECT_EQ(written, "ThreadedRunLoop: the run-loop thread could not be created\n");

        // Not running, so a later start can succeed.
        m_Loop.Start();
        EXPECT_TRUE(m_Probe.WaitForTicks(1));
        m_Loop.Join();
    });
}

} // namespace
