// The HUD as the player sees it over the starter lot, once on a tablet and
// once on a phone: the game booted in this process on the published content
// and the new game's save, the HUD slid in over the lot, drawn on Mesa with
// the info panel collapsed and then expanded, each frame compared with its
// kept one and probed where the areas show, and the news line clipped to its
// bar.
#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/SceneGame.h"

#include "DevServicesProcess.h"
#include "GameSceneRunTestSupport.h"
#include "MesaGameRunTest.h"
#include "ReferenceImage.h"
#include "TestProcess.h"
#include "notifications/ui/GameLayer.h"
#include "qf/IGraphicsContext.h"
#include "qf/PlatformSettings.h"
#include "qf/Timestep.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/MesaFrameTestSupport.h"
#include "qf/renderer/Renderer.h"
#include "qf/renderer/ShaderRendererAPI.h"
#include "qf/scene2dnew/GlyphBuffer.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/ExpandablePanel.h"
#include "toolkit/UITabList.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/HUDLayer.h"
#include "worldview/ui/InfoPanelController.h"
#include "worldview/ui/RadialMenu.h"
#include "worldview/ui/Ticker.h"
#include "worldview/ui/gamecamera/Camera.h"
#include "worldview/ui/gamecamera/CameraProfile.h"
#include "worldview/ui/gamecamera/DollyController.h"
#include "zorb/Tickers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace qf::app::test {
namespace {

using Vectormath::Aos::Point3;

// A device: its model (which gives the tier, the layouts and the HUD's
// device rules), its screen in points as held upright, and the frame drawn
// (the screen's shape, as large as an offscreen frame may be).
struct HUDDevice {
    const char* m_Name;
    const char* m_Model;
    int32_t m_ScreenWidth;
    int32_t m_ScreenHeight;
    int m_FrameWidth;
    int m_FrameHeight;
};

const HUDDevice kHUDTablet { "Tablet", "iPad3,4", 768, 1024, 256, 192 };
const HUDDevice kHUDPhone { "Phone", "iPhone4,1", 320, 480, 240, 160 };

// Where the frames look: the starter house.
const Point3 kHUDViewCentre(0.0f, 0.0f, 0.0f);

bool HUDGold(uint32_t rgba)
{
    return (rgba >> 24) > 200 && ((rgba >> 16) & 0xFFu) > 150 && ((rgba >> 8) & 0xFFu) < 120;
}

// The radial menu's buttons: a grey with a touch of blue.
bool HUDButtonGrey(uint32_t rgba)
{
    const int red = int(rgba >> 24);
    const int green = int((rgba >> 16) & 0xFFu);
    const int blue = int((rgba >> 8) & 0xFFu);
    return red > 90 && red < 150 && std::abs(red - green) < 8 && blue >= red && blue - red < 24;
}

class HUDOverTheLot : public MesaGameRunTest {
protected:
    void Play(const HUDDevice& device);

    // Whether every area and the info panel have come to rest.
    bool AtRest() const
    {
        for (uint32_t bit = 1; bit <= HUDLayer::kAllNodes; bit <<= 1) {
            const WidgetTransitionController* transition = m_HUD->GetNodeTransition(bit);
            if (transition && transition->IsTransitioning())
                return false;
        }
        ExpandablePanel* panel = m_HUD->GetInfoPanelExpander();
        return !panel || !panel->GetTransitionController().IsTransitioning();
    }

    void Settle()
    {
        zt::GameSceneRunFrame(*m_App);
        zt::GameSceneRunFrame(*m_App);
        MESA_RUN_ASSERT(zt::GameSceneRunFramesUntil(*m_App, [this] { return AtRest(); }));
    }

    // The camera at rest over the view's centre, nobody on the lot.
    void SteadyTheView()
    {
        const std::shared_ptr<gamecamera::Camera>& camera = m_Scene->GetZebWorld()->GetGameCamera();
        MESA_RUN_ASSERT(camera != nullptr);
        MESA_RUN_ASSERT(zt::GameSceneRunFramesUntil(*m_App, [&camera] { return camera->GetTransition() == nullptr; }));
        MESA_RUN_ASSERT(camera->GetProfile() != nullptr);
        const std::shared_ptr<gamecamera::DollyController> dolly =
            camera->GetProfile()->GetController<gamecamera::DollyController>();
        MESA_RUN_ASSERT(dolly != nullptr);
        const Point3 centre = dolly->ClampToBounds(kHUDViewCentre);
        dolly->ResetTargetPosition(centre, true, true);
        MESA_RUN_ASSERT(zt::GameSceneRunFramesUntil(*m_App, [&camera, &dolly, &centre] {
            return camera->GetTransition() == nullptr && length(dolly->m_Target - centre) < 0.5f &&
                   length(dolly->m_Position - centre) < 0.5f;
        })) << "the camera never came to the view's centre";
        dolly->ResetTargetPosition(centre, true, true);
        zt::GameSceneRunTakeThePeopleOffTheLot(*m_Scene);
    }

    // A news line, longer than the bar shows at once. The game downloads its
    // lines beside its content update, which this run does not reach, and
    // the run's frames turn neither the main thread nor the bridge's game
    // queue, so a finished answer is handed to the ticker as its request's
    // callback would hand it.
    void GiveTheTickerALine()
    {
        const std::shared_ptr<LayoutWidget>& root = m_HUD->GetHUDRoot();
        MESA_RUN_ASSERT(root != nullptr);
        const std::shared_ptr<Ticker> ticker = root->GetCastNodeNoCreate<Ticker>(CString("TICKER_NODE"));
        MESA_RUN_ASSERT(ticker != nullptr);
        const Ref<zorb::GetTickersFuture> answer(new zorb::GetTickersFuture);
        answer->m_TickerType = 1;
        answer->m_Tickers = { { 101, L"Town news", L"http://127.0.0.1/news/town",
                                L"The town fair opens this weekend: bring your Zebs to the park!" } };
        answer->SetFutureFinished(nullptr);
        ticker->OnGetTickers(answer.get());
        MESA_RUN_ASSERT(ticker->GetVisible() && !ticker->GetTickers().empty());
    }

    // The news line starts again and has scrolled for two seconds of its
    // own time, whatever the wall clock gave the frames before.
    void SteadyTheTicker()
    {
        const std::shared_ptr<LayoutWidget>& root = m_HUD->GetHUDRoot();
        const std::shared_ptr<Ticker> ticker = root ? root->GetCastNodeNoCreate<Ticker>(CString("TICKER_NODE")) : nullptr;
        if (!ticker || ticker->GetTickers().empty())
            return;
        ticker->ShowNextTicker();
        ticker->OnUpdate(Timestep(2000));
    }

    // The lot through the scene's camera with the HUD over it, read back.
    qf::m3g::FramePixels DrawFrame()
    {
        ::m3g::Renderer::SetApplicationRenderer(m_Renderer.get());
        m_Renderer->Bind(m_Frame);
        m_Scene->GetZebWorld()->RenderWorld();
        m_HUD->OnPrepare(m_Renderer);
        m_HUD->OnDraw(m_Renderer);
        return EndFrame();
    }

    // The news line reaches past its bar's right end, and the bar clips it:
    // beside the bar, along the line's row, the frame is the frame drawn
    // without the line.
    void ExpectTheTickerClipped(const qf::m3g::FramePixels& shown)
    {
        const std::shared_ptr<LayoutWidget>& root = m_HUD->GetHUDRoot();
        MESA_RUN_ASSERT(root != nullptr);
        const std::shared_ptr<Ticker> ticker = root->GetCastNodeNoCreate<Ticker>(CString("TICKER_NODE"));
        MESA_RUN_ASSERT(ticker != nullptr && ticker->GetText() != nullptr);
        MESA_RUN_ASSERT(!ticker->GetTickers().empty()) << "no news line came";
        const std::shared_ptr<scene2d_new::Text>& text = ticker->GetText();
        const float scale = float(m_Device->m_FrameWidth) / float(m_App->GetWidth());
        const int from = int(std::ceil(ticker->GetRight() * scale)) + 1;
        const int to = std::min(m_Device->m_FrameWidth, int(std::floor(text->GetRight() * scale)));
        MESA_RUN_ASSERT(to - from >= 4) << "the line ends at " << text->GetRight() << ", the bar at "
                                        << ticker->GetRight();
        text->SetVisible(false);
        const qf::m3g::FramePixels without = DrawFrame();
        text->SetVisible(true);
        int past = 0;
        for (int y = int(std::ceil(ticker->GetTop() * scale)); y < int(std::floor(ticker->GetBottom() * scale)); ++y)
            for (int x = from; x < to; ++x)
                past += shown.GetPixel(x, y) != without.GetPixel(x, y) ? 1 : 0;
        EXPECT_EQ(past, 0) << "pixels of the news line past its bar's end";
    }

    // The frame at rest at noon, compared with its kept one.
    void ExpectFrame(const char* step, qf::m3g::FramePixels& pixels)
    {
        MESA_RUN_ASSERT(zt::GameSceneRunSetMinute(*m_App, *m_Scene, 720));
        MESA_RUN_STEP(Settle());
        SteadyTheTicker();
        pixels = DrawFrame();
        const std::string path =
            std::string("src/app/testdata/gl-references/HUD") + m_Device->m_Name + step + ".png";
        EXPECT_TRUE(zt::MatchesReferenceImage(pixels, path)) << step;
    }

    // The frame's pixel at a point of a node, given as fractions of its box
    // (screen points scaled to the frame); transparent black without the
    // node. Probes keep clear of the texts and marks drawn over a face.
    uint32_t PixelIn(const qf::m3g::FramePixels& pixels, const scene2d_new::NodePtr& node, float across,
                     float down) const
    {
        if (!node)
            return 0;
        const qf::BaseRectangle<int> bounds = node->GetBounds();
        const float scale = float(m_Device->m_FrameWidth) / float(m_App->GetWidth());
        return pixels.GetPixel(int((float(bounds.x) + float(bounds.width) * across) * scale),
                               int((float(bounds.y) + float(bounds.height) * down) * scale));
    }

    const HUDDevice* m_Device = nullptr;
    Application* m_App = nullptr;
    SceneGame* m_Scene = nullptr;
    HUDLayer* m_HUD = nullptr;
};

void HUDOverTheLot::Play(const HUDDevice& device)
{
    m_Device = &device;
    Open(device.m_FrameWidth, device.m_FrameHeight);
    MESA_RUN_ASSERT(m_Frame != nullptr) << "no offscreen frame";
    qf::PlatformSettings& settings = qf::PlatformSettings::Get();
    settings.m_ModelIdentifier = device.m_Model;
    settings.m_ScreenWidth = device.m_ScreenWidth;
    settings.m_ScreenHeight = device.m_ScreenHeight;
    settings.m_BatteryLevel = 0.5f;
    // Texts draw their glyphs as the program's host lets them.
    qf::GlyphBuffer::SetDefaultContextFactory(&qf::IGraphicsContext::Create);
    zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
    MESA_RUN_ASSERT(!(services.GetAddress().empty())) << "the dev services did not start";
    zt::GameSceneRunUseServices(services);
    Application application;
    m_App = &application;
    application.SeedRandom(1234);
    ::m3g::ShaderRendererAPI::SetWaterClock([]() -> int64_t { return 0; });
    m_Scene = zt::GameSceneRunBootToPlaying(application);
    MESA_RUN_ASSERT(m_Scene != nullptr) << "the game scene never played";
    GameLayer* gameLayer = GameLayer::GetInstance();
    MESA_RUN_ASSERT(gameLayer != nullptr);
    MESA_RUN_ASSERT(zt::GameSceneRunFramesUntil(application, [gameLayer] {
        return (gameLayer->GetGameMode() & ~GameLayer::GAME_MODE_FADE) == SceneGame::kGameModeLot;
    }));
    m_HUD = gameLayer->GetHUDLayer();
    MESA_RUN_ASSERT(m_HUD != nullptr);
    MESA_RUN_ASSERT(zt::GameSceneRunFramesUntil(application, [this] {
        return !m_HUD->NeedsSetup() && m_HUD->AreTransitionsReady() &&
               (m_HUD->GetHideFlags() & (HUDLayer::kHideNoHUD | HUDLayer::kHideTransitionedOut)) == 0;
    })) << "the HUD never came in";
    MESA_RUN_ASSERT(m_HUD->IsTablet() == (&device == &kHUDTablet));
    ExpandablePanel* panel = m_HUD->GetInfoPanelExpander();
    MESA_RUN_ASSERT(panel != nullptr);
    MESA_RUN_ASSERT(m_HUD->GetRadialMenu() != nullptr);
    // A player past the tutorial that first pops the info panel up: the
    // panel shows from now on.
    const auto save = std::dynamic_pointer_cast<SaveGame>(application.GetAppEngine()->GetSaveGame());
    MESA_RUN_ASSERT(save != nullptr);
    save->DisableTutorial(Symbol(GOAL_TUTE_INTERACTWITHZEB));
    m_HUD->RefreshHideFlags();
    MESA_RUN_STEP(GiveTheTickerALine());

    // ---- Collapsed: the status panel, the counters, the radial menu and
    // the info panel's bar over the lot. ----
    qf::m3g::FramePixels collapsed;
    {
        SCOPED_TRACE("collapsed");
        MESA_RUN_STEP(SteadyTheView());
        MESA_RUN_ASSERT(!panel->IsExpanded());
        MESA_RUN_STEP(ExpectFrame("Collapsed", collapsed));
        // Probes: the Zebcoin counter's gold icon at the top, the radial
        // menu's grey town button at the bottom right.
        const std::shared_ptr<LayoutWidget>& root = m_HUD->GetHUDRoot();
        MESA_RUN_ASSERT(root != nullptr);
        const auto coins = root->GetCastNodeNoCreate<LayoutWidget>(CString("COUNTER_ZEBCOINS"));
        MESA_RUN_ASSERT(coins != nullptr);
        const uint32_t icon = PixelIn(collapsed, coins->GetNode(CString("ICON")), 0.2f, 0.2f);
        EXPECT_TRUE(HUDGold(icon)) << std::hex << icon;
        const uint32_t town = PixelIn(collapsed, m_HUD->GetRadialMenu()->GetNode(CString("GO_TOWN")), 0.2f, 0.2f);
        EXPECT_TRUE(HUDButtonGrey(town)) << std::hex << town;
        MESA_RUN_STEP(ExpectTheTickerClipped(collapsed));
    }

    // ---- Expanded: the tab row and the chosen page; on the phone the
    // expanded panel is all the HUD shows. ----
    qf::m3g::FramePixels expanded;
    {
        SCOPED_TRACE("expanded");
        panel->TriggerUserExpanded();
        MESA_RUN_STEP(ExpectFrame("Expanded", expanded));
        MESA_RUN_ASSERT(panel->IsExpanded());
        // Probe: the tab row has come up where the lot showed.
        MESA_RUN_ASSERT(m_HUD->GetInfoPanelController() != nullptr);
        const std::shared_ptr<UITabList>& tabs = m_HUD->GetInfoPanelController()->GetTabs();
        const uint32_t row = PixelIn(expanded, tabs, 0.5f, 0.5f);
        EXPECT_NE(row, PixelIn(collapsed, tabs, 0.5f, 0.5f)) << std::hex << row;
        EXPECT_GT((row >> 8) & 0xFFu, row >> 24) << "the row's blue: " << std::hex << row;
    }
}

TEST_F(HUDOverTheLot, OnATabletCollapsedAndExpanded)
{
    zt::RunInChildProcess([this] { Play(kHUDTablet); });
}

TEST_F(HUDOverTheLot, OnAPhoneCollapsedAndExpanded)
{
    zt::RunInChildProcess([this] { Play(kHUDPhone); });
}

} // namespace
} // namespace qf::app::test
