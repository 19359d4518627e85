// The appearance factory's benchmarks: rebuilding the lists from the
// published appearance set (MAZDatabase_bench.cpp) and whatever the other
// *_bench.cpp files of this program register; prints the ratios each file
// registers (lower is better).
#include "BenchSupport.h"

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(argc, argv, zt::bench::GetRegisteredRatios());
}
