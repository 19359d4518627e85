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

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

// The share of pixels that differ clearly between two frames of one size,
// over the whole frame or a region of it; -1 when they cannot be compared.
double PlayThroughChangedShare(const qf::m3g::FramePixels& a, const qf::m3g::FramePixels& b, int32_t left = 0,
                               int32_t top = 0, int32_t right = -1, int32_t bottom = -1)
{
    if (a.m_Width != b.m_Width || a.m_Height != b.m_Height || a.m_Width <= 0 || a.m_Height <= 0)
        return -1;
    right = right < 0 ? a.m_Width : std::min(right, a.m_Width);
    bottom = bottom < 0 ? a.m_Height : std::min(bottom, a.m_Height);
    if (left >= right || top >= bottom)
        return -1;
    int64_t changed = 0;
    for (int32_t y = top; y < bottom; ++y) {
        for (int32_t x = left; x < right; ++x) {
            const uint32_t p = a.GetPixel(x, y);
            const uint32_t q = b.GetPixel(x, y);
            int difference = 0;
            for (int shift = 8; shift < 32; shift += 8)
                difference += std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
            if (difference > 24)
                ++changed;
        }
    }
    return double(changed) / (double(right - left) * double(bottom - top));
}

// The level a log line gives after `prefix` ("... with MOTIVE_X at 0.5"),
// the first such line from `from` on; -1 without one.
double PlayThroughLevelAfter(const std::string& log, const std::string& prefix, size_t from)
{
    const size_t at = log.find(prefix, from);
    if (at == std::string::npos)
        return -1;
    return std::strtod(log.c_str() + at + prefix.size(), nullptr);
}

// The numbers each line holding `prefix` gives after it, with where the
// line stands, from `from` to `to`.
std::vector<std::pair<size_t, long>> PlayThroughNumbersAfter(const std::string& log, const std::string& prefix,
                                                            size_t from = 0, size_t to = std::string::npos)
{
    std::vector<std::pair<size_t, long>> numbers;
    for (size_t at = log.find(prefix, from); at != std::string::npos && at < to; at = log.find(prefix, at + 1))
        numbers.emplace_back(at, std::strtol(log.c_str() + at + prefix.size(), nullptr, 10));
    return numbers;
}

constexpr const char* kPlayThroughHUDCoins = "HUD: shown with ";
constexpr const char* kPlayThroughRisingValue = "IconLayer: ";

// The sum of the Zebcoin values that rose from `from` to `to`.
long PlayThroughCoinsRisen(const std::string& log, size_t from, size_t to)
{
    long sum = 0;
    for (const auto& [at, amount] : PlayThroughNumbersAfter(log, kPlayThroughRisingValue, from, to)) {
        const std::string line = log.substr(at, log.find('\n', at) - at);
        if (line.find(" zebcoins rise over ") != std::string::npos)
            sum += amount;
    }
    return sum;
}

// The input player's failure with the lines that led to it, for the head of
// a failure's message: a long run's whole log may be cut in the middle
// where it is shown.
std::string PlayThroughFailure(const std::string& log)
{
    size_t at = std::string::npos;
    for (const char* failure : {"Input: not within ", "Input: timed out ", "Input: the run ended "}) {
        at = log.find(failure);
        if (at != std::string::npos)
            break;
    }
    if (at == std::string::npos)
        return "no failure of the input script in the log\n";
    // Forty lines back, or the log's start.
    size_t from = at;
    for (int lines = 0; lines < 40 && from > 0; ++lines) {
        const size_t previous = log.rfind('\n', from - 1);
        from = previous == std::string::npos ? 0 : previous;
    }
    const size_t end = log.find('\n', at);
    return "the input script failed after:\n" + log.substr(from, end == std::string::npos ? end : end - from + 1) +
           "the whole log:\n";
}

// The network's lines of a run that reached for a server other than the
// dev services at `port`, or reached for one in vain: the services the
// program talks to are all the test's own.
std::vector<std::string> PlayThroughStrayConnections(const std::string& log, uint16_t port)
{
    std::vector<std::string> stray;
    for (size_t at = log.find('\n'), from = 0; from < log.size(); from = at + 1, at = log.find('\n', from)) {
        const std::string line = log.substr(from, at == std::string::npos ? std::string::npos : at - from);
        const size_t connected = line.find("Connected to ");
        const size_t named = line.find(" port ", connected == std::string::npos ? 0 : connected);
        if (line.find("Couldn't connect to server") != std::string::npos ||
            line.find("Failed to connect to ") != std::string::npos ||
            (connected != std::string::npos && named != std::string::npos &&
             std::strtol(line.c_str() + named + 6, nullptr, 10) != long(port)))
            stray.push_back(line);
        if (at == std::string::npos)
            break;
    }
    return stray;
}

} // namespace

TEST(PlayThrough, FirstTenMinutes)
{
    zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
    ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
    const std::string dir = zt::MakeTempDir("play-through");
    // One run of the program on the test's root by a script, its log kept
    // in `logName`. The screenshots' names in the script are relative: they
    // land in the folder the run starts in. Every service the program asks
    // is pointed at the test's dev services, as `./zebtown run` points them:
    // the platform SDK's store would otherwise ask its director at the
    // development default, where nothing (or another run's server) answers.
    const std::string url = services.GetBaseURL();
    const auto play = [&](const std::string& script, const std::string& logName) {
        return zt::RunCommand("cd " + dir + " && " + std::string(ZT_ENGINE_PATH) + " --headless --timeout 900" +
                              " --input-script " + script + " --root " + dir + "/root --property RuckusServerURL=" +
                              url + " --property GameAssetBaseURL=" + url + "/assets/ --property " +
                              "NimboxDevelopmentURL=" + url + " --property ZORBDirectorDev=" + url + " > " + dir +
                              "/" + logName + " 2>&1");
    };
    ASSERT_EQ(play(ZT_PLAY_SCRIPT, "log.txt"), 0)
        << PlayThroughFailure(zt::ReadFile(dir + "/log.txt")) << zt::ReadFile(dir + "/log.txt");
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
        "GoalKeeper: goal GOAL_TUTE_BUY_TOILET started",
        "goal notice of GOAL_TUTE_BUY_TOILET closed by a tap",
        "GoalKeeper: goal GOAL_TUTE_BUY_STEREO started",
        "goal notice of GOAL_TUTE_BUY_STEREO left the screen",
        // The goal bar's tap opens a goal's panel again.
        "Screenshot written to goal-bar.png",
        "NotificationDirector: showing a notice of type 4",
        " closed by a tap",
        // The player's Zeb's own menu; the nap chosen there is walked to and
        // done phase by phase.
        "SceneGame: context menu opened for ZEB_PLAYER_CREATED",
        "Screenshot written to zeb-menu.png",
        "ZebObject: ZEB_PLAYER_CREATED begins PHASE_WALK of ACTION_NAP_BED",
        "ZebObject: ZEB_PLAYER_CREATED begins PHASE_POSTURE_LYING of ACTION_NAP_BED",
        "ZebObject: ZEB_PLAYER_CREATED begins PHASE_LOOPANIM of ACTION_NAP_BED with MOTIVE_ENERGY at",
        "ZebObject: ZEB_PLAYER_CREATED ends PHASE_LOOPANIM of ACTION_NAP_BED with MOTIVE_ENERGY at",
        // The objects' menus: the fridge's meal list, the TV's and the bed's.
        "ContextMenuFactory: pick list of OBJECT_ABSTRACT_MEAL prepared",
        "Screenshot written to meal-list.png",
        "Screenshot written to tv-menu.png",
        "Screenshot written to bed-menu.png",
        // The first goal done as its notice says, paid and shown, and the
        // next one started.
        "GoalKeeper: goal GOAL_TUTE_USE_TOILET completed",
        "goal notice 3 of GOAL_TUTE_USE_TOILET from \"goal_done_set_tutorial\" queued",
        // Its rewards rise over the player's Zeb once the notice has gone.
        "goal notice of GOAL_TUTE_USE_TOILET left the screen",
        "IconLayer: +1 lifepoints rise over ZEB_PLAYER_",
        "Screenshot written to floating.png",
        "GoalKeeper: goal GOAL_TUTE_KICK_TRASHCAN started",
        // An idle's annoyance does the next goal, whose slot the goal of
        // adding a Zeb takes, which opens TOWN.
        "GoalKeeper: goal GOAL_TUTE_KICK_TRASHCAN completed",
        "IconLayer: +5 zebcoins rise over ZEB_PLAYER_",
        "GoalKeeper: goal GOAL_TUTE_ADD_ZEB started",
        "goal notice of GOAL_TUTE_ADD_ZEB left the screen",
        // Build mode, entered from BUILD: a toilet bought and placed does the
        // goal of buying one, and the red cross leaves build mode.
        "SceneGame: state 7 in world mode",
        "Screenshot written to build.png",
        "GoalKeeper: goal GOAL_TUTE_BUY_TOILET completed",
        "goal notice 3 of GOAL_TUTE_BUY_TOILET from \"goal_done_set_tutorial\" queued",
        "Screenshot written to bought.png",
        "goal notice of GOAL_TUTE_BUY_TOILET left the screen",
        "IconLayer: +15 xp rise over ZEB_PLAYER_",
        "GoalKeeper: goal GOAL_TUTE_BUY_BED started",
        // The floor lamp on sale among the specials does the goal of buying
        // one; its rewards rise in build mode.
        "Screenshot written to specials.png",
        "GoalKeeper: goal GOAL_TUTE_BUY_STEREO completed",
        "goal notice of GOAL_TUTE_BUY_STEREO left the screen",
        "IconLayer: +10 zebcoins rise over ZEB_PLAYER_",
        "GoalKeeper: goal GOAL_TUTE_BUILD_WORK started",
        "SceneGame: state 6 in world mode 0",
        "Screenshot written to built.png",
        // TOWN: the town map, the house lot's dialog, and HOME back to the
        // lot.
        "SceneGame: state 6 in world mode 2",
        "Screenshot written to town.png",
        "NotificationDirector: showing a notice of type 6",
        "Screenshot written to houses.png",
        "SceneGame: state 6 in world mode 0",
        // ZEB: the editor, left by Escape and yes.
        "MAZLayer: the main panel takes taps",
        "Screenshot written to editor.png",
        "MessageBox: showing \"STRING_INFORMATION\"",
        "MAZLayer: left; the game loads again",
        "HUD: shown",
        // The pause menu, resumed by Escape, and the store, left.
        "PauseMenuLayer: the page takes taps",
        "Screenshot written to pause.png",
        "PauseMenuLayer: closed; the game plays on",
        // Its RESUME, and its pages, each left by its BACK or by Escape.
        "PauseMenuLayer: closed; the game plays on",
        "Screenshot written to options.png",
        "Screenshot written to information.png",
        "Screenshot written to help.png",
        "Screenshot written to help-back.png",
        "Screenshot written to pause-back.png",
        "PauseMenuLayer: closed; the game plays on",
        "PauseMenuLayer: a page comes in",
        "PauseMenuLayer: closed; the game plays on",
        // The store again from the Zebcoins' and lifestyle points' counters.
        "PauseMenuLayer: a page comes in",
        "PauseMenuLayer: closed; the game plays on",
        "PauseMenuLayer: a page comes in",
        "PauseMenuLayer: closed; the game plays on",
        // The counters' dialogs and the friends' notice.
        "NotificationDirector: showing a notice of type 12",
        "Screenshot written to town-value.png",
        "NotificationDirector: showing a notice of type 13",
        "Screenshot written to zeb-count.png",
        "NotificationDirector: showing a notice of type 19",
        "Screenshot written to friends.png",
        // The photo button's picture, kept in the album, and its dialog
        // left by its BACK; the "+" and the "-" in its place.
        "NotificationDirector: showing a notice of type 17",
        "Photo album: saved ",
        "Screenshot written to photo.png",
        "NotificationDirector: the notice of type 17 has gone",
        "Screenshot written to magnified.png",
        "Screenshot written to demagnified.png",
        // The camera zoomed, panned and turned to the player's Zeb.
        "Screenshot written to zoomed.png",
        "Screenshot written to pinched.png",
        "Screenshot written to panned.png",
        "SceneGame: context menu opened for ZEB_PLAYER_CREATED",
        "Screenshot written to tapped.png",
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
    // Every request went to the test's own services, and each was answered.
    EXPECT_EQ(PlayThroughStrayConnections(log, services.GetPort()), std::vector<std::string>());
    // No tap on a HUD button or counter, nor on a page of the pause menu,
    // reached the world under it.
    for (const char* hud : {"989,682", "990,734", "990,630", "942,686", "834,733", "341,18", "415,18", "377,43",
                            "170,657", "193,18", "267,18", "512,236", "512,290", "512,344", "512,398",
                            "312,586", "996,60", "996,108", "402,505"}) {
        SCOPED_TRACE(hud);
        EXPECT_EQ(log.find(std::string("SceneGame: tap at ") + hud + " "), std::string::npos);
    }
    // The taps on the player's Zeb after the camera was zoomed and panned
    // found it in the middle of the view each time: focusing on it never
    // carried the lot away.
    const std::string stands = "Input: ZEB_PLAYER_CREATED stands at ";
    int focused = 0;
    for (size_t place = log.find(stands, log.find("Screenshot written to panned.png")); place != std::string::npos;
         place = log.find(stands, place + 1)) {
        float x = -1;
        float y = -1;
        ASSERT_EQ(std::sscanf(log.c_str() + place + stands.size(), "%f,%f", &x, &y), 2);
        EXPECT_GT(x, 0.1f * 1024);
        EXPECT_LT(x, 0.9f * 1024);
        EXPECT_GT(y, 0.1f * 768);
        EXPECT_LT(y, 0.9f * 768);
        ++focused;
    }
    EXPECT_EQ(focused, 3);
    // The nap served the need it names.
    const std::string nap = "ZebObject: ZEB_PLAYER_CREATED ";
    const size_t napped = log.find(nap + "begins PHASE_WALK of ACTION_NAP_BED");
    const double rested = PlayThroughLevelAfter(log, nap + "begins PHASE_LOOPANIM of ACTION_NAP_BED with MOTIVE_ENERGY at ", napped);
    const double restedAfter = PlayThroughLevelAfter(log, nap + "ends PHASE_LOOPANIM of ACTION_NAP_BED with MOTIVE_ENERGY at ", napped);
    EXPECT_GE(rested, 0.0);
    EXPECT_GT(restedAfter, rested);

    // Each screen pictured is drawn: many colours where it shows.
    struct Shot {
        const char* m_Name;
        size_t m_MinimumColours;
    };
    const Shot shots[] = {
        {"splash.png", 8},  {"intro.png", 40},    {"creation.png", 40},   {"loading.png", 8},
        {"lot.png", 40},    {"notice.png", 40},   {"goal-bar.png", 40},   {"goal-panel.png", 40},
        {"zeb-menu.png", 40}, {"meal-list.png", 40}, {"tv-menu.png", 40}, {"bed-menu.png", 40},
        {"toilet-menu.png", 40}, {"goal-done.png", 40}, {"floating.png", 40}, {"rewarded.png", 40},
        {"build.png", 40},    {"bathroom.png", 40}, {"placing.png", 40},  {"bought.png", 40},
        {"specials.png", 40}, {"lamp.png", 40},     {"built.png", 40},
        {"town.png", 20},     {"houses.png", 20},   {"editor.png", 40},   {"pause.png", 20},
        {"town-value.png", 20}, {"zeb-count.png", 20}, {"friends.png", 8}, {"camera.png", 40},
        {"zoomed.png", 40},   {"panned.png", 40},   {"tapped.png", 40},
        {"options.png", 20},  {"information.png", 20}, {"help.png", 20}, {"help-back.png", 20},
        {"pause-back.png", 20}, {"pinched.png", 40},  {"photo.png", 40},      {"unmagnified.png", 40},
        {"magnified.png", 40},  {"demagnified.png", 40},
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
    const Change changes[] = {{"notice.png", "goal-bar.png"}, {"goal-bar.png", "goal-panel.png"},
                              {"rewarded.png", "build.png"}, {"bathroom.png", "placing.png"},
                              {"placing.png", "bought.png"}, {"bought.png", "built.png"},
                              {"built.png", "town.png"},     {"town.png", "houses.png"},
                              {"camera.png", "zoomed.png"},  {"camera.png", "panned.png"},
                              {"camera.png", "pinched.png"}, {"unmagnified.png", "magnified.png"},
                              {"magnified.png", "demagnified.png"}};
    for (const Change& change : changes) {
        SCOPED_TRACE(std::string(change.m_Before) + " to " + change.m_After);
        qf::m3g::FramePixels before;
        qf::m3g::FramePixels after;
        ASSERT_TRUE(qf::ReadFramePNG((dir + "/" + change.m_Before).c_str(), before));
        ASSERT_TRUE(qf::ReadFramePNG((dir + "/" + change.m_After).c_str(), after));
        EXPECT_GT(PlayThroughChangedShare(before, after), 0.2);
    }
    // Within the pause menu's panel, each page shows its own buttons, and a
    // back leads to the page it names: the information page again from the
    // help, the first page again from the information.
    struct Page {
        const char* m_Shot;
        const char* m_Other;
        bool m_Same;
    };
    const Page pages[] = {{"pause.png", "options.png", false},      {"options.png", "information.png", false},
                          {"information.png", "help.png", false},   {"information.png", "help-back.png", true},
                          {"pause.png", "pause-back.png", true}};
    for (const Page& page : pages) {
        SCOPED_TRACE(std::string(page.m_Shot) + " and " + page.m_Other);
        qf::m3g::FramePixels shot;
        qf::m3g::FramePixels other;
        ASSERT_TRUE(qf::ReadFramePNG((dir + "/" + page.m_Shot).c_str(), shot));
        ASSERT_TRUE(qf::ReadFramePNG((dir + "/" + page.m_Other).c_str(), other));
        const double share = PlayThroughChangedShare(shot, other, 212, 144, 812, 624);
        if (page.m_Same)
            EXPECT_LT(share, 0.02);
        else
            EXPECT_GT(share, 0.02);
    }
    // The wheel's three notches zoom as a pinch that spreads its fingers as
    // far: the two views are much closer to each other than to the one
    // before either zoom.
    {
        qf::m3g::FramePixels before;
        qf::m3g::FramePixels wheeled;
        qf::m3g::FramePixels pinched;
        ASSERT_TRUE(qf::ReadFramePNG((dir + "/camera.png").c_str(), before));
        ASSERT_TRUE(qf::ReadFramePNG((dir + "/zoomed.png").c_str(), wheeled));
        ASSERT_TRUE(qf::ReadFramePNG((dir + "/pinched.png").c_str(), pinched));
        EXPECT_LT(PlayThroughChangedShare(wheeled, pinched), PlayThroughChangedShare(before, wheeled) / 2);
    }
    // The "+" gives way to the "-" once the camera has zoomed in, and comes
    // back once it has zoomed out again.
    {
        qf::m3g::FramePixels out;
        qf::m3g::FramePixels in;
        qf::m3g::FramePixels back;
        ASSERT_TRUE(qf::ReadFramePNG((dir + "/unmagnified.png").c_str(), out));
        ASSERT_TRUE(qf::ReadFramePNG((dir + "/magnified.png").c_str(), in));
        ASSERT_TRUE(qf::ReadFramePNG((dir + "/demagnified.png").c_str(), back));
        EXPECT_GT(PlayThroughChangedShare(out, in, 986, 98, 1006, 118), 0.02);
        EXPECT_LT(PlayThroughChangedShare(out, back, 986, 98, 1006, 118), 0.02);
    }
    // The lifestyle point the first goal paid is counted in the HUD's
    // counter at the top.
    qf::m3g::FramePixels unpaid;
    qf::m3g::FramePixels paid;
    ASSERT_TRUE(qf::ReadFramePNG((dir + "/goal-bar.png").c_str(), unpaid));
    ASSERT_TRUE(qf::ReadFramePNG((dir + "/rewarded.png").c_str(), paid));
    EXPECT_GT(PlayThroughChangedShare(unpaid, paid, 232, 6, 302, 30), 0.02);
    // The toilet's price is taken from the Zebcoins the HUD counts.
    qf::m3g::FramePixels bought;
    ASSERT_TRUE(qf::ReadFramePNG((dir + "/built.png").c_str(), bought));
    EXPECT_GT(PlayThroughChangedShare(paid, bought, 158, 6, 228, 30), 0.02);
    // What build mode charged is what rose as floating values there: the
    // HUD's count after it is the count before, less the prices, plus the
    // goals' rewards.
    const size_t entered = log.find("SceneGame: state 7 in world mode");
    const size_t left = log.find("SceneGame: state 6 in world mode 0", entered);
    ASSERT_NE(left, std::string::npos);
    const auto before = PlayThroughNumbersAfter(log, kPlayThroughHUDCoins, 0, entered);
    const auto after = PlayThroughNumbersAfter(log, kPlayThroughHUDCoins, left);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(before.front().second, 500);
    EXPECT_NE(log.find("IconLayer: -200 zebcoins rise over", entered), std::string::npos);
    EXPECT_NE(log.find("IconLayer: -60 zebcoins rise over", entered), std::string::npos);
    EXPECT_EQ(after.front().second,
              before.back().second + PlayThroughCoinsRisen(log, before.back().first, after.front().first));
    EXPECT_LT(after.front().second, before.back().second - 200);

    // A restart on the same root resumes that game: the toilet bought is
    // still on the lot beside the one it had.
    ASSERT_EQ(play(ZT_RESUME_SCRIPT, "resumed.txt"), 0)
        << PlayThroughFailure(zt::ReadFile(dir + "/resumed.txt")) << zt::ReadFile(dir + "/resumed.txt");
    const std::string resumed = zt::ReadFile(dir + "/resumed.txt");
    EXPECT_NE(resumed.find(std::string("Input: ") + ZT_RESUME_SCRIPT + " done"), std::string::npos) << resumed;
    EXPECT_EQ(PlayThroughStrayConnections(resumed, services.GetPort()), std::vector<std::string>());
    EXPECT_EQ(resumed.find("SaveGame: the new game's main-goal order"), std::string::npos) << resumed;
    // The resumed game's goal bar opens the goal it named before, and its
    // pause menu opens and closes.
    for (const char* step : {"goal notice of GOAL_TUTE_ADD_ZEB takes taps", "Screenshot written to resumed-goal.png",
                             "PauseMenuLayer: the page takes taps", "Screenshot written to resumed-pause.png",
                             "PauseMenuLayer: closed; the game plays on"})
        EXPECT_NE(resumed.find(step), std::string::npos) << step;
    for (const char* name : {"resumed.png", "resumed-goal.png", "resumed-pause.png"}) {
        SCOPED_TRACE(name);
        qf::m3g::FramePixels frame;
        ASSERT_TRUE(qf::ReadFramePNG((dir + "/" + name).c_str(), frame));
        EXPECT_GE(PlayThroughColours(frame, 0, 0, frame.m_Width, frame.m_Height), 20u);
    }
    // What was paid stays paid: the resumed game counts the Zebcoins the
    // first run ended with.
    const auto ended = PlayThroughNumbersAfter(log, kPlayThroughHUDCoins);
    const auto back = PlayThroughNumbersAfter(resumed, kPlayThroughHUDCoins);
    ASSERT_FALSE(back.empty()) << resumed;
    EXPECT_EQ(back.front().second, ended.back().second);
    // The tutorial goes on where it was: the goals done stay done, the ones
    // offered are offered again.
    for (const char* goal : {"GOAL_TUTE_ADD_ZEB", "GOAL_TUTE_BUY_BED", "GOAL_TUTE_BUILD_WORK"}) {
        SCOPED_TRACE(goal);
        EXPECT_NE(resumed.find(std::string("GoalKeeper: goal ") + goal + " is active"), std::string::npos);
    }
    for (const char* goal :
         {"GOAL_TUTE_USE_TOILET", "GOAL_TUTE_BUY_TOILET", "GOAL_TUTE_KICK_TRASHCAN", "GOAL_TUTE_BUY_STEREO"}) {
        SCOPED_TRACE(goal);
        EXPECT_EQ(resumed.find(std::string("GoalKeeper: goal ") + goal + " is active"), std::string::npos);
        EXPECT_EQ(resumed.find(std::string("GoalKeeper: goal ") + goal + " started"), std::string::npos);
    }
}
