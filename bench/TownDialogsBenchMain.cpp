// The town's dialogs' benchmarks: forming the households the house options
// offer to move in (town_dialogs_bench.cpp) and setting up the career dialog
// (town_dialogs_career_bench.cpp); prints their ratios (lower is better).
#include "BenchSupport.h"

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        {{"forming the relocation households of 40 Zebs in 12 houses over grouping the same records by home",
          "BM_RelocationHouseholds", "BM_RelocationPlainGrouping", zt::bench::AtMost(2.0)},
         {"setting up the career dialog with 20 careers of three shifts over adding the same 60 offers without checks",
          "BM_CareerDialogSetup", "BM_CareerPlainItems", zt::bench::AtMost(1.5)}});
}
