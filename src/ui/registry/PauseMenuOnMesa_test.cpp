// The pause menu's pages as the player sees them: each built from the
// published layouts through the game's table of widget classes, brought in
// over the menu's background and drawn on Mesa, one reference picture a page.
#include "notifications/ui/PauseMenuLayer.h"

#include "LayerMesaFrame.h"
#include "MessageBoxTestSupport.h"
#include "ReferenceImage.h"
#include "TwoLocalesInterface.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "qf/renderer/FramePixels.h"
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

} // namespace
} // namespace qf::app
