// The town's dialogs' benchmarks: setting up the career dialog
// (town_dialogs_career_bench.cpp); prints their ratios (lower is better).
#include "BenchSupport.h"

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        {{"setting up the career dialog with 20 careers of three shifts over adding the same 60 offers without checks",
          "BM_CareerDialogSetup", "BM_CareerPlainItems", zt::bench::AtMost(1.5)}});
}
