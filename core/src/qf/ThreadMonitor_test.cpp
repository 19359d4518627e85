// The monitor's integer condition: polling, waiting and hand-offs between
// threads.
#include "qf/ThreadMonitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Waits until the condition is `awaited` (leaving it unchanged); false after
// a generous deadline, so a broken monitor fails instead of hanging.
bool WaitUntil(qf::ThreadMonitor& monitor, int32_t awaited)
{
    auto deadline = std::chrono::steady_clock::now() + 30s;
    for (;;) {
        const int32_t condition = monitor.Get();
        if (condition == awaited)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        monitor.WaitForChange(condition, 100);
    }
}

TEST(ThreadMonitor, PollChangesTheConditionOnlyWhenItMatches)
{
    qf::ThreadMonitor monitor(0);
    EXPECT_FALSE(monitor.Poll(1, 0));
    EXPECT_TRUE(monitor.Poll(0, 0)); // still 0
    monitor.Set(1);
    EXPECT_TRUE(monitor.Poll(1, 0));
    EXPECT_FALSE(monitor.Poll(1, 0)); // now 0
    EXPECT_TRUE(monitor.Poll(0, -7));
    EXPECT_TRUE(monitor.Poll(-7, -7));
}

TEST(ThreadMonitor, WaitReturnsAtOnceWhenTheConditionAlreadyMatches)
{
    qf::ThreadMonitor monitor(1);
    monitor.Wait(1, 1);
    EXPECT_TRUE(monitor.Poll(1, 1));
    monitor.Wait(1, 5);
    EXPECT_TRUE(monitor.Poll(5, 5));
}

TEST(ThreadMonitor, WaitBlocksUntilAnotherThreadSetsTheCondition)
{
    qf::ThreadMonitor monitor(0);
    std::thread waiter([&] { monitor.Wait(1, 2); });
    // The waiter cannot have moved on before the condition became 1. (A
    // poll here could fail only because the waiter holds the lock.)
    EXPECT_EQ(monitor.Get(), 0);
    monitor.Set(1);
    EXPECT_TRUE(WaitUntil(monitor, 2));
    waiter.join();
}

TEST(ThreadMonitor, ReadAndChangeWaitForTheLockButNeverForTheCondition)
{
    qf::ThreadMonitor monitor(3);
    EXPECT_EQ(monitor.Get(), 3);
    EXPECT_FALSE(monitor.Change(2, 4));
    EXPECT_EQ(monitor.Get(), 3);
    EXPECT_TRUE(monitor.Change(3, 4));
    EXPECT_EQ(monitor.Get(), 4);

    // Another thread takes the lock and gives it back all the time: a poll
    // may give up then, but a read and a change wait their turn and answer.
    std::atomic<bool> stop{false};
    std::thread busy([&] {
        while (!stop.load())
            monitor.Poll(4, 4);
    });
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(monitor.Get(), 4);
        ASSERT_TRUE(monitor.Change(4, 4));
    }
    stop = true;
    busy.join();
}

TEST(ThreadMonitor, WaitForChangeReturnsTheNewConditionOrTheOldOneAfterItsTime)
{
    qf::ThreadMonitor monitor(0);
    EXPECT_EQ(monitor.WaitForChange(0, 0), 0) << "no time: no wait";
    EXPECT_EQ(monitor.WaitForChange(0, 20), 0) << "nothing changed within the time";
    EXPECT_EQ(monitor.WaitForChange(5, 30000), 0) << "already different: at once";

    std::thread setter([&] { monitor.Set(7); });
    int32_t seen = 0;
    while (seen == 0)
        seen = monitor.WaitForChange(0, 30000);
    EXPECT_EQ(seen, 7);
    setter.join();
}

TEST(ThreadMonitor, EveryWaiterIsWokenForItsOwnValue)
{
    // A chain 1 -> 2 -> 3 -> 4 through three threads that wait for different
    // values: a change must wake all waiters, not just one.
    qf::ThreadMonitor monitor(0);
    std::vector<std::thread> waiters;
    for (int32_t value = 3; value >= 1; --value)
        waiters.emplace_back([&monitor, value] { monitor.Wait(value, value + 1); });
    monitor.Set(1);
    EXPECT_TRUE(WaitUntil(monitor, 4));
    for (auto& waiter : waiters)
        waiter.join();
}

TEST(ThreadMonitor, HandOffBetweenTwoThreadsIsAtomic)
{
    // Two threads take turns: each waits for its value and hands the turn
    // over in the same step. A lost or doubled hand-off stalls or overcounts.
    qf::ThreadMonitor monitor(0);
    const int rounds = 2000;
    int turnsA = 0;
    int turnsB = 0;
    std::thread a([&] {
        for (int i = 0; i < rounds; ++i) {
            monitor.Wait(0, 1);
            ++turnsA;
        }
    });
    std::thread b([&] {
        for (int i = 0; i < rounds; ++i) {
            monitor.Wait(1, 0);
            ++turnsB;
        }
    });
    a.join();
    b.join();
    EXPECT_EQ(turnsA, rounds);
    EXPECT_EQ(turnsB, rounds);
    EXPECT_TRUE(monitor.Poll(0, 0));
}

} // namespace
