// The resident resource groups and the order in which a change of them runs.
#include "app/LoadingTaskManager.h"

#include "app/GameLoadingTask.h"
#include "app/ILoadingHost.h"
#include "qf/IThread.h"
#include "qf/Task.h"
#include "qf/ThreadCryptoState.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace qf::app {

namespace {

// The installed host, the count of loading bodies not yet ended with the
// signal the count's waiters wait on, and the loading threads not yet joined.
// Never destroyed: a loading thread may still end while the process shuts
// down.
struct LoadingTaskState {
    std::mutex m_Lock;
    std::condition_variable m_TasksEnded;
    std::shared_ptr<ILoadingHost> m_Host;
    int m_RunningTasks = 0;
    std::vector<std::thread> m_Threads;
    // Held while threads are taken and joined, so that a waiter returns
    // only once every thread it waited for is joined, whoever took it.
    std::mutex m_JoinLock;
};

LoadingTaskState& GetLoadingTaskState()
{
    static LoadingTaskState* state = new LoadingTaskState;
    return *state;
}

// A loading thread's body, which shares the task's ownership until it ends.
void RunLoadingTask(std::shared_ptr<Task> task)
{
    IThread::SetName("qf::IThread");
    task->Run();
    task.reset();
    ReleaseThreadCryptoState();
    // The body's last act. The thread itself ends later: its thread-local
    // objects are destroyed after this, so a waiter joins it before it frees
    // what those destructors may reach (at exit, the whole process).
    LoadingTaskState& state = GetLoadingTaskState();
    std::lock_guard<std::mutex> guard(state.m_Lock);
    --state.m_RunningTasks;
    state.m_TasksEnded.notify_all();
}

// Takes the threads whose bodies have all ended (every thread when `wait`,
// once their bodies end) and joins them; the caller holds m_JoinLock.
void JoinEndedThreads(LoadingTaskState& state, bool wait)
{
    std::vector<std::thread> ended;
    {
        std::unique_lock<std::mutex> lock(state.m_Lock);
        if (wait)
            state.m_TasksEnded.wait(lock, [&state] { return state.m_RunningTasks == 0; });
        if (state.m_RunningTasks == 0)
            ended.swap(state.m_Threads);
    }
    for (std::thread& thread : ended)
        thread.join();
}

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
    std::lock_guard<std::mutex> joining(state.m_JoinLock);
    // Threads of earlier loads that have ended are joined, so that their
    // stacks do not pile up over a long session.
    JoinEndedThreads(state, false);
    // Counted and kept before its body can end, so a waiter never misses a
    // thread: the body's end takes the same lock.
    std::lock_guard<std::mutex> guard(state.m_Lock);
    try {
        state.m_Threads.emplace_back(RunLoadingTask, std::move(task));
    } catch (const std::system_error&) {
        return false;
    }
    ++state.m_RunningTasks;
    return true;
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
    std::lock_guard<std::mutex> joining(state.m_JoinLock);
    JoinEndedThreads(state, true);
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
