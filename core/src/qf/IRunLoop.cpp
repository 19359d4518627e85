// The run-loop factory, the process-wide run-loop settings and the defaults
// of the run-loop interface.
#include "qf/IRunLoop.h"

#include "qf/ThreadedRunLoop.h"

namespace qf {

RunLoopType IRunLoop::s_RunLoopType = RunLoopTypeThreaded;
bool IRunLoop::s_LockedFPSMode = true;

IRunLoop::~IRunLoop() = default;

void IRunLoop::OnDeactivating()
{
}

void IRunLoop::RequestStop()
{
    Stop();
}

bool IRunLoop::WaitForExit(int32_t milliseconds)
{
    (void)milliseconds;
    return true;
}

std::shared_ptr<IRunLoop> IRunLoop::CreateRunLoop()
{
    // No display-refresh callback exists here, so every type gets the loop
    // that ticks back to back on its own thread.
    return std::make_shared<ThreadedRunLoop>();
}

} // namespace qf
