// The sound benchmarks' program: runs every registered benchmark (the
// mixer's and the engine sound manager's here, the game's sound managers'
// in their own files), then prints each registered ratio of best times.
#include "BenchSupport.h"

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(argc, argv, zt::bench::GetRegisteredRatios());
}
