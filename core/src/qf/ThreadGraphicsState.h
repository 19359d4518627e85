// Frees the calling thread's state in the graphics driver before the thread
// tells anyone that it has ended.
#pragma once

namespace qf {

// A thread that draws has a current context, and the driver's EGL library
// keeps a record of the thread that it frees through a thread-exit hook,
// letting go of the context there. The process's exit tears the driver's
// displays down in its own clean-up, so a detached thread that signals its
// end to a waiter and only then ends can run that hook on a display the exit
// is freeing, a write into freed memory (glibc then aborts the exit on a
// corrupted heap). Such threads call this as their last act before the
// signal: it runs the release the host installed, nothing when none is.
void ReleaseThreadGraphicsState();

// The host's release of the calling thread's graphics state; null removes it.
void SetThreadGraphicsRelease(void (*release)());

} // namespace qf
