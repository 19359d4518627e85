// Loading through the live host over the real layer host and fade: the
// loading thread's scene request is performed by the run loop, and the
// screen hands its place to the layer host.
#include "app/ApplicationLoadingHost.h"

#include "RecordingPortraitManager.h"

#include "app/AppEngine.h"
#include "app/GameLoadingTask.h"
#include "app/LoadingScreenLayer.h"
#include "app/LoadingTaskManager.h"
#include "app/SceneGame.h"
#include "notifications/ui/FadeLayer.h"
#include "qf/Platform.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

// A game scene that notes its loads, from whichever thread.
class LoadCountingSceneGame : public SceneGame {
public:
    using SceneGame::SceneGame;
    void Load() override { ++m_Loads; }
    void OnFinishedLoading() override { ++m_Finished; }
    std::atomic<int> m_Loads { 0 };
    std::atomic<int> m_Finished { 0 };
};

class LoadCountingAppEngine : public AppEngine {
public:
    std::shared_ptr<SceneGame> CreateSceneGame() override
    {
        m_Scene = std::make_shared<LoadCountingSceneGame>(this);
        return m_Scene;
    }
    std::shared_ptr<LoadCountingSceneGame> m_Scene;
};

TEST(ApplicationLoadingHost, FirstLoadRunsTheSceneChangeOnTheRunLoopAndSwapsInTheLayerHost)
{
    Platform::SetMainThread();
    Platform::SetSplashScreenCanHide(true);
    Platform::SetSplashScreenVisible(false);
    Platform::PumpMainThreadQueue();
    LoadingTaskManager::loadedFlags = 0;

    auto engine = std::make_shared<LoadCountingAppEngine>();
    auto fade = std::make_shared<FadeLayer>();
    std::atomic<int> inits { 0 };
    std::atomic<float> sleepTime { -1.0f };
    int cleared = 0;
    ApplicationLoadingHost::ApplicationLinks links;
    links.m_Init = [&inits] { ++inits; };
    links.m_InitSingletonData = [&inits] { ++inits; };
    links.m_GetFadeLayer = [fade] { return fade; };
    links.m_ClearLoadingLayer = [&cleared](LoadingScreenLayer*) { ++cleared; };
    links.m_SetMainThreadSleepTime = [&sleepTime](float seconds) { sleepTime = seconds; };
    auto host = std::make_shared<ApplicationLoadingHost>(engine, links);
    LoadingTaskManager::SetHost(host);

    auto task = std::make_shared<GameLoadingTask>(LoadingTaskManager::kOrdinaryLoad);
    auto screen = std::make_shared<LoadingScreenLayer>(task);
    auto gameLayer = std::make_shared<FadeLayer>();
    screen->SetNextLayer(gameLayer);
    LayerStack stack;
    stack.Push(screen);
    stack.Push(fade);

    // The run loop: the stack's update, then the layer host's scene check,
    // as the application's update does, and the frame's drawing of the fade,
    // which settles it, until the layer host is in place.
    int ticks = 0;
    while (engine->GetStack() == nullptr && ticks < 2000) {
        stack.OnUpdate(Timestep(50));
        engine->CheckChangeScene();
        static_cast<Layer&>(*fade).OnDraw(nullptr);
        ++ticks;
        IThread::Sleep(0.001f);
    }
    ASSERT_NE(engine->GetStack(), nullptr) << "the loading screen never gave way";
    EXPECT_GE(ticks, 60) << "shown for less than three seconds";
    std::vector<Layer*> order;
    for (const auto& layer : stack.GetLayers()) {
        order.push_back(layer.get());
    }
    // The layer host brings its developer overlay along, on top.
    ASSERT_GE(order.size(), 3u);
    order.resize(3);
    EXPECT_EQ(order, (std::vector<Layer*> { engine.get(), gameLayer.get(), fade.get() }));
    EXPECT_EQ(inits.load(), 2);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(LoadingTaskManager::loadedFlags, LoadingTaskManager::kOrdinaryLoad);
    EXPECT_FLOAT_EQ(task->GetProgress(), 1.0f);
    ASSERT_NE(engine->m_Scene, nullptr);
    EXPECT_TRUE(engine->m_Scene->IsStarted());
    EXPECT_EQ(engine->m_Scene->m_Loads.load(), 1);
    EXPECT_EQ(engine->m_Scene->m_Finished.load(), 1);
    // The loading thread is joined, not only ended, so that the process
    // leaves no thread of its own behind.
    LoadingTaskManager::WaitForTasks();
    EXPECT_FLOAT_EQ(sleepTime.load(), 0.0f);
    LoadingTaskManager::SetHost(nullptr);
    LoadingTaskManager::loadedFlags = 0;
}

TEST(ApplicationLoadingHost, AWaitForTheRunLoopEndsWhenTheApplicationGoesAndNothingMoreReachesIt)
{
    struct Case {
        const char* m_Name;
        bool m_Withdrawn;
    };
    const std::vector<Case> cases = {
        { "the application is being destroyed", false },
        { "the application withdrew the host", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        auto engine = std::make_shared<LoadCountingAppEngine>();
        std::atomic<bool> destroying { false };
        std::atomic<int> inits { 0 };
        ApplicationLoadingHost::ApplicationLinks links;
        links.m_IsDestroying = [&destroying] { return destroying.load(); };
        links.m_Init = [&inits] { ++inits; };
        ApplicationLoadingHost host(engine, links);
        std::atomic<bool> returned { false };
        int slot = 7;
        std::thread loader([&] {
            Symbol location;
            host.InitializeSaveGame(slot, location);
            returned = true;
        });
        // No run loop ticks: the loader waits until the application goes.
        IThread::Sleep(0.05f);
        EXPECT_FALSE(returned.load());
        if (c.m_Withdrawn) {
            host.Withdraw();
        } else {
            destroying = true;
        }
        loader.join();
        EXPECT_EQ(slot, -1);
        EXPECT_TRUE(host.IsDestroying());
        // The withdrawn request never runs.
        host.OnRunLoopTick();
        EXPECT_EQ(engine->GetNextZoomMapID(), "");
        if (c.m_Withdrawn) {
            // A withdrawn host reaches neither the application nor the layer host.
            host.Init();
            EXPECT_EQ(inits.load(), 0);
            EXPECT_EQ(host.GetAppEngineLayer(), nullptr);
            int later = 7;
            Symbol location;
            host.InitializeSaveGame(later, location);
            EXPECT_EQ(later, -1);
        }
    }
}

TEST(ApplicationLoadingHost, TheLoadingThreadsPauseEndsWhenTheHostIsWithdrawn)
{
    auto engine = std::make_shared<LoadCountingAppEngine>();
    ApplicationLoadingHost host(engine, ApplicationLoadingHost::ApplicationLinks());
    std::mutex mutex;
    std::condition_variable changed;
    bool returned = false;
    // A minute's pause: a quit that had to wait it out would show.
    std::thread loader([&] {
        host.WaitUnlessDestroying(60.0f);
        std::lock_guard<std::mutex> hold(mutex);
        returned = true;
        changed.notify_all();
    });
    host.Withdraw();
    std::unique_lock<std::mutex> lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&returned] { return returned; }))
        << "the pause was waited out";
    lock.unlock();
    loader.join();
    // Once withdrawn, a pause ends at once.
    host.WaitUnlessDestroying(60.0f);
}

TEST(ApplicationLoadingHost, TheLoadingThreadsPaceForTheRunLoopIsSetByTheRunLoop)
{
    auto engine = std::make_shared<LoadCountingAppEngine>();
    std::vector<std::pair<float, std::thread::id>> paces;
    ApplicationLoadingHost::ApplicationLinks links;
    links.m_SetMainThreadSleepTime = [&paces](float seconds) { paces.emplace_back(seconds, std::this_thread::get_id()); };
    ApplicationLoadingHost host(engine, links);
    host.OnRunLoopTick();
    std::thread loader([&host] {
        host.SetMainThreadSleepTime(0.05f);
        host.SetMainThreadSleepTime(0.0f);
    });
    loader.join();
    EXPECT_TRUE(paces.empty());
    host.OnRunLoopTick();
    // Only the latest, on the run loop's own thread.
    const std::vector<std::pair<float, std::thread::id>> expected = { { 0.0f, std::this_thread::get_id() } };
    EXPECT_EQ(paces, expected);
    host.OnRunLoopTick();
    EXPECT_EQ(paces.size(), 1u);
    // The run loop itself sets it at once.
    host.SetMainThreadSleepTime(0.05f);
    ASSERT_EQ(paces.size(), 2u);
    EXPECT_FLOAT_EQ(paces.back().first, 0.05f);
}

TEST(ApplicationLoadingHost, PortraitStepsReachThePortraitManager)
{
    auto engine = std::make_shared<LoadCountingAppEngine>();
    ApplicationLoadingHost host(engine, ApplicationLoadingHost::ApplicationLinks());
    host.OnRunLoopTick();
    RecordingPortraitManager portraits;
    host.DeleteAllPortraitFiles();
    host.UnloadPortraits();
    // Without a loaded save there is nobody to draw.
    host.LoadPortraits();
    EXPECT_EQ(portraits.m_DeleteAllCount, 1);
    EXPECT_EQ(portraits.m_UnloadCount, 1);
    EXPECT_TRUE(portraits.m_Requested.empty());
}

} // namespace
} // namespace qf::app
