// The game start-up benchmarks' main: runs the benchmarks of the files listed
// with it in a run folder of their own and prints the ratios of their best
// times and the cold start's time.
#include "BenchSupport.h"

#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The platform's files of the children that build the definitions.
    const std::string folder = zt::bench::MakeRunFolder();
    if (folder.empty())
        return 1;
    zt::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("pointer queue / vector push, 20 events a frame", "BM_PointerQueue20", "BM_VectorPush20");
    reporter.PrintRatio("pointer queue / vector push, 120 events a frame", "BM_PointerQueue120", "BM_VectorPush120");
    reporter.PrintRatio("start-up definitions (Init + InitSingletonData) / plain loads of the same databases",
                        "BM_StartupDefinitions", "BM_PlainLoadsOfTheDefinitionDatabases");
    reporter.PrintTime("headless cold start to first frame", "BM_HeadlessColdStartToFirstFrame", "ms");
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
