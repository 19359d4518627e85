// The live loading host: game data loading reaches the application, its
// layer host and the fade through it. What the loading thread asks of the
// layer host (the save to play, scene changes, unloading and the save
// actions) and the run loop's pace are handed to the run loop, which alone
// touches them, and the loading thread waits for it; it sees only what the
// run loop publishes. Once the application withdraws it, every wait ends
// and nothing more reaches the application.
#pragma once

#include "app/ILoadingHost.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace qf::app {

class AppEngine;
class FadeLayer;
class SceneGame;

class ApplicationLoadingHost final : public ILoadingHost {
public:
    // What the host asks of the application; an empty one does nothing
    // (answers false or null).
    struct ApplicationLinks {
        std::function<void()> m_Init;
        std::function<void()> m_InitSingletonData;
        std::function<void()> m_ClearObjectCache;
        std::function<std::shared_ptr<FadeLayer>()> m_GetFadeLayer;
        std::function<void(LoadingScreenLayer*)> m_ClearLoadingLayer;
        std::function<bool()> m_IsDestroying;
        std::function<void(float)> m_SetMainThreadSleepTime;
    };

    ApplicationLoadingHost(std::shared_ptr<AppEngine> engine, ApplicationLinks links);
    ~ApplicationLoadingHost() override;

    // The application is going (any thread): queued requests are dropped,
    // every wait for the run loop ends, and later calls do nothing. What a
    // call has already begun runs to its end; the application waits for the
    // loading threads before it frees what they use.
    void Withdraw();
    bool IsWithdrawn() const { return m_Withdrawn.load(); }

    void Init() override;
    void InitSingletonData() override;
    void LoadSounds() override;
    void DeleteGameAll() override;
    void ResetGameAll() override;
    void ClearObjectCache() override;
    void DeleteAllPortraitFiles() override;
    void SaveWhenSafe() override;
    void LoadGeneric() override;
    void UnloadGeneric() override;
    void UnloadScene(bool reset) override;
    void LoadPortraits() override;
    void UnloadPortraits() override;
    void InitializeSaveGame(int& slot, Symbol& symbol) override;
    void ChangeScene(int kind, int slot, const Symbol& symbol, bool reset) override;
    bool IsGameSceneReady() override;
    void OnRunLoopTick() override;
    void LoadGameScene() override;
    bool IsDestroying() override;
    // Ended by Withdraw().
    void WaitUnlessDestroying(float seconds) override;
    void SetMainThreadSleepTime(float seconds) override;
    bool IsFadeSettled() override;
    bool IsFadedOut() override;
    void FadeIn() override;
    void FadeOut() override;
    std::shared_ptr<Layer> GetFadeLayer() override;
    std::shared_ptr<Layer> GetAppEngineLayer() override;
    void OnSceneFinishedLoading() override;
    void ClearLoadingLayer(LoadingScreenLayer* screen) override;

private:
    // Runs `job` on the run loop's next tick and waits for it, or runs it at
    // once on the run loop itself; gives up when the application is being
    // destroyed. False when the job did not run.
    bool RunOnRunLoop(std::function<void()> job);
    std::shared_ptr<FadeLayer> GetFade() const;

    std::shared_ptr<AppEngine> m_Engine;
    ApplicationLinks m_Links;
    std::mutex m_JobLock;
    std::condition_variable m_JobDone;
    // Queued jobs by ticket; the tickets of finished jobs are below
    // m_JobsRun, jobs run in ticket order.
    std::deque<std::pair<uint64_t, std::function<void()>>> m_Jobs;
    uint64_t m_JobsQueued = 0;
    uint64_t m_JobsRun = 0;
    std::atomic<std::thread::id> m_RunLoopThread {};
    // Set by the run loop once the requested game scene has started; read by
    // the loading thread.
    std::atomic<SceneGame*> m_ReadyScene { nullptr };
    std::atomic<bool> m_AwaitingScene { false };
    std::atomic<bool> m_Withdrawn { false };
    // The run loop's sleep time the loading thread asked for, taken by the
    // run loop's next turn; NaN when none is pending.
    std::atomic<float> m_PendingSleepTime;
};

} // namespace qf::app
