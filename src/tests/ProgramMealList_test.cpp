// The game booted in this process as the program boots it, headless over the
// published content with its own dev services: once the scene plays on the
// player's lot, a finger tap on the fridge pushed through the host's event
// queue opens the meal pick list over the whole screen, and the screenshot
// the host's scripted input takes shows the list's panel in place of the lot.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "SeededSave.h"
#include "ProgramHostTestSupport.h"
#include "TestSupport.h"
#include "app/SceneGame.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "contextmenus/ui/PlantSeedContextMenu.h"
#include "people/live/ZebObject.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/FramePNG.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"
#include "qf/Platform.h"
#include "qf/RunStates.h"
#include "qf/application/IApplication.h"
#include "qf/renderer/FramePixels.h"
#include "toolkit/UIList.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Guards only, generous for a shared machine: the test waits for states.
constexpr std::chrono::seconds kProgramMealBootLimit {240};
constexpr std::chrono::seconds kProgramMealLimit {30};
constexpr const char* kPrepared = "ContextMenuFactory: pick list of OBJECT_ABSTRACT_MEAL prepared";

struct ProgramMealSeen {
    bool m_Found = false;
    float m_X = 0.0f;
    float m_Y = 0.0f;
    bool m_Open = false;
    bool m_HasSnack = false;
};

// The grey panel of the list's layout.
bool ProgramMealPanelGrey(uint32_t rgba)
{
    const int r = int(rgba >> 24);
    const int g = int((rgba >> 16) & 0xFFu);
    const int b = int((rgba >> 8) & 0xFFu);
    return std::abs(r - 128) < 12 && std::abs(g - 128) < 12 && std::abs(b - 128) < 12;
}

} // namespace

TEST(ProgramMealList, ATapOnTheFridgeOpensTheMealListInTheScreenshot)
{
    zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
    ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
    const std::string dir = zt::MakeTempDir("program-meals");
    const std::string shot = dir + "/meals.png";
    // About the lot: the game starts there, past the new game's intro and first Zeb.
    ASSERT_TRUE(zt::SeedRunningGame(ZT_CONTENT_DIR "/published", dir + "/root")) << "no running game was written";
    std::ofstream(dir + "/meals.txt") << "wait log " << kPrepared << "\n"
                                      << "wait frames 150\n"
                                      << "screenshot " << shot << "\n";
    HostOptions options;
    std::string failure;
    ASSERT_TRUE(zt::ProgramScriptedHostOptions(dir, dir + "/meals.txt", services.GetBaseURL(), options, failure))
        << failure;

    zt::ProgramLogCapture log(dir + "/log.txt");
    qf::Platform::SetMainThread();
    SDLHost host(options);
    ASSERT_TRUE(host.IsReady());
    AppDelegate delegate(&qf::IApplication::GetApplication);
    host.Launch(delegate);
    const bool playing =
        zt::RunHostUntil(host, kProgramMealBootLimit, [] { return qf::RunStates::Holds(qf::RunStates::kLotPlaying); });
    if (!playing) {
        log.Restore();
        FAIL() << "the scene never played on the lot\n" << log.Read();
    }

    // Each try frees the player (a busy player hands control over instead of
    // opening a list), finds where the fridge stands on the view (a little
    // above its base) and taps there at once; a try whose tap prepared no
    // list is made again.
    auto seen = std::make_shared<ProgramMealSeen>();
    bool found = false;
    bool tapped = false;
    int taps = 0;
    const auto triesEnd = zt::ProgramClock::now() + kProgramMealLimit;
    while (taps < 5 && !tapped && zt::ProgramClock::now() < triesEnd) {
        const bool located = zt::RunOnGameThread(host, kProgramMealLimit, [seen] {
            seen->m_Found = false;
            qf::app::SceneGame* scene = zt::ProgramScene();
            if (!scene)
                return;
            qf::app::ZebWorld* world = scene->GetZebWorld();
            qf::app::ZebObject* player = scene->GetPlayerZebObject();
            qf::app::MapObject* fridge = scene->FindFirstObjectOfType(qf::app::Symbol("OBJECT_FRIDGE_BASIC"));
            if (!world || !player || !fridge || world->GetViewportWidth() <= 0 || world->GetViewportHeight() <= 0)
                return;
            player->KillAutonomousActions();
            player->ClearActionQueue();
            const Vectormath::Aos::Point3 screen =
                world->CoordWorldToScreen(fridge->GetPos() + Vectormath::Aos::Vector3(0.0f, 12.0f, 0.0f));
            seen->m_X = screen.getX() / float(world->GetViewportWidth());
            seen->m_Y = screen.getY() / float(world->GetViewportHeight());
            seen->m_Found = !player->IsBusy() && seen->m_X > 0.0f && seen->m_X < 1.0f && seen->m_Y > 0.0f &&
                            seen->m_Y < 1.0f;
        });
        if (!located || !seen->m_Found) {
            host.RunOnce();
            continue;
        }
        found = true;
        ++taps;
        tapped = zt::ProgramTapUntilLogged(host, log, seen->m_X, seen->m_Y, kPrepared);
    }
    // The list, opened and settled, with the snack among its entries.
    bool opened = false;
    const auto end = zt::ProgramClock::now() + kProgramMealLimit;
    while (tapped && !opened && zt::ProgramClock::now() < end) {
        const bool asked = zt::RunOnGameThread(host, kProgramMealLimit, [seen] {
            qf::app::ContextMenuLayer* layer = qf::app::ContextMenuLayer::GetContextMenuLayer();
            const auto* list = layer ? dynamic_cast<const qf::app::PlantSeedContextMenu*>(
                                           layer->GetCurrentData().m_Menu.get())
                                     : nullptr;
            if (!list || layer->GetCurrentData().m_State != qf::app::ContextMenuLayer::kStateOpen)
                return;
            seen->m_HasSnack = list->GetList()->HasItem(qf::app::Symbol("OBJECT_MEAL_SNACK"));
            seen->m_Open = true;
        });
        opened = asked && seen->m_Open;
        if (!opened)
            host.RunOnce();
    }
    // The script ends the run once its screenshot is written.
    zt::RunHostUntil(host, kProgramMealLimit, [] { return false; });
    log.Restore();
    const std::string text = log.Read();

    ASSERT_TRUE(found) << "the fridge is not on the view, or the player never free\n" << text;
    ASSERT_TRUE(tapped) << "no tap prepared the meal list\n" << text;
    ASSERT_TRUE(opened) << "the list never opened\n" << text;
    EXPECT_TRUE(seen->m_HasSnack) << text;
    qf::m3g::FramePixels frame;
    ASSERT_TRUE(qf::ReadFramePNG(shot.c_str(), frame)) << text;
    // The list's panel covers the screen: its margins are its grey.
    const std::pair<float, float> probes[] = {{0.01f, 0.5f}, {0.99f, 0.5f}, {0.5f, 0.99f}};
    for (const auto& [x, y] : probes) {
        const uint32_t pixel = frame.GetPixel(int(x * float(frame.m_Width - 1)), int(y * float(frame.m_Height - 1)));
        EXPECT_TRUE(ProgramMealPanelGrey(pixel)) << x << ", " << y << ": " << std::hex << pixel;
    }
}
