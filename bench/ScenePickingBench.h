// What the files of the scene play benchmark program share: the engine of
// the running new game that the program makes before any benchmark runs.
#pragma once

namespace qf::app {
class AppEngine;
}

namespace zt::bench {

// The engine over the running game; null before the program's set-up.
qf::app::AppEngine* GetScenePlayBenchEngine();

} // namespace zt::bench
