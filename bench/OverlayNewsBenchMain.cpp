// The main of the social overlay's News and profile benchmarks: each
// *_bench.cpp of the program registers its benchmarks and ratios.
#include "BenchSupport.h"

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(argc, argv, zt::bench::GetRegisteredRatios());
}
