// The game scene's play benchmarks in one program: each *_bench.cpp of it
// registers its benchmarks and its ratios (RegisterRatio); the program makes
// a running new game from this build's published content once, runs them
// and prints the ratios.
#include "BenchSupport.h"
#include "SceneBenchSupport.h"
#include "ScenePickingBench.h"

#include <memory>
#include <string>

namespace zt::bench {
namespace {

std::shared_ptr<qf::app::SaveGame> s_SceneBenchSave;
std::unique_ptr<qf::app::AppEngine> s_SceneBenchEngine;

bool PrepareScenePlayBench(const std::string& folder)
{
    return PrepareRunningNewGame(folder, s_SceneBenchSave, s_SceneBenchEngine);
}

} // namespace

qf::app::AppEngine* GetScenePlayBenchEngine() { return s_SceneBenchEngine.get(); }

} // namespace zt::bench

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(argc, argv, zt::bench::PrepareScenePlayBench,
                                            "the running game could not be made", zt::bench::GetRegisteredRatios(), [] {
                                                zt::bench::s_SceneBenchEngine.reset();
                                                zt::bench::s_SceneBenchSave.reset();
                                                qf::VFS::GetVFS()->Clear();
                                            });
}
