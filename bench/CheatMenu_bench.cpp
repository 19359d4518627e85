// The game scene's construction over a running new game with the game's
// definitions: the scene, its people, the player's lot and its cheat menu
// with the developer switch on, against the same construction with the
// switch off (the menu then registers nothing). The ratio is what the cheat
// menu adds to a scene's start. And a frame of the player's lot through the
// scene's camera with the developer overlay and every one of its parts on,
// against the same frame without the overlay, on Mesa, finished each time.
#include "BenchSupport.h"
#include "SceneBenchSupport.h"

#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/DebugLayer.h"
#include "app/SceneGame.h"
#include "platform/linux/host/GLContext.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/VFS.h"
#include "qf/renderer/IFrameBuffer.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/renderer/Renderer.h"
#include "qf/renderer/TexturesTestSupport.h"
#include "qf/debug/ActionList.h"
#include "qf/debug/DebugMenu.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/gamecamera/Camera.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using qf::app::AppEngine;
using qf::app::SaveGame;
using qf::app::SceneGame;
using qf::app::Symbol;
using qf::debug::ActionList;
using qf::debug::DebugMenu;

std::shared_ptr<SaveGame> s_CheatBenchSave;
std::unique_ptr<AppEngine> s_CheatBenchEngine;
// The player's lot, which each scene loads.
Symbol s_CheatBenchHome;
// The definitions' owner, made once.
std::unique_ptr<qf::app::Application> s_CheatBenchApplication;

// One scene made, given its people and its menu, and destroyed (which takes
// its entries away again); `entries` checks that the switch did what the
// row says.
void RunSceneConstruction(benchmark::State& state, bool menu)
{
    DebugMenu::SetEnabled(menu);
    if (s_CheatBenchHome == Symbol())
        if (const auto player = s_CheatBenchSave->GetZebRecord(s_CheatBenchSave->GetPlayerZeb()))
            s_CheatBenchHome = player->GetHome();
    const size_t before = ActionList::GetActionList().GetEntries().size();
    size_t registered = 0;
    for (auto _ : state) {
        auto scene = std::make_unique<SceneGame>(s_CheatBenchEngine.get());
        scene->InitZebs();
        scene->GetZebWorld()->PrepareWorldHouse(s_CheatBenchHome);
        scene->InitCheatMenu();
        registered = ActionList::GetActionList().GetEntries().size() - before;
        benchmark::DoNotOptimize(scene.get());
        scene.reset();
    }
    DebugMenu::SetEnabled(false);
    if (menu ? registered == 0 : registered != 0)
        state.SkipWithError(menu ? "the menu registered nothing" : "the switch off still registered entries");
    state.counters["entries"] = double(registered);
}

void BM_SceneConstructionWithCheatMenu(benchmark::State& state) { RunSceneConstruction(state, true); }
BENCHMARK(BM_SceneConstructionWithCheatMenu);

void BM_SceneConstructionWithoutCheatMenu(benchmark::State& state) { RunSceneConstruction(state, false); }
BENCHMARK(BM_SceneConstructionWithoutCheatMenu);

constexpr int kOverlayFrameWidth = 256;
constexpr int kOverlayFrameHeight = 192;

// A scene on the player's lot with its camera, and a frame to draw it in.
class OverlayBenchScene final : public SceneGame {
public:
    OverlayBenchScene() : SceneGame(s_CheatBenchEngine.get()) {}
    using SceneGame::InitCamera;
};

struct OverlayBench {
    bool Start()
    {
        m_Context = qf::GLContext::CreateHeadless(2, true, kOverlayFrameWidth, kOverlayFrameHeight);
        if (!m_Context || !m_Context->MakeCurrent())
            return false;
        qf::gles::Init(2);
        m_Renderer = new ::m3g::OpenGLESRenderer(&m_Binder);
        m_Frame = m_Renderer->CreateFrameBuffer();
        m_Frame->SetColorBuffer(m_Renderer->CreateColorRenderBuffer(kOverlayFrameWidth, kOverlayFrameHeight, 0));
        m_Frame->SetDepthBuffer(m_Renderer->CreateDepthRenderBuffer(kOverlayFrameWidth, kOverlayFrameHeight, 16, 0));
        if (!m_Frame->IsValid())
            return false;
        ::m3g::Renderer::SetApplicationRenderer(m_Renderer.get());
        m_Scene = std::make_unique<OverlayBenchScene>();
        m_Scene->InitZebs();
        m_Scene->GetZebWorld()->PrepareWorldHouse(s_CheatBenchHome);
        m_Scene->GetZebWorld()->SetViewport(0, 0, kOverlayFrameWidth, kOverlayFrameHeight);
        m_Scene->InitCamera();
        // Without a camera the overlay draws nothing and the row would
        // measure two bare frames.
        const auto camera = m_Scene->GetZebWorld()->GetGameCamera();
        if (!camera || !camera->GetM3GCamera())
            return false;
        qf::app::DebugLayer::Settings& s = m_Overlay.GetSettings();
        s.m_Enabled = true;
        s.m_ShowGrid = true;
        s.m_ShowGridCoordinates = true;
        s.m_ShowPathfinding = true;
        s.m_ShowAttributes = true;
        s.m_ShowHotspots = true;
        s.m_ShowInteractionPoints = true;
        s.m_ShowInteractionPointNames = true;
        s.m_ShowZebInteractionPoints = true;
        s.m_ShowZebActions = true;
        s.m_ShowZebAnimations = true;
        s.m_ShowObjectAnimations = true;
        s.m_ShowObjectBoundingBoxes = true;
        s.m_ShowObjectType = true;
        s.m_ShowObjectNames = true;
        s.m_ShowPointerMovement = true;
        s.m_ShowZebPositions = true;
        s.m_ShowHouse = true;
        return true;
    }
    ~OverlayBench()
    {
        m_Scene.reset();
        ::m3g::Renderer::SetApplicationRenderer(nullptr);
        m_Frame.reset();
        m_Renderer.reset();
        qf::gles::ContextBinder::CollectGarbage();
    }

    void Frame(bool overlay)
    {
        m_Renderer->Bind(m_Frame);
        m_Scene->GetZebWorld()->RenderWorld();
        if (overlay)
            m_Overlay.Draw(m_Renderer, m_Scene.get());
        m_Renderer->Release();
        qf::gles::Finish();
    }

    std::unique_ptr<qf::GLContext> m_Context;
    ::m3g::textures_test::CurrentContextBinder m_Binder;
    boost::intrusive_ptr<::m3g::OpenGLESRenderer> m_Renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
    std::unique_ptr<OverlayBenchScene> m_Scene;
    qf::app::DebugLayer m_Overlay;
};

std::unique_ptr<OverlayBench> s_OverlayBench;

OverlayBench* GetOverlayBench()
{
    if (!s_OverlayBench) {
        s_OverlayBench = std::make_unique<OverlayBench>();
        if (!s_OverlayBench->Start())
            s_OverlayBench.reset();
    }
    return s_OverlayBench.get();
}

void RunOverlayFrames(benchmark::State& state, bool overlay)
{
    OverlayBench* bench = GetOverlayBench();
    if (!bench) {
        state.SkipWithError("no headless GL context or no lot");
        return;
    }
    for (auto _ : state)
        bench->Frame(overlay);
}

void BM_LotFrameWithOverlay(benchmark::State& state) { RunOverlayFrames(state, true); }
BENCHMARK(BM_LotFrameWithOverlay);

void BM_LotFrameWithoutOverlay(benchmark::State& state) { RunOverlayFrames(state, false); }
BENCHMARK(BM_LotFrameWithoutOverlay);

bool PrepareCheatMenuBench(const std::string& folder)
{
    ActionList::Init();
    if (!zt::bench::PrepareRunningNewGame(folder, s_CheatBenchSave, s_CheatBenchEngine))
        return false;
    s_CheatBenchApplication = std::make_unique<qf::app::Application>();
    s_CheatBenchApplication->Init();
    s_CheatBenchApplication->InitSingletonData();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv, PrepareCheatMenuBench, "the running game could not be made",
        {
            { "scene construction with the cheat menu / without it", "BM_SceneConstructionWithCheatMenu",
              "BM_SceneConstructionWithoutCheatMenu", zt::bench::AtMost(1.1) },
            { "lot frame with the whole overlay / without it", "BM_LotFrameWithOverlay", "BM_LotFrameWithoutOverlay",
              zt::bench::AtMost(1.5) },
        },
        [] {
            s_OverlayBench.reset();
            s_CheatBenchEngine.reset();
            s_CheatBenchSave.reset();
            s_CheatBenchApplication.reset();
            ActionList::Shutdown();
            qf::VFS::GetVFS()->Clear();
        });
}
