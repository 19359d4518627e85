// The monitor's integer condition: polling, waiting and hand-offs between
// threads.
#include "qf/ThreadMonitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Polls until the condition is `awaited` (leaving it unchanged); false after
// a generous deadline, so a broken monitor fails instead of hanging.
bool PollUntil(qf::ThreadMonitor& monitor, int32_t awaited)
{
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!monitor.Poll(awaited, awaited)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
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
    // The waiter cannot have moved on before the condition became 1.
    EXPECT_TRUE(monitor.Poll(0, 0));
    monitor.Set(1);
    EXPECT_TRUE(PollUntil(monitor, 2));
    waiter.join();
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
    EXPECT_TRUE(PollUntil(monitor, 4));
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
