// The process end and its hook.
#include "app/ProcessEnd.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace qf::app {

namespace {

std::atomic<ProcessEndHook> s_ProcessEndHook { nullptr };

} // namespace

ProcessEndHook SetProcessEndHook(ProcessEndHook hook)
{
    return s_ProcessEndHook.exchange(hook);
}

void EndProcess(int status)
{
    if (ProcessEndHook hook = s_ProcessEndHook.load()) {
        hook(status);
        return;
    }
    // What was logged reaches its file; nothing else runs (no static
    // destructors, no shutdown items, no save).
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace qf::app
