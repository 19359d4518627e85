// The resource groups a load brings in or out, and the loading task's waits.
#include "app/GameLoadingTask.h"
#include "app/LoadingTaskManager.h"
#include "qf/IThread.h"
#include "qf/Platform.h"
#include "qf/Task.h"
#include "tests/RecordingLoadingHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace qf::app {
namespace {

using Calls = std::vector<std::string>;

// Waits for `condition` up to a generous limit; false when it never held.
template <class Condition>
bool WaitForLoading(Condition condition)
{
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the deadline, so one that already holds returns true without
    // a sleep. It runs on the test's thread while a loading thread works, so what it reads must
    // bear being read from two threads, as the atomics here do.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        IThread::Sleep(0.001f);
    }
    return true;
}

TEST(LoadingTaskManager, LoadsAndUnloadsWhatEachMaskChanges)
{
    // One call of loadUnload: the mask to load, the host calls it must cause in order, and the
    // flags it must leave. The flags differ from the mask when it carries a one-shot action: 0x6F
    // leaves 0x67, because bit 0x08 is not kept.
    struct Step {
        uint16_t m_Mask;
        Calls m_Calls;
        uint16_t m_LoadedAfter;
    };
    // The steps of a case run in order, each starting from the flags the step before it left.
    struct Case {
        const char* m_Name;
        std::vector<Step> m_Steps;
    };
    const Calls firstLoad = { "ClearObjectCache", "Init", "InitSingletonData", "LoadSounds", "LoadGeneric",
                              "ChangeScene(2,1)", "LoadGameScene" };
    // Only the difference from the resident groups is acted on. From 0x67 to 0x107 the groups 0x60
    // go, so the generic pack and the scene are unloaded, and the one new bit, 0x100, loads
    // nothing. From 0x67 to 0x6F the one new bit is 0x08, which still forces the scene out and in
    // again while the generic pack stays.
    const std::vector<Case> cases = {
        { "first ordinary load", { { 0x67, firstLoad, 0x67 } } },
        { "ordinary load again", { { 0x67, firstLoad, 0x67 }, { 0x67, { "ClearObjectCache" }, 0x67 } } },
        { "editor then ordinary",
          { { 0x67, firstLoad, 0x67 },
            { 0x107, { "UnloadGeneric", "UnloadScene", "ClearObjectCache" }, 0x107 },
            { 0x67, { "ClearObjectCache", "LoadGeneric", "ChangeScene(2,1)", "LoadGameScene" }, 0x67 } } },
        { "reset of all data",
          { { 0x67, firstLoad, 0x67 },
            { 0x6F,
              { "UnloadScene(reset)", "DeleteGameAll", "ClearObjectCache", "ChangeScene(2,1,reset)",
                "LoadGameScene" },
              0x67 } } },
        { "downloaded save",
          { { 0x67, firstLoad, 0x67 },
            { 0x77,
              { "UnloadScene(reset)", "ResetGameAll", "ClearObjectCache", "DeleteAllPortraitFiles",
                "UnloadPortraits", "ChangeScene(2,1,reset)", "LoadGameScene", "SaveWhenSafe" },
              0x67 } } },
        { "reset as the first load",
          { { 0x6F,
              { "UnloadScene(reset)", "DeleteGameAll", "ClearObjectCache", "Init", "InitSingletonData",
                "LoadSounds", "LoadGeneric", "ChangeScene(2,1,reset)", "LoadGameScene" },
              0x67 } } },
        { "portraits in and out",
          { { 0xE7, { "ClearObjectCache", "Init", "InitSingletonData", "LoadSounds", "LoadGeneric",
                      "ChangeScene(2,1)", "LoadGameScene", "LoadPortraits" }, 0xE7 },
            { 0x67, { "UnloadPortraits", "ClearObjectCache" }, 0x67 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        RecordingLoadingHost host;
        // The flags are static and outlive a case, so each case begins with nothing resident.
        LoadingTaskManager::loadedFlags = 0;
        for (const Step& step : c.m_Steps) {
            GameLoadingTask task(step.m_Mask);
            // The unload mask is the complement of the load mask: every resident group the step
            // does not ask for has to go.
            LoadingTaskManager::loadUnload(&task, uint16_t(~step.m_Mask), step.m_Mask);
            EXPECT_EQ(host.TakeCalls(), step.m_Calls) << "mask " << step.m_Mask;
            EXPECT_EQ(LoadingTaskManager::loadedFlags, step.m_LoadedAfter) << "mask " << step.m_Mask;
        }
    }
    LoadingTaskManager::loadedFlags = 0;
}

// The new flags are worked out from the load mask alone, so they come to 0xE7 here although the
// null task kept the scene and portraits from loading.
TEST(LoadingTaskManager, WithoutAGameTaskNeitherSceneNorPortraitsLoad)
{
    RecordingLoadingHost host;
    LoadingTaskManager::loadedFlags = 0;
    LoadingTaskManager::loadUnload(nullptr, uint16_t(~0xE7), 0xE7);
    EXPECT_EQ(host.TakeCalls(),
              (Calls { "ClearObjectCache", "Init", "InitSingletonData", "LoadSounds", "LoadGeneric" }));
    EXPECT_EQ(LoadingTaskManager::loadedFlags, 0xE7);
    LoadingTaskManager::loadedFlags = 0;
}

TEST(GameLoadingTask, WithoutASlotAsksForTheNewGameFlowAndDoesNotWait)
{
    RecordingLoadingHost host;
    host.m_Slot = -1;
    // The scene is never ready, so the zero polls checked below show that the call returned
    // without asking.
    host.m_SceneReady = false;
    GameLoadingTask task(0x67);
    task.LoadScene(false);
    EXPECT_EQ(host.TakeCalls(), (Calls { "ChangeScene(1,-1)" }));
    EXPECT_EQ(task.GetSlotIndex(), -1);
    EXPECT_EQ(host.m_ReadyPolls.load(), 0);
}

TEST(GameLoadingTask, LoadsTheSceneOnceTheRunLoopHasMadeItReady)
{
    RecordingLoadingHost host;
    host.m_Slot = 3;
    host.m_SceneReady = false;
    GameLoadingTask task(0x67);
    std::thread loader([&task] { task.LoadScene(false); });
    // A second poll shows that the loader found the scene not ready once and went on waiting.
    ASSERT_TRUE(WaitForLoading([&host] { return host.m_ReadyPolls.load() >= 2; }));
    EXPECT_FALSE(host.HasCall("LoadGameScene"));
    host.m_SceneReady = true;
    // The join comes before the calls and the slot are read, so the loader can no longer change
    // them.
    loader.join();
    EXPECT_EQ(host.TakeCalls(), (Calls { "ChangeScene(2,3)", "LoadGameScene" }));
    EXPECT_EQ(task.GetSlotIndex(), 3);
}

TEST(GameLoadingTask, StopsWaitingForTheSceneWhenTheApplicationIsDestroyed)
{
    RecordingLoadingHost host;
    host.m_SceneReady = false;
    GameLoadingTask task(0x67);
    std::atomic<bool> returned { false };
    std::thread loader([&] {
        task.LoadScene(false);
        returned = true;
    });
    ASSERT_TRUE(WaitForLoading([&host] { return host.m_ReadyPolls.load() >= 1; }));
    host.m_Destroying = true;
    // The result is kept and checked after the join, because leaving the test with the thread
    // still joinable would terminate the program.
    const bool stopped = WaitForLoading([&returned] { return returned.load(); });
    // Free a loader that kept waiting, so the test ends either way.
    host.m_SceneReady = true;
    loader.join();
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(host.HasCall("LoadGameScene"));
}

TEST(GameLoadingTask, RunLoadsItsMaskAndFinishesOnceTheSplashMayHide)
{
    RecordingLoadingHost host;
    LoadingTaskManager::loadedFlags = 0;
    // Holds the task in its Run after loading, so that the state before the finish can be checked.
    Platform::SetSplashScreenCanHide(false);
    auto task = std::make_shared<GameLoadingTask>(0x67);
    ASSERT_TRUE(LoadingTaskManager::StartTask(task));
    ASSERT_TRUE(WaitForLoading([&host] { return host.HasCall("LoadGameScene"); }));
    EXPECT_TRUE(LoadingTaskManager::IsTaskRunning());
    EXPECT_FLOAT_EQ(host.m_SleepTime.load(), GameLoadingTask::kSplashPollSeconds);
    EXPECT_LT(task->GetProgress(), 1.0f);
    Platform::SetSplashScreenCanHide(true);
    // The running count drops under the manager's lock after Run has returned, and IsTaskRunning
    // takes the same lock, so the plain loadedFlags can be read afterwards.
    ASSERT_TRUE(WaitForLoading([] { return !LoadingTaskManager::IsTaskRunning(); }));
    EXPECT_FLOAT_EQ(task->GetProgress(), 1.0f);
    EXPECT_FLOAT_EQ(host.m_SleepTime.load(), 0.0f);
    EXPECT_EQ(LoadingTaskManager::loadedFlags, 0x67);
    LoadingTaskManager::loadedFlags = 0;
}

TEST(GameLoadingTask, AQuitEndsTheWaitForTheSplashAtOnce)
{
    RecordingLoadingHost host;
    LoadingTaskManager::loadedFlags = 0;
    Platform::SetSplashScreenCanHide(false);
    auto task = std::make_shared<GameLoadingTask>(0x67);
    ASSERT_TRUE(LoadingTaskManager::StartTask(task));
    // Loaded, and pausing until the splash may hide, which it never does.
    ASSERT_TRUE(WaitForLoading([&host] { return host.m_Waits.load() >= 1; })) << "the pause is not one a quit can end";
    EXPECT_TRUE(host.HasCall("LoadGameScene"));
    // Must come before WaitForTasks, which has no time limit: with the splash never allowed to
    // hide, only the quit lets the task's body end.
    host.Destroy();
    LoadingTaskManager::WaitForTasks();
    EXPECT_FLOAT_EQ(task->GetProgress(), 1.0f);
    EXPECT_FLOAT_EQ(host.m_SleepTime.load(), 0.0f);
    LoadingTaskManager::loadedFlags = 0;
}

// What a loading thread's thread-local objects do as the thread ends comes
// after the task's body: a waiter that went on at the body's end could free
// what they still use (the process's statics, when the program exits during
// a load).
std::atomic<bool> g_ThreadEndDone{false};

// The sleep comes before the store to widen the gap between the body's end and the thread's end. A
// waiter that watched only the running count would return in that gap and find the flag still
// false.
struct SlowThreadEnd {
    ~SlowThreadEnd()
    {
        IThread::Sleep(0.1f);
        g_ThreadEndDone.store(true);
    }
};

class ThreadLocalTask : public Task {
public:
    void Run() override
    {
        // Constructed when Run first passes here on a thread, and destroyed as that thread exits,
        // after RunLoadingTask has already lowered the running count.
        thread_local SlowThreadEnd s_End;
        (void)&s_End;
        SetProgress(1.0f);
    }
};

TEST(LoadingTaskManager, WaitingForTheTasksWaitsForTheirThreadsToEndWhole)
{
    // The second round starts after the first one's thread was joined, and its new thread has an
    // s_End of its own to destroy.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Cleared before the start, or the second round would pass on the first one's value.
        g_ThreadEndDone.store(false);
        ASSERT_TRUE(LoadingTaskManager::StartTask(std::make_shared<ThreadLocalTask>()));
        LoadingTaskManager::WaitForTasks();
        EXPECT_TRUE(g_ThreadEndDone.load());
        EXPECT_FALSE(LoadingTaskManager::IsTaskRunning());
    }
}

} // namespace
} // namespace qf::app
