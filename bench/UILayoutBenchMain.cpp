// The game UI toolkit's benchmarks: the layout factory over the layout cache
// (UILayoutFactory_bench.cpp) and the string helper over the text manager;
// prints their ratios (lower is better).
#include "BenchSupport.h"

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        {{"UILayoutFactory::CreateLayout of 200 entities over LayoutCache::GetLayout of them",
          "BM_FactoryCreateLayout200Entities", "BM_FactoryCacheGetLayout200Entities", zt::bench::AtMost(1.25)},
         {"StringHelper::GetLocalizedString over TextManager::GetString of 1,000 ids",
          "BM_StringHelperGetLocalizedString", "BM_TextManagerGetString",
          zt::bench::ReportedOnly("interface texts are looked up as a screen is built, not every frame")}});
}
