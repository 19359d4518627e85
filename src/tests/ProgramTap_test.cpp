// The game booted in this process as the program boots it, headless over the
// published content with its own dev services: once the scene plays on the
// player's lot, a finger tap pushed through the host's event queue reaches
// the scene's tap handling, which picks the floor tile under the finger.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "SeededSave.h"
#include "ProgramHostTestSupport.h"
#include "TestSupport.h"
#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/HeldGoalsTestSupport.h"
#include "app/SceneGame.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"
#include "qf/Platform.h"
#include "qf/RunStates.h"
#include "qf/application/IApplication.h"
#include "world/live/ZebWorld.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Guards only, generous for a shared machine (the splash and the loading
// screen's minimum alone take six seconds): the test waits for states.
constexpr std::chrono::seconds kProgramTapBootLimit { 240 };
constexpr std::chrono::seconds kProgramTapLimit { 60 };

} // namespace

TEST(ProgramTap, FingerTapOnTheLotReachesTheSceneAtTheTileUnderIt)
{
    zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
    ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
    const std::string dir = zt::MakeTempDir("program-tap");
    const std::string root = dir + "/root";
    // About the lot: the game starts there, past the new game's intro and first Zeb.
    ASSERT_TRUE(zt::SeedRunningGame(ZT_CONTENT_DIR "/published", dir + "/root")) << "no running game was written";
    const std::string property = "RuckusServerURL=" + services.GetBaseURL();
    // The wall-time limit only bounds the run: the test ends it much sooner.
    std::vector<std::string> args = { "zebtown", "--headless", "--seconds", "600", "--root", root, "--resources", ZT_CONTENT_DIR,
                                      "--property", property, "--property", "ZORBDirectorDev=" + services.GetBaseURL() };
    HostOptions options;
    std::string failure;
    ASSERT_TRUE(zt::ProgramHostOptions(args, options, failure)) << failure;

    zt::ProgramLogCapture log(dir + "/log.txt");
    qf::Platform::SetMainThread();
    SDLHost host(options);
    ASSERT_TRUE(host.IsReady());
    AppDelegate delegate(&qf::IApplication::GetApplication);
    host.Launch(delegate);

    // Playing on the lot, the fade into the game over and the back-end's
    // time known, its waiting screen gone: nothing holds a tap back. The game
    // reports that state, as the host's scripted input waits for it.
    const bool playing = zt::RunHostUntil(host, kProgramTapBootLimit,
                                      [] { return qf::RunStates::Holds(qf::RunStates::kLotPlaying); });
    if (!playing) {
        log.Restore();
        FAIL() << "the scene never played on the lot\n" << log.Read();
    }

    // A tap: down, two passes, up, left of and below the middle of the
    // screen (the middle looks at a tile corner). A live event's message box
    // takes the tap while it shows, as it would a player's: each try closes
    // the box shown, as the player would, and taps again.
    const std::string marker = "SceneGame: tap at ";
    bool tapped = false;
    for (int tries = 0; tries < 3 && !tapped; ++tries) {
        zt::RunOnGameThread(host, kProgramTapLimit, [] {
            if (qf::app::Application* application = qf::app::Application::Get())
                zt::CloseTheMessageBoxShown(*application);
        });
        SDL_Event down = zt::ProgramFinger(SDL_FINGERDOWN, 0.4f, 0.6f);
        SDL_Event up = zt::ProgramFinger(SDL_FINGERUP, 0.4f, 0.6f);
        ASSERT_EQ(SDL_PushEvent(&down), 1) << SDL_GetError();
        host.RunOnce();
        host.RunOnce();
        ASSERT_EQ(SDL_PushEvent(&up), 1) << SDL_GetError();
        tapped = zt::RunHostUntil(host, kProgramTapLimit / 3, [&log, &marker] {
            std::fflush(stderr);
            return log.Read().find(marker) != std::string::npos;
        });
    }

    // The tile the world's picking camera finds under the logged point,
    // asked on the game thread.
    const std::string text = log.Read();
    int x = 0;
    int y = 0;
    int column = 0;
    int row = 0;
    int storey = 0;
    const size_t at = text.find(marker);
    const size_t onTile = at == std::string::npos ? std::string::npos : text.find(" on tile ", at);
    const bool read = onTile != std::string::npos &&
                      std::sscanf(text.c_str() + at, "SceneGame: tap at %d,%d", &x, &y) == 2 &&
                      std::sscanf(text.c_str() + onTile, " on tile %d,%d,%d", &column, &row, &storey) == 3;
    struct Seen {
        qf::app::Tile m_Expected = qf::app::Tile::NotSet;
        int m_Width = 0;
        int m_Height = 0;
    };
    auto seen = std::make_shared<Seen>();
    const bool asked = zt::RunOnGameThread(host, kProgramTapLimit, [seen, read, x, y] {
        qf::app::SceneGame* scene = zt::ProgramScene();
        qf::app::ZebWorld* world = scene ? scene->GetZebWorld() : nullptr;
        if (!world)
            return;
        if (read)
            seen->m_Expected = qf::app::WorldToTile(world->CoordScreenToWorldAtFloor(x, y, 0));
        seen->m_Width = world->GetViewportWidth();
        seen->m_Height = world->GetViewportHeight();
    });
    // Read only once the game thread has written them.
    const qf::app::Tile expected = asked ? seen->m_Expected : qf::app::Tile::NotSet;
    const int width = asked ? seen->m_Width : 0;
    const int height = asked ? seen->m_Height : 0;
    host.RequestQuit();
    zt::RunHostUntil(host, kProgramTapLimit, [] { return false; });
    log.Restore();

    ASSERT_TRUE(tapped) << "no tap reached the scene\n" << text;
    ASSERT_TRUE(asked) << "the game thread did not answer\n" << text;
    ASSERT_TRUE(read) << text;
    EXPECT_NEAR(x, width * 0.4, 2) << text;
    EXPECT_NEAR(y, height * 0.6, 2) << text;
    EXPECT_EQ(qf::app::Tile(column, row, storey), expected) << text;
    EXPECT_TRUE(expected.IsSet());
}
