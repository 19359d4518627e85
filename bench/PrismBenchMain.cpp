// The render framework's and developer tools' benchmarks: runs every
// registered benchmark, then prints each registered ratio of best times.
#include "BenchSupport.h"

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(argc, argv, zt::bench::GetRegisteredRatios());
}
