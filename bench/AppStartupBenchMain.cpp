// The game start-up benchmarks' main: runs the benchmarks of the files listed
// with it and prints the ratios of their best times (each file's benchmarks
// add their ratio lines here).
#include "BenchSupport.h"

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        {
            { "pointer queue / vector push, 20 events a frame", "BM_PointerQueue20", "BM_VectorPush20" },
            { "pointer queue / vector push, 120 events a frame", "BM_PointerQueue120", "BM_VectorPush120" },
            { "start-up definitions / plain loads of every published database", "BM_StartupDefinitions",
              "BM_PlainStartupDatabaseLoads" },
        });
}
