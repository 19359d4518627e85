// The world's benchmarks: the render pass's collection and the town's
// traffic frame; prints the ratios they register (lower is better).
#include "BenchSupport.h"

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(argc, argv, zt::bench::GetRegisteredRatios());
}
