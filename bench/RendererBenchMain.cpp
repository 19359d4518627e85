// The renderer benchmarks' program: runs every registered benchmark, then
// prints each registered ratio of best times and each note.
#include "BenchSupport.h"
#include "RendererBench.h"

#include <benchmark/benchmark.h>

namespace zt::bench {

std::vector<std::function<void()>>& GetRendererNotes()
{
    static std::vector<std::function<void()>> s_Notes;
    return s_Notes;
}

} // namespace zt::bench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    zt::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const zt::bench::Ratio& ratio : zt::bench::GetRegisteredRatios())
        reporter.PrintRatio(ratio);
    for (const std::function<void()>& note : zt::bench::GetRendererNotes())
        note();
    benchmark::Shutdown();
    return 0;
}
