// The main of the platform SDK's benchmark programs (the store's, the
// screens'): each *_bench.cpp of a program registers its benchmarks and
// ratios. The SDK's files go to the run's folder.
#include "BenchSupport.h"

#include "zorb/core/Preferences.h"

#include "qf/MainThreadQueue.h"

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv,
        [](const std::string& folder) {
            qf::MainThreadQueue::Get().SetMainThread();
            zorb::SetPreferenceFolders(folder + "/Documents", folder + "/Caches");
            return true;
        },
        "the run folder could not be prepared", zt::bench::GetRegisteredRatios(), [] {});
}
