// The game start-up benchmarks' main: runs the benchmarks of the files listed
// with it in a run folder of their own (the platform's files of the children
// that build the definitions) and prints the ratios of their best times and
// the cold start's and the bare EGL program's times.
#include "BenchSupport.h"

#include <string>

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv, [](const std::string&) { return true; }, "",
        {
            { "pointer queue / vector push, 20 events a frame", "BM_PointerQueue20", "BM_VectorPush20",
              zt::bench::AtMost(3) },
            { "pointer queue / vector push, 120 events a frame", "BM_PointerQueue120", "BM_VectorPush120",
              zt::bench::AtMost(2) },
            { "start-up definitions (Init + InitSingletonData) / plain loads of the same databases",
              "BM_StartupDefinitions", "BM_PlainLoadsOfTheDefinitionDatabases", zt::bench::AtMost(3) },
            { "headless cold start to first frame / bare EGL clear", "BM_HeadlessColdStartToFirstFrame",
              "BM_BareEglClear", zt::bench::AtMost(2) },
        },
        [] {},
        { { "headless cold start to first frame", "BM_HeadlessColdStartToFirstFrame", "ms",
            zt::bench::ReportedOnly("the time behind the cold start's ratio") },
          { "bare EGL clear", "BM_BareEglClear", "ms", zt::bench::ReportedOnly("the floor of the cold start's ratio") } });
}
