// The run loop that ticks on a thread of its own, back to back. Its lock is
// held during every tick, so Stop() waits for the tick in progress and is
// never lost.
#pragma once

#include "qf/IRunLoop.h"

#include <memory>

namespace qf {

class ThreadedRunLoop : public IRunLoop {
public:
    ThreadedRunLoop();
    // Stops without waiting: a thread still in a tick leaves when the tick
    // ends, and it keeps what it uses alive until then.
    ~ThreadedRunLoop() override;
    ThreadedRunLoop(const ThreadedRunLoop&) = delete;
    ThreadedRunLoop& operator=(const ThreadedRunLoop&) = delete;

    // Starts the ticking thread unless one is running. When the thread
    // cannot be created the loop stays stopped and the "error" channel gets
    // one line.
    void Start() override;
    // Under the lock, so it returns after the tick in progress.
    void Stop() override;
    // Stop(), then waits until the thread has ended. On the ticking thread
    // itself it returns after Stop(), since the thread cannot wait for itself.
    void Join() override;
    bool IsThreaded() const override { return true; }
    bool IsThreadExecuting() const override;
    // Presents on the calling thread, the one that owns the view's context.
    void PresentM3G(IViewM3G& view, const std::shared_ptr<m3g::IRenderBuffer>& buffer) override;

    // Clears the running flag without taking the lock.
    void RequestStop() override;
    bool WaitForExit(int32_t milliseconds) override;

    // Whether the loop was started and not stopped since.
    bool IsRunning() const;

private:
    struct State;
    class LoopThread;

    // Shared with the ticking thread, which may outlive the run loop by the
    // rest of its last tick.
    std::shared_ptr<State> m_State;
};

} // namespace qf
