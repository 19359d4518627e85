// The stand-in SDK's listeners, network state and futures.
#include "zorb/Network.h"
#include "zorb/StoreFutures.h"
#include "zorb/ZORBDelegate.h"

#include "qf/FutureQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct RecordingListener : qf::zorb::ZORBDelegate {
    void OnZORBEvent(int32_t event, int32_t, void*) override { m_Events.push_back(event); }
    std::vector<int> m_Events;
};

// Removes itself from its own handler.
struct LeavingListener : qf::zorb::ZORBDelegate {
    void OnZORBEvent(int32_t event, int32_t, void*) override
    {
        m_Events.push_back(event);
        qf::zorb::RemoveDelegate(this);
    }
    std::vector<int> m_Events;
};

TEST(ZORBDelegate, EventsReachEachListenerOnceUntilShutdown)
{
    qf::zorb::Init();
    EXPECT_TRUE(qf::zorb::IsInitialized());
    RecordingListener a;
    RecordingListener b;
    LeavingListener leaving;
    qf::zorb::AddDelegate(&a);
    qf::zorb::AddDelegate(&a);
    qf::zorb::AddDelegate(nullptr);
    qf::zorb::AddDelegate(&b);
    qf::zorb::AddDelegate(&leaving);
    qf::zorb::InjectEvent(qf::zorb::Event_ServerUnavailable);
    qf::zorb::InjectEvent(qf::zorb::Event_AppVersionUpdateRequired);
    EXPECT_EQ(a.m_Events, (std::vector<int> {57, 61}));
    EXPECT_EQ(b.m_Events, (std::vector<int> {57, 61}));
    EXPECT_EQ(leaving.m_Events, (std::vector<int> {57}));
    qf::zorb::Shutdown();
    EXPECT_FALSE(qf::zorb::IsInitialized());
    qf::zorb::InjectEvent(qf::zorb::Event_AppVersionUpdateRecommended);
    EXPECT_EQ(a.m_Events.size(), 2u);
}

TEST(ZORBNetwork, ConnectedByDefaultSettableAndRetriesCounted)
{
    EXPECT_TRUE(qf::zorb::IsConnectedToNetwork());
    qf::zorb::SetConnectedToNetwork(false);
    EXPECT_FALSE(qf::zorb::IsConnectedToNetwork());
    qf::zorb::SetConnectedToNetwork(true);
    qf::zorb::ResetRetryConnectionCount();
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] {
            for (int j = 0; j < 100; ++j)
                qf::zorb::RetryConnection();
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(qf::zorb::GetRetryConnectionCount(), 400);
}

TEST(ZORBStoreFutures, CompleteOnTheNamedQueueAsTheTestChooses)
{
    qf::FutureQueue queue;
    qf::zorb::SetStoreFutureQueue(&queue);
    qf::zorb::SetStoreCatalogue({"coins_small"});
    struct Case {
        qf::zorb::StoreOutcome outcome;
        int32_t expected;
    };
    const Case cases[] = {
        {qf::zorb::StoreOutcome::Finish, qf::FutureStateFinished},
        {qf::zorb::StoreOutcome::Fail, qf::FutureStateFailed},
    };
    for (const Case& c : cases) {
        qf::zorb::SetStoreOutcome(c.outcome);
        int calls = 0;
        qf::Ref<qf::zorb::GetStoreItemsFuture> future = qf::zorb::GetStoreItems();
        future->SetCallback([&calls](qf::zorb::GetStoreItemsFuture*) { ++calls; });
        EXPECT_EQ(future->GetState(), c.expected);
        // The callback waits for the queue's flush.
        EXPECT_EQ(calls, 0);
        queue.Flush();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(future->m_Items, (std::vector<std::string> {"coins_small"}));
    }

    qf::zorb::SetStoreOutcome(qf::zorb::StoreOutcome::Hold);
    qf::Ref<qf::zorb::RestoreStoreItemsFuture> held = qf::zorb::RestoreStoreItems();
    queue.Flush();
    EXPECT_EQ(held->GetState(), qf::FutureStatePending);
    qf::zorb::ReleaseHeldStoreFutures(qf::zorb::StoreOutcome::Fail);
    EXPECT_EQ(held->GetState(), qf::FutureStateFailed);
    EXPECT_EQ(qf::zorb::ShowMessage()->GetState(), qf::FutureStateFinished);

    qf::zorb::SetStoreOutcome(qf::zorb::StoreOutcome::Finish);
    qf::zorb::SetStoreFutureQueue(nullptr);
    queue.Flush();
}

} // namespace
