// The game booted in this process as the program boots it, headless over the
// published content with its own dev services: once the scene plays on the
// player's lot, a finger tap on the fridge pushed through the host's event
// queue opens the meal pick list over the whole screen, and the screenshot
// the host's scripted input takes shows the list's panel with the snack's
// entry and its picture over the lot.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "SeededSave.h"
#include "ProgramHostTestSupport.h"
#include "ProgramPickListTestSupport.h"
#include "TestSupport.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/FramePNG.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"
#include "qf/Platform.h"
#include "qf/RunStates.h"
#include "qf/application/IApplication.h"
#include "qf/renderer/FramePixels.h"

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
constexpr std::chrono::seconds kProgramMealLimit {120};
constexpr const char* kPrepared = "ContextMenuFactory: pick list of OBJECT_ABSTRACT_MEAL prepared";

// Near a colour of the list's layout.
bool ProgramMealNear(uint32_t rgba, int r, int g, int b)
{
    const int red = int(rgba >> 24);
    const int green = int((rgba >> 16) & 0xFFu);
    const int blue = int((rgba >> 8) & 0xFFu);
    return std::abs(red - r) < 12 && std::abs(green - g) < 12 && std::abs(blue - b) < 12;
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

    const zt::ProgramPickListOutcome outcome =
        zt::ProgramOpenPickList(host, log, "OBJECT_FRIDGE_BASIC", kPrepared, "OBJECT_MEAL_SNACK", kProgramMealLimit);
    // The script ends the run once its screenshot is written.
    zt::RunHostUntil(host, kProgramMealLimit, [] { return false; });
    log.Restore();
    const std::string text = log.Read();

    ASSERT_TRUE(outcome.m_Found) << "the fridge is not on the view, or the player never free\n" << text;
    ASSERT_TRUE(outcome.m_Tapped) << "no tap prepared the meal list\n" << text;
    ASSERT_TRUE(outcome.m_Opened) << "the list never opened\n" << text;
    EXPECT_TRUE(outcome.m_HasItem) << text;
    qf::m3g::FramePixels frame;
    ASSERT_TRUE(qf::ReadFramePNG(shot.c_str(), frame)) << text;
    // The list's navy panel stands in the middle of the screen from its top
    // to its bottom, the snack's cream entry at the top of its column (114
    // points down) and nothing below it.
    const int middleX = frame.m_Width / 2;
    const uint32_t panel = frame.GetPixel(middleX, frame.m_Height / 2 + 200);
    EXPECT_TRUE(ProgramMealNear(panel, 58, 78, 112)) << std::hex << panel;
    const uint32_t entry = frame.GetPixel(middleX + 100, 154);
    EXPECT_TRUE(ProgramMealNear(entry, 250, 246, 236)) << std::hex << entry;
    // The snack's picture on the entry's light picture ground at its left.
    int picture = 0;
    for (int y = 120; y < 196; ++y)
        for (int x = middleX - 192; x < middleX - 120; ++x)
            picture += !ProgramMealNear(frame.GetPixel(x, y), 222, 230, 238);
    EXPECT_GT(picture, 60);
}
