// The world's benchmarks: the render pass's collection (WorldRender_bench.cpp)
// and whatever further *_bench.cpp files of this program register; prints
// the ratios they register (lower is better).
#include "BenchSupport.h"

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(argc, argv, zt::bench::GetRegisteredRatios());
}
