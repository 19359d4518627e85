// How the game ends the process when it cannot go on (too little storage, an
// unsupported device, broken interface packs): through a replaceable hook, so
// that a test in the same process sees the end instead of dying.
#pragma once

namespace qf::app {

using ProcessEndHook = void (*)(int status);

// Replaces the end; null restores the default. Returns the previous hook
// (null for the default).
ProcessEndHook SetProcessEndHook(ProcessEndHook hook);
// Ends the process with `status` through the hook. The default flushes the
// standard streams and exits at once: no shutdown, no save. A hook may
// return; the caller then stops what it was doing.
void EndProcess(int status);

} // namespace qf::app
