// The game booted headless over the published content with its own dev
// services: a finger tap on the radial menu's pause button opens the pause
// menu, whose root page stands over the dimmed game in the screenshot the
// host's scripted input takes; a tap on its resume button leaves it and the
// lot plays on.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "ProgramHostTestSupport.h"
#include "SeededSave.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "app/Application.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/PauseMenuLayer.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/FramePNG.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/RunStates.h"
#include "qf/application/IApplication.h"
#include "qf/renderer/FramePixels.h"
#include "toolkit/MenuWidget.h"
#include "worldview/ui/HUDLayer.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Guards only, generous for a shared machine: the test waits for states.
constexpr std::chrono::seconds kPauseBootLimit {240};
constexpr std::chrono::seconds kPauseLimit {60};

constexpr const char* kPauseStandingLine = "ProgramPauseMenu: the root page stands";
constexpr const char* kPauseLeftLine = "ProgramPauseMenu: the pause menu has left";

// A node's middle on the screen (the layers' layout space is the screen's).
struct ScreenPoint {
    bool m_Found = false;
    float m_X = 0.0f;
    float m_Y = 0.0f;
};

ScreenPoint Middle(const std::shared_ptr<qf::app::LayoutWidget>& node)
{
    ScreenPoint point;
    qf::app::Application* application = qf::app::Application::Get();
    if (!node || !application || application->GetWidth() <= 0 || application->GetHeight() <= 0)
        return point;
    const qf::BaseRectangle<int> box = node->GetBounds();
    point.m_Found = true;
    point.m_X = (float(box.x) + float(box.width) / 2.0f) / float(application->GetWidth());
    point.m_Y = (float(box.y) + float(box.height) / 2.0f) / float(application->GetHeight());
    return point;
}

// The game thread's: the radial menu's pause button.
ScreenPoint PauseButton()
{
    qf::app::GameLayer* game = qf::app::GameLayer::GetInstance();
    qf::app::HUDLayer* hud = game ? game->GetHUDLayer() : nullptr;
    std::shared_ptr<qf::app::LayoutWidget> node = hud ? hud->GetHUDRoot() : nullptr;
    for (const char* name : {"RADIAL", "PAUSE"})
        node = node ? node->GetCastNodeNoCreate<qf::app::LayoutWidget>(qf::CString(name)) : nullptr;
    return Middle(node);
}

// The game thread's: the open pause menu.
std::shared_ptr<qf::app::PauseMenuLayer> OpenPauseMenu()
{
    qf::app::GameLayer* game = qf::app::GameLayer::GetInstance();
    return game ? game->GetPauseMenuLayer() : nullptr;
}

bool NearPageColour(uint32_t rgba, int r, int g, int b)
{
    return std::abs(int(rgba >> 24) - r) < 14 && std::abs(int((rgba >> 16) & 0xFFu) - g) < 14 &&
           std::abs(int((rgba >> 8) & 0xFFu) - b) < 14;
}

// The page's blue face fills the middle around its gold-rimmed edge, and
// the dimmed game shows in the corners.
void ProbePauseFrame(const qf::m3g::FramePixels& frame)
{
    const int midX = frame.m_Width / 2;
    const int midY = frame.m_Height / 2;
    // The face beside the buttons' column, and its rim 302 units left of the
    // middle (the page is 608 x 488 on the 1024 x 768 screen).
    const int faceX = midX + frame.m_Width * 200 / 1024;
    EXPECT_TRUE(NearPageColour(frame.GetPixel(faceX, midY), 36, 52, 96)) << std::hex << frame.GetPixel(faceX, midY);
    const int rimX = midX - frame.m_Width * 302 / 1024;
    EXPECT_TRUE(NearPageColour(frame.GetPixel(rimX, midY), 212, 164, 60)) << std::hex << frame.GetPixel(rimX, midY);
    // The corner is the game under the dim: darker than the page's face.
    const uint32_t corner = frame.GetPixel(8, 8);
    EXPECT_LT(int(corner >> 24) + int((corner >> 16) & 0xFFu) + int((corner >> 8) & 0xFFu), 3 * 120)
        << std::hex << corner;
}

TEST(ProgramPauseMenu, ThePauseButtonOpensTheMenuWhichResumesTheGame)
{
    zt::RunInChildProcess([] {
        const std::string dir = zt::MakeTempDir("program-pause");
        const std::string shot = dir + "/pause.png";
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        ASSERT_TRUE(zt::SeedQuietRunningGame(ZT_CONTENT_DIR "/published", dir + "/root")) << "no game was written";
        std::ofstream(dir + "/script.txt") << "wait log " << kPauseStandingLine << "\n"
                                           << "screenshot " << shot << "\n"
                                           << "wait log " << kPauseLeftLine << "\n";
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
        if (!zt::RunHostUntil(host, kPauseBootLimit, [] { return qf::RunStates::Holds(qf::RunStates::kLotPlaying); })) {
            log.Restore();
            FAIL() << "the scene never played on the lot\n" << log.Read();
        }

        // Taps on the pause button until the menu opens (a box that came
        // meanwhile takes a tap).
        bool opened = false;
        auto button = std::make_shared<ScreenPoint>();
        for (int taps = 0; taps < 5 && !opened; ++taps) {
            zt::RunOnGameThread(host, kPauseLimit, [button] { *button = PauseButton(); });
            if (!button->m_Found) {
                host.RunOnce();
                continue;
            }
            opened = zt::ProgramTapUntilLogged(host, log, button->m_X, button->m_Y, "PauseMenuLayer: a page comes in");
        }

        // Until the root page has come in; then the line the script waits
        // for before its screenshot.
        auto standing = std::make_shared<bool>(false);
        auto resume = std::make_shared<ScreenPoint>();
        const auto standEnd = zt::ProgramClock::now() + kPauseLimit;
        while (opened && !*standing && zt::ProgramClock::now() < standEnd) {
            zt::RunOnGameThread(host, kPauseLimit, [standing, resume] {
                const std::shared_ptr<qf::app::PauseMenuLayer> pause = OpenPauseMenu();
                const std::shared_ptr<qf::app::MenuWidget> page = pause ? pause->GetCurrentPage() : nullptr;
                *standing = page && pause->GetState() == qf::app::PauseMenuLayer::PageStateShown &&
                            page->GetMenuState() == qf::app::MenuWidget::MenuStateShown;
                if (!*standing)
                    return;
                *resume = Middle(page->GetCastNodeNoCreate<qf::app::LayoutWidget>(qf::CString("BTN_RESUME")));
                qf::log::info.GetStream() << kPauseStandingLine << "\n";
            });
            if (!*standing)
                host.RunOnce();
        }

        // Once the screenshot is written: the resume button, tapped until
        // the menu has gone and the lot plays again.
        bool written = false;
        bool left = false;
        if (*standing && resume->m_Found) {
            written = zt::RunHostUntil(host, kPauseLimit, [&shot] { return std::ifstream(shot).good(); });
            auto gone = std::make_shared<bool>(false);
            for (int taps = 0; taps < 3 && !*gone; ++taps) {
                zt::ProgramTapUntilLogged(host, log, resume->m_X, resume->m_Y, "PauseMenuLayer: closed");
                zt::RunHostUntil(host, kPauseLimit, [&host, gone] {
                    zt::RunOnGameThread(host, kPauseLimit, [gone] { *gone = OpenPauseMenu() == nullptr; });
                    return *gone;
                });
            }
            left = *gone && zt::RunHostUntil(host, kPauseLimit,
                                             [] { return qf::RunStates::Holds(qf::RunStates::kLotPlaying); });
            if (left)
                zt::RunOnGameThread(host, kPauseLimit,
                                    [] { qf::log::info.GetStream() << kPauseLeftLine << "\n"; });
        }
        // The script ends the run once the menu has left.
        zt::RunHostUntil(host, kPauseLimit, [] { return false; });
        log.Restore();
        const std::string text = log.Read();

        ASSERT_TRUE(opened) << "no tap on the pause button opened the pause menu\n" << text;
        ASSERT_TRUE(*standing) << "the root page never stood\n" << text;
        ASSERT_TRUE(resume->m_Found) << "the root page has no resume button\n" << text;
        EXPECT_TRUE(left) << "the pause menu never left\n" << text;
        EXPECT_NE(text.find("PauseMenuLayer: closed; the game plays on"), std::string::npos) << text;
        ASSERT_TRUE(written) << text;
        qf::m3g::FramePixels frame;
        ASSERT_TRUE(qf::ReadFramePNG(shot.c_str(), frame)) << text;
        ProbePauseFrame(frame);
    });
}

} // namespace
