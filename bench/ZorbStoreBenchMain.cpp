// The SDK store's benchmarks: the catalogue answer and the newest list, and
// the catalogue cache, each against plain work on the same data. The SDK's
// files go to the run's folder.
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
