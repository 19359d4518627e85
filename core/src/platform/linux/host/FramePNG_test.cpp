// PNG files of frames: frames that cannot be written are refused and damaged
// files are refused on reading, leaving nothing half-written behind.
#include "platform/linux/host/FramePNG.h"

#include "qf/renderer/FramePixels.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks both directions of the frame files against a temporary folder. Frame builds a frame whose
// buffer size is given apart from its dimensions, so that the two can disagree. Its pixels are all
// 0x7F bytes.
qf::m3g::FramePixels Frame(int32_t width, int32_t height, size_t bytes)
{
    qf::m3g::FramePixels frame;
    frame.m_Width = width;
    frame.m_Height = height;
    frame.m_RGBA.assign(bytes, 0x7F);
    return frame;
}

TEST(FramePNG, InconsistentFramesAreNotWritten)
{
    std::string dir = zt::MakeTempDir("png-refused");
    struct Case {
        int32_t width, height;
        size_t bytes;
    };
    // A 2 x 2 frame needs 16 bytes, so 15 and 17 are one off each way. For -2 x -2 the product is
    // also 16, so the sign of the sides has to be checked.
    const Case cases[] = {{0, 0, 0}, {2, 2, 15}, {2, 2, 17}, {-2, -2, 16}, {2, 0, 0}};
    for (const Case& c : cases) {
        std::string path = dir + "/frame.png";
        EXPECT_FALSE(qf::WriteFramePNG(path.c_str(), Frame(c.width, c.height, c.bytes))) << c.width << "x" << c.height;
        EXPECT_EQ(zt::ReadFile(path), "");
        EXPECT_EQ(zt::ReadFile(path + ".part"), "");
    }
    // The frame is valid here; the folder does not exist, so the file cannot be created.
    EXPECT_FALSE(qf::WriteFramePNG((dir + "/missing/frame.png").c_str(), Frame(2, 2, 16)));
}

TEST(FramePNG, DamagedFilesAreRefusedAndTheFrameKept)
{
    std::string dir = zt::MakeTempDir("png-damaged");
    std::string good = dir + "/good.png";
    ASSERT_TRUE(qf::WriteFramePNG(good.c_str(), Frame(3, 2, 24)));
    std::string bytes = zt::ReadFile(good);
    ASSERT_GT(bytes.size(), 40u);

    std::string flipped = bytes;
    flipped[bytes.size() - 20] = static_cast<char>(flipped[bytes.size() - 20] ^ 0x55);
    const std::string damaged[] = {
        "",
        "not a png at all",
        bytes.substr(0, 8),
        bytes.substr(0, bytes.size() / 2),
        flipped,
    };
    for (const std::string& content : damaged) {
        std::string path = dir + "/damaged.png";
        ASSERT_TRUE(zt::WriteFile(path, content));
        // The 1 x 1 frame is a marker: a refused read must leave its size and bytes as they were.
        qf::m3g::FramePixels frame = Frame(1, 1, 4);
        EXPECT_FALSE(qf::ReadFramePNG(path.c_str(), frame)) << content.size();
        EXPECT_EQ(frame.m_Width, 1);
        EXPECT_EQ(frame.m_RGBA.size(), 4u);
    }
    qf::m3g::FramePixels frame;
    EXPECT_FALSE(qf::ReadFramePNG((dir + "/absent.png").c_str(), frame));
    ASSERT_TRUE(qf::ReadFramePNG(good.c_str(), frame));
    EXPECT_EQ(frame.m_Width, 3);
    // Pixel (2, 1) is the last of the 3 x 2 frame, and equal bytes make the value independent of
    // channel order.
    EXPECT_EQ(frame.GetPixel(2, 1), 0x7F7F7F7Fu);
}

} // namespace
