// The game-thread future queue: flushed by the platform's tick broadcast, so
// that work completed on any thread runs on the run-loop thread.
#include "qf/GameThreadFutureQueue.h"

#include "qf/Future.h"
#include "qf/Platform.h"
#include "qf/ThreadedRunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(GameThreadFutureQueue, FlushedByTheTickBroadcastWhileRegistered)
{
    qf::Platform* platform = qf::Platform::GetPlatform();
    int runs = 0;
    {
        qf::GameThreadFutureQueue queue;
        queue.RunAsync([&] { ++runs; });
        // The other broadcasts leave the queue alone.
        platform->OnPlatformEvent(&qf::IPlatformDelegate::OnActivate);
        platform->OnPlatformEvent(&qf::IPlatformDelegate::OnMemoryWarning);
        EXPECT_EQ(runs, 0);
        platform->OnPlatformEvent(&qf::IPlatformDelegate::OnRunLoopTick);
        EXPECT_EQ(runs, 1);
        queue.RunAsync([&] { ++runs; });
    }
    // Gone from the platform's slots with it.
    platform->OnPlatformEvent(&qf::IPlatformDelegate::OnRunLoopTick);
    EXPECT_EQ(runs, 1);
}

// A module's request: the work ends on a worker thread, the callback runs on
// the run-loop thread at its next tick.
TEST(GameThreadFutureQueue, CallbackOfAFutureCompletedOnAWorkerRunsOnTheRunLoopThread)
{
    qf::Platform::GetPlatform();
    qf::GameThreadFutureQueue queue;
    qf::ThreadedRunLoop loop;

    std::mutex mutex;
    std::condition_variable called;
    bool done = false;
    bool onLoopThread = false;
    qf::Ref<qf::EmptyFuture> future(new qf::EmptyFuture);
    future->SetCallback([&](qf::EmptyFuture* f) {
        std::lock_guard<std::mutex> lock(mutex);
        onLoopThread = loop.IsThreadExecuting() && f->GetState() == qf::FutureStateFinished;
        done = true;
        called.notify_all();
    });
    loop.Start();
    std::thread worker([&] { future->SetFutureFinished(&queue); });
    worker.join();
    {
        std::unique_lock<std::mutex> lock(mutex);
        EXPECT_TRUE(called.wait_for(lock, 30s, [&] { return done; }));
        EXPECT_TRUE(onLoopThread);
    }
    loop.Join();
}

} // namespace
