// A frame of a screen with a banner ad widget whose ad is shown (the widget
// asks each frame whether its ad may stay, reads the ad's size and keeps
// its bounds), against the same screen without the banner: what the ad
// costs the game thread per frame. The ad's view is the local ad
// network's, on this thread, which is the main thread.
#include "burstly/IBurstlyView.h"
#include "burstly/LocalAdNetwork.h"
#include "game/IGameApplication.h"
#include "qf/Event.h"
#include "qf/Platform.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "store/ui/BurstlyBanner.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace qf::app;
using qf::scene2d_new::Group;
using qf::scene2d_new::layouts::LayoutEntity;
using qf::scene2d_new::layouts::SubLayoutEntity;

class BannerBenchApplication final : public IGameApplication {
public:
    BannerBenchApplication() { RegisterApplication(this); }
    ~BannerBenchApplication() { DeregisterApplication(this); }
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    std::shared_ptr<qf::burstly::IBurstlyView> CreateBurstlyBanner(const Symbol&) override
    {
        auto view = qf::burstly::IBurstlyView::CreateBurstlyBannerView();
        view->SetZoneID("bench_strip");
        return view;
    }
};

qf::scene2d_new::layouts::Rectangle Rect(float left, float top, float right, float bottom)
{
    qf::scene2d_new::layouts::Rectangle rect;
    rect.m_Left = left;
    rect.m_Top = top;
    rect.m_Right = right;
    rect.m_Bottom = bottom;
    return rect;
}

// An element that animates every frame, as the game's screens have one (a
// glow, a timer): the screen's update never rests, with or without an ad.
class AnimatingWidget final : public qf::scene2d_new::layouts::Widget {
public:
    using Widget::Widget;

protected:
    bool CanUpdateRest() const override { return false; }
};

// A screen of 60 laid-out widgets and an animating one, and one more: the
// banner or a plain widget.
std::shared_ptr<Group> MakeScreen(bool withBanner, std::shared_ptr<BurstlyBanner>* banner)
{
    auto screenEntity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntitySubLayout);
    screenEntity->SetRect(Rect(0, 0, 1024, 768));
    auto screen = std::make_shared<Group>(screenEntity);
    screen->SetVisible(true);
    for (int i = 0; i < 60; ++i) {
        auto entity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntitySubLayout);
        entity->SetRect(Rect(float(i % 10) * 100, float(i / 10) * 100, float(i % 10) * 100 + 90, float(i / 10) * 100 + 90));
        auto widget = std::make_shared<qf::scene2d_new::layouts::Widget>(entity);
        widget->SetVisible(true);
        screen->AppendChild(widget);
    }
    auto glowEntity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntitySubLayout);
    glowEntity->SetRect(Rect(0, 620, 1024, 660));
    auto glow = std::make_shared<AnimatingWidget>(glowEntity);
    glow->SetVisible(true);
    screen->AppendChild(glow);
    auto entity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntitySubLayout);
    entity->SetRect(Rect(352, 700, 672, 750));
    if (withBanner) {
        *banner = std::make_shared<BurstlyBanner>(entity);
        (*banner)->Init();
        screen->AppendChild(*banner);
        (*banner)->OnEvent(qf::Event(qf::EventLayerInsert));
    } else {
        auto plain = std::make_shared<qf::scene2d_new::layouts::Widget>(entity);
        plain->SetVisible(true);
        screen->AppendChild(plain);
    }
    for (int frame = 0; frame < 4; ++frame)
        screen->OnUpdate(qf::Timestep(16));
    return screen;
}

struct BannerFrameBench {
    BannerFrameBench()
    {
        qf::Platform::GetPlatform();
        qf::burstly::AdZoneEntry strip;
        strip.m_Width = 320;
        strip.m_Height = 50;
        qf::burstly::LocalAdNetwork::Get().SetZone("bench_strip", strip);
        m_With = MakeScreen(true, &m_Banner);
        m_Without = MakeScreen(false, nullptr);
    }
    ~BannerFrameBench() { qf::Platform::PumpMainThreadQueue(); }

    BannerBenchApplication m_Application;
    std::shared_ptr<BurstlyBanner> m_Banner;
    std::shared_ptr<Group> m_With;
    std::shared_ptr<Group> m_Without;
};

BannerFrameBench* s_BannerBench = nullptr;

void BM_ScreenFrameWithBanner(benchmark::State& state)
{
    for (auto _ : state)
        s_BannerBench->m_With->OnUpdate(qf::Timestep(16));
}
BENCHMARK(BM_ScreenFrameWithBanner);

void BM_ScreenFrameWithoutBanner(benchmark::State& state)
{
    for (auto _ : state)
        s_BannerBench->m_Without->OnUpdate(qf::Timestep(16));
}
BENCHMARK(BM_ScreenFrameWithoutBanner);

} // namespace

bool PrepareBannerFrameBench()
{
    s_BannerBench = new BannerFrameBench();
    return s_BannerBench->m_Banner && s_BannerBench->m_Banner->IsAdShown();
}

void ReleaseBannerFrameBench()
{
    delete s_BannerBench;
    s_BannerBench = nullptr;
}
