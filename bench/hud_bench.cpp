// The HUD's costs over the published "hud_maingame", each against the same
// widgets without the HUD's own work; the program prints the ratios.
// - One HUD frame with every node shown and the counters idle against
//   updating the same layout as a plain layout layer.
// - A refresh event through the HUD against sending it straight down the
//   HUD's own widgets (the info panel and its pages, the level bar, the
//   counters, the motives, the radial menus and the management menu).
#include "BenchSupport.h"

#include "worldview/ui/HUDLayerTestSupport.h"

#include "toolkit/GameUIEvents.h"
#include "toolkit/LayoutLayer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using qf::app::HUDLayer;

qf::app::HUDTestWorld& BenchWorld()
{
    static qf::app::HUDTestWorld* s_World = [] {
        auto* world = new qf::app::HUDTestWorld();
        world->Mount(ZT_PUBLISHED_CONTENT_DIR);
        return world;
    }();
    return *s_World;
}

// A tablet HUD on a lot with every node it has shown and at rest.
HUDLayer& ShownHUD()
{
    qf::app::HUDTestWorld& world = BenchWorld();
    world.MakeReadyHUD(true);
    world.m_Tutorial->SetInfoPanelPoppedUp();
    world.m_HUD->RefreshHideFlags();
    for (int frame = 0; frame < 4; ++frame)
        world.m_HUD->OnUpdate(qf::Timestep(200));
    return *world.m_HUD;
}

void BM_HUDFrame(benchmark::State& state)
{
    HUDLayer& hud = ShownHUD();
    for (auto _ : state)
        benchmark::DoNotOptimize(hud.OnUpdate(qf::Timestep(16)));
}
BENCHMARK(BM_HUDFrame);

void BM_PlainLayoutFrame(benchmark::State& state)
{
    BenchWorld();
    auto layer = std::make_shared<qf::app::LayoutLayer>("Plain");
    layer->SetSize(1024, 768);
    layer->AddLayoutChild(qf::CString("hud_maingame"));
    for (auto _ : state)
        benchmark::DoNotOptimize(layer->OnUpdate(qf::Timestep(16)));
}
BENCHMARK(BM_PlainLayoutFrame);

void BM_HUDRefresh(benchmark::State& state)
{
    HUDLayer& hud = ShownHUD();
    const qf::app::RefreshEvent refresh(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(hud.OnEvent(refresh));
}
BENCHMARK(BM_HUDRefresh);

void BM_WidgetRefreshes(benchmark::State& state)
{
    HUDLayer& hud = ShownHUD();
    qf::app::LayoutWidget& root = *hud.GetHUDRoot();
    const qf::app::RefreshEvent refresh(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(root.BroadcastEvent(refresh));
}
BENCHMARK(BM_WidgetRefreshes);

const zt::bench::RegisterRatio s_FrameRatio("HUD frame / plain layout frame", "BM_HUDFrame", "BM_PlainLayoutFrame",
                                            zt::bench::AtMost(1.25));
const zt::bench::RegisterRatio s_RefreshRatio("HUD refresh / widgets' refreshes", "BM_HUDRefresh", "BM_WidgetRefreshes",
                                              zt::bench::AtMost(1.5));

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunBenchmarksAndPrintRatios(argc, argv, zt::bench::GetRegisteredRatios());
}
