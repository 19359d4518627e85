// The renderer benchmarks' program: runs every registered benchmark, then
// prints each registered ratio of best times and each note.
#include "BenchSupport.h"
#include "RendererBench.h"

#include <benchmark/benchmark.h>

namespace zt::bench {

std::vector<RendererRatio>& GetRendererRatios()
{
    static std::vector<RendererRatio> s_Ratios;
    return s_Ratios;
}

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
    for (const zt::bench::RendererRatio& ratio : zt::bench::GetRendererRatios())
        reporter.PrintRatio(ratio.m_Label.c_str(), ratio.m_Numerator.c_str(), ratio.m_Denominator.c_str());
    for (const std::function<void()>& note : zt::bench::GetRendererNotes())
        note();
    benchmark::Shutdown();
    return 0;
}
