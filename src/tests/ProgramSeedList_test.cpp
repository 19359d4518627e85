// The game booted in this process as the program boots it, headless over the
// published content with its own dev services: once the scene plays on the
// player's lot, a finger tap on the garden patch of the starter lot, pushed
// through the host's event queue, opens the seed pick list with the starter
// seeds in it, and the host's scripted input takes its screenshot.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "ProgramHostTestSupport.h"
#include "ProgramPickListTestSupport.h"
#include "SeededSave.h"
#include "TestSupport.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/FramePNG.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"
#include "qf/Platform.h"
#include "qf/RunStates.h"
#include "qf/application/IApplication.h"
#include "qf/renderer/FramePixels.h"

#include <chrono>
#include <fstream>
#include <string>

namespace {

// Guards only, generous for a shared machine: the test waits for states.
constexpr std::chrono::seconds kProgramSeedBootLimit {240};
constexpr std::chrono::seconds kProgramSeedLimit {120};
constexpr const char* kSeedsPrepared = "ContextMenuFactory: pick list of OBJECT_ABSTRACT_SEEDS prepared";

} // namespace

TEST(ProgramSeedList, ATapOnTheGardenPatchOpensTheSeedList)
{
    zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
    ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
    const std::string dir = zt::MakeTempDir("program-seeds");
    const std::string shot = dir + "/seeds.png";
    // About the lot: the game starts there, past the new game's intro and first Zeb.
    ASSERT_TRUE(zt::SeedRunningGame(ZT_CONTENT_DIR "/published", dir + "/root")) << "no running game was written";
    std::ofstream(dir + "/seeds.txt") << "wait log " << kSeedsPrepared << "\n"
                                      << "wait frames 150\n"
                                      << "screenshot " << shot << "\n";
    HostOptions options;
    std::string failure;
    ASSERT_TRUE(zt::ProgramScriptedHostOptions(dir, dir + "/seeds.txt", services.GetBaseURL(), options, failure))
        << failure;

    zt::ProgramLogCapture log(dir + "/log.txt");
    qf::Platform::SetMainThread();
    SDLHost host(options);
    ASSERT_TRUE(host.IsReady());
    AppDelegate delegate(&qf::IApplication::GetApplication);
    host.Launch(delegate);
    const bool playing =
        zt::RunHostUntil(host, kProgramSeedBootLimit, [] { return qf::RunStates::Holds(qf::RunStates::kLotPlaying); });
    if (!playing) {
        log.Restore();
        FAIL() << "the scene never played on the lot\n" << log.Read();
    }

    const zt::ProgramPickListOutcome outcome = zt::ProgramOpenPickList(
        host, log, "OBJECT_GARDEN_STAKE", kSeedsPrepared, "OBJECT_SEEDS_STRAWBERRY", kProgramSeedLimit);
    // The script ends the run once its screenshot is written.
    zt::RunHostUntil(host, kProgramSeedLimit, [] { return false; });
    log.Restore();
    const std::string text = log.Read();

    ASSERT_TRUE(outcome.m_Found) << "the garden patch is not on the view, or the player never free\n" << text;
    ASSERT_TRUE(outcome.m_Tapped) << "no tap prepared the seed list\n" << text;
    ASSERT_TRUE(outcome.m_Opened) << "the list never opened\n" << text;
    EXPECT_TRUE(outcome.m_HasItem) << text;
    qf::m3g::FramePixels frame;
    EXPECT_TRUE(qf::ReadFramePNG(shot.c_str(), frame)) << text;
}
