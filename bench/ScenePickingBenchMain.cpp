// The benchmarks of playing on the lot: the people's catch-up through the
// scene's passes (SceneCatchUp_bench.cpp) and the camera-aligned groups'
// render pass (CameraAlignedGroup_bench.cpp); prints their ratios (lower is
// better).
#include "BenchSupport.h"

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        { { "catch-up of 8 people through 51 passes / direct restore calls", "BM_SceneCatchUp51Passes",
            "BM_DirectRestoreCalls51Passes" },
          { "PreRender of 100 camera-aligned groups / the same matrix work in a loop",
            "BM_CameraAlignedGroupPreRender", "BM_CameraAlignedGroupPlainLoop" } });
}
