// Future queues: order of entries, flush requests, plain functions run on the
// flushing thread with and without waiting, and dropping pending entries.
#include "qf/FutureQueue.h"

#include "qf/Future.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Counts the flush requests.
class CountingQueue : public qf::FutureQueue {
public:
    // Add calls this after letting go of its lock, on whichever thread added the entry, so the
    // override may run off the test's main thread.
    void OnRequireFlush() override { ++m_Requests; }
    std::atomic<int> m_Requests{ 0 };
};

TEST(FutureQueue, EntriesRunInOrderAndEntriesAddedByEntriesRunInTheSameFlush)
{
    qf::FutureQueue queue;
    std::vector<int> order;
    queue.RunAsync([&] {
        order.push_back(1);
        // Queued while the first entry runs, so it lands behind the entry for 2 that is already
        // waiting; the order becomes 1, 2, 3. Flush holds no lock during a call, otherwise this
        // Add would deadlock.
        queue.RunAsync([&] { order.push_back(3); });
    });
    queue.RunAsync([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty()) << "nothing runs before the flush";
    queue.Flush();
    EXPECT_EQ(order, (std::vector<int>{ 1, 2, 3 }));
    queue.Flush();
    EXPECT_EQ(order.size(), 3u);
}

TEST(FutureQueue, OneFlushRequestEachTimeTheQueueStopsBeingEmpty)
{
    CountingQueue queue;
    queue.Add(nullptr, nullptr);
    EXPECT_EQ(queue.m_Requests.load(), 0) << "an entry without a function is ignored";
    queue.RunAsync([] {});
    // The queue already holds an entry here, so the count stays at 1; it reaches 2 after the flush
    // has emptied the queue and another entry arrives.
    queue.RunAsync([] {});
    EXPECT_EQ(queue.m_Requests.load(), 1);
    queue.Flush();
    queue.RunAsync([] {});
    EXPECT_EQ(queue.m_Requests.load(), 2);
}

TEST(FutureQueue, RunWaitUntilDoneReturnsOnlyAfterTheFunctionRanOnTheFlushingThread)
{
    qf::FutureQueue queue;
    std::atomic<bool> ran{ false };
    std::atomic<bool> ranBeforeReturn{ false };
    std::atomic<bool> returned{ false };
    // Needs no atomic: the function writes it on the flushing thread, which is also the thread
    // that reads it below.
    std::thread::id ranOn;
    std::thread caller([&] {
        queue.RunWaitUntilDone([&] {
            ranOn = std::this_thread::get_id();
            ran = true;
        });
        // Sampled on the calling thread straight after the return; checking `ran` later would pass
        // even if the call had returned too early.
        ranBeforeReturn = ran.load();
        returned = true;
    });
    // A single flush could come before the caller has added its entry and find nothing, so
    // flushing repeats until the caller is through.
    while (!returned)
        queue.Flush();
    caller.join();
    EXPECT_TRUE(ranBeforeReturn.load());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(FutureQueue, RunWaitUntilDoneOnTheFlushingThreadDoesNotWaitForItself)
{
    qf::FutureQueue queue;
    queue.Flush(); // this thread is now the queue's flushing thread
    std::vector<int> order;
    queue.RunAsync([&] { order.push_back(1); });
    // Goes in behind the entry for 1 and then flushes on this thread, so both have run when the
    // call returns.
    queue.RunWaitUntilDone([&] { order.push_back(2); });
    EXPECT_EQ(order, (std::vector<int>{ 1, 2 }));

    // Also from inside an entry that the flush runs.
    queue.RunAsync([&] { queue.RunWaitUntilDone([&] { order.push_back(3); }); });
    // The outer entry is already off the queue when it runs; its nested Flush takes the entry for
    // 3 and returns, and then this outer flush finds the queue empty.
    queue.Flush();
    EXPECT_EQ(order, (std::vector<int>{ 1, 2, 3 }));
}

TEST(FutureQueue, DestroyingRunsNothingReleasesTheFuturesAndLetsWaitersGo)
{
    auto queue = std::make_unique<CountingQueue>();
    std::atomic<bool> ran{ false };
    std::atomic<bool> returned{ false };
    std::thread waiter([&] {
        queue->RunWaitUntilDone([&] { ran = true; });
        returned = true;
    });
    // The flush request is the last thing adding the waiter's entry does.
    while (queue->m_Requests.load() < 1)
        std::this_thread::yield();

    qf::Ref<qf::EmptyFuture> future(new qf::EmptyFuture);
    future->SetCallback([&](qf::EmptyFuture*) { ran = true; });
    future->SetFutureFinished(queue.get());
    EXPECT_EQ(future->GetRefCount(), 2) << "the entry holds a reference";

    // Must come before the join: the waiter stays blocked until the destructor cancels its future.
    queue.reset();
    waiter.join();
    EXPECT_TRUE(returned.load());
    EXPECT_FALSE(ran.load());
    // Back from 2 to 1, since the dropped entry gave up its reference although its callback never
    // ran.
    EXPECT_EQ(future->GetRefCount(), 1);
}

TEST(FutureQueue, FunctionWithoutAQueueIsCancelledAtOnce)
{
    qf::Ref<qf::FutureSimple> future(new qf::FutureSimple);
    bool ran = false;
    // Asks to wait, yet has to return: without a queue no flush could ever release the caller.
    future->RunFuture([&] { ran = true; }, nullptr, true);
    EXPECT_FALSE(ran);
    EXPECT_EQ(future->GetState(), qf::FutureStateCancelled);
}

} // namespace
