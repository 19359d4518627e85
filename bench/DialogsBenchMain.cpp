// The lot's dialogs' benchmarks: a frame of an open action progress panel
// (ActionProgress_bench.cpp) and the level-up dialog's set-up
// (LevelUp_bench.cpp); prints their ratios (lower is better).
#include "BenchSupport.h"

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        {{"one frame of an open action progress panel over updating its layout alone",
          "BM_ActionProgressFrame", "BM_ActionProgressLayoutOnly", zt::bench::AtMost(1.25)},
         {"setting up the level-up dialog with 12 unlocks over laying the same entries out in a plain list",
          "BM_LevelUpSetup", "BM_LevelUpPlainList", zt::bench::AtMost(1.5)}});
}
