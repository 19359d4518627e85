// The GL test ground itself: offscreen contexts of both versions through the
// dispatch table, the pass-through layer's rewritten answers, and the
// comparison with reference images.
#include "OffscreenGL.h"

#include "GLRecorder.h"
#include "ReferenceImage.h"
#include "TestSupport.h"
#include "platform/linux/host/FramePNG.h"
#include "platform/linux/host/GLContext.h"
#include "platform/opengles/GLES.h"
#include "TestProcess.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

// A test clears the reference update variable of the process.
ZT_EACH_TEST_ALONE(ReferenceImage);

namespace {

// A clear colour's byte in the frame: the channel times 255, rounded.
uint32_t ExpectedClearPixel(float red, float green, float blue, float alpha)
{
    // Halves round away from zero: 0.25 gives 63.75 and so 64, 0.5 gives 127.5 and so 128, 0.75
    // gives 191.25 and so 191. With alpha 1 the pixel is 0x4080BFFF.
    auto byte = [](float channel) { return static_cast<uint32_t>(std::lround(channel * 255.0f)); };
    return byte(red) << 24 | byte(green) << 16 | byte(blue) << 8 | byte(alpha);
}

// Compares channel by channel and allows a difference of 1, since 0.5 may be stored as 127 or 128
// depending on how the renderer rounds.
void ExpectPixelNear(const qf::m3g::FramePixels& frame, int32_t x, int32_t y, uint32_t expected)
{
    const uint32_t actual = frame.GetPixel(x, y);
    for (int shift = 0; shift < 32; shift += 8) {
        // Signed, so that the difference below can go negative instead of wrapping round.
        const int a = static_cast<int>((actual >> shift) & 0xFFu);
        const int e = static_cast<int>((expected >> shift) & 0xFFu);
        EXPECT_LE(std::abs(a - e), 1) << std::hex << "at (" << std::dec << x << ", " << y << ") " << std::hex
                                      << actual << " against " << expected;
    }
}

// A clear of the whole frame, then a scissored clear of a rectangle on whole
// pixels: probes at pixel centres inside and outside it.
void DrawClearProbeScene()
{
    qf::gles::ClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    qf::gles::Clear(GL_COLOR_BUFFER_BIT);
    qf::gles::Enable(GL_SCISSOR_TEST);
    qf::gles::FlushStateCache();
    // Covers columns 8 to 23 and rows 4 to 11 from the bottom. In a frame 16 rows high these are
    // rows 4 to 11 from the top as well, as 16 - 4 - 8 is 4.
    qf::gles::Scissor(8, 4, 16, 8);
    qf::gles::ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    qf::gles::Clear(GL_COLOR_BUFFER_BIT);
    qf::gles::Disable(GL_SCISSOR_TEST);
    qf::gles::FlushStateCache();
}

void ExpectClearProbes(const qf::m3g::FramePixels& frame)
{
    // The probes below rely on this size; a failed assertion leaves this function, though not the
    // test that called it.
    ASSERT_EQ(frame.m_Width, 32);
    ASSERT_EQ(frame.m_Height, 16);
    // GL's scissor box counts rows from the bottom; the frame's from the top.
    ExpectPixelNear(frame, 2, 2, ExpectedClearPixel(0.25f, 0.5f, 0.75f, 1.0f));
    ExpectPixelNear(frame, 30, 14, ExpectedClearPixel(0.25f, 0.5f, 0.75f, 1.0f));
    ExpectPixelNear(frame, 15, 7, ExpectedClearPixel(1.0f, 0.0f, 0.0f, 1.0f));
    // This probe and the next straddle the rectangle's top edge: row 4 is the first red one and
    // row 3 still has the background colour, so a shift by one row shows.
    ExpectPixelNear(frame, 9, 4, ExpectedClearPixel(1.0f, 0.0f, 0.0f, 1.0f));
    ExpectPixelNear(frame, 9, 3, ExpectedClearPixel(0.25f, 0.5f, 0.75f, 1.0f));
}

TEST(OffscreenGL, ClearsOnBothVersionsReadBackTheirColoursAndMatchTheReference)
{
    // One process makes a version 2 and then a version 1 context.
    for (int32_t version : {2, 1}) {
        SCOPED_TRACE(version);
        // Destroyed at the end of each pass, so the version 2 context is released before the
        // version 1 context is made.
        zt::OffscreenGL gl(version, 32, 16);
        ASSERT_TRUE(gl.IsReady());
        EXPECT_EQ(qf::gles::GetVersion(), version);
        DrawClearProbeScene();
        const qf::m3g::FramePixels frame = gl.ReadPixels();
        ExpectClearProbes(frame);
        // Both versions are held to the same image, so they must also agree with each other within
        // its tolerance.
        EXPECT_TRUE(zt::MatchesReferenceImage(frame, "core/tests/gl-references/ClearProbe.png"));
    }
}

TEST(OffscreenGL, TargetsWithDepthAndStencilAreCompleteOnBothVersions)
{
    for (int32_t version : {2, 1}) {
        for (bool stencil : {false, true}) {
            SCOPED_TRACE(testing::Message() << "version " << version << (stencil ? " with" : " without")
                                            << " stencil");
            zt::OffscreenGL gl(version, 32, 16);
            ASSERT_TRUE(gl.BindTarget(stencil));
            qf::gles::ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
            qf::gles::ClearDepthf(0.5f);
            // The stencil bit is added only when the target has a stencil buffer.
            qf::gles::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | (stencil ? GL_STENCIL_BUFFER_BIT : 0));
            const qf::m3g::FramePixels frame = gl.ReadPixels();
            ExpectPixelNear(frame, 16, 8, ExpectedClearPixel(0.0f, 1.0f, 0.0f, 1.0f));
        }
    }
}

TEST(OffscreenGL, ThePassThroughReachesMesaAndRewritesItsStrings)
{
    zt::OffscreenGL gl(2, 32, 16);
    ASSERT_TRUE(gl.IsReady());
    // Declared after the context and so destroyed before it, which puts the previous table back
    // while the context still exists.
    zt::GLPassThrough layer;
    EXPECT_STREQ(reinterpret_cast<const char*>(qf::gles::GetString(GL_VENDOR)), "Mesa/X.org");
    // Shows that the driver does not list this extension, so finding it later can only come from
    // the rewritten string.
    EXPECT_FALSE(qf::gles::HasExtension("GL_EXT_debug_marker"));
    layer.SetString(GL_EXTENSIONS, "GL_EXT_debug_marker GL_OES_rgb8_rgba8");
    // Starting the layer again makes it take in the rewritten extension list.
    qf::gles::Init(2);
    EXPECT_TRUE(qf::gles::HasExtension("GL_EXT_debug_marker"));
    // Drops what the string queries and Init recorded, so the counts below belong to the scene
    // alone.
    layer.ClearCalls();
    DrawClearProbeScene();
    ExpectClearProbes(gl.ReadPixels());
    EXPECT_EQ(layer.GetCalls("glClear").size(), 2u);
    EXPECT_EQ(layer.GetCalls("glScissor"),
              std::vector<std::string>{zt::GLCallText("glScissor", 8, 4, 16, 8)});
}

TEST(OffscreenGL, FailsRatherThanSkipsWhenNoContextCanBeMade)
{
    // The macro wants exactly one non-fatal failure containing the text, so the constructor must
    // report once and return. The size is within bounds here, so the failure comes from making the
    // context.
    EXPECT_NONFATAL_FAILURE({ zt::OffscreenGL gl(3, 8, 8); }, "no OpenGL ES 3 context");
    // 512 is over the limit of 256, so this one is refused before a context is attempted.
    EXPECT_NONFATAL_FAILURE({ zt::OffscreenGL gl(2, 512, 8); }, "at most 256 pixels a side");
}

TEST(ReferenceImage, ToleratesTwoPerChannelAndHalfAPercentOfPixelsBeyond)
{
    qf::m3g::FramePixels reference;
    reference.m_Width = 20;
    reference.m_Height = 20;
    reference.m_RGBA.assign(20 * 20 * 4, 100);
    struct Case {
        const char* m_What;
        int m_Changed; // pixels changed, from the first
        int m_By;      // on the green channel
        bool m_Passes;
    };
    // The frame has 20 x 20 = 400 pixels, so 0.5 % is 2 pixels: two beyond the tolerance pass,
    // while three, 0.75 %, fail. The last case raises 100 by 155 to 255, the most a byte holds, to
    // show that distance does not matter within that share.
    const Case cases[] = {
        {"identical", 0, 0, true},
        {"every pixel 2 away", 400, 2, true},
        {"two pixels (0.5 %) 3 away", 2, 3, true},
        {"three pixels 3 away", 3, 3, false},
        {"one pixel far away, within 0.5 %", 1, 155, true},
    };
    for (const Case& c : cases) {
        qf::m3g::FramePixels actual = reference;
        for (int i = 0; i < c.m_Changed; ++i)
            actual.m_RGBA[static_cast<size_t>(i) * 4 + 1] = static_cast<uint8_t>(100 + c.m_By);
        const zt::ImageComparison comparison = zt::CompareImages(actual, reference);
        EXPECT_EQ(comparison.Passes(), c.m_Passes) << c.m_What;
        // With nothing changed there is no worst pixel to check.
        if (c.m_Changed > 0) {
            EXPECT_EQ(comparison.m_WorstDifference, c.m_By) << c.m_What;
            // All changed pixels are equally far off, so the first of them, at column 0, has to be
            // the one reported.
            EXPECT_EQ(comparison.m_WorstX, 0) << c.m_What;
        }
    }
    qf::m3g::FramePixels smaller = reference;
    // The bytes shrink along with the height, so the frame is consistent in itself and differs
    // from the reference in size.
    smaller.m_Height = 10;
    smaller.m_RGBA.resize(20 * 10 * 4);
    EXPECT_FALSE(zt::CompareImages(smaller, reference).Passes());
}

TEST(ReferenceImage, AFailureNamesTheWorstPixelAndLeavesTheImages)
{
    // A reference written here stands for one in the repository.
    qf::m3g::FramePixels reference;
    reference.m_Width = 4;
    reference.m_Height = 4;
    reference.m_RGBA.assign(4 * 4 * 4, 0);
    qf::m3g::FramePixels actual = reference;
    // The red byte of the pixel at x 1, y 2: (2 * 4 + 1) * 4 is 36. One pixel of 16 is 6.25 %, and
    // 9 is over the tolerance of 2, so the comparison must fail.
    actual.m_RGBA[(2 * 4 + 1) * 4] = 9;
    const std::string folder = zt::MakeTempDir("reference");
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // folder's path begins with the source root.
    ASSERT_EQ(folder.rfind(zt::GetSourceRoot(), 0), std::string::npos) << "the test writes no file in the repository";
    ASSERT_TRUE(qf::WriteFramePNG((folder + "/Four.png").c_str(), reference));
    // Even while a developer rewrites the repository's references.
    const char* update = std::getenv(zt::kUpdateReferencesVariable);
    // Copied, because the pointer from getenv may not survive the change to the environment below.
    const std::string saved = update != nullptr ? update : "";
    unsetenv(zt::kUpdateReferencesVariable);
    const testing::AssertionResult result = zt::MatchesReferenceImage(actual, folder + "/Four.png");
    // Put back before the expectations, and only if it was set, so later code in the process finds
    // the environment as it was.
    if (update != nullptr)
        setenv(zt::kUpdateReferencesVariable, saved.c_str(), 1);
    EXPECT_FALSE(result);
    // Position is given as x, y and pixels as RGBA in hex, so a red of 9 reads 09000000.
    EXPECT_NE(std::string(result.message()).find("worst at (1, 2), 09000000 against 00000000"), std::string::npos)
        << result.message();
}

} // namespace
