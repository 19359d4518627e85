// The loading screen: its minimum time counted only once the splash is gone,
// the fade around its end, the hand-over to the layer host, and its title.
#include "app/LoadingScreenLayer.h"

#include "savegame/LocationData.h"
#include "app/GameLoadingTask.h"
#include "qf/IThread.h"
#include "qf/LayerEvents.h"
#include "qf/Platform.h"
#include "qf/Task.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "tests/RecordingLoadingHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// A task whose progress the test sets; its thread only notes that it ran.
class ManualLoadingTask : public Task {
public:
    void Run() override { m_Ran = true; }
    std::atomic<bool> m_Ran { false };
};

// A task whose thread runs until the test lets it end.
class GatedLoadingTask : public Task {
public:
    void Run() override
    {
        m_Running = true;
        while (!m_Release.load()) {
            IThread::Sleep(0.001f);
        }
    }
    std::atomic<bool> m_Running { false };
    std::atomic<bool> m_Release { false };
};

// A layer that stands for the fade and the layer host in the stack.
class PlainLoadingTestLayer : public Layer {
public:
    explicit PlainLoadingTestLayer(const char* name) : Layer(name) {}
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>&) override {}
};

bool WaitForTaskThread(ManualLoadingTask& task)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!task.m_Ran.load()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        IThread::Sleep(0.001f);
    }
    return true;
}

void SetSplash(bool canHide, bool visible)
{
    // The splash shows on the platform's main view, and the game has made
    // the platform long before its loading screen runs.
    Platform::GetPlatform();
    // Splash changes post to the main thread: make this one it.
    Platform::SetMainThread();
    Platform::SetSplashScreenCanHide(true);
    Platform::SetSplashScreenVisible(visible);
    Platform::PumpMainThreadQueue();
    Platform::SetSplashScreenCanHide(canHide);
}

TEST(LoadingScreenLayer, FadesOutOnlyAfterThreeSecondsWithoutTheSplash)
{
    // Frames of 250 ms; the splash state holds from the given frame on, and
    // the task reports 1 from its frame on. -1: no fade-out within 40 frames.
    // The frame that first finds the splash gone began under it and counts
    // nothing.
    struct Case {
        const char* m_Name;
        bool m_CanHide;
        bool m_Visible;
        int m_SplashGoneFrame;
        int m_FinishedFrame;
        int m_FadeOutFrame;
    };
    const std::vector<Case> cases = {
        { "splash gone, task finished at once", true, false, 1, 1, 13 },
        { "splash gone, task finished late", true, false, 1, 20, 20 },
        { "splash visible all along", true, true, 1, 1, -1 },
        { "splash may not hide", false, false, 1, 1, -1 },
        { "splash visible and may not hide", false, true, 1, 1, -1 },
        { "splash gone after 8 frames, task at once", true, false, 9, 1, 21 },
        { "splash gone after 8 frames, task late", true, false, 9, 25, 25 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        RecordingLoadingHost host;
        auto task = std::make_shared<ManualLoadingTask>();
        LoadingScreenLayer screen(task);
        SetSplash(false, true);
        int fadeOutFrame = -1;
        for (int frame = 1; frame <= 40 && fadeOutFrame < 0; ++frame) {
            if (frame == c.m_SplashGoneFrame) {
                SetSplash(c.m_CanHide, c.m_Visible);
            }
            if (frame == c.m_FinishedFrame) {
                task->SetProgress(1.0f);
            }
            EXPECT_TRUE(screen.OnUpdate(Timestep(250)));
            const std::vector<std::string> calls = host.TakeCalls();
            if (std::find(calls.begin(), calls.end(), "FadeOut") != calls.end()) {
                fadeOutFrame = frame;
            }
        }
        EXPECT_EQ(fadeOutFrame, c.m_FadeOutFrame);
        EXPECT_TRUE(screen.IsStarted());
        ASSERT_TRUE(WaitForTaskThread(*task));
    }
    SetSplash(true, false);
}

TEST(LoadingScreenLayer, ALongTickInWhichTheSplashWentCountsNothing)
{
    // A slow machine: the splash goes during a tick of almost three seconds.
    // The screen has then been seen for a moment only, not for that tick.
    RecordingLoadingHost host;
    auto task = std::make_shared<ManualLoadingTask>();
    LoadingScreenLayer screen(task);
    SetSplash(false, true);
    EXPECT_TRUE(screen.OnUpdate(Timestep(16)));
    task->SetProgress(1.0f);
    SetSplash(true, false);
    EXPECT_TRUE(screen.OnUpdate(Timestep(2900)));
    EXPECT_TRUE(screen.OnUpdate(Timestep(250)));
    EXPECT_FLOAT_EQ(screen.GetShownTime(), 0.25f);
    const std::vector<std::string> calls = host.TakeCalls();
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "FadeOut"), calls.end());
    ASSERT_TRUE(WaitForTaskThread(*task));
}

TEST(LoadingScreenLayer, FadesInWhileLoadingOnlyWhenAllowed)
{
    for (bool allowed : { true, false }) {
        SCOPED_TRACE(allowed);
        RecordingLoadingHost host;
        host.m_FadedOut = true;
        auto task = std::make_shared<ManualLoadingTask>();
        LoadingScreenLayer screen(task);
        screen.SetFadeInAllowed(allowed);
        screen.OnUpdate(Timestep(16));
        EXPECT_EQ(host.TakeCalls(), allowed ? std::vector<std::string> { "FadeIn" } : std::vector<std::string> {});
        host.m_FadeSettled = false;
        screen.OnUpdate(Timestep(16));
        EXPECT_TRUE(host.TakeCalls().empty());
        ASSERT_TRUE(WaitForTaskThread(*task));
    }
}

TEST(LoadingScreenLayer, HandsItsPlaceToTheLayerHostWithTheGameLayerBelowTheFade)
{
    struct Case {
        const char* m_Name;
        bool m_HostAlreadyStacked;
        bool m_GameTask;
        std::vector<std::string> m_Order;
        std::vector<std::string> m_Calls;
    };
    const std::vector<Case> cases = {
        { "host takes the screen's place", false, true, { "background", "AppEngine", "GameLayer", "FadeLayer" },
          { "OnSceneFinishedLoading", "ClearLoadingLayer" } },
        { "host already in the stack", true, true, { "background", "AppEngine", "GameLayer", "FadeLayer" },
          { "OnSceneFinishedLoading", "ClearLoadingLayer" } },
        { "a plain task tells no scene", false, false, { "background", "AppEngine", "GameLayer", "FadeLayer" },
          { "ClearLoadingLayer" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        SetSplash(true, false);
        RecordingLoadingHost host;
        host.m_FadeLayer = std::make_shared<PlainLoadingTestLayer>("FadeLayer");
        host.m_AppEngineLayer = std::make_shared<PlainLoadingTestLayer>("AppEngine");
        host.m_FadedOut = true;
        std::shared_ptr<Task> task;
        if (c.m_GameTask) {
            task = std::make_shared<GameLoadingTask>(0x67);
            task->SetProgress(1.0f);
        } else {
            task = std::make_shared<ManualLoadingTask>();
            task->SetProgress(1.0f);
        }
        auto screen = std::make_shared<LoadingScreenLayer>(task);
        screen->SetNextLayer(std::make_shared<PlainLoadingTestLayer>("GameLayer"));
        LayerStack stack;
        stack.Push(std::make_shared<PlainLoadingTestLayer>("background"));
        if (c.m_HostAlreadyStacked) {
            stack.Push(host.m_AppEngineLayer);
        }
        stack.Push(screen);
        stack.Push(host.m_FadeLayer);
        // The game task's thread is not started here: the screen only reads
        // its progress.
        screen->LoadingFinished();
        std::vector<std::string> order;
        for (const auto& layer : stack.GetLayers()) {
            order.push_back(layer->GetName());
        }
        EXPECT_EQ(order, c.m_Order);
        EXPECT_EQ(screen->GetStack(), nullptr);
        EXPECT_EQ(host.TakeCalls(), c.m_Calls);
    }
}

TEST(LoadingScreenLayer, IsLoadingOnlyFromTheFirstUpdateUntilTheTaskReportsItsEnd)
{
    RecordingLoadingHost host;
    auto task = std::make_shared<ManualLoadingTask>();
    LoadingScreenLayer screen(task);
    EXPECT_FALSE(screen.IsLoading());
    screen.OnUpdate(Timestep(16));
    EXPECT_TRUE(screen.IsLoading());
    task->SetProgress(1.0f);
    EXPECT_FALSE(screen.IsLoading());
    ASSERT_TRUE(WaitForTaskThread(*task));
}

TEST(LoadingScreenLayer, ADestroyedScreenLeavesItsTaskToItsThreadUntilTheThreadEnds)
{
    RecordingLoadingHost host;
    std::weak_ptr<GatedLoadingTask> watched;
    {
        auto task = std::make_shared<GatedLoadingTask>();
        watched = task;
        LoadingScreenLayer screen(std::move(task));
        screen.OnUpdate(Timestep(16));
    }
    EXPECT_TRUE(LoadingTaskManager::IsTaskRunning());
    EXPECT_FALSE(watched.expired());
    if (const std::shared_ptr<GatedLoadingTask> task = watched.lock()) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!task->m_Running.load() && std::chrono::steady_clock::now() < deadline) {
            IThread::Sleep(0.001f);
        }
        EXPECT_TRUE(task->m_Running.load());
        task->m_Release = true;
    }
    LoadingTaskManager::WaitForTasks();
    EXPECT_TRUE(watched.expired());
}

TEST(LoadingScreenLayer, ATownWithoutLoadingStringsLeavesTheTitleEmpty)
{
    LocationData* previous = LocationData::m_Instance;
    // No such database: every town is empty.
    LocationData towns("/no/such/locations.sb");
    LocationData::m_Instance = &towns;
    LoadingScreenLayer screen(std::make_shared<ManualLoadingTask>());
    screen.LoadStrings();
    EXPECT_EQ(screen.GetTitleStringID(), Symbol());
    LocationData::m_Instance = previous;
}

} // namespace
} // namespace qf::app
