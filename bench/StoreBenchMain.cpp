// The store's benchmarks: the currency store's pack building
// (StorePacks_bench.cpp) and a frame of a screen with a banner ad widget
// (BannerFrame_bench.cpp); prints their ratios (lower is better).
#include "BenchSupport.h"

bool PrepareStorePacksBench();
void ReleaseStorePacksBench();
bool PrepareBannerFrameBench();
void ReleaseBannerFrameBench();

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv, [](const std::string&) { return PrepareStorePacksBench() && PrepareBannerFrameBench(); },
        "the local store's shipped packs or the screen with a banner could not be built",
        {{"building packs from 60 store items / reading their 60 item databases from memory",
          "BM_BuildPacksFromStoreItems", "BM_ReadItemDatabasesFromMemory", zt::bench::AtMost(2.0)},
         {"one frame of a screen of 60 widgets with a shown banner ad over the same screen without it",
          "BM_ScreenFrameWithBanner", "BM_ScreenFrameWithoutBanner", zt::bench::AtMost(1.1)}},
        [] {
            ReleaseBannerFrameBench();
            ReleaseStorePacksBench();
        });
}
