// The installed release of a thread's graphics state.
#include "qf/ThreadGraphicsState.h"

#include <atomic>

namespace qf {

namespace {

std::atomic<void (*)()> s_Release{nullptr};

} // namespace

void ReleaseThreadGraphicsState()
{
    if (void (*release)() = s_Release.load())
        release();
}

void SetThreadGraphicsRelease(void (*release)())
{
    s_Release.store(release);
}

} // namespace qf
