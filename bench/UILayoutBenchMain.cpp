// The interface benchmarks' program: runs every registered benchmark in a
// run folder, then prints each registered ratio of best times.
#include "BenchSupport.h"
#include "UILayoutBench.h"

namespace zt::bench {

std::vector<Ratio>& GetUILayoutRatios()
{
    static std::vector<Ratio> s_Ratios;
    return s_Ratios;
}

} // namespace zt::bench

int main(int argc, char** argv)
{
    // Each benchmark writes what it reads into the run folder itself.
    return zt::bench::RunPreparedBenchmarks(
        argc, argv, [](const std::string&) { return true; }, "", zt::bench::GetUILayoutRatios(), [] {});
}
