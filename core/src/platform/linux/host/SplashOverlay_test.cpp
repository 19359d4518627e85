// The launch image composed over a cleared frame on an offscreen context:
// where the picture's corners land for each turn and drawable shape, how its
// alpha covers the frame, that the context's state is put back, and which
// bytes decode as a launch image.
#include "platform/linux/host/SplashOverlay.h"

#include "TestSupport.h"
#include "platform/linux/host/FramePNG.h"
#include "platform/linux/host/GLContext.h"
#include "platform/linux/host/NativeImage.h"
#include "qf/renderer/FramePixels.h"

#include "platform/opengles/GLES.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Colours are packed as 0xRRGGBBAA, so the bytes 255, 0, 0, 255 of an opaque red pixel read back
// as 0xFF0000FF and compare directly with what GetPixel gives.
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0x00FF00FF;
constexpr uint32_t kBlue = 0x0000FFFF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
// Has to stay equal to the colour ClearedContext passes to ClearColor: 0x20 in each colour
// channel, with alpha 1.
constexpr uint32_t kClear = 0x202020FF;
constexpr float kHalfTurn = std::numbers::pi_v<float>;
constexpr float kQuarterTurn = kHalfTurn / 2;

// The bytes run R, G, B, A for each pixel, top row first, so `rgba` holds width * height * 4 of
// them.
qf::SplashImage Splash(int32_t width, int32_t height, std::vector<uint8_t> rgba, float rotation)
{
    qf::SplashImage splash;
    splash.m_Image = qf::NativeImage::Create(width, height, std::move(rgba));
    splash.m_Rotation = rotation;
    return splash;
}

// Red top left, green top right, blue bottom left, white bottom right.
qf::SplashImage Quadrants(float rotation)
{
    return Splash(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}, rotation);
}

// A headless context of that size, current, cleared to kClear.
std::unique_ptr<qf::GLContext> ClearedContext(int32_t width, int32_t height)
{
    std::unique_ptr<qf::GLContext> context = qf::GLContext::CreateHeadless(2, true, width, height);
    if (!context || !context->MakeCurrent())
        return nullptr;
    qf::gles::ClearColor(0x20 / 255.0f, 0x20 / 255.0f, 0x20 / 255.0f, 1.0f);
    qf::gles::_Clear_Uncached(GL_COLOR_BUFFER_BIT);
    return context;
}

// The bound frame, top row first.
qf::m3g::FramePixels ReadFrame(int32_t width, int32_t height)
{
    // OpenGL returns the bottom row first. Rows of four-byte pixels always meet the default pack
    // alignment of 4, so there is no padding between them to allow for.
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
    qf::gles::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    qf::m3g::FramePixels frame;
    frame.m_Width = width;
    frame.m_Height = height;
    const size_t row = static_cast<size_t>(width) * 4;
    // Copies from the last row down to row 0. With a height of 2, row 1 of the buffer becomes row
    // 0 of the frame.
    for (int32_t y = height - 1; y >= 0; --y)
        frame.m_RGBA.insert(frame.m_RGBA.end(), bottomUp.begin() + y * row, bottomUp.begin() + (y + 1) * row);
    return frame;
}

// Compares the four channels one at a time, each with a tolerance of 2 for rounding in the blend.
// Against 0x8F, 0x91 passes and 0x92 does not.
bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
            return false;
    }
    return true;
}

} // namespace

// Each case gets its own context and overlay, since the drawable's size differs between cases and
// a texture belongs to the context that made it.
TEST(SplashOverlay, TurnedPictureCoversTheWholeDrawable)
{
    // Turns are clockwise on screen; the picture is stretched to the
    // drawable, whatever its shape.
    struct Case {
        const char* name;
        float rotation;
        int32_t width, height;
        uint32_t topLeft, topRight, bottomLeft, bottomRight;
    };
    // For the quarter turn clockwise, the blue bottom-left corner starts at (-1, 1) from the
    // centre. With cosine 0 and sine 1 it moves to (-1, -1), which is the top left of a screen
    // that grows downward, so blue is expected there.
    const Case cases[] = {
        {"upright", 0.0f, 8, 8, kRed, kGreen, kBlue, kWhite},
        {"upright on a wide drawable", 0.0f, 12, 4, kRed, kGreen, kBlue, kWhite},
        {"quarter clockwise", kQuarterTurn, 8, 8, kBlue, kRed, kWhite, kGreen},
        {"quarter counter-clockwise", -kQuarterTurn, 8, 8, kGreen, kWhite, kRed, kBlue},
        {"quarter counter-clockwise on a wide drawable", -kQuarterTurn, 12, 4, kGreen, kWhite, kRed, kBlue},
        {"half", kHalfTurn, 8, 8, kWhite, kBlue, kGreen, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<qf::GLContext> context = ClearedContext(c.width, c.height);
        ASSERT_NE(context, nullptr) << "no offscreen GL context";
        qf::SplashOverlay overlay;
        ASSERT_TRUE(overlay.Draw(Quadrants(c.rotation), c.width, c.height));
        qf::m3g::FramePixels frame = ReadFrame(c.width, c.height);
        // Exact equality is possible at the corners. The centre of the first pixel lies 1/16 of
        // the way across an 8-pixel side and 1/8 across a 4-pixel side, both nearer the edge than
        // the corner texel's centre at 1/4, so no neighbouring colour should mix in.
        EXPECT_EQ(frame.GetPixel(0, 0), c.topLeft);
        EXPECT_EQ(frame.GetPixel(c.width - 1, 0), c.topRight);
        EXPECT_EQ(frame.GetPixel(0, c.height - 1), c.bottomLeft);
        EXPECT_EQ(frame.GetPixel(c.width - 1, c.height - 1), c.bottomRight);
        // Release deletes GL objects, so it has to come while the context is still current.
        overlay.Release();
        context->ReleaseCurrent();
    }
}

TEST(SplashOverlay, AlphaCoversTheFrameInProportionAndStateIsPutBack)
{
    std::unique_ptr<qf::GLContext> context = ClearedContext(8, 2);
    ASSERT_NE(context, nullptr) << "no offscreen GL context";
    // Deliberately smaller than the 8 x 2 drawable. It spans only columns 1 to 3, so the tinted
    // pixel checked at column 7 shows that Draw covers the drawable regardless, and the later
    // query shows that this viewport came back.
    GLint viewport[4] = {1, 0, 3, 2};
    qf::gles::Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);

    // Transparent on the left, half-covering red on the right.
    qf::SplashOverlay overlay;
    // The left pixel is red with alpha 0. Because alpha is straight, its red must contribute
    // nothing, and the cleared colour stays exactly as it was.
    ASSERT_TRUE(overlay.Draw(Splash(2, 1, {255, 0, 0, 0, 255, 0, 0, 128}, 0.0f), 8, 2));
    qf::m3g::FramePixels frame = ReadFrame(8, 2);
    EXPECT_EQ(frame.GetPixel(0, 0), kClear);
    // Alpha 128 is about 0.502. Red becomes 255 * 0.502 + 32 * 0.498, about 144 or 0x90; green and
    // blue become 32 * 0.498, about 16 or 0x10. The expected value lies within the tolerance of
    // Near.
    const uint32_t half = frame.GetPixel(7, 1);
    EXPECT_TRUE(Near(half, 0x8F1010FF)) << std::hex << half;

    // The game's renderer finds its context as it left it.
    EXPECT_FALSE(qf::gles::IsEnabled(GL_BLEND));
    // Starts at a value the check rejects, so a query that writes nothing cannot pass. `enabled`
    // below starts at 1 for the same reason.
    GLint program = -1;
    qf::gles::GetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    GLint after[4] = {};
    qf::gles::GetIntegerv(GL_VIEWPORT, after);
    EXPECT_EQ(std::vector<GLint>(after, after + 4), std::vector<GLint>(viewport, viewport + 4));
    GLint enabled = 1;
    qf::gles::GetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 0);

    // A second splash replaces the first picture.
    ASSERT_TRUE(overlay.Draw(Quadrants(0.0f), 8, 2));
    EXPECT_EQ(ReadFrame(8, 2).GetPixel(0, 0), kRed);
    // A splash without an image is turned down before any GL call is made.
    EXPECT_FALSE(overlay.Draw(qf::SplashImage(), 8, 2));
    overlay.Release();
    context->ReleaseCurrent();
}

TEST(SplashOverlay, DecodesOnlyPNG)
{
    std::string dir = zt::MakeTempDir("splash");
    qf::m3g::FramePixels picture;
    picture.m_Width = 3;
    picture.m_Height = 2;
    // The colour is arbitrary, as only the decoded size and the rotation are checked below.
    picture.m_RGBA.assign(3 * 2 * 4, 0x80);
    std::string path = dir + "/Default.png";
    ASSERT_TRUE(qf::WriteFramePNG(path.c_str(), picture));
    std::string bytes = zt::ReadFile(path);

    std::shared_ptr<const qf::SplashImage> splash =
        qf::SplashOverlay::Decode(qf::ByteVector(bytes.begin(), bytes.end()), -kQuarterTurn);
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->m_Image->GetWidth(), 3);
    EXPECT_EQ(splash->m_Image->GetHeight(), 2);
    EXPECT_EQ(splash->m_Rotation, -kQuarterTurn);

    // The empty string stops at Decode's own check for no bytes. The other two reach the PNG
    // reader: one is no PNG at all, and the other starts as a real one but breaks off halfway,
    // which must give null and not a partial picture.
    const std::string damaged[] = {"", "not a picture", bytes.substr(0, bytes.size() / 2)};
    for (const std::string& data : damaged)
        EXPECT_EQ(qf::SplashOverlay::Decode(qf::ByteVector(data.begin(), data.end()), 0.0f), nullptr) << data.size();
}
