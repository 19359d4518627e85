// The social SDK's benchmarks: each part adds its *_bench.cpp, registering
// its benchmarks and ratios, to this program. The SDK's files go to the
// run's folder.
#include "BenchSupport.h"

#include "zorb/core/Preferences.h"

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv,
        [](const std::string& folder) {
            zorb::SetPreferenceFolders(folder + "/Documents", folder + "/Caches");
            return true;
        },
        "the run folder could not be prepared", zt::bench::GetRegisteredRatios(), [] {});
}
