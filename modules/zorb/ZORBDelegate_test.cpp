// The SDK's start in the game, its listeners, network state and futures.
#include "zorb/Network.h"
#include "zorb/StoreFutures.h"
#include "zorb/ZORBDelegate.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"

#include "qf/FutureQueue.h"
#include "qf/IPlatformDelegate.h"
#include "qf/MainThreadQueue.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include "TestProcess.h"

#include <gtest/gtest.h>

#include <atomic>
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

namespace {

// The game's start: Init on the main thread starts the SDK's core from the
// application's properties, the game's trips to the background pause it.
TEST(ZORBDelegate, InitStartsTheCoreOnTheMainThreadAndTheBackgroundPausesIt)
{
    zt::RunInChildProcess([] {
        const std::string root = zt::MakeTempDir("zorb-init");
        ASSERT_TRUE(zt::WriteFile(root + "/properties.txt", "CFBundleVersion=1.0.0\nServerEnvironment=dev\n"));
        qf::PlatformSettings::Get().m_PropertyListPath = (root + "/properties.txt").c_str();
        qf::Platform* platform = qf::Platform::GetPlatform();
        ASSERT_NE(platform, nullptr);
        qf::MainThreadQueue::Get().SetMainThread();

        qf::zorb::Init();
        EXPECT_TRUE(zorb::IsZORBStarted());
        // Its files go to folders of its own under the process's roots.
        EXPECT_EQ(zorb::GetPreferenceFolder(false), std::string(platform->GetDocumentPath().c_str()) + "/zorb");
        EXPECT_EQ(zorb::GetPreferenceFolder(true), std::string(platform->GetCachePath().c_str()) + "/zorb");
        EXPECT_TRUE(zorb::CoreController::Get().IsTimerValid());
        zorb::SetDirectionTimestamp(1.0);
        platform->OnPlatformEvent(&qf::IPlatformDelegate::OnSuspend);
        EXPECT_FALSE(zorb::GetDirectionTimestamp());
        platform->OnPlatformEvent(&qf::IPlatformDelegate::OnResume);

        qf::zorb::Shutdown();
        EXPECT_FALSE(zorb::CoreController::Get().IsTimerValid());
        // The next use of the SDK does not start a shut-down core's timer.
        zorb::CheckMTXController();
        EXPECT_FALSE(zorb::CoreController::Get().IsTimerValid());
        zorb::SetDirectionTimestamp(1.0);
        platform->OnPlatformEvent(&qf::IPlatformDelegate::OnSuspend);
        EXPECT_TRUE(zorb::GetDirectionTimestamp());
    });
}

} // namespace

namespace {

// The game may start and stop the SDK from its run-loop thread: the core
// itself is only ever touched on the main thread, which keeps pumping.
TEST(ZORBDelegate, InitAndShutdownFromOtherThreadsReachTheCoreOnTheMainThreadInOrder)
{
    zt::RunInChildProcess([] {
        const std::string root = zt::MakeTempDir("zorb-threads");
        ASSERT_TRUE(zt::WriteFile(root + "/properties.txt", "CFBundleVersion=1.0.0\nServerEnvironment=dev\n"));
        qf::PlatformSettings::Get().m_PropertyListPath = (root + "/properties.txt").c_str();
        qf::Platform* platform = qf::Platform::GetPlatform();
        ASSERT_NE(platform, nullptr);
        qf::MainThreadQueue& queue = qf::MainThreadQueue::Get();
        queue.SetMainThread();

        std::atomic<int> finished{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t)
            threads.emplace_back([&finished] {
                for (int i = 0; i < 20; ++i) {
                    qf::zorb::Init();
                    qf::zorb::Shutdown();
                }
                ++finished;
            });
        while (finished.load() < 3) {
            queue.Pump();
            platform->OnPlatformEvent(&qf::IPlatformDelegate::OnSuspend);
        }
        for (std::thread& thread : threads)
            thread.join();
        queue.Pump();
        EXPECT_TRUE(zorb::IsZORBStarted());
        EXPECT_FALSE(zorb::CoreController::Get().IsTimerValid());
        // Started again from another thread: the main thread's next pump
        // starts the timer.
        std::thread([] { qf::zorb::Init(); }).join();
        queue.Pump();
        EXPECT_TRUE(zorb::CoreController::Get().IsTimerValid());
    });
}

} // namespace
