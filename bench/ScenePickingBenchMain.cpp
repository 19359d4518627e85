// The game scene's play benchmarks in one program: each *_bench.cpp of it
// registers its benchmarks and its ratios (RegisterRatio); the program makes
// a running new game from this build's published content once, runs them
// and prints the ratios.
#include "BenchSupport.h"
#include "ScenePickingBench.h"

#include "SaveGame.h"
#include "app/AppEngine.h"
#include "game/Time.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "symbols/Tweaks.h"

#include <filesystem>
#include <memory>
#include <string>

namespace zt::bench {
namespace {

std::shared_ptr<qf::app::SaveGame> s_SceneBenchSave;
std::unique_ptr<qf::app::AppEngine> s_SceneBenchEngine;

// A new game from the published template, running, with real time off so
// that the clock moves only when a benchmark moves it.
bool PrepareScenePlayBench(const std::string& folder)
{
    for (const char* sub : {"savegames", "tmp"})
        std::filesystem::create_directories(folder + "/" + sub);
    auto posix = std::make_shared<qf::PosixFileSystem>();
    qf::VFS* vfs = qf::VFS::GetVFS();
    vfs->Mount(posix, ZT_PUBLISHED_CONTENT_DIR, "/published");
    vfs->Mount(posix, qf::CString((folder + "/savegames").c_str()), "/savegames");
    vfs->Mount(posix, qf::CString((folder + "/tmp").c_str()), "/tmp");
    if (!qf::app::SaveGame::ReopenSafeSaveFile())
        return false;
    qf::app::Tweaks::DISABLE_REAL_TIME = true;
    qf::app::Time::m_Time.SetWaitingForServer(false);
    qf::app::Time::m_Time.SetLoadPending(false);
    s_SceneBenchSave = std::make_shared<qf::app::SaveGame>();
    if (!s_SceneBenchSave->IsLoaded())
        return false;
    s_SceneBenchSave->SetExistence(qf::app::SaveGame::kGameRunning);
    s_SceneBenchEngine = std::make_unique<qf::app::AppEngine>();
    s_SceneBenchEngine->SetSaveGame(s_SceneBenchSave);
    return true;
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
