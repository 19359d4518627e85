// The sound benchmarks' program: runs every registered benchmark (the
// mixer's and the engine sound manager's here, the game's sound managers'
// in their own files), then prints each registered ratio of best times.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    zt::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const zt::bench::Ratio& ratio : zt::bench::GetRegisteredRatios())
        reporter.PrintRatio(ratio);
    benchmark::Shutdown();
    return 0;
}
