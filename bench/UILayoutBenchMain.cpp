// The game UI toolkit's benchmarks: the layout factory over the layout cache
// (UILayoutFactory_bench.cpp) and the string helper over the text manager;
// prints their ratios (lower is better).
#include "BenchSupport.h"

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(
        argc, argv,
        {{"UILayoutFactory::CreateLayout of 200 entities over LayoutCache::GetLayout of them (goal 1.25)",
          "BM_FactoryCreateLayout200Entities", "BM_FactoryCacheGetLayout200Entities"},
         {"StringHelper::GetLocalizedString over TextManager::GetString of 1,000 ids (reported only)",
          "BM_StringHelperGetLocalizedString", "BM_TextManagerGetString"}});
}
