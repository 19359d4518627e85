// The store's benchmarks: a frame of a screen with a banner ad widget
// (BannerFrame_bench.cpp); prints its ratio (lower is better).
#include "BenchSupport.h"

bool PrepareBannerFrameBench();
void ReleaseBannerFrameBench();

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv, [](const std::string&) { return PrepareBannerFrameBench(); },
        "the screen with a banner could not be built",
        {{"one frame of a screen of 60 widgets with a shown banner ad over the same screen without it",
          "BM_ScreenFrameWithBanner", "BM_ScreenFrameWithoutBanner", zt::bench::AtMost(1.1)}},
        ReleaseBannerFrameBench);
}
