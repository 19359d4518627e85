// The help's and the pause menu's benchmarks: the tutorial help's completion
// events (HelpManager_bench.cpp) and a frame of the pause menu's options page
// (OptionsPage_bench.cpp); prints their ratios (lower is better).
#include "BenchSupport.h"

bool PrepareHelpBench();
void ReleaseHelpBench();

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv, [](const std::string&) { return PrepareHelpBench(); },
        "the help database of 200 entries could not be built",
        {{"NotifyCompleteEvent for 50 events over 200 entries / a plain map from event to entry",
          "BM_HelpNotifyCompleteEvent", "BM_PlainEventMap", zt::bench::AtMost(2.0)},
         {"one frame of the pause menu's options page over updating its published layout alone",
          "BM_OptionsPageFrame", "BM_OptionsLayoutUpdate", zt::bench::AtMost(1.25)}},
        ReleaseHelpBench);
}
