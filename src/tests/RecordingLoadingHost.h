// A loading host for tests: records every call in order (from any thread),
// plays the slot, scene readiness, destruction and fade states a test sets,
// and installs itself for its lifetime; going, it ends every loading thread's
// waits and waits for those threads.
#pragma once

#include "app/ILoadingHost.h"
#include "app/LoadingTaskManager.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qf::app {

// Stands in for the loading host so that loading tasks run against states a test chooses. Commands
// from the loading code become strings in one locked list, which a test drains with TakeCalls or
// searches with HasCall. Queries are answered from public fields instead and leave no string;
// readiness polls and waits are only counted. Destroy raises a flag that wakes paused loading
// threads, and the destructor relies on it to end their work before the fields they read go away.
class RecordingLoadingHost : public ILoadingHost {
public:
    // The empty deleter leaves ownership with the test: dropping the last shared pointer must not
    // delete this object.
    RecordingLoadingHost() { LoadingTaskManager::SetHost(std::shared_ptr<ILoadingHost>(this, [](ILoadingHost*) {})); }
    ~RecordingLoadingHost() override
    {
        LoadingTaskManager::SetHost(nullptr);
        // Destroy and the ready flag come before WaitForTasks, since a task still pausing or
        // polling for the scene could otherwise keep it blocked. Waiting here, in the destructor's
        // body, keeps the members alive until the tasks are done.
        Destroy();
        m_SceneReady = true;
        LoadingTaskManager::WaitForTasks();
    }

    void Init() override { Record("Init"); }
    void InitSingletonData() override { Record("InitSingletonData"); }
    void LoadSounds() override { Record("LoadSounds"); }
    void DeleteGameAll() override { Record("DeleteGameAll"); }
    void ResetGameAll() override { Record("ResetGameAll"); }
    void ClearObjectCache() override { Record("ClearObjectCache"); }
    void DeleteAllPortraitFiles() override { Record("DeleteAllPortraitFiles"); }
    void SaveWhenSafe() override { Record("SaveWhenSafe"); }
    void LoadGeneric() override { Record("LoadGeneric"); }
    void UnloadGeneric() override { Record("UnloadGeneric"); }
    void UnloadScene(bool reset) override { Record(reset ? "UnloadScene(reset)" : "UnloadScene"); }
    void LoadPortraits() override { Record("LoadPortraits"); }
    void UnloadPortraits() override { Record("UnloadPortraits"); }
    // Leaves the symbol as the caller passed it and records nothing.
    void InitializeSaveGame(int& slot, Symbol&) override { slot = m_Slot.load(); }
    void ChangeScene(int kind, int slot, const Symbol&, bool reset) override
    {
        // Kind 2 and slot 1 with a reset give "ChangeScene(2,1,reset)", without one
        // "ChangeScene(2,1)"; the symbol is not part of the text.
        Record("ChangeScene(" + std::to_string(kind) + "," + std::to_string(slot) + (reset ? ",reset)" : ")"));
    }
    bool IsGameSceneReady() override
    {
        ++m_ReadyPolls;
        return m_SceneReady.load();
    }
    void LoadGameScene() override { Record("LoadGameScene"); }
    bool IsDestroying() override { return m_Destroying.load(); }
    // Up to `seconds`; Destroy() ends it.
    void WaitUnlessDestroying(float seconds) override
    {
        ++m_Waits;
        std::unique_lock<std::mutex> lock(m_Lock);
        // The predicate is checked before sleeping, so a wait begun after Destroy returns at once,
        // and a spurious wakeup does not cut the pause short.
        m_DestroyingSet.wait_for(lock, std::chrono::duration<float>(seconds), [this] { return m_Destroying.load(); });
    }
    // The application goes: every loading wait ends.
    void Destroy()
    {
        {
            // The flag is atomic, yet it is set under the lock: otherwise the notify could fall
            // between a waiter's check and its sleep, and that waiter would sleep its full time.
            std::lock_guard<std::mutex> guard(m_Lock);
            m_Destroying = true;
        }
        m_DestroyingSet.notify_all();
    }
    void SetMainThreadSleepTime(float seconds) override { m_SleepTime.store(seconds); }

    bool IsFadeSettled() override { return m_FadeSettled; }
    bool IsFadedOut() override { return m_FadedOut; }
    void FadeIn() override { Record("FadeIn"); }
    void FadeOut() override { Record("FadeOut"); }
    std::shared_ptr<Layer> GetFadeLayer() override { return m_FadeLayer; }
    std::shared_ptr<Layer> GetAppEngineLayer() override { return m_AppEngineLayer; }
    void OnSceneFinishedLoading() override { Record("OnSceneFinishedLoading"); }
    void ClearLoadingLayer(LoadingScreenLayer*) override { Record("ClearLoadingLayer"); }

    std::vector<std::string> TakeCalls()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        std::vector<std::string> calls;
        // The swap empties the recording, so the next TakeCalls or HasCall sees only later calls.
        calls.swap(m_Calls);
        return calls;
    }
    bool HasCall(const std::string& call)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        for (const std::string& each : m_Calls) {
            if (each == call) {
                return true;
            }
        }
        return false;
    }

    std::atomic<int> m_Slot { 1 };
    std::atomic<bool> m_SceneReady { true };
    std::atomic<bool> m_Destroying { false };
    std::atomic<int> m_ReadyPolls { 0 };
    // The loading thread's pauses begun.
    std::atomic<int> m_Waits { 0 };
    std::atomic<float> m_SleepTime { 0.0f };
    // Unlike the atomics above, these four have no synchronisation, so set them before another
    // thread can read them.
    bool m_FadeSettled = true;
    bool m_FadedOut = false;
    std::shared_ptr<Layer> m_FadeLayer;
    std::shared_ptr<Layer> m_AppEngineLayer;

private:
    void Record(const std::string& call)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Calls.push_back(call);
    }

    std::mutex m_Lock;
    std::condition_variable m_DestroyingSet;
    std::vector<std::string> m_Calls;
};

} // namespace qf::app
