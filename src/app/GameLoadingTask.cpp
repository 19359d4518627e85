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
    LoadingTaskManager::SetTaskRunning(true);
    ILoadingHost* host = LoadingTaskManager::GetHost();
    if (host != nullptr) {
        // The run loop only draws the loading screen meanwhile: leave the
        // time to the loader.
        host->SetMainThreadSleepTime(kSplashPollSeconds);
    }
    LoadingTaskManager::loadUnload(this, uint16_t(~m_Mask), uint16_t(m_Mask));
    while (!Platform::GetSplashScreenCanHide() && !(host != nullptr && host->IsDestroying())) {
        IThread::Sleep(kSplashPollSeconds);
    }
    SetProgress(1.0f);
    if (host != nullptr) {
        host->SetMainThreadSleepTime(0.0f);
    }
    LoadingTaskManager::SetTaskRunning(false);
}

void GameLoadingTask::LoadScene(bool reset)
{
    ILoadingHost* host = LoadingTaskManager::GetHost();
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
    // The run loop performs the change; a short sleep between polls leaves it
    // the processor, and an application being destroyed never makes the
    // scene ready, so shutdown does not wait here.
    while (!host->IsGameSceneReady()) {
        if (host->IsDestroying()) {
            return;
        }
        IThread::Sleep(kScenePollSeconds);
    }
    host->LoadGameScene();
}

void GameLoadingTask::LoadPortrait()
{
    if (ILoadingHost* host = LoadingTaskManager::GetHost()) {
        host->LoadPortraits();
    }
}

} // namespace qf::app
