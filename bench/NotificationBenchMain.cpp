// The dialog queue's and the game layer's benchmarks: a frame of the
// notification layers (NotificationQueue_bench.cpp), the game layer's layer
// resets (GameLayerReset_bench.cpp) and opening a circular menu
// (CircularMenu_bench.cpp); prints their ratios (lower is better).
#include "BenchSupport.h"

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        {{"one frame of the two notification layers with 30 queued and one shown over a plain loop of the same tests",
          "BM_NotificationLayersFrame", "BM_PlainQueueLoop", zt::bench::AtMost(1.5)},
         {"GameLayer::ResetLayers for house, menu and back over the same stack removals and insertions",
          "BM_GameLayerResetLayers", "BM_DirectStackChanges", zt::bench::AtMost(1.5)},
         {"opening and laying out a circular menu of 8 entries over adding 8 buttons at fixed positions",
          "BM_CircularMenuOpen8", "BM_FixedButtons8", zt::bench::AtMost(1.5)}});
}
