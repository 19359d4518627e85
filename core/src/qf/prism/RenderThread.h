// The render framework's render thread: waits for a handed-over frame, runs
// it, and reports the frame finished, until it is told to stop.
#pragma once

#include "qf/IThread.h"
#include "qf/ThreadMonitor.h"

#include <atomic>
#include <cstdint>

namespace qf::prism {

class RenderThread : public IThread {
public:
    // The monitor's values: the previous frame is finished, a frame has been
    // handed over, the thread is running it, the thread has stopped.
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kHandedOver = 1;
    static constexpr int32_t kExecuting = 2;
    static constexpr int32_t kStopped = 3;

    RenderThread();
    void Run() override;
    ~RenderThread() override;

    ThreadMonitor& GetMonitor() { return m_Monitor; }
    int32_t GetThreadID() const { return m_ThreadID.load(); }
    void SetStop(bool stop) { m_Stop.store(stop); }
    bool IsStopping() const { return m_Stop.load(); }

    // Run on the thread before its first frame and after its last.
    void SetHooks(void (*onStart)(void*), void (*onStop)(void*), void* data);

private:
    ThreadMonitor m_Monitor;
    std::atomic<int32_t> m_ThreadID;
    std::atomic<bool> m_Stop;
    void (*m_OnStart)(void*) = nullptr;
    void (*m_OnStop)(void*) = nullptr;
    void* m_HookData = nullptr;
};

// The one render thread, built before main and never started by the game.
extern RenderThread rendererState;

} // namespace qf::prism
