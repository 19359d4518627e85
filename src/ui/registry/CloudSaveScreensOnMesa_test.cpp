// The online action's screens as the player sees them, drawn on Mesa from
// the published layouts with the game's own texts: the connecting notice with
// or without its cancel button, an error prompt with back and retry, and the
// account screen's row of a supported account. Each is checked by what it must show (its panel,
// its title and message drawn, the buttons it offers), not pixel by pixel.
#include "network/ui/AccountManagerLayer.h"
#include "network/ui/OnlineUITestSupport.h"

#include "LayerMesaFrame.h"
#include "TwoLocalesInterface.h"
#include "qf/VFS.h"
#include "qf/renderer/FramePixels.h"
#include "toolkit/MenuWidget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace qf::app {
namespace {

using test::OnlineUIApplication;
using test::OnlineUIWorld;
using test::ProbeAction;

constexpr int kOnlineScreenWidth = OnlineUIApplication::kWidth;
constexpr int kOnlineScreenHeight = OnlineUIApplication::kHeight;

struct OnlineColour {
    int m_R;
    int m_G;
    int m_B;
};

constexpr OnlineColour kOnlinePanelFace { 36, 52, 96 };
constexpr OnlineColour kOnlinePanelRim { 212, 164, 60 };
constexpr OnlineColour kOnlineTitle { 236, 196, 84 };

bool OnlineNear(uint32_t rgba, OnlineColour colour, int tolerance = 12)
{
    return std::abs(int(rgba >> 24) - colour.m_R) < tolerance &&
           std::abs(int((rgba >> 16) & 0xFFu) - colour.m_G) < tolerance &&
           std::abs(int((rgba >> 8) & 0xFFu) - colour.m_B) < tolerance;
}

// Pixels of a box (points from the frame's middle) that pass `test`.
template <class Test>
int OnlineCount(const m3g::FramePixels& pixels, int left, int top, int right, int bottom, Test test)
{
    int count = 0;
    for (int y = kOnlineScreenHeight / 2 + top; y < kOnlineScreenHeight / 2 + bottom; ++y)
        for (int x = kOnlineScreenWidth / 2 + left; x < kOnlineScreenWidth / 2 + right; ++x)
            count += test(pixels.GetPixel(x, y)) ? 1 : 0;
    return count;
}

bool OnlineWhitish(uint32_t rgba)
{
    return (rgba >> 24) > 200 && ((rgba >> 16) & 0xFFu) > 200 && ((rgba >> 8) & 0xFFu) > 200;
}

bool OnlineGreenish(uint32_t rgba)
{
    return int((rgba >> 16) & 0xFFu) > int(rgba >> 24) + 40 && int((rgba >> 16) & 0xFFu) > int((rgba >> 8) & 0xFFu) + 40;
}

uint32_t OnlineAt(const m3g::FramePixels& pixels, int x, int y)
{
    return pixels.GetPixel(kOnlineScreenWidth / 2 + x, kOnlineScreenHeight / 2 + y);
}

// The notice and prompt's panel: its face beside the message, its rim, the
// gold title in the header and the message's text.
void ExpectOnlinePanel(const m3g::FramePixels& pixels)
{
    EXPECT_TRUE(OnlineNear(OnlineAt(pixels, 220, 0), kOnlinePanelFace)) << std::hex << OnlineAt(pixels, 220, 0);
    EXPECT_TRUE(OnlineNear(OnlineAt(pixels, -232, 0), kOnlinePanelRim)) << std::hex << OnlineAt(pixels, -232, 0);
    EXPECT_GT(OnlineCount(pixels, -200, -104, 200, -68, [](uint32_t p) { return OnlineNear(p, kOnlineTitle, 40); }), 30)
        << "the header shows its title";
    EXPECT_GT(OnlineCount(pixels, -200, -62, 200, 44, OnlineWhitish), 30) << "the message shows";
}

// The online screens' world mounts the whole published tree, which the
// render tests after these must not read through: every test of this
// process mounts what it reads.
class CloudSaveScreensOnMesa : public testing::Test {
protected:
    void TearDown() override { VFS::GetVFS()->Clear(); }
};

TEST_F(CloudSaveScreensOnMesa, TheConnectingNoticeShowsItsTitleMessageAndCancelOnlyWhereItMayCancel)
{
    zt::LayerMesaFrame frame(kOnlineScreenWidth, kOnlineScreenHeight);
    ASSERT_TRUE(frame.IsValid());
    ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));
    struct Case {
        const char* m_Name;
        OnlineAction_Type m_Type;
        bool m_Cancel;
    };
    const Case cases[] = {
        { "a check", OnlineAction_Type_CheckSave, true },
        { "an upload", OnlineAction_Type_UploadSave, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        OnlineUIWorld world;
        Ref<OnlineAction> action = new ProbeAction(c.m_Type);
        world.m_Manager.RunAction(action, {}, OnlineAction_Interactive);
        for (int frame = 0; frame < 40 && world.Displayed() == nullptr; ++frame)
            world.Frame(50);
        ASSERT_NE(world.Displayed(), nullptr);
        world.Frames(10, 50);
        m3g::FramePixels pixels;
        ASSERT_TRUE(frame.Draw(*world.m_Layer, pixels));
        ExpectOnlinePanel(pixels);
        const int green = OnlineCount(pixels, -60, 56, 60, 98, OnlineGreenish);
        if (c.m_Cancel)
            EXPECT_GT(green, 400) << "the cancel button shows";
        else
            EXPECT_LT(green, 20) << "no cancel for an upload";
        world.m_Manager.Finish(action.get());
        world.Frames(60, 50);
    }
}

TEST_F(CloudSaveScreensOnMesa, AnErrorPromptShowsBackAndRetry)
{
    zt::LayerMesaFrame frame(kOnlineScreenWidth, kOnlineScreenHeight);
    ASSERT_TRUE(frame.IsValid());
    ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));
    OnlineUIWorld world;
    Ref<OnlineAction> action = new ProbeAction(OnlineAction_Type_UploadSave);
    world.m_Manager.RunAction(action, {}, OnlineAction_Interactive);
    for (int frame = 0; frame < 40 && world.Displayed() == nullptr; ++frame)
        world.Frame(50);
    const NotificationWidget* connecting = world.Displayed();
    ASSERT_NE(connecting, nullptr);
    world.m_Manager.HaltWithError(action.get(), OnlineAction_Error_AmazonConnectionFailed, "test");
    for (int frame = 0; frame < 80 && (world.Displayed() == nullptr || world.Displayed() == connecting); ++frame)
        world.Frame(50);
    ASSERT_NE(world.Displayed(), connecting) << "the prompt replaces the notice";
    world.Frames(20, 50);
    ASSERT_NE(world.Displayed(), nullptr);
    m3g::FramePixels pixels;
    ASSERT_TRUE(frame.Draw(*world.m_Layer, pixels));
    ExpectOnlinePanel(pixels);
    EXPECT_GT(OnlineCount(pixels, -214, 56, -94, 98, OnlineGreenish), 400) << "back shows";
    EXPECT_GT(OnlineCount(pixels, 94, 56, 214, 98, OnlineGreenish), 400) << "retry shows";
    EXPECT_LT(OnlineCount(pixels, -40, 56, 40, 98, OnlineGreenish), 20) << "no cancel in the prompt";
    world.m_Manager.CancelAndInvokeCallback(action.get());
    world.Frames(40, 50);
}

TEST_F(CloudSaveScreensOnMesa, TheAccountScreenShowsASupportedAccountWithItsIconAndHidesTheOther)
{
    zt::LayerMesaFrame frame(kOnlineScreenWidth, kOnlineScreenHeight);
    ASSERT_TRUE(frame.IsValid());
    ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));
    OnlineUIWorld world;
    auto layer = std::make_shared<AccountManagerLayer>();
    world.m_Stack.Push(layer);
    for (int update = 0; update < 40 && !(layer->GetCurrentMenu() &&
                                           layer->GetCurrentMenu()->GetMenuState() == MenuWidget::MenuStateShown);
         ++update)
        world.Frame(50);
    ASSERT_NE(layer->GetCurrentMenu(), nullptr);
    m3g::FramePixels pixels;
    ASSERT_TRUE(frame.Draw(*layer, pixels));
    // The social network's row: its face right of its text, its state's
    // text and its icon left of it. The game network is not supported
    // here, so its row below is hidden and the panel shows in its place.
    const int top = -52;
    const uint32_t face = OnlineAt(pixels, 170, top + 20);
    EXPECT_FALSE(OnlineNear(face, kOnlinePanelFace)) << "the row stands out of the panel: " << std::hex << face;
    EXPECT_GT(OnlineCount(pixels, -122, top + 4, 100, top + 52, OnlineWhitish), 30) << "the row's state shows";
    EXPECT_GT(OnlineCount(pixels, -172, top + 8, -132, top + 48, [face](uint32_t p) { return p != face; }), 200)
        << "the row's icon shows";
    EXPECT_TRUE(OnlineNear(OnlineAt(pixels, 170, 14 + 20), kOnlinePanelFace)) << "the unsupported account is hidden";
    EXPECT_TRUE(OnlineNear(OnlineAt(pixels, 225, 0), kOnlinePanelFace)) << std::hex << OnlineAt(pixels, 225, 0);
    world.m_Stack.Remove(layer);
}

} // namespace
} // namespace qf::app
