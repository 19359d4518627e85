// The threaded run loop: a detached engine thread that ticks the platform's
// delegates under the run loop's lock until the loop is stopped.
#include "qf/ThreadedRunLoop.h"

#include "qf/IThread.h"
#include "qf/IViewM3G.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/ThreadCryptoState.h"
#include "qf/ThreadGraphicsState.h"
#include "qf/ThreadLock.h"
#include "qf/ThreadSpecific.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qf {

struct ThreadedRunLoop::State {
    // Held by the thread during a tick; Stop() takes it too.
    ThreadLock m_Lock;
    // Makes concurrent starts one.
    std::mutex m_StartLock;
    std::atomic<bool> m_Running{ false };
    // Counts the starts: a thread ticks only while its start is the latest,
    // so a thread that was stopped and not yet gone never ticks again after
    // a new start.
    std::atomic<uint64_t> m_Generation{ 0 };
    // The threads not yet ended; the loop has exited when it is 0.
    std::mutex m_ExitLock;
    std::condition_variable m_ExitChanged;
    int m_LiveThreads = 0;
    // Non-null on the ticking thread.
    ThreadSpecific m_IsLoopThread;

    void ThreadEnded()
    {
        std::lock_guard<std::mutex> guard(m_ExitLock);
        --m_LiveThreads;
        m_ExitChanged.notify_all();
    }
};

class ThreadedRunLoop::LoopThread : public IThread {
public:
    LoopThread(std::shared_ptr<State> state, uint64_t generation)
        : m_State(std::move(state))
        , m_Generation(generation)
    {
    }

    void Run() override
    {
        State& state = *m_State;
        state.m_IsLoopThread.Set(&state);
        for (;;) {
            state.m_Lock.Lock();
            if (!state.m_Running.load() || state.m_Generation.load() != m_Generation)
                break;
            // The platform is created on the main thread, never here.
            if (Platform::IsInitialized()) {
                if (Platform* platform = Platform::GetPlatform())
                    platform->OnPlatformEvent(&IPlatformDelegate::OnRunLoopTick);
            }
            state.m_Lock.Unlock();
        }
        state.m_Lock.Unlock();
        state.m_IsLoopThread.Set(nullptr);
        // A waiter may end the process as soon as it hears of the end.
        ReleaseThreadGraphicsState();
        ReleaseThreadCryptoState();
        state.ThreadEnded();
        // Nothing touches this object after IThread's Run() returns.
        delete this;
    }

private:
    std::shared_ptr<State> m_State;
    uint64_t m_Generation;
};

ThreadedRunLoop::ThreadedRunLoop()
    : m_State(std::make_shared<State>())
{
}

ThreadedRunLoop::~ThreadedRunLoop()
{
    RequestStop();
}

void ThreadedRunLoop::Start()
{
    State& state = *m_State;
    // Not under the tick lock: the caller may hold locks that a tick waits
    // for while it holds the tick lock (the application's, until its first
    // activation), and taking the two in the other order could dead-lock.
    std::lock_guard<std::mutex> starting(state.m_StartLock);
    if (state.m_Running.load())
        return;
    uint64_t generation = state.m_Generation.fetch_add(1) + 1;
    {
        std::lock_guard<std::mutex> guard(state.m_ExitLock);
        ++state.m_LiveThreads;
    }
    // Set before the thread exists, so that its first look finds it.
    state.m_Running.store(true);
    LoopThread* thread = new LoopThread(m_State, generation);
    if (!thread->Start()) {
        state.m_Running.store(false);
        delete thread;
        state.ThreadEnded();
        log::error.GetStream() << "ThreadedRunLoop: the run-loop thread could not be created\n";
    }
}

void ThreadedRunLoop::Stop()
{
    // Cleared before the lock is taken as well: the thread re-takes the lock
    // at once after each tick, and a waiter could otherwise miss its chance
    // for many ticks. Taking the lock then waits for the tick in progress.
    m_State->m_Running.store(false);
    ScopedThreadLock hold(m_State->m_Lock);
    m_State->m_Running.store(false);
}

void ThreadedRunLoop::Join()
{
    Stop();
    if (IsThreadExecuting())
        return;
    State& state = *m_State;
    std::unique_lock<std::mutex> lock(state.m_ExitLock);
    state.m_ExitChanged.wait(lock, [&state] { return state.m_LiveThreads == 0; });
}

void ThreadedRunLoop::PresentM3G(IViewM3G& view, const std::shared_ptr<m3g::IRenderBuffer>& buffer)
{
    view.Present(buffer);
}

bool ThreadedRunLoop::IsThreadExecuting() const
{
    return m_State->m_IsLoopThread.Get() != nullptr;
}

void ThreadedRunLoop::RequestStop()
{
    m_State->m_Running.store(false);
}

bool ThreadedRunLoop::WaitForExit(int32_t milliseconds)
{
    State& state = *m_State;
    std::unique_lock<std::mutex> lock(state.m_ExitLock);
    return state.m_ExitChanged.wait_for(lock, std::chrono::milliseconds(std::max(milliseconds, 0)),
                                        [&state] { return state.m_LiveThreads == 0; });
}

bool ThreadedRunLoop::IsRunning() const
{
    return m_State->m_Running.load();
}

} // namespace qf
