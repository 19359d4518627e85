// A new player's first minutes, played by the program itself: the engine
// run headless from a fresh root with its own dev services, driven by the
// input script that a person can also run by hand (`./zebtown run
// --input-script src/tests/FirstTenMinutes.txt`). The script holds the
// taps and the waits for states; this test checks what the log says
// happened, in order, and that each screenshot shows a screen rather than
// a flat or empty frame.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "TestSupport.h"
#include "platform/linux/host/FramePNG.h"
#include "qf/renderer/FramePixels.h"

#include <cstdint>
#include <set>
#include <string>

namespace {

// How many distinct colours (to a coarse step) a region of a frame holds:
// a screen drawn there has many, a cleared or covered one a handful.
size_t PlayThroughColours(const qf::m3g::FramePixels& frame, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    std::set<uint32_t> colours;
    for (int32_t y = top; y < bottom && y < frame.m_Height; y += 2)
        for (int32_t x = left; x < right && x < frame.m_Width; x += 2)
            colours.insert((frame.GetPixel(x, y) >> 8) & 0xF0F0F0u);
    return colours.size();
}

// The share of pixels that differ clearly between two frames of one size;
// -1 when they cannot be compared.
double PlayThroughChangedShare(const qf::m3g::FramePixels& a, const qf::m3g::FramePixels& b)
{
    if (a.m_Width != b.m_Width || a.m_Height != b.m_Height || a.m_Width <= 0 || a.m_Height <= 0)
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

} // namespace

TEST(PlayThrough, FirstTenMinutes)
{
    zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
    ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
    const std::string dir = zt::MakeTempDir("play-through");
    // The screenshots' names in the script are relative: they land in the
    // folder the run starts in.
    const std::string command = "cd " + dir + " && " + std::string(ZT_ENGINE_PATH) + " --headless --timeout 900" +
                                " --input-script " + ZT_PLAY_SCRIPT + " --root " + dir + "/root --property " +
                                "RuckusServerURL=" + services.GetBaseURL() + " > " + dir + "/log.txt 2>&1";
    ASSERT_EQ(zt::RunCommand(command), 0) << zt::ReadFile(dir + "/log.txt");
    const std::string log = zt::ReadFile(dir + "/log.txt");
    EXPECT_NE(log.find(std::string("Input: ") + ZT_PLAY_SCRIPT + " done"), std::string::npos) << log;

    // What the player did and saw, in the order it happened.
    const char* const steps[] = {
        // The town-map intro of a new game, its first Zeb made and the lot
        // loaded behind the loading screen.
        "SceneGame: the town-map intro waits for a tap",
        "MAZLayer: the main panel takes taps",
        "Loading screen shown",
        "Loading screen closed",
        "HUD: shown",
        // The first tutorial goal's notice, closed by a tap.
        "GoalKeeper: goal GOAL_TUTE_USE_TOILET started",
        "goal notice of GOAL_TUTE_USE_TOILET shown",
        "goal notice of GOAL_TUTE_USE_TOILET closed by a tap",
        "goal notice of GOAL_TUTE_USE_TOILET left the screen",
        "GoalKeeper: goal GOAL_TUTE_KICK_TRASHCAN started",
        "goal notice of GOAL_TUTE_KICK_TRASHCAN closed by a tap",
        "GoalKeeper: goal GOAL_TUTE_BUY_STEREO started",
        "goal notice of GOAL_TUTE_BUY_STEREO left the screen",
        // The goal bar's tap opens a goal's panel again.
        "Screenshot written to goal-bar.png",
        "NotificationDirector: showing a notice of type 4",
        " closed by a tap",
    };
    size_t at = 0;
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        const size_t found = log.find(step, at);
        ASSERT_NE(found, std::string::npos) << log.substr(at);
        at = found;
    }
    // Nothing the run met was a fault the program knew of.
    EXPECT_EQ(log.find("Input: timed out"), std::string::npos) << log;

    // Each screen pictured is drawn: many colours where it shows.
    struct Shot {
        const char* m_Name;
        size_t m_MinimumColours;
    };
    const Shot shots[] = {
        {"splash.png", 8},  {"intro.png", 40},    {"creation.png", 40},   {"loading.png", 8},
        {"lot.png", 40},    {"notice.png", 40},   {"goal-bar.png", 40},   {"goal-panel.png", 40},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.m_Name);
        qf::m3g::FramePixels frame;
        ASSERT_TRUE(qf::ReadFramePNG((dir + "/" + shot.m_Name).c_str(), frame));
        EXPECT_EQ(frame.m_Width, 1024);
        EXPECT_EQ(frame.m_Height, 768);
        EXPECT_GE(PlayThroughColours(frame, 0, 0, frame.m_Width, frame.m_Height), shot.m_MinimumColours);
    }
    // A notice or panel covers much of the lot, and is gone once closed.
    struct Change {
        const char* m_Before;
        const char* m_After;
    };
    const Change changes[] = {{"notice.png", "goal-bar.png"}, {"goal-bar.png", "goal-panel.png"}};
    for (const Change& change : changes) {
        SCOPED_TRACE(std::string(change.m_Before) + " to " + change.m_After);
        qf::m3g::FramePixels before;
        qf::m3g::FramePixels after;
        ASSERT_TRUE(qf::ReadFramePNG((dir + "/" + change.m_Before).c_str(), before));
        ASSERT_TRUE(qf::ReadFramePNG((dir + "/" + change.m_After).c_str(), after));
        EXPECT_GT(PlayThroughChangedShare(before, after), 0.2);
    }
}
