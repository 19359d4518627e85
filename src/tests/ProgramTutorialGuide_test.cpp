// The game booted as the program boots it, headless over the published
// content with its own dev services, in a child process of its own, on the
// starter household's lot as the first Zeb's accept leaves it: the first
// tutorial goal's help entry puts its guide over the HUD's goal button, and
// the screenshot the host's scripted input takes once the guide stands shows
// its gold frame around that button.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "ProgramHostTestSupport.h"
#include "SeededSave.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "app/Application.h"
#include "notifications/NotificationType.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpGuideWidget.h"
#include "notifications/ui/HelpLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationWidget.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/FramePNG.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/RunStates.h"
#include "qf/application/IApplication.h"
#include "qf/renderer/FramePixels.h"
#include "symbols/SymbolConstants.h"
#include "worldview/ui/HUDLayer.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Guards only, generous for a shared machine: the test waits for states.
constexpr std::chrono::seconds kGuideBootLimit {240};
constexpr std::chrono::seconds kGuideLimit {90};

constexpr const char* kGuideStandingLine = "ProgramTutorialGuide: the guide stands, screenshot";

// The HUD may start to move (a goal's notice comes and the panels slide
// away) between the box read and the frame the script takes: each attempt
// reads the box again after its screenshot and counts only when nothing
// moved meanwhile.
constexpr int kScreenshotAttempts = 5;

// Where the guide stands: its target's box on the screen.
struct StandingGuide {
    bool m_Standing = false;
    int m_X = 0;
    int m_Y = 0;
    int m_Width = 0;
    int m_Height = 0;
    std::string m_Target;
};

// The HUD at rest with nothing shown over it, and the goal button's guide
// placed and shown over its target. A goal's notice that covers the HUD is
// closed, as the player would close it. The game thread's to call.
void FindStandingGuide(StandingGuide& found)
{
    qf::app::Application* application = qf::app::Application::Get();
    qf::app::GameLayer* game = qf::app::GameLayer::GetInstance();
    if (!application || !game)
        return;
    const auto& director = application->GetNotificationDirector();
    if (director && director->IsDisplayingNotification()) {
        const auto& shown = director->GetDisplayedNotification();
        if (shown->GetTransitionState() == qf::app::NotificationWidget::TRANSITION_STATE_SHOWN)
            shown->CloseNotification();
        return;
    }
    const qf::app::HUDLayer* hud = game->GetHUDLayer();
    if (!hud || !hud->AreTransitionsReady() || game->IsTransitioning())
        return;
    for (uint32_t bit = 1; bit <= qf::app::HUDLayer::kAllNodes; bit <<= 1) {
        const qf::app::WidgetTransitionController* node = hud->GetNodeTransition(bit);
        if (node && node->IsTransitioning())
            return;
    }
    const std::shared_ptr<qf::app::HelpLayer> help = qf::app::GameLayer::GetHelpLayer();
    qf::app::HelpGuideWidget* guides = help ? help->GetGuideWidget() : nullptr;
    const qf::app::HelpGuideWidget::GuideWidget* guide =
        guides ? guides->GetGuide(qf::app::Symbol(qf::app::GUIDE_HUD_ITEM)) : nullptr;
    if (!guide || !guide->m_Node || !guide->m_TargetNode || !guide->m_Node->GetVisible())
        return;
    // The pointer is laid over the box once it has been drawn there.
    const qf::BaseRectangle<int> box = guide->m_Node->GetBounds();
    if (box.width <= 0 || box.height <= 0)
        return;
    found.m_Standing = true;
    found.m_X = box.x;
    found.m_Y = box.y;
    found.m_Width = box.width;
    found.m_Height = box.height;
    found.m_Target = guide->m_TargetNode->GetIdentifier().c_str();
}

bool GuideGold(uint32_t rgba)
{
    return int(rgba >> 24) > 0xE0 && int((rgba >> 16) & 0xFFu) > 0xA0 && int((rgba >> 8) & 0xFFu) < 0x60;
}

// Whether the frame is gold within a few pixels of (x, y) along one axis:
// the guide's box is read a few frames before the screenshot, and the HUD's
// goal panel it follows may settle by a pixel or two in between.
bool GuideGoldNear(const qf::m3g::FramePixels& frame, int x, int y, int dx, int dy)
{
    for (int step = -4; step <= 4; ++step) {
        const int px = x + step * dx;
        const int py = y + step * dy;
        if (px >= 0 && py >= 0 && px < frame.m_Width && py < frame.m_Height && GuideGold(frame.GetPixel(px, py)))
            return true;
    }
    return false;
}

std::string ShotPath(const std::string& dir, int attempt)
{
    return dir + "/guide-" + std::to_string(attempt) + ".png";
}

} // namespace

TEST(ProgramTutorialGuide, TheStarterHouseholdsFirstGuideFramesTheHUDsGoalButtonInTheScreenshot)
{
    zt::RunInChildProcess([] {
        const std::string dir = zt::MakeTempDir("program-tutorial-guide");
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        ASSERT_TRUE(zt::SeedRunningGame(ZT_CONTENT_DIR "/published", dir + "/root")) << "no game was written";
        {
            std::ofstream script(dir + "/script.txt");
            for (int attempt = 0; attempt < kScreenshotAttempts; ++attempt)
                script << "wait log " << kGuideStandingLine << " " << attempt << "\n"
                       << "screenshot " << ShotPath(dir, attempt) << "\n";
        }
        HostOptions options;
        std::string failure;
        ASSERT_TRUE(zt::ProgramScriptedHostOptions(dir, dir + "/script.txt", services.GetBaseURL(), options, failure))
            << failure;
        zt::ProgramLogCapture log(dir + "/log.txt");
        qf::Platform::SetMainThread();
        SDLHost host(options);
        ASSERT_TRUE(host.IsReady());
        AppDelegate delegate(&qf::IApplication::GetApplication);
        host.Launch(delegate);
        if (!zt::RunHostUntil(host, kGuideBootLimit, [] { return qf::RunStates::Holds(qf::RunStates::kLotPlaying); })) {
            log.Restore();
            FAIL() << "the scene never played on the lot\n" << log.Read();
        }

        // Each attempt waits for the guide to stand, has the script take a
        // screenshot and reads the box again; the first whose box held is
        // checked. Later attempts only let the script run to its end.
        StandingGuide standing;
        std::string shot;
        bool written = false;
        for (int attempt = 0; attempt < kScreenshotAttempts; ++attempt) {
            const bool checking = shot.empty();
            auto before = std::make_shared<StandingGuide>();
            const auto end = zt::ProgramClock::now() + kGuideLimit;
            while (checking && !before->m_Standing && zt::ProgramClock::now() < end) {
                if (!zt::RunOnGameThread(host, kGuideLimit, [before] { FindStandingGuide(*before); }))
                    break;
                if (!before->m_Standing)
                    host.RunOnce();
            }
            if (!before->m_Standing && checking)
                break;
            zt::RunOnGameThread(host, kGuideLimit, [attempt] {
                qf::log::info.GetStream() << kGuideStandingLine << " " << attempt << "\n";
            });
            const std::string path = ShotPath(dir, attempt);
            written = zt::RunHostUntil(host, kGuideLimit, [&path] { return std::ifstream(path).good(); });
            if (!written || !checking)
                continue;
            auto after = std::make_shared<StandingGuide>();
            zt::RunOnGameThread(host, kGuideLimit, [after] { FindStandingGuide(*after); });
            standing = *before;
            if (after->m_Standing && after->m_X == before->m_X && after->m_Y == before->m_Y &&
                after->m_Width == before->m_Width && after->m_Height == before->m_Height)
                shot = path;
        }
        // The script ends the run after its last screenshot.
        zt::RunHostUntil(host, kGuideLimit, [] { return false; });
        log.Restore();
        const std::string text = log.Read();
        const StandingGuide* guide = &standing;

        EXPECT_NE(text.find("tutorial entry of \"HELP_TUTE_TOILET_START\" run"), std::string::npos) << text;
        ASSERT_TRUE(guide->m_Standing) << "the first guide never stood over the HUD\n" << text;
        EXPECT_EQ(guide->m_Target, "GOAL_MAIN");
        ASSERT_FALSE(shot.empty()) << "no screenshot was taken with the HUD at rest\n" << text;
        qf::m3g::FramePixels frame;
        ASSERT_TRUE(qf::ReadFramePNG(shot.c_str(), frame)) << text;
        // The screenshot is the view's size; the layout space is the
        // screen's, the same here.
        ASSERT_GE(frame.m_Width, guide->m_X + guide->m_Width + 4);
        ASSERT_GE(frame.m_Height, guide->m_Y + guide->m_Height + 4);
        const int midX = guide->m_X + guide->m_Width / 2;
        const int midY = guide->m_Y + guide->m_Height / 2;
        EXPECT_TRUE(GuideGoldNear(frame, midX, guide->m_Y - 2, 0, 1)) << "above the goal button";
        EXPECT_TRUE(GuideGoldNear(frame, midX, guide->m_Y + guide->m_Height + 1, 0, 1)) << "below the goal button";
        EXPECT_TRUE(GuideGoldNear(frame, guide->m_X - 2, midY, 1, 0)) << "left of the goal button";
        EXPECT_TRUE(GuideGoldNear(frame, guide->m_X + guide->m_Width + 1, midY, 1, 0)) << "right of the goal button";
    });
}
