// The resident resource groups and the order in which a change of them runs.
#include "app/LoadingTaskManager.h"

#include "app/GameLoadingTask.h"
#include "app/ILoadingHost.h"

namespace qf::app {

uint16_t LoadingTaskManager::loadedFlags = 0;
std::atomic<ILoadingHost*> LoadingTaskManager::s_Host { nullptr };
std::atomic<bool> LoadingTaskManager::s_TaskRunning { false };

void LoadingTaskManager::SetHost(ILoadingHost* host)
{
    s_Host.store(host);
}

ILoadingHost* LoadingTaskManager::GetHost()
{
    return s_Host.load();
}

bool LoadingTaskManager::IsTaskRunning()
{
    return s_TaskRunning.load();
}

void LoadingTaskManager::SetTaskRunning(bool running)
{
    s_TaskRunning.store(running);
}

void LoadingTaskManager::loadUnload(Task* task, uint16_t unloadMask, uint16_t loadMask)
{
    ILoadingHost* host = GetHost();
    if (host == nullptr) {
        return;
    }
    const uint16_t loaded = loadedFlags;
    const uint16_t toUnload = unloadMask & uint16_t(~loadMask) & loaded;
    const uint16_t toLoad = loadMask & uint16_t(~loaded);
    const bool resetAction = (toLoad & (kDeleteAllAction | kResetAllAction)) != 0;
    auto* gameTask = dynamic_cast<GameLoadingTask*>(task);

    if (toUnload & kGenericPack) {
        host->UnloadGeneric();
    }
    if ((toUnload & kScene) || resetAction) {
        host->UnloadScene(resetAction);
    }
    if (toUnload & kPortraits) {
        host->UnloadPortraits();
    }
    if (toLoad & kDeleteAllAction) {
        host->DeleteGameAll();
    }
    if (toLoad & kResetAllAction) {
        host->ResetGameAll();
        host->ClearObjectCache();
        host->DeleteAllPortraitFiles();
        host->UnloadPortraits();
    } else {
        host->ClearObjectCache();
    }
    if (toLoad & kDefinitions) {
        host->Init();
    }
    if (toLoad & kSingletonData) {
        host->InitSingletonData();
    }
    if (toLoad & kSounds) {
        host->LoadSounds();
    }
    if (toLoad & kGenericPack) {
        host->LoadGeneric();
    }
    if ((toLoad & (kDeleteAllAction | kResetAllAction | kScene)) && gameTask != nullptr) {
        gameTask->LoadScene(resetAction);
    }
    if ((toLoad & kPortraits) && gameTask != nullptr) {
        gameTask->LoadPortrait();
    }
    if (toLoad & kResetAllAction) {
        host->SaveWhenSafe();
    }
    // The definitions and sounds stay resident for good; one-shot actions
    // never count as resident.
    loadedFlags = uint16_t((loadMask & 0xFFE0) | (kDefinitions | kSingletonData | kSounds));
}

} // namespace qf::app
