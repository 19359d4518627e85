// The character-creation benchmarks' program: each *_bench.cpp of the
// program registers its benchmarks and ratios (BenchSupport.h); this runs
// them and prints the ratios of their best times.
#include "BenchSupport.h"

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(argc, argv, zt::bench::GetRegisteredRatios());
}
