// The interface benchmarks' program: makes the run folder, runs every
// registered benchmark, then prints each registered ratio of best times.
#include "BenchSupport.h"
#include "UILayoutBench.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace zt::bench {

std::vector<UILayoutRatio>& GetUILayoutRatios()
{
    static std::vector<UILayoutRatio> s_Ratios;
    return s_Ratios;
}

} // namespace zt::bench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::string folder = zt::bench::MakeRunFolder();
    if (folder.empty())
        return 1;
    zt::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const zt::bench::UILayoutRatio& ratio : zt::bench::GetUILayoutRatios())
        reporter.PrintRatio(ratio.m_Label.c_str(), ratio.m_Numerator.c_str(), ratio.m_Denominator.c_str());
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
