// The social notices as the player sees them: the published layouts with
// the two-locale fixture's fonts and texts, drawn on Mesa and matched with
// their reference pictures. The screenshot dialog shows the picture just
// taken with its caption field and share buttons; the rank notice tells the
// player's climb past a named friend.
#include "social/ui/PartyBoatLayer.h"
#include "social/ui/PartyBoatNotification.h"
#include "social/ui/ScreenshotDialog.h"

#include "LayerMesaFrame.h"
#include "LayoutFactoryTestSupport.h"
#include "ReferenceImage.h"
#include "TwoLocalesInterface.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IThread.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/renderer/FramePixels.h"
#include "qf/scene2dnew/TextNode.h"
#include "social/LeaderboardKeeper.h"
#include "social/Screenshot.h"
#include "social/ui/ScreenshotTask.h"
#include "social/ui/SocialGiftData.h"
#include "symbols/UpdatableDatabase.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UILayoutFactory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace qf::app {
namespace {

constexpr int kSocialWidth = LayoutFactoryTestApplication::kWidth;
constexpr int kSocialHeight = LayoutFactoryTestApplication::kHeight;

// A frame of a town as the offscreen target reads it back, rows from the
// bottom up: grass below a sky, with a red house.
std::shared_ptr<ScreenshotTask> TownPictureTask()
{
    ScreenshotFrame frame;
    frame.width = kSocialWidth;
    frame.height = kSocialHeight;
    frame.textureWidth = 512;
    frame.textureHeight = 512;
    frame.pixels.resize(size_t(frame.width) * size_t(frame.height) * 4);
    for (int row = 0; row < frame.height; ++row) {
        const int y = frame.height - 1 - row;
        for (int x = 0; x < frame.width; ++x) {
            uint8_t* pixel = &frame.pixels[(size_t(row) * size_t(frame.width) + size_t(x)) * 4];
            const bool house = x >= 200 && x < 280 && y >= 140 && y < 220;
            const bool sky = y < 160;
            pixel[0] = house ? 200 : sky ? 110 : 60;
            pixel[1] = house ? 40 : sky ? 170 : 150;
            pixel[2] = house ? 40 : sky ? 230 : 50;
            pixel[3] = 255;
        }
    }
    auto task = std::make_shared<ScreenshotTask>(std::move(frame), 1.0f);
    EXPECT_TRUE(ScreenshotTask::StartHeld(task));
    // The conversion's thread sets the progress last.
    while (task->GetProgress() != 1.0f)
        IThread::Sleep(0.001f);
    return task;
}

class SocialDialogsOnMesa : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Frame.IsValid());
        // Each test draws in a context of its own: the packs load afresh,
        // the boat's too, whatever context an earlier test loaded them in.
        ASSERT_TRUE(zt::MountTwoLocalesInterface("en", true));
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->ReloadTexturePack(PartyBoatLayer::s_TexturePackPath);
        const char* root = std::getenv("ZEBTOWN_ROOT");
        ASSERT_TRUE(root);
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString((std::string(root) + "/tmp").c_str()), "/tmp");
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR "/data", "/published/data");
        ASSERT_TRUE(GetSocialGiftDatabase().Reload(CString("/published/data/social_gifts.sb")));
    }

    // A few frames settle the layout before it is drawn.
    bool DrawAfterFrames(LayoutLayer& layer)
    {
        for (int frame = 0; frame < 4; ++frame)
            layer.OnUpdate(Timestep(16));
        return m_Frame.Draw(layer, m_Pixels);
    }

    zt::LayerMesaFrame m_Frame{ kSocialWidth, kSocialHeight };
    LayoutFactoryTestApplication m_Application;
    m3g::FramePixels m_Pixels;
};

TEST_F(SocialDialogsOnMesa, TheScreenshotDialogShowsThePictureWithItsCaptionAndShares)
{
    const auto dialog = UILayoutFactory::CreateLayoutOfType<ScreenshotDialog>(CString(ScreenshotDialog::kLayout));
    ASSERT_TRUE(dialog);
    dialog->SetScreenshotTask(TownPictureTask());
    LayoutLayer layer("screenshot");
    layer.SetSize(kSocialWidth, kSocialHeight);
    layer.AddLayoutChild(dialog);
    dialog->Setup();
    ASSERT_TRUE(dialog->GetScreenshot());
    const auto thumbnail = dialog->GetCastNodeNoCreate<Thumbnail>(CString("THUMBNAIL"));
    ASSERT_TRUE(thumbnail && thumbnail->GetVisible());
    ASSERT_TRUE(DrawAfterFrames(layer));
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/ScreenshotDialog.png"));
}

TEST_F(SocialDialogsOnMesa, TheRankNoticeTellsTheClimbPastAFriend)
{
    const auto notice =
        UILayoutFactory::CreateLayoutOfType<PartyBoatNotification>(CString("hud_event_leaderboard_rank"));
    ASSERT_TRUE(notice);
    const LeaderboardEntry passed(4, L"Ada", false, nimbox::LeaderboardStat{ 201, 70000, 3, 9 });
    notice->SetupRankUp(5, 3, &passed);
    LayoutLayer layer("rank");
    layer.SetSize(kSocialWidth, kSocialHeight);
    layer.AddLayoutChild(notice);
    // As the director shows it: its opening clip played to the end, then at
    // rest, where the dim around the panel lets the town show through.
    notice->NotificationDisplaying();
    for (int frame = 0; frame < 600 && notice->GetTransitionState() != NotificationWidget::TRANSITION_STATE_SHOWN;
         ++frame)
        layer.OnUpdate(Timestep(16));
    ASSERT_EQ(notice->GetTransitionState(), NotificationWidget::TRANSITION_STATE_SHOWN);
    ASSERT_TRUE(DrawAfterFrames(layer));
    EXPECT_TRUE(zt::MatchesReferenceImage(m_Pixels, "src/ui/registry/testdata/gl-references/PartyBoatRankNotice.png"));
}

} // namespace
} // namespace qf::app
