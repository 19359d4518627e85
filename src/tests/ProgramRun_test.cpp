// The engine program as a user starts it: headless for a number of frames,
// writing the last one as PNG and refusing command lines it cannot read.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/linux/host/FramePNG.h"
#include "qf/renderer/FramePixels.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace {

std::string Engine()
{
    return ZT_ENGINE_PATH;
}

} // namespace

TEST(ProgramRun, HeadlessFramesEndWithTheLastFrameAsPNG)
{
    std::string dir = zt::MakeTempDir("run");
    std::string png = dir + "/out.png";
    std::string command = Engine() + " --headless --frames 60 --screenshot " + png + " --root " + dir +
                          "/root > " + dir + "/log.txt 2>&1";
    ASSERT_EQ(zt::RunCommand(command), 0) << zt::ReadFile(dir + "/log.txt");

    qf::m3g::FramePixels frame;
    ASSERT_TRUE(qf::ReadFramePNG(png.c_str(), frame));
    ASSERT_GT(frame.m_Width, 0);
    ASSERT_GT(frame.m_Height, 0);
    // The game runs in landscape.
    EXPECT_GT(frame.m_Width, frame.m_Height);
    const int32_t points[][2] = {
        {0, 0}, {frame.m_Width / 2, frame.m_Height / 2}, {frame.m_Width - 1, frame.m_Height - 1}};
    // Sixty frames in, the game has drawn over the start-up's black
    // background: the loading screen's blue, or, when the frames came slowly,
    // what follows it (the clock's waiting box, the lot). Which one depends
    // on the wall time the frames took, so only black is refused (red,
    // green, blue, alpha from the high byte down).
    for (const auto& p : points) {
        const uint32_t pixel = uint32_t(frame.GetPixel(p[0], p[1]));
        const uint32_t red = pixel >> 24;
        const uint32_t green = (pixel >> 16) & 0xFF;
        const uint32_t blue = (pixel >> 8) & 0xFF;
        EXPECT_GT(red + green + blue, 90u) << p[0] << "," << p[1] << ": " << std::hex << pixel;
    }
    std::string log = zt::ReadFile(dir + "/log.txt");
    EXPECT_NE(log.find("Frames presented: "), std::string::npos) << log;
}

TEST(ProgramRun, CommandLinesThatCannotBeReadExitWithStatus2)
{
    std::string dir = zt::MakeTempDir("bad");
    const char* const lines[] = {
        "--frames 0",
        "--frames ten",
        "--no-such-option",
        // The allocation report went with the counting it never had.
        "--allocation-report",
        "--screenshot",
        "--launch-remote-notification '[1,2]'",
        "--device-token abc",
        "--until lot",
        "--until saved --seconds 5",
        "--input-script /no/such/script.txt",
    };
    for (const char* line : lines) {
        std::string command = Engine() + " " + line + " --root " + dir + " > " + dir + "/log.txt 2>&1";
        EXPECT_EQ(zt::RunCommand(command), 2) << line;
        EXPECT_NE(zt::ReadFile(dir + "/log.txt").find("usage:"), std::string::npos) << line;
    }
}

// A run that waits ends once it has what it waits for; one whose wait does not
// come ends at its time limit with status 3, saying what it waited for; a
// script that cannot be read is refused before anything runs, naming its
// line.
TEST(ProgramRun, WaitsEndTheRunOrFailItAtTheirLimit)
{
    const std::string dir = zt::MakeTempDir("waits");
    ASSERT_TRUE(zt::WriteFile(dir + "/bad.txt", "wait frames 2\ntap 10\n"));
    struct Case {
        std::string arguments;
        int status;
        std::string said;
    };
    const Case cases[] = {
        {"--until 'log:Loading screen shown'", 0, "Input: --until done"},
        {"--until 'log:no such line' --timeout 1", 3,
         "Input: timed out after 1 s waiting for log:no such line (--until)"},
        {"--input-script " + dir + "/bad.txt", 2, dir + "/bad.txt:2: expected tap X Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // A run whose waits are not played would never end: the guard ends
        // it with timeout's own status.
        const std::string command = "timeout 600 " + Engine() + " --headless " + c.arguments + " --root " + dir +
                                    "/root > " + dir + "/log.txt 2>&1";
        EXPECT_EQ(zt::RunCommand(command), c.status);
        const std::string log = zt::ReadFile(dir + "/log.txt");
        EXPECT_NE(log.find(c.said), std::string::npos) << log;
        EXPECT_EQ(log.find("Frames presented") == std::string::npos, c.status == 2) << log;
    }
}

// --seconds ends the run through the application's end once that much wall
// time has gone, and not before.
TEST(ProgramRun, SecondsEndTheRunOnceThatMuchTimeHasGone)
{
    const std::string dir = zt::MakeTempDir("seconds");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(zt::RunCommand(Engine() + " --headless --seconds 1.5 --root " + dir + "/root > " + dir + "/log.txt 2>&1"),
              0)
        << zt::ReadFile(dir + "/log.txt");
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.5);
    EXPECT_NE(zt::ReadFile(dir + "/log.txt").find("Frames presented: "), std::string::npos);
}

// The back-end client loads libcurl and libxml2 with its first request: linked
// into the program, they and the libraries they bring would load at every
// start.
TEST(ProgramRun, TheBackEndLibrariesAreNotLoadedAtStart)
{
    const std::string dir = zt::MakeTempDir("needed");
    ASSERT_EQ(zt::RunCommand("readelf -d " + Engine() + " > " + dir + "/dynamic.txt 2>&1"), 0);
    const std::string dynamic = zt::ReadFile(dir + "/dynamic.txt");
    ASSERT_NE(dynamic.find("(NEEDED)"), std::string::npos) << dynamic;
    for (const char* library : {"libcurl", "libxml2"})
        EXPECT_EQ(dynamic.find(std::string("[") + library), std::string::npos) << library << "\n" << dynamic;
}

TEST(ProgramRun, RootThatCannotHoldFilesIsRefusedWithStatus2)
{
    std::string dir = zt::MakeTempDir("root");
    ASSERT_TRUE(zt::WriteFile(dir + "/file", "x"));
    struct Case {
        std::string root;
        const char* message;
    };
    const Case cases[] = {
        {dir + "/file", ": not a folder"},
        {dir + "/file/below", ": cannot be created"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        std::string command =
            Engine() + " --headless --frames 2 --root " + c.root + " > " + dir + "/log.txt 2>&1";
        EXPECT_EQ(zt::RunCommand(command), 2);
        std::string log = zt::ReadFile(dir + "/log.txt");
        EXPECT_NE(log.find("--root " + c.root + c.message), std::string::npos) << log;
        // Refused before anything ran.
        EXPECT_EQ(log.find("Frames presented"), std::string::npos) << log;
    }
}

// Without a documents folder nothing can be saved: a folder that cannot be
// made is named with the reason and refused before anything runs, not taken
// for a full device.
TEST(ProgramRun, DocumentsFolderThatCannotBeMadeIsRefusedWithStatus2)
{
    std::string dir = zt::MakeTempDir("documents");
    ASSERT_TRUE(zt::WriteFile(dir + "/file", "x"));
    ASSERT_EQ(zt::RunCommand("mkdir " + dir + "/root"), 0);
    ASSERT_TRUE(zt::WriteFile(dir + "/root/documents", "x"));
    struct Case {
        std::string environment;
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        // XDG's folder below a file.
        {"env -u ZEBTOWN_ROOT XDG_DATA_HOME=" + dir + "/file", "",
         "the documents folder " + dir + "/file/zebtown: cannot be created"},
        // A root whose documents folder is a file.
        {"", "--root " + dir + "/root", "the documents folder " + dir + "/root/documents: not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string command = c.environment + " " + Engine() + " --headless --frames 2 " + c.arguments + " > " + dir +
                              "/log.txt 2>&1";
        EXPECT_EQ(zt::RunCommand(command), 2);
        std::string log = zt::ReadFile(dir + "/log.txt");
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_EQ(log.find("STRING_LOWMEMORYSAVE"), std::string::npos) << log;
        EXPECT_EQ(log.find("Frames presented"), std::string::npos) << log;
    }
}

// A damaged database of the published content loads as empty, as before, and
// the game goes on; the log names each one the game opens, with the fault.
TEST(ProgramRun, DamagedPublishedDatabasesAreNamedInTheLog)
{
    const std::string dir = zt::MakeTempDir("damaged-content");
    ASSERT_EQ(zt::RunCommand("cp -r " ZT_PUBLISHED_CONTENT_DIR " " + dir + "/published"), 0);
    struct Case {
        const char* path;
        bool cut; // cut in half; else its bytes in reverse order
        const char* fault;
    };
    const Case cases[] = {
        {"/published/data/tweaks.sb", true, "cut short"},
        {"/published/strings.sb", true, "cut short"},
        {"/published/layouts/layouts.sb", true, "cut short"},
        {"/published/data/objects.sb", false, "not a database image"},
        {"/published/data/actions.sb", false, "not a database image"},
        {"/published/data/goals.sb", false, "not a database image"},
    };
    for (const Case& c : cases) {
        const std::string file = dir + c.path;
        std::string bytes = zt::ReadFile(file);
        ASSERT_FALSE(bytes.empty()) << file;
        if (c.cut)
            bytes.resize(bytes.size() / 2);
        else
            bytes.assign(bytes.rbegin(), bytes.rend());
        ASSERT_TRUE(zt::WriteFile(file, bytes));
    }
    // The run ends once the game has opened every one of them.
    std::string command = Engine() + " --headless --resources " + dir + " --root " + dir + "/root";
    for (const Case& c : cases)
        command += std::string(" --until 'log:object database ") + c.path + " does not load: '";
    command += " > " + dir + "/log.txt 2>&1";
    EXPECT_EQ(zt::RunCommand(command), 0);
    const std::string log = zt::ReadFile(dir + "/log.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string line = std::string("object database ") + c.path + " does not load: ";
        const size_t at = log.find(line);
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.compare(at + line.size(), std::string(c.fault).size(), c.fault), 0) << log;
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
    }
}

TEST(ProgramRun, MissingRootIsCreatedAndResourcesWithoutContentAreWarnedAbout)
{
    std::string dir = zt::MakeTempDir("fresh");
    std::string root = dir + "/not/yet/there";
    std::string command = Engine() + " --headless --frames 2 --root " + root + " --resources " + dir + " > " + dir +
                          "/log.txt 2>&1";
    // Without the interface's texture packs the game cannot show anything:
    // it names each missing pack and ends with a failing status.
    EXPECT_NE(zt::RunCommand(command), 0) << zt::ReadFile(dir + "/log.txt");
    std::string log = zt::ReadFile(dir + "/log.txt");
    EXPECT_NE(log.find("Warning: --resources " + dir + ": no published/ folder there"), std::string::npos) << log;
    EXPECT_NE(log.find("Interface texture pack did not load: /published/texturepacks_ui/common.m3g"),
              std::string::npos) << log;
    EXPECT_EQ(zt::RunCommand("test -d " + root + "/documents"), 0);
}
