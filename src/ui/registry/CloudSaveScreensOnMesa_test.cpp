// The online action's screens as the player sees them, drawn on Mesa from
// the published layouts with the game's own texts: the connecting notice with
// or without its cancel button, an error prompt with back and retry, the
// account screen's row of a supported account, and the cloud-save pages (the
// root page with the cloud copy, the download page with its town). Each is
// checked by what it must show (its panel, its title and message drawn, the
// buttons it offers), not pixel by pixel.
#include "network/ui/AccountManagerLayer.h"
#include "network/ui/CloudsaveMenu.h"
#include "network/ui/OnlineUITestSupport.h"

#include "LayerMesaFrame.h"
#include "MessageBoxTestSupport.h"
#include "TwoLocalesInterface.h"
#include "game/Time.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "qf/renderer/FramePixels.h"
#include "toolkit/MenuWidget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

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

// The cloud-save pages as the pause menu shows them on the tablet: after a
// check, the root page tells when and from which device the cloud copy came
// and offers upload and download; after the download, its page shows the
// copy's town in numbers and offers to restore it.
TEST_F(CloudSaveScreensOnMesa, TheCloudSavePagesShowTheCloudCopyAndTheirButtons)
{
    constexpr int kPageWidth = 1024;
    constexpr int kPageHeight = 768;
    constexpr int64_t kNow = 1800000000;
    zt::LayerMesaFrame frame(kPageWidth, kPageHeight);
    ASSERT_TRUE(frame.IsValid());
    MessageBoxTestApplication application { MessageBoxTestApplication::WholeTable {} };
    ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));
    // The game's own texts of the pages, which the fixture's table lacks.
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR "/strings/en", "/published");
    StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
    Time::Get().SetServerOffset(0);
    Time::Get().SetFixedNowUTC(kNow);
    LiveOnlineManager live;
    s3::SavegameFileInfo copy("q83vEjRWeJA=", int32_t(kNow - 2 * 3600));
    copy.m_DeviceName = L"Robin's tablet";
    copy.m_SaveVersionNumber = SaveGame::GetSupportedSavegameVersion();
    live.GetLastCloudFileInfo() = copy;
    serialization::Database downloaded;
    serialization::Object root = downloaded.GetRoot();
    root.Set<int32_t>("townmap_zeb_count", 14);
    serialization::Object player = root.GetOrCreateObject("player_data");
    player.Set<int32_t>("money", 48210);
    player.Set<int32_t>("townmapValue", 52000);
    live.ReadDownloadedSaveMetadata(downloaded);

    std::shared_ptr<MenuWidget> shown;
    auto menu = std::make_shared<CloudsaveMenu>([&shown](const std::shared_ptr<MenuWidget>& page) { shown = page; },
                                                ButtonMethod());
    // A box of the page (points from the frame's middle) that must show
    // something: a text in the game's gold or white, a button's face.
    enum class Shows { Gold, White, Green };
    struct Probe {
        const char* m_What;
        int m_Left;
        int m_Top;
        int m_Right;
        int m_Bottom;
        Shows m_Shows;
        int m_AtLeast;
    };
    struct Case {
        const char* m_Name;
        OnlineAction_Type m_Type;
        void (CloudsaveMenu::*m_Completed)(OnlineAction&);
        int32_t m_Kind;
        std::vector<Probe> m_Probes;
    };
    const Case cases[] = {
        { "the root page after a check",
          OnlineAction_Type_CheckSave,
          &CloudsaveMenu::CheckSaveCompleted,
          CloudsaveMenu::PageKind_Root,
          { { "the title", -110, -152, 110, -130, Shows::Gold, 60 },
            { "when and from where the copy came", -170, -55, 170, -38, Shows::White, 150 },
            { "the upload button", -217, 31, -22, 69, Shows::Green, 2000 },
            { "the upload button's label", -190, 42, -50, 58, Shows::White, 40 },
            { "the download button", 23, 31, 218, 69, Shows::Green, 2000 },
            { "the download button's label", 50, 42, 190, 58, Shows::White, 50 },
            { "the refresh button's label", 135, 120, 225, 136, Shows::White, 40 } } },
        { "the download page",
          OnlineAction_Type_DownloadSave,
          &CloudsaveMenu::DownloadSaveCompleted,
          CloudsaveMenu::PageKind_Download,
          { { "the title", -110, -202, 110, -180, Shows::Gold, 80 },
            { "the device's name", 150, -156, 238, -138, Shows::White, 60 },
            { "the time since the upload", 165, -125, 238, -109, Shows::White, 50 },
            { "the Zebs", 205, -82, 230, -64, Shows::White, 20 },
            { "the Zebcoins", -62, -34, -12, -15, Shows::White, 40 },
            { "the restore button", 143, 159, 248, 197, Shows::Green, 1500 },
            { "the restore button's label", 160, 170, 230, 186, Shows::White, 40 } } },
    };
    const auto shows = [](Shows kind, uint32_t pixel) {
        switch (kind) {
        case Shows::Gold:
            return OnlineNear(pixel, kOnlineTitle, 40);
        case Shows::White:
            return OnlineWhitish(pixel);
        case Shows::Green:
            return OnlineGreenish(pixel);
        }
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        Ref<OnlineAction> action = new ProbeAction(c.m_Type);
        action->SetResult(OnlineAction_Result_Succeeded);
        ((*menu).*c.m_Completed)(*action);
        ASSERT_EQ(menu->GetPageKind(), c.m_Kind);
        ASSERT_NE(shown, nullptr);
        auto host = std::make_shared<LayoutLayer>("CloudSavePageHost");
        LayerStack stack;
        stack.SetSize(kPageWidth, kPageHeight);
        stack.Push(host);
        shown->SetBox(0.0f, 0.0f, float(kPageWidth), float(kPageHeight), true);
        host->AddLayoutChild(shown);
        shown->TransitionIn();
        for (int update = 0; update < 40 && shown->GetMenuState() != MenuWidget::MenuStateShown; ++update)
            stack.OnUpdate(Timestep(50));
        ASSERT_EQ(shown->GetMenuState(), MenuWidget::MenuStateShown);
        m3g::FramePixels pixels;
        ASSERT_TRUE(frame.Draw(*host, pixels));
        // The page's navy face and gold rim beside its middle.
        const uint32_t face = pixels.GetPixel(kPageWidth / 2 + 240, kPageHeight / 2 + 100);
        EXPECT_TRUE(OnlineNear(face, kOnlinePanelFace)) << std::hex << face;
        const uint32_t rim = pixels.GetPixel(kPageWidth / 2 - 272, kPageHeight / 2);
        EXPECT_TRUE(OnlineNear(rim, kOnlinePanelRim)) << std::hex << rim;
        for (const Probe& probe : c.m_Probes) {
            int count = 0;
            for (int y = kPageHeight / 2 + probe.m_Top; y < kPageHeight / 2 + probe.m_Bottom; ++y)
                for (int x = kPageWidth / 2 + probe.m_Left; x < kPageWidth / 2 + probe.m_Right; ++x)
                    count += shows(probe.m_Shows, pixels.GetPixel(x, y)) ? 1 : 0;
            EXPECT_GE(count, probe.m_AtLeast) << probe.m_What << " shows";
        }
        stack.Remove(host);
        shown.reset();
    }
    Time::Get().ClearFixedNowUTC();
}

} // namespace
} // namespace qf::app
