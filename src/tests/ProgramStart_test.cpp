// The program started as a player starts it, headless for a few seconds over
// the published content, each run with its own root: with its own dev
// services it shows the loading screen, takes the back-end's time and ends in
// the game layer host; without a back-end it ends in the retry dialog.
#include <gtest/gtest.h>

#include "DevServicesProcess.h"
#include "TestSupport.h"
#include "platform/linux/host/FramePNG.h"
#include "qf/renderer/FramePixels.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Wall time of each run: the loading screen's three seconds and the rest of
// the start-up fit in it even on a slow, shared machine.
constexpr const char* kProgramStartSeconds = "8";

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

// Runs the engine headless for kProgramStartSeconds with `properties` (each
// "KEY=VALUE"), its own fresh root and a screenshot of its last frame.
ProgramStartRun RunProgramStart(const char* hint, const std::vector<std::string>& properties)
{
    ProgramStartRun run;
    const std::string dir = zt::MakeTempDir(hint);
    run.m_Screenshot = dir + "/last.png";
    std::string command = std::string(ZT_ENGINE_PATH) + " --headless --seconds " + kProgramStartSeconds +
                          " --screenshot " + run.m_Screenshot + " --root " + dir + "/root";
    for (const std::string& property : properties)
        command += " --property '" + property + "'";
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

// How many pixels of the frames' middle halves differ; both frames must have
// the same size.
int64_t CountDifferentMiddlePixels(const qf::m3g::FramePixels& a, const qf::m3g::FramePixels& b)
{
    int64_t different = 0;
    for (int32_t y = a.m_Height / 4; y < a.m_Height * 3 / 4; ++y) {
        for (int32_t x = a.m_Width / 4; x < a.m_Width * 3 / 4; ++x)
            different += a.GetPixel(x, y) != b.GetPixel(x, y) ? 1 : 0;
    }
    return different;
}

} // namespace

// Both runs in one test: the retry dialog's picture is told apart from the
// game's by comparing the two last frames.
TEST(ProgramStart, WithItsBackEndTheGameStartsAndWithoutOneTheRetryDialogStays)
{
    const std::string dir = zt::MakeTempDir("services");
    ProgramStartServices services(dir + "/services.txt");
    ASSERT_FALSE(services.Get().GetAddress().empty()) << "the dev services did not start";

    const ProgramStartRun synced = RunProgramStart("synced", {"RuckusServerURL=" + services.Get().GetBaseURL()});
    const std::string servicesLog = services.StopAndReadLog();
    const std::string log = synced.Log();
    EXPECT_EQ(synced.m_Status, 0) << log;

    // The back-end's time was asked for and given.
    EXPECT_NE(servicesLog.find("GET /rux/time -> 200"), std::string::npos) << servicesLog;

    // A fresh root: the first slot holds the new game.
    EXPECT_TRUE(synced.Find("New game created in slot 1") || synced.Find("Save game loaded: slot 1")) << log;

    qf::m3g::FramePixels game;
    ASSERT_TRUE(qf::ReadFramePNG(synced.m_Screenshot.c_str(), game)) << log;

    const ProgramStartRun unsynced = RunProgramStart("unsynced", {});
    const std::string unsyncedLog = unsynced.Log();
    EXPECT_EQ(unsynced.m_Status, 0) << unsyncedLog;
    qf::m3g::FramePixels retry;
    ASSERT_TRUE(qf::ReadFramePNG(unsynced.m_Screenshot.c_str(), retry)) << unsyncedLog;
    ASSERT_EQ(game.m_Width, retry.m_Width);
    ASSERT_EQ(game.m_Height, retry.m_Height);
    // The retry dialog stands in the middle of the screen.
    EXPECT_GT(CountDifferentMiddlePixels(game, retry), int64_t(game.m_Width) * game.m_Height / 50);
}
