// Futures: completion states, waiting, and callbacks that run exactly once on
// the flushing thread, also when setting the callback races the completion.
#include "qf/Future.h"

#include "qf/FutureQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A concrete future with a result field, as the modules define them.
class CountFuture : public qf::Future<CountFuture> {
public:
    // Set before completion and read inside the callback, which shows that the callback receives
    // the derived future and not just its base.
    int m_Result = 0;
};

using Completion = void (qf::FutureBase::*)(qf::FutureQueue*);

TEST(Future, CallbackRunsOnceAtTheNextFlushOfTheQueueNamedAtCompletion)
{
    // One row is one order of events. `state` holds the plain number that GetState() must give: 1
    // failed, 2 finished, 3 cancelled. `runs` is the total number of callback runs expected after
    // all flushes.
    struct Case {
        const char* what;
        Completion complete;
        int32_t state;
        bool callbackBefore;
        bool callbackAfter;
        int runs;
    };
    // The row that sets the callback both before and after completion still expects one run, so a
    // replacement must not post a second entry.
    const Case cases[] = {
        { "finished, callback set before", &qf::FutureBase::SetFutureFinished, 2, true, false, 1 },
        { "failed, callback set before", &qf::FutureBase::SetFutureFailed, 1, true, false, 1 },
        { "cancelled, callback set after", &qf::FutureBase::SetFutureCancelled, 3, false, true, 1 },
        { "finished, callback set after", &qf::FutureBase::SetFutureFinished, 2, false, true, 1 },
        { "finished, callback set before and replaced after", &qf::FutureBase::SetFutureFinished, 2, true, true, 1 },
        { "no callback ever", &qf::FutureBase::SetFutureFinished, 2, false, false, 0 },
    };
    for (const Case& c : cases) {
        qf::FutureQueue named;
        // Never handed to the future; flushing it shows that the callback is bound to the queue
        // passed at completion.
        qf::FutureQueue other;
        qf::Ref<CountFuture> future(new CountFuture);
        future->m_Result = 42;
        int runs = 0;
        int seen = 0;
        // Captures the row's locals by reference, which holds because `named` is flushed before
        // they go out of scope.
        auto callback = [&](CountFuture* f) {
            ++runs;
            seen = f->m_Result;
        };
        if (c.callbackBefore)
            future->SetCallback(callback);
        EXPECT_EQ(future->GetState(), qf::FutureStatePending) << c.what;
        (future.get()->*c.complete)(&named);
        EXPECT_EQ(future->GetState(), c.state) << c.what;
        if (c.callbackAfter)
            future->SetCallback(callback);
        EXPECT_EQ(runs, 0) << c.what << ": never during completion";
        other.Flush();
        EXPECT_EQ(runs, 0) << c.what << ": only the named queue runs it";
        // Flushed twice so that an entry left behind or posted again would raise `runs` above the
        // expected count.
        named.Flush();
        named.Flush();
        EXPECT_EQ(runs, c.runs) << c.what;
        if (c.runs) {
            EXPECT_EQ(seen, 42) << c.what;
        }
        // The future is already complete, so this returns its state without blocking, also in the
        // row that never had a callback.
        EXPECT_EQ(future->Wait(), c.state) << c.what;
    }
}

TEST(Future, OnlyTheFirstCompletionCounts)
{
    qf::FutureQueue queue;
    qf::Ref<qf::EmptyFuture> future(new qf::EmptyFuture);
    int runs = 0;
    future->SetCallback([&](qf::EmptyFuture*) { ++runs; });
    // The first call fixes the state. The two that follow must neither change it nor post the
    // callback again, so one flush gives one run and Wait still reports cancelled.
    future->SetFutureCancelled(&queue);
    future->SetFutureFinished(&queue);
    future->SetFutureFailed(&queue);
    queue.Flush();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(future->Wait(), qf::FutureStateCancelled);
}

TEST(Future, WaitBlocksUntilAnotherThreadCompletes)
{
    qf::Ref<qf::EmptyFuture> future(new qf::EmptyFuture);
    std::atomic<bool> waiting{ false };
    // Starts at -1, which differs from the states 1, 2 and 3 that a completed future reports, so
    // an early return from Wait would show.
    std::atomic<int32_t> result{ -1 };
    std::thread waiter([&] {
        waiting = true;
        result = future->Wait();
    });
    // The flag is raised just before Wait, so the waiter may be inside the call or about to enter
    // it. The check below holds either way, because the future is still pending.
    while (!waiting)
        std::this_thread::yield();
    EXPECT_EQ(result.load(), -1);
    // No queue is needed here: the future has no callback to post, and waking the waiter does not
    // depend on one.
    future->SetFutureFailed(nullptr);
    waiter.join();
    EXPECT_EQ(result.load(), qf::FutureStateFailed);
}

TEST(Future, QueueEntryKeepsTheFutureAliveUntilItRan)
{
    qf::FutureQueue queue;
    bool ran = false;
    {
        qf::Ref<qf::EmptyFuture> future(new qf::EmptyFuture);
        future->SetCallback([&](qf::EmptyFuture* f) { ran = f->GetState() == qf::FutureStateFinished; });
        // The local reference goes at the end of this block, so from there to the flush the queue
        // entry's reference is what keeps the future and its callback alive.
        future->SetFutureFinished(&queue);
    }
    queue.Flush();
    EXPECT_TRUE(ran);
}

// Setting the callback on one thread while another completes the future:
// whichever comes first, the callback is posted once and runs once. The two
// threads meet before every future so that they really touch it together.
TEST(Future, CallbackRacingCompletionRunsExactlyOnce)
{
    constexpr int kFutures = 20000;
    qf::FutureQueue queue;
    std::vector<qf::Ref<CountFuture>> futures;
    // Sized once at construction, because atomics can be neither copied nor moved and the vector
    // could not grow later.
    std::vector<std::atomic<int>> runs(kFutures);
    for (int i = 0; i < kFutures; ++i) {
        futures.emplace_back(new CountFuture);
        // The index travels in the result field, so the callback knows which counter to raise.
        futures.back()->m_Result = i;
    }
    std::atomic<int> arrived{ 0 };
    // A meeting point for the two threads that needs no reset between rounds, since `arrived` just
    // keeps growing. Round 0 opens at 2 arrivals, round 1 at 4, round 2 at 6; a thread that gets
    // there first spins until the other has arrived as well.
    auto meet = [&arrived](int round) {
        arrived.fetch_add(1);
        for (int spins = 0; arrived.load() < 2 * (round + 1); ++spins) {
            // Spinning keeps both threads close together when they leave; yielding after a while
            // lets the other one run when they share a core.
            if (spins > 1000)
                std::this_thread::yield();
        }
    };
    std::thread setter([&] {
        for (int i = 0; i < kFutures; ++i) {
            meet(i);
            futures[i]->SetCallback([&runs](CountFuture* f) { ++runs[f->m_Result]; });
        }
    });
    std::thread completer([&] {
        for (int i = 0; i < kFutures; ++i) {
            meet(i);
            futures[i]->SetFutureFinished(&queue);
        }
    });
    setter.join();
    completer.join();
    // Flushed after both joins, so every entry the race posted is in the queue by now, whichever
    // thread posted it.
    queue.Flush();
    int lost = 0;
    int twice = 0;
    for (int i = 0; i < kFutures; ++i) {
        // Each comparison adds 0 or 1. Lost and repeated callbacks are counted apart, so that they
        // cannot cancel out as they would in one total.
        lost += runs[i].load() == 0;
        twice += runs[i].load() > 1;
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(twice, 0);
}

} // namespace
