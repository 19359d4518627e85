// The program started as a player starts it, headless over the published
// content until the state each test checks, each run with its own root: the
// loading screen stays for its minimum, the loading opens the game (a running
// one, or on a fresh root the new game) and hands over to the layer host;
// with its own dev services the back-end's time arrives and the running
// game's frame is the lot's with the HUD slid in, without a back-end the
// retry dialog comes up.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "SeededSave.h"
#include "TestSupport.h"
#include "platform/linux/host/FramePNG.h"
#include "qf/renderer/FramePixels.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A line the program printed and when the test read it, in seconds since
// the program was started. The program's log goes unbuffered to its error
// stream, so a line is read as soon as it is written.
struct ProgramStartLine {
    std::string m_Text;
    double m_Seconds;
};

struct ProgramStartRun {
    int m_Status = -1;
    std::vector<ProgramStartLine> m_Lines;
    std::string m_Screenshot;

    // When the first line holding `text` was read; none when no line does.
    std::optional<double> Find(const std::string& text) const
    {
        for (const ProgramStartLine& line : m_Lines) {
            if (line.m_Text.find(text) != std::string::npos)
                return line.m_Seconds;
        }
        return std::nullopt;
    }
    std::string Log() const
    {
        std::string all;
        for (const ProgramStartLine& line : m_Lines)
            all += std::to_string(line.m_Seconds).substr(0, 6) + "  " + line.m_Text;
        return all;
    }
};

// A time zone in which the run falls in the early afternoon, whatever the hour:
// the lot is tinted by the time of day, and at night its grass is nearly
// black, too dark to tell from the sky's or a dialog's colours.
std::string ProgramStartAfternoonZone()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    const int east = 14 - utc.tm_hour;
    // The "Etc" zones count the other way: Etc/GMT-3 is three hours east.
    return east >= 0 ? "Etc/GMT-" + std::to_string(east) : "Etc/GMT+" + std::to_string(-east);
}

// The lot plays, its back-end's time known, and the HUD has slid in over it.
const std::vector<std::string> kProgramStartLotWithHUD = {"--until", "playing", "--until", "'log:HUD: shown'"};

// What the run's root holds: nothing (a new game, which begins with the
// town-map intro), or the game the first Zeb's accept left, which opens on
// the lot.
enum class ProgramStartRoot { kFresh, kRunningGame };

// Runs the engine headless with `properties` (each "KEY=VALUE") until what
// `waits` (its options) names, with its own fresh root and a screenshot of
// its last frame; on the machine's own device, or on the model `device`
// names; in the early afternoon of its own time zone.
ProgramStartRun RunProgramStart(const char* hint, const std::vector<std::string>& properties,
                                const std::vector<std::string>& waits, ProgramStartRoot root,
                                const char* device = nullptr)
{
    ProgramStartRun run;
    const std::string dir = zt::MakeTempDir(hint);
    if (root == ProgramStartRoot::kRunningGame && !zt::SeedRunningGame(ZT_PUBLISHED_CONTENT_DIR, dir + "/root"))
        return run;
    run.m_Screenshot = dir + "/last.png";
    std::string command = "TZ=" + ProgramStartAfternoonZone() + " " + std::string(ZT_ENGINE_PATH) +
                          " --headless --screenshot " + run.m_Screenshot + " --root " + dir + "/root";
    for (const std::string& wait : waits)
        command += " " + wait;
    for (const std::string& property : properties)
        command += " --property '" + property + "'";
    if (device)
        command += std::string(" --device ") + device;
    command += " 2>&1";
    const auto start = std::chrono::steady_clock::now();
    FILE* output = popen(command.c_str(), "r");
    if (!output)
        return run;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, output)) {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        run.m_Lines.push_back({buffer, elapsed.count()});
    }
    const int status = pclose(output);
    run.m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Dev services whose request log (their error stream) goes to a file, so a
// test can read which requests reached them.
class ProgramStartServices {
public:
    explicit ProgramStartServices(const std::string& logPath) : m_LogPath(logPath)
    {
        // The services inherit the error stream at their start: it points at
        // the file only for that moment.
        const int saved = dup(2);
        const int file = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (saved >= 0 && file >= 0)
            dup2(file, 2);
        m_Process.emplace(ZDEVSERVICES_BINARY);
        if (saved >= 0) {
            dup2(saved, 2);
            close(saved);
        }
        if (file >= 0)
            close(file);
    }

    const zt::DevServicesProcess& Get() const { return *m_Process; }
    // Stops the services and returns what they logged.
    std::string StopAndReadLog()
    {
        m_Process->Stop();
        return zt::ReadFile(m_LogPath);
    }

private:
    std::string m_LogPath;
    std::optional<zt::DevServicesProcess> m_Process;
};

// The loading screen's first and last moments, in the program's own words;
// the seconds it counted as shown are read from the closing line.
void ExpectLoadingScreenHandedOver(const ProgramStartRun& run)
{
    const std::string log = run.Log();
    EXPECT_TRUE(run.Find("Loading screen shown")) << log;
    EXPECT_TRUE(run.Find("AppEngine: save game of slot 1 ready")) << log;
    const std::string closing = "Loading screen closed after ";
    for (const ProgramStartLine& line : run.m_Lines) {
        const size_t at = line.m_Text.find(closing);
        if (at == std::string::npos)
            continue;
        EXPECT_GE(std::atof(line.m_Text.c_str() + at + closing.size()), 3.0) << log;
        // Counted in frame time, which must follow the wall clock: frames
        // drawn faster than they really complete would end it early. It
        // follows the launch splash's three seconds of wall time; the times
        // are those at which the test read each line, which a busy machine
        // can put off but never bring forward, so only the time since the
        // start bounds the closing from below.
        EXPECT_TRUE(run.Find("Splash screen hidden")) << log;
        EXPECT_GE(line.m_Seconds, 3.0 + 2.5) << log;
        EXPECT_NE(line.m_Text.find("the layer host is in the layer stack"), std::string::npos) << log;
        return;
    }
    ADD_FAILURE() << "the loading screen never closed\n" << log;
}

// The middle of the frame, where the time's dialogs stand.
uint32_t ProgramStartCentre(const qf::m3g::FramePixels& frame)
{
    return frame.GetPixel(frame.m_Width / 2, frame.m_Height / 2);
}

// Green pixels just below the middle, where the retry dialog's button is.
int ProgramStartGreenPixels(const qf::m3g::FramePixels& frame)
{
    int green = 0;
    for (int32_t y = frame.m_Height / 2 + 20; y < frame.m_Height / 2 + 80; ++y) {
        for (int32_t x = frame.m_Width / 2 - 80; x < frame.m_Width / 2 + 80; ++x) {
            const uint32_t pixel = frame.GetPixel(x, y);
            const uint32_t r = pixel >> 24, g = (pixel >> 16) & 0xFF, b = (pixel >> 8) & 0xFF;
            if (g > 0x90 && g > r + 0x30 && g > b + 0x30)
                ++green;
        }
    }
    return green;
}

} // namespace

TEST(ProgramStart, WithItsBackEndTheTimeArrivesAndTheLayerHostTakesOver)
{
    const std::string dir = zt::MakeTempDir("services");
    ProgramStartServices services(dir + "/services.txt");
    ASSERT_FALSE(services.Get().GetAddress().empty()) << "the dev services did not start";

    const ProgramStartRun run =
        RunProgramStart("synced",
                        {"RuckusServerURL=" + services.Get().GetBaseURL(),
                         "ZORBDirectorDev=" + services.Get().GetBaseURL()},
                        kProgramStartLotWithHUD, ProgramStartRoot::kRunningGame);
    const std::string servicesLog = services.StopAndReadLog();
    const std::string log = run.Log();
    // It ends by itself once what it waited for has come.
    EXPECT_EQ(run.m_Status, 0) << log;
    EXPECT_TRUE(run.Find("Input: --until done")) << log;

    // The back-end's time was asked for, through the property, and given.
    EXPECT_NE(servicesLog.find("GET /rux/time -> 200"), std::string::npos) << servicesLog;
    EXPECT_TRUE(run.Find("Time: synchronised with the back-end")) << log;
    // The running game was loaded, not a new one made.
    EXPECT_TRUE(run.Find("AppEngine: save game of slot 1 ready")) << log;
    EXPECT_FALSE(run.Find("SaveGame: the new game's main-goal order")) << log;
    ExpectLoadingScreenHandedOver(run);

    // The game scene plays the player's lot, with no dialog over it: its
    // grass in the middle of the frame, green above all in the afternoon
    // light the run is given (the lot is tinted by the time of day), the
    // home's sky colour (0xFF9CC8E8 in the template) in the left corners.
    // Frames read as RGBA.
    EXPECT_TRUE(run.Find("SceneGame: state 6 in world mode 0")) << log;
    qf::m3g::FramePixels frame;
    ASSERT_TRUE(qf::ReadFramePNG(run.m_Screenshot.c_str(), frame)) << log;
    EXPECT_GT(frame.m_Width, frame.m_Height);
    const uint32_t centre = ProgramStartCentre(frame);
    const uint32_t r = centre >> 24, g = (centre >> 16) & 0xFF, b = (centre >> 8) & 0xFF;
    EXPECT_GT(2 * g, 3 * r) << std::hex << centre << "\n" << log;
    EXPECT_GT(2 * g, 3 * b) << std::hex << centre << "\n" << log;
    constexpr uint32_t kSkyRGBA = 0x9CC8E8FFu;
    EXPECT_EQ(frame.GetPixel(0, 0), kSkyRGBA);
    EXPECT_EQ(frame.GetPixel(0, frame.m_Height - 1), kSkyRGBA);

    // The HUD has slid in over the lot ("hud_maingame"'s colours, which the
    // time of day does not tint): the status panel's gold edge at the bottom
    // left (where its strip sits at home, or on a visit), the Zebcoin
    // counter's gold icon at the top and the radial menu's grey town button
    // in the bottom right corner (at home the menu offers the town, not home).
    constexpr uint32_t kPanelEdgeRGBA = 0xECC460FFu;
    const uint32_t atHome = frame.GetPixel(10, frame.m_Height - 121);
    const uint32_t visiting = frame.GetPixel(10, frame.m_Height - 27);
    EXPECT_TRUE(atHome == kPanelEdgeRGBA || visiting == kPanelEdgeRGBA) << std::hex << atHome << " " << visiting;
    EXPECT_EQ(frame.GetPixel(162, 12), 0xF6C846FFu) << "the Zebcoin counter";
    EXPECT_EQ(frame.GetPixel(frame.m_Width - 30, frame.m_Height - 30), 0x787882FFu) << "the radial menu";
}

TEST(ProgramStart, OnAPhoneTheHUDSlidesInOverTheLotAtThePhonesSize)
{
    const std::string dir = zt::MakeTempDir("services");
    ProgramStartServices services(dir + "/services.txt");
    ASSERT_FALSE(services.Get().GetAddress().empty()) << "the dev services did not start";

    const ProgramStartRun run = RunProgramStart("phone",
                                                {"RuckusServerURL=" + services.Get().GetBaseURL(),
                                                 "ZORBDirectorDev=" + services.Get().GetBaseURL()},
                                                kProgramStartLotWithHUD, ProgramStartRoot::kRunningGame, "iPhone4,1");
    services.StopAndReadLog();
    const std::string log = run.Log();
    EXPECT_EQ(run.m_Status, 0) << log;
    EXPECT_TRUE(run.Find("Platform::device type iPhone4,1")) << log;
    EXPECT_TRUE(run.Find("SceneGame: state 6 in world mode 0")) << log;
    // The phone's screen on its side, with the HUD over the lot: the
    // Zebcoin counter's gold icon at the top (placed from the top left as on
    // a tablet) and the radial menu's grey town button in the bottom right
    // corner.
    qf::m3g::FramePixels frame;
    ASSERT_TRUE(qf::ReadFramePNG(run.m_Screenshot.c_str(), frame)) << log;
    EXPECT_EQ(frame.m_Width, 480);
    EXPECT_EQ(frame.m_Height, 320);
    EXPECT_EQ(frame.GetPixel(162, 12), 0xF6C846FFu) << "the Zebcoin counter";
    // The phone's town button is smaller: its label reaches the tablet's
    // probe, so the probe sits nearer the corner.
    EXPECT_EQ(frame.GetPixel(frame.m_Width - 20, frame.m_Height - 20), 0x787882FFu) << "the radial menu";
}

TEST(ProgramStart, WithoutABackEndTheRetryDialogComesUp)
{
    // No back-end address: the back-end client asks the platform SDK for one
    // twelve times, a second apart, then the time request is cancelled and
    // the game waits for the player's retry. The lot begins to play
    // long before that (the fade that lifts as it begins to play settles
    // within the twelve seconds), so the last frame is two after the
    // failure's.
    const std::string dir = zt::MakeTempDir("unsynced-script");
    ASSERT_TRUE(zt::WriteFile(dir + "/retry.txt", "wait log Time: the back-end's time did not come\nwait frames 2\n"));
    // Nor a director that answers (a port nothing listens on), so no dev
    // services another run left on the default port hand it one.
    const ProgramStartRun run = RunProgramStart("unsynced", {"ZORBDirectorDev=http://127.0.0.1:9"},
                                                {"--input-script", dir + "/retry.txt"}, ProgramStartRoot::kFresh);
    const std::string log = run.Log();
    EXPECT_EQ(run.m_Status, 0) << log;
    EXPECT_TRUE(run.Find("SaveGame: the new game's main-goal order")) << log;
    ExpectLoadingScreenHandedOver(run);
    EXPECT_TRUE(run.Find("Time: the back-end's time did not come")) << log;
    EXPECT_FALSE(run.Find("Time: synchronised")) << log;
    // The retry dialog, not the waiting one: its green button stands below
    // the middle of the frame.
    qf::m3g::FramePixels frame;
    ASSERT_TRUE(qf::ReadFramePNG(run.m_Screenshot.c_str(), frame)) << log;
    EXPECT_GT(ProgramStartGreenPixels(frame), 500) << log;
}
