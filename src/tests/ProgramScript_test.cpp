// The engine program driven by an input script, headless with its own dev
// services, as later screens' tests drive it: once the lot plays and the HUD
// is in, a drag pans the camera (the frames before and after it differ far
// more than two frames without it), a tap reaches the scene at its point (and
// a standing tap follows the log line it stands on), the
// wheel zooms out and in again within the camera's limits, and screenshots
// land in the files the script names; a wait for the player's Zeb to be free
// holds on the lot, and a wait bounded in frames that cannot come true ends
// the run soon, saying what it waited for.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "SeededSave.h"
#include "TestSupport.h"
#include "platform/linux/host/FramePNG.h"
#include "qf/renderer/FramePixels.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The share of pixels whose colour moved by more than a little between two
// frames of one size; -1 when they cannot be compared.
double ProgramScriptChangedShare(const std::string& first, const std::string& second)
{
    qf::m3g::FramePixels a;
    qf::m3g::FramePixels b;
    if (!qf::ReadFramePNG(first.c_str(), a) || !qf::ReadFramePNG(second.c_str(), b) || a.m_Width != b.m_Width ||
        a.m_Height != b.m_Height || a.m_Width <= 0 || a.m_Height <= 0)
        return -1;
    int64_t changed = 0;
    for (int32_t y = 0; y < a.m_Height; ++y) {
        for (int32_t x = 0; x < a.m_Width; ++x) {
            const uint32_t p = a.GetPixel(x, y);
            const uint32_t q = b.GetPixel(x, y);
            int difference = 0;
            for (int shift = 8; shift < 32; shift += 8)
                difference += std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
            if (difference > 24)
                ++changed;
        }
    }
    return double(changed) / (double(a.m_Width) * double(a.m_Height));
}

// Every zoom the log reports, in order: the zoom and its limits.
struct ProgramScriptZoom {
    float m_Zoom;
    float m_Minimum;
    float m_Maximum;
};

std::vector<ProgramScriptZoom> ProgramScriptZooms(const std::string& log)
{
    std::vector<ProgramScriptZoom> zooms;
    const std::string marker = "SceneGame: camera zoom ";
    for (size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1)) {
        ProgramScriptZoom zoom{};
        if (std::sscanf(log.c_str() + at, "SceneGame: camera zoom %f within [%f, %f]", &zoom.m_Zoom, &zoom.m_Minimum,
                        &zoom.m_Maximum) == 3)
            zooms.push_back(zoom);
    }
    return zooms;
}

} // namespace

TEST(ProgramScript, TapDragWheelAndScreenshotsReachTheGameAsAPersonsInputDoes)
{
    zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
    ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
    const std::string dir = zt::MakeTempDir("script-run");
    // The input must reach the lot itself: nothing of the tutorial comes
    // over it on its own, however slowly the steps run.
    ASSERT_TRUE(zt::SeedQuietRunningGame(ZT_PUBLISHED_CONTENT_DIR, dir + "/root")) << "no running game was written";
    // Points of the 1024 x 768 view: the drag and the tap on open lawn, left
    // of and below the house, the wheel over the middle.
    const std::string script = "# the lot, the HUD in place\n"
                               "wait playing\n"
                               "wait log HUD: shown\n"
                               "screenshot " + dir + "/still-1.png\n"
                               "wait frames 3\n"
                               "screenshot " + dir + "/still-2.png\n"
                               "drag 300 500 600 450\n"
                               "screenshot " + dir + "/dragged.png\n"
                               "tap 430 470 on log SceneGame: tap at 410,460\n"
                               "tap 410 460\n"
                               "wait log SceneGame: tap at\n"
                               "wheel 512 384 -3\n"
                               "wait log SceneGame: camera zoom\n"
                               "wheel 512 384 3\n"
                               "wait log SceneGame: camera zoom\n"
                               "screenshot " + dir + "/zoomed.png\n";
    ASSERT_TRUE(zt::WriteFile(dir + "/input.txt", script));
    const std::string command = std::string(ZT_ENGINE_PATH) + " --headless --input-script " + dir +
                                "/input.txt --root " + dir + "/root --property RuckusServerURL=" +
                                services.GetBaseURL() + " --property ZORBDirectorDev=" + services.GetBaseURL() + " > " +
                                dir + "/log.txt 2>&1";
    ASSERT_EQ(zt::RunCommand(command), 0) << zt::ReadFile(dir + "/log.txt");
    const std::string log = zt::ReadFile(dir + "/log.txt");
    EXPECT_NE(log.find("Input: " + dir + "/input.txt done"), std::string::npos) << log;

    // Each screenshot is a frame of the view.
    for (const char* name : {"still-1", "still-2", "dragged", "zoomed"}) {
        SCOPED_TRACE(name);
        qf::m3g::FramePixels frame;
        ASSERT_TRUE(qf::ReadFramePNG((dir + "/" + name + ".png").c_str(), frame));
        EXPECT_EQ(frame.m_Width, 1024);
        EXPECT_EQ(frame.m_Height, 768);
    }

    // The drag moved the whole lot; the people walking between two frames
    // without it move little.
    const double still = ProgramScriptChangedShare(dir + "/still-1.png", dir + "/still-2.png");
    const double dragged = ProgramScriptChangedShare(dir + "/still-2.png", dir + "/dragged.png");
    ASSERT_GE(still, 0.0);
    EXPECT_LT(still, 0.05) << dragged;
    EXPECT_GT(dragged, 0.25) << still;

    // The tap reached the scene at its point; the standing tap followed it
    // once, on its line, and no wait after it missed what it waited for.
    EXPECT_NE(log.find("SceneGame: tap at 410,460 "), std::string::npos) << log;
    const size_t standing = log.find("SceneGame: tap at 430,470 ");
    EXPECT_NE(standing, std::string::npos) << log;
    EXPECT_EQ(log.find("SceneGame: tap at 430,470 ", standing + 1), std::string::npos) << log;
    EXPECT_NE(log.find("Input: standing tap at 430,470 (" + dir + "/input.txt:9)"), std::string::npos) << log;

    // Towards the user the wheel zooms out, away from the user in again,
    // within the camera's limits.
    const std::vector<ProgramScriptZoom> zooms = ProgramScriptZooms(log);
    ASSERT_EQ(zooms.size(), 2u) << log;
    EXPECT_GT(zooms[0].m_Zoom, zooms[1].m_Zoom) << log;
    for (const ProgramScriptZoom& zoom : zooms) {
        EXPECT_GE(zoom.m_Zoom, zoom.m_Minimum) << log;
        EXPECT_LE(zoom.m_Zoom, zoom.m_Maximum) << log;
    }
}

TEST(ProgramScript, AWaitThatCannotComeTrueWithinItsFramesEndsTheRunSoonSayingWhatItWaitedFor)
{
    zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
    ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
    const std::string dir = zt::MakeTempDir("script-bound");
    ASSERT_TRUE(zt::SeedQuietRunningGame(ZT_PUBLISHED_CONTENT_DIR, dir + "/root")) << "no running game was written";
    // As a tap the game ignored leaves a wait for the menu it would open.
    const std::string script = "wait playing\n"
                               "wait idle ZEB_PLAYER_CREATED\n"
                               "wait idle OBJECT_FRIDGE_BASIC\n"
                               "wait within 30 log a line the game never writes\n"
                               "tap 512 384\n";
    ASSERT_TRUE(zt::WriteFile(dir + "/input.txt", script));
    const std::string command = std::string(ZT_ENGINE_PATH) + " --headless --timeout 600 --input-script " + dir +
                                "/input.txt --root " + dir + "/root --property RuckusServerURL=" +
                                services.GetBaseURL() + " --property ZORBDirectorDev=" + services.GetBaseURL() + " > " +
                                dir + "/log.txt 2>&1";
    const int status = zt::RunCommand(command);
    const std::string log = zt::ReadFile(dir + "/log.txt");
    // The bound ended it, not the run's limit, with the script's line.
    EXPECT_EQ(status, 3) << log;
    EXPECT_NE(log.find("Input: not within 30 frames: waiting for log:a line the game never writes (" + dir +
                       "/input.txt:4)"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Input: timed out"), std::string::npos) << log;
    EXPECT_EQ(log.find("SceneGame: tap at 512,384"), std::string::npos) << log;
}
