// The help's and the pause menu's benchmarks: a frame of the pause menu's
// options page (OptionsPage_bench.cpp); prints their ratios (lower is
// better).
#include "BenchSupport.h"

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        {{"one frame of the pause menu's options page over updating its published layout alone",
          "BM_OptionsPageFrame", "BM_OptionsLayoutUpdate", zt::bench::AtMost(1.25)}});
}
