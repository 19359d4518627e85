// The pause menu's pages as the player sees them: each built from the
// published layouts through the game's table of widget classes, brought in
// over the menu's background and drawn on Mesa, one reference picture a page;
// and the root page with its banner shown by the local ad network.
#include "notifications/ui/PauseMenuLayer.h"

#include "LayerMesaFrame.h"
#include "MessageBoxTestSupport.h"
#include "ReferenceImage.h"
#include "TwoLocalesInterface.h"
#include "burstly/BurstlyQueues.h"
#include "burstly/IBurstlyView.h"
#include "burstly/LocalAdNetwork.h"
#include "qf/FutureQueue.h"
#include "qf/Platform.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "qf/renderer/FramePixels.h"
#include "store/ui/BurstlyBanner.h"
#include "toolkit/MenuWidget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace qf::app {
namespace {

constexpr int kPauseWidth = 1024;
constexpr int kPauseHeight = 768;

bool PauseNear(uint32_t rgba, int r, int g, int b)
{
    return std::abs(int(rgba >> 24) - r) < 10 && std::abs(int((rgba >> 16) & 0xFFu) - g) < 10 &&
           std::abs(int((rgba >> 8) & 0xFFu) - b) < 10;
}

TEST(PauseMenuOnMesa, EachPageStandsOverTheBackground)
{
    zt::LayerMesaFrame frame(kPauseWidth, kPauseHeight);
    ASSERT_TRUE(frame.IsValid());
    MessageBoxTestApplication application { MessageBoxTestApplication::WholeTable {} };
    ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));

    struct Case {
        const char* m_Page;
        void (PauseMenuLayer::*m_Setup)();
        const char* m_Reference;
    };
    const Case cases[] = {
        {"root", &PauseMenuLayer::SetupRootMenu, "src/ui/registry/testdata/gl-references/PauseMenuRoot.png"},
        {"information", &PauseMenuLayer::SetupInfo, "src/ui/registry/testdata/gl-references/PauseMenuInfo.png"},
        {"about", &PauseMenuLayer::SetupAbout, "src/ui/registry/testdata/gl-references/PauseMenuAbout.png"},
        {"help", &PauseMenuLayer::SetupHelp, "src/ui/registry/testdata/gl-references/PauseMenuHelp.png"},
        {"options", &PauseMenuLayer::SetupOptions, "src/ui/registry/testdata/gl-references/PauseMenuOptions.png"},
        {"usage sharing", &PauseMenuLayer::SetupUsageSharing,
         "src/ui/registry/testdata/gl-references/PauseMenuUsageSharing.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Page);
        auto pause = std::make_shared<PauseMenuLayer>();
        LayerStack stack;
        stack.SetSize(kPauseWidth, kPauseHeight);
        stack.Push(pause);
        (pause.get()->*c.m_Setup)();
        ASSERT_NE(pause->GetNextPage(), nullptr);
        for (int update = 0; update < 40 && pause->GetState() != PauseMenuLayer::PageStateShown; ++update)
            stack.OnUpdate(Timestep(50));
        ASSERT_EQ(pause->GetState(), PauseMenuLayer::PageStateShown);
        ASSERT_EQ(pause->GetCurrentPage()->GetMenuState(), MenuWidget::MenuStateShown);

        m3g::FramePixels pixels;
        ASSERT_TRUE(frame.Draw(*pause, pixels));
        // Probes, as RGBA: the page's blue face right of its middle, its
        // gold rim left of it, and the dimmed black outside the page.
        const uint32_t face = pixels.GetPixel(kPauseWidth / 2 + 280, kPauseHeight / 2 + 120);
        EXPECT_TRUE(PauseNear(face, 36, 52, 96)) << std::hex << face;
        const uint32_t rim = pixels.GetPixel(kPauseWidth / 2 - 302, kPauseHeight / 2);
        EXPECT_TRUE(PauseNear(rim, 212, 164, 60)) << std::hex << rim;
        const uint32_t outside = pixels.GetPixel(20, 20);
        EXPECT_LT(outside >> 24, 0x20u) << std::hex << outside;
        EXPECT_TRUE(zt::MatchesReferenceImage(pixels, c.m_Reference));
        stack.Remove(pause);
    }
}

// The published layouts with banners from the local ad network's strip zone.
class BannerApplication final : public MessageBoxTestApplication {
public:
    BannerApplication() : MessageBoxTestApplication(WholeTable {}) {}
    std::shared_ptr<burstly::IBurstlyView> CreateBurstlyBanner(const Symbol& placement) override
    {
        m_Placement = placement;
        auto view = burstly::IBurstlyView::CreateBurstlyBannerView();
        view->SetZoneID("strip");
        return view;
    }
    Symbol m_Placement;
};

// The host draws no native view: what the player sees of a shown banner on
// this machine is the grey box its layout keeps under the ad.
TEST(PauseMenuOnMesa, TheRootPagesBannerShowsAboveThePanel)
{
    Platform::GetPlatform();
    burstly::LocalAdNetwork::Get().ResetForTest();
    burstly::AdZoneEntry strip;
    strip.m_Width = 320;
    strip.m_Height = 50;
    burstly::LocalAdNetwork::Get().SetZone("strip", strip);
    {
        zt::LayerMesaFrame frame(kPauseWidth, kPauseHeight);
        ASSERT_TRUE(frame.IsValid());
        BannerApplication application;
        ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));
        auto pause = std::make_shared<PauseMenuLayer>();
        LayerStack stack;
        stack.SetSize(kPauseWidth, kPauseHeight);
        stack.Push(pause);
        pause->SetupRootMenu();
        std::shared_ptr<BurstlyBanner> banner;
        for (int update = 0;
             update < 40 && !(banner && banner->IsAdShown() && pause->GetState() == PauseMenuLayer::PageStateShown);
             ++update) {
            stack.OnUpdate(Timestep(50));
            burstly::GetGameThreadQueue().Flush();
            if (!banner && pause->GetCurrentPage())
                banner = std::dynamic_pointer_cast<BurstlyBanner>(pause->GetCurrentPage()->FindEntity("AD_BANNER"));
        }
        ASSERT_NE(banner, nullptr) << "the root page has its banner";
        ASSERT_TRUE(banner->IsAdShown());
        EXPECT_EQ(application.m_Placement, Symbol("pause"));
        EXPECT_EQ(banner->GetView()->GetAdWidth(), 320);

        m3g::FramePixels pixels;
        ASSERT_TRUE(frame.Draw(*pause, pixels));
        // The box 320 x 50 hangs 40 points below the screen's top, centred;
        // beside it and between it and the panel the dimmed black shows.
        const uint32_t box = pixels.GetPixel(kPauseWidth / 2, 65);
        EXPECT_TRUE(PauseNear(box, 64, 64, 72)) << std::hex << box;
        const uint32_t beside = pixels.GetPixel(kPauseWidth / 2 - 170, 65);
        EXPECT_LT(beside >> 24, 0x20u) << std::hex << beside;
        const uint32_t below = pixels.GetPixel(kPauseWidth / 2, 110);
        EXPECT_LT(below >> 24, 0x20u) << std::hex << below;
        EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "src/ui/registry/testdata/gl-references/PauseMenuRootBanner.png"));
        stack.Remove(pause);
        EXPECT_FALSE(banner->IsAdShown()) << "the banner goes with its layer";
    }
    burstly::GetGameThreadQueue().Flush();
    burstly::LocalAdNetwork::Get().ResetForTest();
}

} // namespace
} // namespace qf::app
