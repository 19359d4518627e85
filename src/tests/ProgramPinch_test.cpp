// The game booted in this process as a player starts it, headless over the
// published content with its own dev services: once the player's lot plays,
// a two-finger pinch pushed through the host reaches the scene camera, which
// changes the zoom within its limits, which lie within [0, 1].
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "SeededSave.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/HostEventTestSupport.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"
#include "qf/Platform.h"
#include "qf/RunStates.h"
#include "qf/application/IApplication.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using ProgramPinchClock = std::chrono::steady_clock;

// Host passes until the game has presented `frames` more frames, so that it
// has taken the input before them in its frames' gestures; the limit only
// guards against a game that stopped drawing.
void ProgramPinchRunFrames(SDLHost& host, int64_t frames)
{
    const int64_t until = host.GetFrameCount() + frames;
    const auto guard = ProgramPinchClock::now() + std::chrono::seconds(60);
    while (host.GetFrameCount() < until && ProgramPinchClock::now() < guard && host.RunOnce()) {
    }
}

// Host passes until the lot plays and takes taps, or the limit passes.
bool ProgramPinchRunUntilPlaying(SDLHost& host, double seconds)
{
    const auto end = ProgramPinchClock::now() + std::chrono::duration<double>(seconds);
    while (!qf::RunStates::Holds(qf::RunStates::kLotPlaying) && ProgramPinchClock::now() < end && host.RunOnce()) {
    }
    return qf::RunStates::Holds(qf::RunStates::kLotPlaying);
}

} // namespace

TEST(ProgramPinch, TwoFingersClosingChangeTheZoomWithinItsLimits)
{
    zt::RunInChildProcess([] {
        qf::Platform::SetMainThread();
        const std::string dir = zt::MakeTempDir("pinch");
        ASSERT_TRUE(zt::SeedRunningGame(ZT_PUBLISHED_CONTENT_DIR, dir + "/root")) << "no running game was written";
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";

        // The program's log goes unbuffered to the error stream: into a file
        // that the test reads while the game runs.
        const std::string logPath = dir + "/program.log";
        std::fflush(stderr);
        const int saved = dup(2);
        const int file = open(logPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(file, 0);
        dup2(file, 2);
        close(file);

        HostOptions options;
        options.m_Headless = true;
        options.m_Seconds = 120;
        options.m_Root = qf::CString((dir + "/root").c_str());
        options.m_Properties.emplace_back("RuckusServerURL", services.GetBaseURL().c_str());
        options.m_Properties.emplace_back("ZORBDirectorDev", services.GetBaseURL().c_str());
        qf::CString error;
        std::vector<qf::CString> warnings;
        ASSERT_TRUE(HostOptions::PrepareFolders(options, error, warnings)) << error.c_str();
        bool playing = false;
        std::string zoomed;
        {
            SDLHost host(options);
            ASSERT_TRUE(host.IsReady());
            AppDelegate delegate(&qf::IApplication::GetApplication);
            ASSERT_TRUE(host.Launch(delegate));
            // The lot plays once the back-end's time has come and its waiting
            // screen, which takes every touch, has gone.
            playing = ProgramPinchRunUntilPlaying(host, 120.0);
            const auto deadline = ProgramPinchClock::now() + std::chrono::seconds(60);
            while (playing && zoomed.empty() && ProgramPinchClock::now() < deadline) {
                // Two fingers down apart, then the second closes on the
                // first, a move a frame.
                EXPECT_TRUE(zt::Deliver(host, {zt::HostFinger(SDL_FINGERDOWN, 1, 0.30f, 0.50f),
                                                zt::HostFinger(SDL_FINGERDOWN, 2, 0.70f, 0.50f)}));
                ProgramPinchRunFrames(host, 2);
                for (float x = 0.66f; x > 0.45f; x -= 0.04f) {
                    EXPECT_TRUE(zt::Deliver(host, {zt::HostFinger(SDL_FINGERMOTION, 2, x, 0.50f)}));
                    ProgramPinchRunFrames(host, 1);
                }
                EXPECT_TRUE(zt::Deliver(host, {zt::HostFinger(SDL_FINGERUP, 2, 0.45f, 0.50f),
                                                zt::HostFinger(SDL_FINGERUP, 1, 0.30f, 0.50f)}));
                // The frames after the lift have taken the whole gesture.
                ProgramPinchRunFrames(host, 2);
                const std::string log = zt::ReadFile(logPath);
                const size_t at = log.find("SceneGame: camera zoom ");
                if (at != std::string::npos)
                    zoomed = log.substr(at);
            }
            SDLHost::RequestQuit();
            while (host.RunOnce()) {
            }
        }
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        const std::string log = zt::ReadFile(logPath);
        ASSERT_TRUE(playing) << "the lot never played\n" << log;
        ASSERT_FALSE(zoomed.empty()) << "the pinch changed no zoom\n" << log;
        float zoom = -1.0f;
        float minimum = 0.0f;
        float maximum = 0.0f;
        ASSERT_EQ(std::sscanf(zoomed.c_str(), "SceneGame: camera zoom %f within [%f, %f]", &zoom, &minimum, &maximum), 3)
            << zoomed;
        EXPECT_LE(minimum, maximum) << zoomed;
        EXPECT_GE(zoom, minimum) << zoomed;
        EXPECT_LE(zoom, maximum) << zoomed;
        // The zoom is the boom's spline time: its limits, and so the zoom the
        // pinch gives, lie within [0, 1].
        EXPECT_GE(minimum, 0.0f) << zoomed;
        EXPECT_LE(maximum, 1.0f) << zoomed;
    });
}
