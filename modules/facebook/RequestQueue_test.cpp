// The serial request queue: order, completion through the game thread's
// queue, and a game thread adding while the main thread submits.
#include "facebook/RequestQueue.h"

#include "facebook/Permission.h"

#include "qf/Platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace qf::facebook;

// Drives the queue with futures that carry a number, so that the order of submissions and of
// callbacks can be compared as lists. The submit functions are plain functions and reach the
// test's state through one global pointer, which the fixture sets before a test and clears after
// it. The first three tests play main and game thread on a single thread; the last one runs a real
// game thread against a pumping main thread.
class Tagged : public qf::Future<Tagged> {
public:
    explicit Tagged(int tag) : m_Tag(tag) {}
    int m_Tag;
};

// What the submit functions see; they are plain functions.
struct Submissions {
    std::mutex m_Mutex;
    std::vector<int> m_Submitted;
    std::vector<std::thread::id> m_Threads;
    RequestQueue* m_Queue = nullptr;
    // When set, Submit answers from inside itself, so the request completes before its submit
    // function returns.
    bool m_FinishAtOnce = false;
};
Submissions* s_Submissions = nullptr;

// Records the tag and thread under the mutex but lets it go before Finish, which may start the
// next request and so enter Submit again on this thread; holding the mutex across that would
// deadlock.
void Submit(qf::FutureBase* future)
{
    {
        std::lock_guard<std::mutex> hold(s_Submissions->m_Mutex);
        s_Submissions->m_Submitted.push_back(static_cast<Tagged*>(future)->m_Tag);
        s_Submissions->m_Threads.push_back(std::this_thread::get_id());
    }
    if (s_Submissions->m_FinishAtOnce)
        s_Submissions->m_Queue->Finish(future);
}

// Fails at once, as an operation whose permission is missing does.
void SubmitFailing(qf::FutureBase* future)
{
    s_Submissions->m_Queue->Fail(future);
}

class FacebookRequestQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        qf::Platform::GetPlatform();
        qf::Platform::SetMainThread();
        // Pumped before the new queue exists, so work left pending from before does not run in the
        // middle of this test.
        qf::Platform::PumpMainThreadQueue();
        m_Queue = std::make_unique<RequestQueue>(m_Lock, m_Permissions);
        m_Submissions.m_Queue = m_Queue.get();
        s_Submissions = &m_Submissions;
    }
    void TearDown() override
    {
        // The queue only borrows the lock and the permissions, so it goes while both members still
        // live.
        m_Queue.reset();
        s_Submissions = nullptr;
    }

    std::vector<int> Submitted()
    {
        std::lock_guard<std::mutex> hold(m_Submissions.m_Mutex);
        return m_Submissions.m_Submitted;
    }

    qf::ThreadLock m_Lock;
    PermissionManager m_Permissions{ m_Lock };
    Submissions m_Submissions;
    std::unique_ptr<RequestQueue> m_Queue;
};

TEST_F(FacebookRequestQueue, RequestsStartOneAtATimeAndCompleteInTheirOrderOnTheGameQueue)
{
    std::vector<int> completed;
    qf::Ref<Tagged> first(new Tagged(1));
    qf::Ref<Tagged> second(new Tagged(2));
    first->SetCallback([&](Tagged* f) { completed.push_back(f->m_Tag); });
    second->SetCallback([&](Tagged* f) { completed.push_back(f->m_Tag); });

    // On the main thread the submit runs before Add returns, so the list can be checked without
    // pumping.
    m_Queue->Add(first.get(), Submit);
    m_Queue->Add(second.get(), Submit);
    EXPECT_EQ(Submitted(), (std::vector<int>{ 1 })) << "the second waits for the first";

    m_Permissions.AddRequestPermission(Permission_PublishStream);
    m_Queue->Finish(first.get());
    EXPECT_EQ(m_Permissions.GetPermissionFlags(), 0u) << "per-request permissions cleared";
    EXPECT_EQ(first->GetState(), qf::FutureStateFinished);
    EXPECT_EQ(Submitted(), (std::vector<int>{ 1, 2 }));
    EXPECT_TRUE(completed.empty()) << "callbacks wait for the game thread's flush";

    // A failed future runs its callback too, which is why tag 2 appears in the list after the
    // flush.
    m_Queue->Fail(second.get());
    EXPECT_EQ(second->GetState(), qf::FutureStateFailed);
    m_Queue->GetGameThreadQueue().Flush();
    EXPECT_EQ(completed, (std::vector<int>{ 1, 2 }));
    EXPECT_FALSE(m_Queue->GetRunningRequest());
}

TEST_F(FacebookRequestQueue, ACallbackSetAfterCompletionRunsOnce)
{
    qf::Ref<Tagged> future(new Tagged(1));
    m_Queue->Add(future.get(), Submit);
    m_Queue->Finish(future.get());
    m_Queue->GetGameThreadQueue().Flush();

    int runs = 0;
    // The future is already complete, so setting the callback only queues it: the count stays 0
    // until the first flush, and the second flush finds nothing left to run.
    future->SetCallback([&](Tagged*) { ++runs; });
    EXPECT_EQ(runs, 0);
    m_Queue->GetGameThreadQueue().Flush();
    m_Queue->GetGameThreadQueue().Flush();
    EXPECT_EQ(runs, 1);
}

TEST_F(FacebookRequestQueue, ARequestFailingAtSubmitStartsTheNextAndALateAnswerIsIgnored)
{
    qf::Ref<Tagged> failing(new Tagged(1));
    qf::Ref<Tagged> next(new Tagged(2));
    // The submit function fails the request while Add is still on the stack, so the running slot
    // is free again before the next one is added.
    m_Queue->Add(failing.get(), SubmitFailing);
    EXPECT_EQ(failing->GetState(), qf::FutureStateFailed);
    m_Queue->Add(next.get(), Submit);
    EXPECT_EQ(Submitted(), (std::vector<int>{ 2 }));

    m_Queue->Finish(next.get());
    // A repeated answer finds nothing running and completes nothing.
    m_Queue->Fail(next.get());
    EXPECT_EQ(next->GetState(), qf::FutureStateFinished);
}

TEST_F(FacebookRequestQueue, AGameThreadAddsWhileTheMainThreadSubmitsAndAnswers)
{
    constexpr int kCount = 200;
    m_Submissions.m_FinishAtOnce = true;
    std::atomic<int> completed{ 0 };
    // Written only by callbacks, which the game thread's flushes run, and read here after the
    // join, so it needs no lock.
    std::vector<int> order;
    std::atomic<bool> done{ false };

    // The game thread adds and flushes its queue; this thread is the main one.
    std::thread game([&] {
        std::vector<qf::Ref<Tagged>> futures;
        for (int i = 0; i < kCount; ++i) {
            qf::Ref<Tagged> future(new Tagged(i));
            future->SetCallback([&](Tagged* f) {
                order.push_back(f->m_Tag);
                ++completed;
            });
            m_Queue->Add(future.get(), Submit);
            futures.push_back(future);
            m_Queue->GetGameThreadQueue().Flush();
        }
        // Completions may still be on their way after the last add, so flushing goes on until all
        // 200 callbacks have run.
        while (completed < kCount) {
            m_Queue->GetGameThreadQueue().Flush();
            std::this_thread::yield();
        }
        done = true;
    });
    // Submits run only when this thread pumps its queue; joining straight away would wait for ever
    // on a game thread that waits for them.
    while (!done) {
        qf::Platform::PumpMainThreadQueue();
        std::this_thread::yield();
    }
    game.join();

    std::vector<int> expected;
    for (int i = 0; i < kCount; ++i)
        expected.push_back(i);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(Submitted(), expected);
    for (std::thread::id thread : m_Submissions.m_Threads)
        EXPECT_EQ(thread, std::this_thread::get_id()) << "submitted on the main thread";
}

} // namespace
