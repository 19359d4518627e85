// A run loop calls the platform's OnRunLoopTick broadcast again and again,
// which ticks the application. The factory picks the kind of loop by the
// process-wide run-loop type.
#pragma once

#include <cstdint>
#include <memory>

namespace qf {

class IViewM3G;
namespace m3g {
class IRenderBuffer;
}

// The kinds of run loop. Only the threaded loop exists on this platform: the
// display-link kinds have no display-refresh callback to run on, and the
// factory builds the threaded loop for them.
enum RunLoopType : int32_t {
    RunLoopTypeThreaded = 0,
    RunLoopTypeDisplayLink = 1,
    RunLoopTypeThreadedDisplayLink = 2,
};

class IRunLoop {
public:
    virtual ~IRunLoop();

    virtual void Start() = 0;
    // Stops ticking; a tick in progress ends first.
    virtual void Stop() = 0;
    // Stops and waits until the ticking thread has ended.
    virtual void Join() = 0;
    // Whether ticks run on a thread of the run loop's own.
    virtual bool IsThreaded() const = 0;
    // Whether the caller is the thread that ticks.
    virtual bool IsThreadExecuting() const = 0;
    // Shows a finished frame: `buffer` on `view`.
    virtual void PresentM3G(IViewM3G& view, const std::shared_ptr<m3g::IRenderBuffer>& buffer) = 0;
    // Called on the UI thread when the application deactivates while the
    // ticks run elsewhere.
    virtual void OnDeactivating();

    // For a caller that may itself be holding up the tick in progress (the
    // application ending while the ticking thread waits for it): stops
    // without waiting for the tick, so the thread leaves when the tick ends.
    virtual void RequestStop();
    // Waits at most `milliseconds` for the ticking thread to end; true when
    // no ticking thread is left (also when none was ever started).
    virtual bool WaitForExit(int32_t milliseconds);

    // A new run loop of the kind that s_RunLoopType names.
    static std::shared_ptr<IRunLoop> CreateRunLoop();

    // Chosen before the application is constructed; threaded by default.
    static RunLoopType s_RunLoopType;
    // Whether display-paced loops wait for the display refresh.
    static bool s_LockedFPSMode;
};

} // namespace qf
