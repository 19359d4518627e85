// The render framework's and developer tools' benchmarks in one program:
// each *_bench.cpp of it registers its benchmarks and ratios; this main runs
// them and prints the ratios.
#include "BenchSupport.h"

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(argc, argv, zt::bench::GetRegisteredRatios());
}
