// The loading task's body and its scene load.
#include "app/GameLoadingTask.h"

#include "app/ILoadingHost.h"
#include "app/LoadingTaskManager.h"
#include "qf/Platform.h"

namespace qf::app {

namespace {

// Scene kinds the loading task asks the run loop for.
constexpr int kLoadingTaskNoSceneKind = 1;
constexpr int kLoadingTaskGameSceneKind = 2;

} // namespace

GameLoadingTask::GameLoadingTask(uint32_t mask)
    : m_Mask(mask)
{
}

GameLoadingTask::~GameLoadingTask() = default;

void GameLoadingTask::Run()
{
    // Held for the whole body: the application may uninstall it meanwhile.
    const std::shared_ptr<ILoadingHost> host = LoadingTaskManager::GetHost();
    if (host != nullptr) {
        // The run loop only draws the loading screen meanwhile: leave the
        // time to the loader.
        host->SetMainThreadSleepTime(kSplashPollSeconds);
    }
    LoadingTaskManager::loadUnload(this, uint16_t(~m_Mask), uint16_t(m_Mask));
    // Without a host there is no screen to keep up, and an application
    // being destroyed never lets the splash hide: neither waits.
    while (host != nullptr && !host->IsDestroying() && !Platform::GetSplashScreenCanHide()) {
        host->WaitUnlessDestroying(kSplashPollSeconds);
    }
    // The run loop's pace is given back before the end is reported, so the
    // screen that sees the end finds it handed over.
    if (host != nullptr) {
        host->SetMainThreadSleepTime(0.0f);
    }
    SetProgress(1.0f);
}

void GameLoadingTask::LoadScene(bool reset)
{
    const std::shared_ptr<ILoadingHost> host = LoadingTaskManager::GetHost();
    if (host == nullptr) {
        return;
    }
    int slot = 0;
    Symbol symbol;
    host->InitializeSaveGame(slot, symbol);
    m_SlotIndex = slot;
    if (slot < 0) {
        host->ChangeScene(kLoadingTaskNoSceneKind, -1, symbol, reset);
        return;
    }
    host->ChangeScene(kLoadingTaskGameSceneKind, slot, symbol, reset);
    // The run loop performs the change; a short pause between polls leaves it
    // the processor, and an application being destroyed never makes the
    // scene ready, so shutdown does not wait here.
    while (!host->IsGameSceneReady()) {
        if (host->IsDestroying()) {
            return;
        }
        host->WaitUnlessDestroying(kScenePollSeconds);
    }
    host->LoadGameScene();
}

void GameLoadingTask::LoadPortrait()
{
    if (const std::shared_ptr<ILoadingHost> host = LoadingTaskManager::GetHost()) {
        host->LoadPortraits();
    }
}

} // namespace qf::app
