// The engine program as a user starts it: headless for a number of frames,
// writing the last one as PNG, and refusing command lines it cannot read.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/ClearLayer.h"
#include "platform/linux/host/FramePNG.h"
#include "qf/renderer/FramePixels.h"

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
    for (const auto& p : points)
        EXPECT_EQ(frame.GetPixel(p[0], p[1]), qf::app::ClearLayer::kClearColor) << p[0] << "," << p[1];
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
        "--screenshot",
        "--launch-remote-notification '[1,2]'",
        "--device-token abc",
    };
    for (const char* line : lines) {
        std::string command = Engine() + " " + line + " --root " + dir + " > " + dir + "/log.txt 2>&1";
        EXPECT_EQ(zt::RunCommand(command), 2) << line;
        EXPECT_NE(zt::ReadFile(dir + "/log.txt").find("usage:"), std::string::npos) << line;
    }
}
