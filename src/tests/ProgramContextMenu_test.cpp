// The game booted in this process as the program boots it, headless over the
// published content with its own dev services: once the scene plays on the
// player's lot, a finger tap on the partner pushed through the host's event
// queue opens the circular context menu, and the screenshot the host's
// scripted input takes shows its buttons where the menu placed them.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "SeededSave.h"
#include "RecordingGoalKeeper.h"
#include "ProgramHostTestSupport.h"
#include "TestSupport.h"
#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/HeldGoalsTestSupport.h"
#include "app/SceneGame.h"
#include "contextmenus/ui/CircularContextMenu.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/FramePNG.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"
#include "qf/Platform.h"
#include "qf/RunStates.h"
#include "qf/application/IApplication.h"
#include "qf/renderer/FramePixels.h"
#include "qf/scene2dnew/Group.h"
#include "world/live/ZebWorld.h"
#include "people/live/ZebObject.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Guards only, generous for a shared machine: the test waits for states.
constexpr std::chrono::seconds kProgramMenuBootLimit {240};
constexpr std::chrono::seconds kProgramMenuLimit {120};
constexpr const char* kPartner = "ZEB_PLAYER_PARTNER";

// What the game thread saw: the partner's place on the view (a fraction of
// it), and, once the menu has opened, the centres of its buttons in the
// view's points and the view's size.
struct ProgramMenuSeen {
    bool m_Found = false;
    float m_X = 0.0f;
    float m_Y = 0.0f;
    bool m_Open = false;
    int m_Width = 0;
    int m_Height = 0;
    std::vector<std::pair<float, float>> m_Buttons;
};

// The action buttons' cream face.
bool ProgramMenuCream(uint32_t rgba)
{
    return (rgba >> 24) > 200 && ((rgba >> 16) & 0xFFu) > 190 && ((rgba >> 8) & 0xFFu) > 170;
}

} // namespace

TEST(ProgramContextMenu, ATapOnThePartnerOpensTheCircularMenuInTheScreenshot)
{
    zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
    ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
    const std::string dir = zt::MakeTempDir("program-menu");
    const std::string shot = dir + "/menu.png";
    // About the lot: the game starts there, past the new game's intro and first Zeb.
    ASSERT_TRUE(zt::SeedRunningGame(ZT_CONTENT_DIR "/published", dir + "/root")) << "no running game was written";
    // The script takes the screenshot once the menu has opened and its
    // opening clip has had time to end.
    std::ofstream(dir + "/menu.txt") << "wait log SceneGame: context menu opened for " << kPartner << "\n"
                                     << "wait frames 45\n"
                                     << "screenshot " << shot << "\n";
    HostOptions options;
    std::string failure;
    ASSERT_TRUE(zt::ProgramScriptedHostOptions(dir, dir + "/menu.txt", services.GetBaseURL(), options, failure))
        << failure;

    zt::ProgramLogCapture log(dir + "/log.txt");
    qf::Platform::SetMainThread();
    SDLHost host(options);
    ASSERT_TRUE(host.IsReady());
    AppDelegate delegate(&qf::IApplication::GetApplication);
    host.Launch(delegate);
    const bool playing =
        zt::RunHostUntil(host, kProgramMenuBootLimit, [] { return qf::RunStates::Holds(qf::RunStates::kLotPlaying); });
    if (!playing) {
        log.Restore();
        FAIL() << "the scene never played on the lot\n" << log.Read();
    }

    // A player past the tutorial's first steps, whom the partner offers its
    // conversations. A busy player or partner would hand control over
    // instead of opening a menu, so each try frees both, finds where the
    // partner stands on the view (a little above its feet) and taps there
    // at once; a try whose tap opened no menu is made again.
    auto seen = std::make_shared<ProgramMenuSeen>();
    const std::string opening = std::string("SceneGame: context menu opened for ") + kPartner;
    bool found = false;
    bool tapped = false;
    int taps = 0;
    const auto triesEnd = zt::ProgramClock::now() + kProgramMenuLimit;
    while (taps < 5 && !tapped && zt::ProgramClock::now() < triesEnd) {
        const bool located = zt::RunOnGameThread(host, kProgramMenuLimit, [seen] {
            seen->m_Found = false;
            // A live event's message box takes every tap while it shows, as
            // it would a player's: closed first, as the player would close it.
            if (qf::app::Application* application = qf::app::Application::Get())
                zt::CloseTheMessageBoxShown(*application);
            qf::app::SceneGame* scene = zt::ProgramScene();
            if (!scene)
                return;
            if (qf::app::GoalKeeper* goals = scene->GetSceneGoalKeeper()) {
                for (const char* goal : {"GOAL_TUTE_INTERACTWITHZEB", "GOAL_MAKE_ACQUAINTANCE"})
                    qf::app::CompleteTutorialGoal(*goals, qf::app::Symbol(goal));
            }
            qf::app::ZebWorld* world = scene->GetZebWorld();
            qf::app::ZebObject* player = scene->GetPlayerZebObject();
            qf::app::ZebObject* partner = scene->GetZeb(qf::app::Symbol(kPartner));
            if (!world || !player || !partner || world->GetViewportWidth() <= 0 || world->GetViewportHeight() <= 0)
                return;
            for (qf::app::ZebObject* zeb : {player, partner}) {
                zeb->KillAutonomousActions();
                zeb->ClearActionQueue();
            }
            const Vectormath::Aos::Point3 screen =
                world->CoordWorldToScreen(partner->GetPos() + Vectormath::Aos::Vector3(0.0f, 24.0f, 0.0f));
            seen->m_X = screen.getX() / float(world->GetViewportWidth());
            seen->m_Y = screen.getY() / float(world->GetViewportHeight());
            seen->m_Found = !player->IsBusy() && !partner->IsBusy() && seen->m_X > 0.0f && seen->m_X < 1.0f &&
                            seen->m_Y > 0.0f && seen->m_Y < 1.0f;
        });
        if (!located || !seen->m_Found) {
            host.RunOnce();
            continue;
        }
        found = true;
        ++taps;
        tapped = zt::ProgramTapUntilLogged(host, log, seen->m_X, seen->m_Y, opening);
    }
    // The menu's buttons once its opening clip has ended.
    bool opened = false;
    const auto end = zt::ProgramClock::now() + kProgramMenuLimit;
    while (tapped && !opened && zt::ProgramClock::now() < end) {
        const bool asked = zt::RunOnGameThread(host, kProgramMenuLimit, [seen] {
            qf::app::ContextMenuLayer* layer = qf::app::ContextMenuLayer::GetContextMenuLayer();
            const auto menu = layer ? layer->GetPreparedMenu() : nullptr;
            if (!menu || layer->GetCurrentData().m_State != qf::app::ContextMenuLayer::kStateOpen)
                return;
            seen->m_Buttons.clear();
            for (const auto& node : menu->GetItemGroup()->GetChildren()) {
                const qf::BaseRectangle<int> box = node->GetBounds();
                seen->m_Buttons.emplace_back(float(box.x) + float(box.width) * 0.3f,
                                             float(box.y) + float(box.height) * 0.7f);
            }
            if (qf::app::SceneGame* scene = zt::ProgramScene()) {
                seen->m_Width = scene->GetZebWorld()->GetViewportWidth();
                seen->m_Height = scene->GetZebWorld()->GetViewportHeight();
            }
            seen->m_Open = true;
        });
        opened = asked && seen->m_Open;
    }
    // The script ends the run once its screenshot is written.
    zt::RunHostUntil(host, kProgramMenuLimit, [] { return false; });
    log.Restore();
    const std::string text = log.Read();

    ASSERT_TRUE(found) << "the partner is not on the view, or never free\n" << text;
    ASSERT_NE(text.find(std::string("picks ") + kPartner), std::string::npos) << "the tap missed the partner\n" << text;
    ASSERT_TRUE(tapped) << "no tap opened the menu\n" << text;
    ASSERT_TRUE(opened) << "the menu never settled\n" << text;
    qf::m3g::FramePixels frame;
    ASSERT_TRUE(qf::ReadFramePNG(shot.c_str(), frame)) << text;
    ASSERT_GT(seen->m_Width, 0);
    ASSERT_GE(seen->m_Buttons.size(), 2u) << "a header and at least one entry";
    const float sx = float(frame.m_Width) / float(seen->m_Width);
    const float sy = float(frame.m_Height) / float(seen->m_Height);
    int cream = 0;
    for (const auto& [x, y] : seen->m_Buttons)
        cream += ProgramMenuCream(frame.GetPixel(int(x * sx), int(y * sy))) ? 1 : 0;
    // Every entry but the header shows its face.
    EXPECT_EQ(cream, int(seen->m_Buttons.size()) - 1) << text;
}
