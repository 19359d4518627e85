// The platform SDK bridge's benchmarks: each *_bench.cpp of this program
// registers its benchmarks and ratios; the run folder holds their files.
#include "BenchSupport.h"

#include <string>

namespace zt::bench {
// The run folder, for the benchmarks that keep files.
std::string& ZorbBridgeRunFolder()
{
    static std::string folder;
    return folder;
}
} // namespace zt::bench

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv,
        [](const std::string& folder) {
            zt::bench::ZorbBridgeRunFolder() = folder;
            return true;
        },
        "the run folder could not be made", zt::bench::GetRegisteredRatios(), [] {});
}
