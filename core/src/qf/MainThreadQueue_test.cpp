// Work handed to the main thread: inline there, queued elsewhere, waited for
// on a condition, pumped in order.
#include "qf/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Pumps on the calling (main) thread until `done` holds; false after a
// generous bound, so a lost wake-up fails instead of hanging.
template <class Done>
bool PumpUntil(qf::MainThreadQueue& queue, Done done)
{
    // The steady clock cannot be set back, so the bound holds even if the system time changes
    // during the test.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // The condition is tested again after each pump, so a flag that work or a worker thread
        // sets is seen on the next round.
        queue.Pump();
        std::this_thread::yield();
    }
    return true;
}

TEST(MainThreadQueue, RunsInlineOnTheMainThreadEvenWhenWaiting)
{
    qf::MainThreadQueue queue;
    queue.SetMainThread();
    int runs = 0;
    // Both calls take the inline branch of Run, where no lock is held, so the nested call can
    // enter the queue again. The counter goes from 0 to 1 to 2 before the outer call returns.
    queue.Run([&] {
        ++runs;
        // Work that waits for the main thread from the main thread must not block.
        queue.Run([&] { ++runs; }, true);
    }, true);
    EXPECT_EQ(runs, 2);
    // Inline work never enters the queue, so there is nothing left to count.
    EXPECT_EQ(queue.Pump(), 0u);
}

TEST(MainThreadQueue, WaitingCallerBlocksUntilTheMainThreadRanTheWork)
{
    qf::MainThreadQueue queue;
    queue.SetMainThread();
    // A plain variable is enough here: the main thread writes it before taking the queue's lock to
    // mark the work done, and the worker reads it after seeing that mark under the same lock.
    std::thread::id ranOn;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        EXPECT_FALSE(queue.IsMainThread());
        queue.Run([&] { ranOn = std::this_thread::get_id(); }, true);
        // The work has run, elsewhere, before the call returned.
        EXPECT_NE(ranOn, std::thread::id());
        EXPECT_NE(ranOn, std::this_thread::get_id());
        returned = true;
    });
    // Pumping has to come before the join, since the worker stays blocked in Run until this thread
    // has served it.
    ASSERT_TRUE(PumpUntil(queue, [&] { return returned.load(); }));
    worker.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(MainThreadQueue, QueuedWorkRunsInOrderOnlyWhenTheMainThreadPumps)
{
    qf::MainThreadQueue queue;
    std::vector<int> order;
    // With no main thread chosen, Run queues from whichever thread calls it. The index is captured
    // by value because the loop is over by the time the work runs.
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            queue.Run([&order, i] { order.push_back(i); }, false);
    });
    // Once the worker has ended, all three entries are known to be in the queue, which makes the
    // later counts exact.
    worker.join();
    // No main thread yet: nothing runs, from any thread.
    EXPECT_EQ(queue.Pump(), 0u);
    std::thread other([&] { EXPECT_EQ(queue.Pump(), 0u); });
    other.join();
    EXPECT_TRUE(order.empty());

    queue.SetMainThread();
    queue.Run([&order] { order.push_back(99); }, false); // inline, ahead of the queue
    // Pump counts only what it took from the queue: the three entries, not the 99 that ran inline.
    EXPECT_EQ(queue.Pump(), 3u);
    EXPECT_EQ(order, (std::vector<int>{99, 0, 1, 2}));
    EXPECT_EQ(queue.Pump(), 0u);
}

TEST(MainThreadQueue, WorkQueuedWhileRunningWaitsForTheNextPump)
{
    qf::MainThreadQueue queue;
    std::atomic<int> runs{0};
    std::thread worker([&] {
        queue.Run([&] {
            ++runs;
            // A second thread is needed because Run on the main thread would run the work inline.
            // Joining it inside the work shows that Pump holds no lock here, and ensures the new
            // entry is queued before the first pump ends. Pump has already swapped the old entries
            // out, so the new one is left for the second pump.
            std::thread([&] { queue.Run([&] { ++runs; }, false); }).join();
        }, false);
    });
    worker.join();
    queue.SetMainThread();
    EXPECT_EQ(queue.Pump(), 1u);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(queue.Pump(), 1u);
    EXPECT_EQ(runs.load(), 2);
}

TEST(MainThreadQueue, ManyWaitingThreadsAreAllServed)
{
    qf::MainThreadQueue queue;
    queue.SetMainThread();
    std::atomic<int> ran{0};
    std::atomic<int> returned{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i) {
        // A waiting worker has at most one entry in the queue, and its own done flag tells it
        // apart from the others when notify_all wakes them together. In total 8 threads times 50
        // calls make 400 runs.
        workers.emplace_back([&] {
            for (int j = 0; j < 50; ++j)
                queue.Run([&] { ++ran; }, true);
            ++returned;
        });
    }
    ASSERT_TRUE(PumpUntil(queue, [&] { return returned.load() == 8; }));
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(ran.load(), 400);
}

} // namespace

namespace {

// A queue whose clock the test moves by hand.
struct TimerQueue {
    qf::MainThreadQueue queue;
    double now = 100;
    TimerQueue()
    {
        queue.SetMainThread();
        // The queue calls this while holding its lock, so the function must not call back into the
        // queue. It reads the member through the captured pointer, which stays good because the
        // queue member makes this struct impossible to copy.
        queue.SetClock([this] { return now; });
    }
};

} // namespace

TEST(MainThreadQueueTimers, OneShotFiresOncePumpedAfterItsTime)
{
    TimerQueue t;
    int fired = 0;
    // The timer is due at about 100.15, so the pump at 100.1 is too early. Should rounding leave
    // the second pump just short, the one at about 101.15 still fires it. A fired one-shot is
    // erased, so the count stops at 1.
    qf::MainThreadQueue::TimerId id = t.queue.AddTimer(0.15, false, [&] { ++fired; });
    t.now += 0.1;
    t.queue.Pump();
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(t.queue.IsTimerValid(id));
    t.now += 0.05;
    t.queue.Pump();
    t.now += 1;
    t.queue.Pump();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(t.queue.IsTimerValid(id));
}

TEST(MainThreadQueueTimers, RepeatingFiresEachIntervalAndOnceWhenBehind)
{
    TimerQueue t;
    int fired = 0;
    // The first due time is 101, and each firing adds 1, so pumps at 101, 102 and 103 fire once
    // each and leave it due at 104.
    t.queue.AddTimer(1.0, true, [&] { ++fired; });
    for (int i = 0; i < 3; ++i) {
        t.now += 1;
        t.queue.Pump();
    }
    EXPECT_EQ(fired, 3);
    // A long stall fires once, then the interval counts from now.
    t.now += 10;
    // At 113 the timer due at 104 fires once. Its next time, 105, has already passed, so it is set
    // to 113 + 1 = 114: the pump at 113.5 fires nothing and the one at 114 does.
    t.queue.Pump();
    EXPECT_EQ(fired, 4);
    t.now += 0.5;
    t.queue.Pump();
    EXPECT_EQ(fired, 4);
    t.now += 0.5;
    t.queue.Pump();
    EXPECT_EQ(fired, 5);
}

TEST(MainThreadQueueTimers, CancelledTimersNeverFireEvenFromEarlierWork)
{
    TimerQueue t;
    std::vector<int> order;
    // Declared ahead of the first timer so that its work can capture the id by reference; the
    // value is filled in before any pump.
    qf::MainThreadQueue::TimerId second = 0;
    t.queue.AddTimer(1, false, [&] {
        order.push_back(1);
        t.queue.CancelTimer(second);
    });
    // Both timers are due at 101, and equal times fire in order of id, so the first runs before
    // this one. The pump has already listed this one as due, but looks it up again before firing
    // and finds it gone.
    second = t.queue.AddTimer(1, true, [&] { order.push_back(2); });
    qf::MainThreadQueue::TimerId third = t.queue.AddTimer(1, false, [&] { order.push_back(3); });
    t.queue.CancelTimer(third);
    t.queue.CancelTimer(12345);
    t.now += 2;
    t.queue.Pump();
    EXPECT_EQ(order, std::vector<int>{1});
}

TEST(MainThreadQueueTimers, TimerAddedByTimerWorkWaitsForALaterPump)
{
    TimerQueue t;
    int inner = 0;
    // A delay of 0 is due at once, as 100 <= 100, so the clock need not move. The inner timer is
    // added after the pump has listed its due timers, so only the second pump sees it.
    t.queue.AddTimer(0, false, [&] { t.queue.AddTimer(0, false, [&] { ++inner; }); });
    t.queue.Pump();
    EXPECT_EQ(inner, 0);
    t.queue.Pump();
    EXPECT_EQ(inner, 1);
}

TEST(MainThreadQueueTimers, OtherThreadsPumpNoTimers)
{
    TimerQueue t;
    int fired = 0;
    t.queue.AddTimer(0, false, [&] { ++fired; });
    // Pump returns on the thread check before it looks at timers, so the timer stays armed for the
    // main thread.
    std::thread other([&] { t.queue.Pump(); });
    other.join();
    EXPECT_EQ(fired, 0);
    t.queue.Pump();
    EXPECT_EQ(fired, 1);
}
