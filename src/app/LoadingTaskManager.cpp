// The resident resource groups and the order in which a change of them runs.
#include "app/LoadingTaskManager.h"

#include "app/GameLoadingTask.h"
#include "app/ILoadingHost.h"
#include "qf/IThread.h"
#include "qf/Task.h"
#include "qf/ThreadCryptoState.h"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace qf::app {

namespace {

// The installed host and the count of loading threads not yet ended, with
// the signal the count's waiters wait on. Never destroyed: a loading thread
// may still end while the process shuts down.
struct LoadingTaskState {
    std::mutex m_Lock;
    std::condition_variable m_TasksEnded;
    std::shared_ptr<ILoadingHost> m_Host;
    int m_RunningTasks = 0;
};

LoadingTaskState& GetLoadingTaskState()
{
    static LoadingTaskState* state = new LoadingTaskState;
    return *state;
}

// A loading thread's body: it owns itself and, through itself, the task.
class LoadingTaskThread final : public IThread {
public:
    explicit LoadingTaskThread(std::shared_ptr<Task> task)
        : m_Task(std::move(task))
    {
    }

    void Run() override
    {
        std::shared_ptr<Task> task = std::move(m_Task);
        delete this;
        task->Run();
        task.reset();
        ReleaseThreadCryptoState();
        // The last act: after it a waiter may free what the task used.
        LoadingTaskState& state = GetLoadingTaskState();
        std::lock_guard<std::mutex> guard(state.m_Lock);
        --state.m_RunningTasks;
        state.m_TasksEnded.notify_all();
    }

private:
    std::shared_ptr<Task> m_Task;
};

} // namespace

uint16_t LoadingTaskManager::loadedFlags = 0;

void LoadingTaskManager::SetHost(std::shared_ptr<ILoadingHost> host)
{
    LoadingTaskState& state = GetLoadingTaskState();
    std::lock_guard<std::mutex> guard(state.m_Lock);
    state.m_Host = std::move(host);
}

std::shared_ptr<ILoadingHost> LoadingTaskManager::GetHost()
{
    LoadingTaskState& state = GetLoadingTaskState();
    std::lock_guard<std::mutex> guard(state.m_Lock);
    return state.m_Host;
}

bool LoadingTaskManager::StartTask(std::shared_ptr<Task> task)
{
    if (task == nullptr) {
        return false;
    }
    LoadingTaskState& state = GetLoadingTaskState();
    // Counted before it starts, so a waiter never misses a thread that has
    // not reached its body yet.
    {
        std::lock_guard<std::mutex> guard(state.m_Lock);
        ++state.m_RunningTasks;
    }
    auto* thread = new LoadingTaskThread(std::move(task));
    if (thread->Start()) {
        return true;
    }
    delete thread;
    std::lock_guard<std::mutex> guard(state.m_Lock);
    --state.m_RunningTasks;
    state.m_TasksEnded.notify_all();
    return false;
}

bool LoadingTaskManager::IsTaskRunning()
{
    LoadingTaskState& state = GetLoadingTaskState();
    std::lock_guard<std::mutex> guard(state.m_Lock);
    return state.m_RunningTasks > 0;
}

void LoadingTaskManager::WaitForTasks()
{
    LoadingTaskState& state = GetLoadingTaskState();
    std::unique_lock<std::mutex> lock(state.m_Lock);
    state.m_TasksEnded.wait(lock, [&state] { return state.m_RunningTasks == 0; });
}

void LoadingTaskManager::loadUnload(Task* task, uint16_t unloadMask, uint16_t loadMask)
{
    const std::shared_ptr<ILoadingHost> host = GetHost();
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
