// The main-thread future queue: one main-thread flush per time the queue
// stops being empty, functions run on the main thread, and flushes that
// outlive the queue.
#include "qf/MainThreadFutureQueue.h"

#include "qf/Platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

class MainThreadFutureQueueTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Makes the thread running the test the main thread, then runs what is still waiting from
        // before, so that the counts returned by later pumps belong to this test.
        qf::Platform::SetMainThread();
        qf::Platform::PumpMainThreadQueue();
    }
};

TEST_F(MainThreadFutureQueueTest, EntriesFromAnotherThreadAskForOneMainThreadFlush)
{
    qf::MainThreadFutureQueue queue;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::thread worker([&] {
        // Finds the queue empty and asks for a flush; the second entry finds it filled and does
        // not. The vectors need no lock, as the functions run on the main thread after the worker
        // has been joined.
        queue.RunAsync([&] {
            order.push_back(1);
            threads.push_back(std::this_thread::get_id());
        });
        queue.RunAsync([&] {
            order.push_back(2);
            threads.push_back(std::this_thread::get_id());
        });
    });
    worker.join();
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(qf::Platform::PumpMainThreadQueue(), 1u) << "one flush for both entries";
    EXPECT_EQ(order, (std::vector<int>{ 1, 2 }));
    for (std::thread::id thread : threads)
        EXPECT_EQ(thread, std::this_thread::get_id());
    // The flush left no second request behind.
    EXPECT_EQ(qf::Platform::PumpMainThreadQueue(), 0u);
}

TEST_F(MainThreadFutureQueueTest, RunWaitUntilDoneFromAnotherThreadReturnsAfterTheMainThreadRanIt)
{
    qf::MainThreadFutureQueue queue;
    std::atomic<bool> ran{ false };
    std::atomic<bool> ranBeforeReturn{ false };
    std::atomic<bool> returned{ false };
    std::thread worker([&] {
        // Stores the result of IsMainThread, so ran becomes true only if the function runs, and on
        // the main thread. The copy taken right after the call shows that it had run before the
        // return.
        queue.RunWaitUntilDone([&] { ran = qf::Platform::IsMainThread(); });
        ranBeforeReturn = ran.load();
        returned = true;
    });
    // The worker waits for the main thread, so joining it here without pumping would never end.
    // The deadline bounds the loop if the flush never comes.
    for (auto deadline = std::chrono::steady_clock::now() + 30s; !returned;) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        qf::Platform::PumpMainThreadQueue();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_TRUE(ranBeforeReturn.load());
}

TEST_F(MainThreadFutureQueueTest, OnTheMainThreadEntriesRunAtOnceAndEntriesTheyAddRunAfterThem)
{
    qf::MainThreadFutureQueue queue;
    std::vector<int> order;
    queue.RunAsync([&] {
        order.push_back(1);
        // This asks for a flush inside the running one. The invoker turns it down, and the flush
        // in progress runs the entry after the current one, hence 3 after 2.
        queue.RunAsync([&] { order.push_back(3); });
        order.push_back(2);
    });
    EXPECT_EQ(order, (std::vector<int>{ 1, 2, 3 }));
    queue.RunWaitUntilDone([&] { order.push_back(4); });
    EXPECT_EQ(order, (std::vector<int>{ 1, 2, 3, 4 }));
    // The flushes ran directly, so nothing was handed over for a later pump.
    EXPECT_EQ(qf::Platform::PumpMainThreadQueue(), 0u);
}

TEST_F(MainThreadFutureQueueTest, FlushHandedToTheMainThreadAfterTheQueueIsGoneDoesNothing)
{
    auto queue = std::make_unique<qf::MainThreadFutureQueue>();
    bool ran = false;
    std::thread worker([&] { queue->RunAsync([&] { ran = true; }); });
    worker.join();
    // The destructor detaches the invoker, which the waiting request keeps alive. The pump below
    // still counts that request as 1, but its Flush finds no queue and returns.
    queue.reset();
    EXPECT_EQ(qf::Platform::PumpMainThreadQueue(), 1u);
    EXPECT_FALSE(ran);
}

} // namespace
