// The sprite renderer drawing through the GL renderer on Mesa, read back at
// probe pixels and against reference images: a panel of trimmed images with
// fills in one draw call, premultiplied and plain images over a coloured
// background, a masked image, a gradient, a rotated image clipped by a
// rectangle, and lines with an arrow.
#include "qf/scene2dnew/SpriteGraphics.h"

#include "microedition/m3g/Background.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/renderer/TexturesTestSupport.h"
#include "qf/scene2dnew/SpriteTestSupport.h"

#include "OffscreenGL.h"
#include "ReferenceImage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>

namespace {

using qf::Color;
using qf::SpriteGraphics;
using qf::sprite_test::MakeImage;

constexpr int kSpriteMesaSize = 64;
// The clear colour, 0xAARRGGBB.
constexpr int kSpriteMesaBackground = static_cast<int>(0xFF204080u);

int g_SpriteMesaDrawCalls = 0;

void GL_APIENTRY SpriteMesaDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    ++g_SpriteMesaDrawCalls;
    qf::gles::GetDriverTable().DrawElements(mode, count, type, indices);
}

// A page whose texels are `fill`, with rectangles (measured from the top)
// painted in other colours.
struct SpriteMesaPaint {
    qf::BaseRectangle<int> rect;
    std::array<unsigned char, 4> texel;
};
midp::ReferenceCountedPointer<m3g::Texture2D> MakeSpriteMesaPage(int width, int height,
                                                                std::array<unsigned char, 4> fill,
                                                                std::initializer_list<SpriteMesaPaint> paints)
{
    auto page = qf::sprite_test::MakePage(width, height, fill);
    signed char* texels = page->GetImage()->GetMipMapData(0);
    for (const SpriteMesaPaint& paint : paints) {
        for (int y = paint.rect.y; y < paint.rect.y + paint.rect.height; ++y) {
            // Rows are stored bottom first.
            const int row = height - 1 - y;
            for (int x = paint.rect.x; x < paint.rect.x + paint.rect.width; ++x)
                std::memcpy(texels + 4 * (row * width + x), paint.texel.data(), 4);
        }
    }
    return page;
}

class SpriteGraphicsOnMesaTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_GL.IsReady());
        MakeRendererAndFrame();
    }
    // A renderer and frame in the current context, with draw calls counted.
    void MakeRendererAndFrame()
    {
        m_Renderer = new m3g::OpenGLESRenderer(&m_Binder);
        m_Frame = m_Renderer->CreateFrameBuffer();
        m_Frame->SetColorBuffer(m_Renderer->CreateColorRenderBuffer(kSpriteMesaSize, kSpriteMesaSize, 0));
        m_Frame->SetDepthBuffer(m_Renderer->CreateDepthRenderBuffer(kSpriteMesaSize, kSpriteMesaSize, 16, 0));
        ASSERT_TRUE(m_Frame->IsValid());
        m_Background = new m3g::Background();
        m_Background->SetColor(kSpriteMesaBackground);
        m_Counting = qf::gles::GetDriverTable();
        m_Counting.DrawElements = &SpriteMesaDrawElements;
        qf::gles::SetOverrideTable(&m_Counting);
    }
    void TearDown() override
    {
        qf::gles::SetOverrideTable(nullptr);
        m_Sprites.reset();
        m_Renderer.reset();
        m_Frame.reset();
        qf::gles::ContextBinder::CollectGarbage();
    }

    // Binds and clears the frame with a y-down projection of the frame's
    // size, as a 2D layer's camera gives, and binds the sprite renderer.
    SpriteGraphics& StartFrame()
    {
        m_Renderer->Bind(m_Frame);
        m_Renderer->Clear(m_Background.get());
        const float side = static_cast<float>(kSpriteMesaSize);
        m_Renderer->SetProjectionAndViewTransform(
            Vectormath::Aos::Matrix4::orthographic(0.0f, side, side, 0.0f, -1.0f, 1.0f),
            Vectormath::Aos::Matrix4::identity());
        g_SpriteMesaDrawCalls = 0;
        m_Sprites->Bind(m_Renderer.get());
        return *m_Sprites;
    }
    qf::m3g::FramePixels EndFrame()
    {
        m_Sprites->Unbind();
        m_Renderer->Release();
        qf::m3g::FramePixels pixels;
        EXPECT_TRUE(m_Renderer->ReadPixels(m_Frame, pixels));
        return pixels;
    }

    zt::OffscreenGL m_GL{2, kSpriteMesaSize, kSpriteMesaSize};
    m3g::textures_test::CurrentContextBinder m_Binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> m_Renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
    boost::intrusive_ptr<m3g::Background> m_Background;
    qf::gles::DispatchTable m_Counting;
    std::unique_ptr<SpriteGraphics> m_Sprites = std::make_unique<SpriteGraphics>();
};

// Red, green and blue channels within 3 of the expected.
testing::AssertionResult SpriteMesaPixelIs(const qf::m3g::FramePixels& pixels, int x, int y, uint32_t rgb)
{
    const uint32_t pixel = pixels.GetPixel(x, y);
    for (int shift : {24, 16, 8}) {
        const int actual = static_cast<int>((pixel >> shift) & 0xFF);
        const int expected = static_cast<int>((rgb >> (shift - 8)) & 0xFF);
        if (std::abs(actual - expected) > 3) {
            return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex << pixel
                                               << ", expected RGB " << rgb;
        }
    }
    return testing::AssertionSuccess();
}

constexpr uint32_t kSpriteMesaBackgroundRGB = 0x204080u;

// Two trimmed images and two fills on one page with a blank image: one draw.
TEST_F(SpriteGraphicsOnMesaTest, APanelOfTrimmedImagesAndFillsIsOneDrawCall)
{
    auto page = MakeSpriteMesaPage(64, 64, {0, 0, 0, 0},
                                   {{{0, 0, 16, 16}, {255, 0, 0, 255}},
                                    {{16, 0, 16, 16}, {0, 255, 0, 255}},
                                    {{60, 60, 4, 4}, {255, 255, 255, 255}}});
    auto blank = MakeImage(page, 4, 4, {0, 0, 4, 4}, {60, 60, 4, 4});
    // 20 x 20 pictures trimmed of a 2-pixel border.
    auto red = MakeImage(page, 20, 20, {2, 2, 16, 16}, {0, 0, 16, 16});
    auto green = MakeImage(page, 20, 20, {2, 2, 16, 16}, {16, 0, 16, 16});
    red->SetBlankImage(blank);
    green->SetBlankImage(blank);

    SpriteGraphics& sprites = StartFrame();
    sprites.DrawImage(red, 4.0f, 4.0f);
    sprites.SetColor({0, 0, 255, 255});
    sprites.FillRect(0.0f, 30.0f, 30.0f, 34.0f);
    sprites.SetColor(Color::WHITE);
    sprites.DrawImage(green, 34.0f, 4.0f);
    sprites.SetColor({255, 255, 0, 255});
    sprites.FillRect(34.0f, 30.0f, 60.0f, 34.0f);
    const qf::m3g::FramePixels pixels = EndFrame();

    EXPECT_EQ(g_SpriteMesaDrawCalls, 1);
    EXPECT_TRUE(SpriteMesaPixelIs(pixels, 14, 14, 0xFF0000u));
    EXPECT_TRUE(SpriteMesaPixelIs(pixels, 4, 4, kSpriteMesaBackgroundRGB));
    EXPECT_TRUE(SpriteMesaPixelIs(pixels, 44, 14, 0x00FF00u));
    EXPECT_TRUE(SpriteMesaPixelIs(pixels, 15, 32, 0x0000FFu));
    EXPECT_TRUE(SpriteMesaPixelIs(pixels, 40, 32, 0xFFFF00u));
    EXPECT_TRUE(SpriteMesaPixelIs(pixels, 30, 50, kSpriteMesaBackgroundRGB));
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "core/tests/gl-references/SpritePanel.png"));
}

// The sprite renderer outlives a context (it serves the process): drawn in
// a following context, its quads come from a buffer of that context.
TEST_F(SpriteGraphicsOnMesaTest, AFollowingContextDrawsTheQuadsToo)
{
    const auto drawRed = [this] {
        auto page = MakeSpriteMesaPage(16, 16, {255, 0, 0, 255}, {});
        SpriteGraphics& sprites = StartFrame();
        sprites.DrawImage(MakeImage(page, 16, 16, {0, 0, 16, 16}, {0, 0, 16, 16}), 8.0f, 8.0f);
        return EndFrame();
    };
    EXPECT_TRUE(SpriteMesaPixelIs(drawRed(), 16, 16, 0xFF0000u));
    qf::gles::SetOverrideTable(nullptr);
    m_Renderer.reset();
    m_Frame.reset();
    {
        zt::OffscreenGL following(2, kSpriteMesaSize, kSpriteMesaSize);
        ASSERT_TRUE(following.IsReady());
        MakeRendererAndFrame();
        const qf::m3g::FramePixels pixels = drawRed();
        EXPECT_TRUE(SpriteMesaPixelIs(pixels, 16, 16, 0xFF0000u));
        EXPECT_TRUE(SpriteMesaPixelIs(pixels, 40, 40, kSpriteMesaBackgroundRGB));
        // What belongs to the following context goes while it is current.
        qf::gles::SetOverrideTable(nullptr);
        m_Sprites.reset();
        m_Renderer.reset();
        m_Frame.reset();
        qf::gles::ContextBinder::CollectGarbage();
    }
}

// Half-transparent red stored premultiplied on one page and plain on the
// other: both blend alike over the background.
TEST_F(SpriteGraphicsOnMesaTest, PremultipliedAndPlainImagesBlendAlike)
{
    auto premultipliedPage = qf::sprite_test::MakePage(8, 8, {128, 0, 0, 128});
    auto plainPage = qf::sprite_test::MakePage(8, 8, {255, 0, 0, 128});
    auto premultiplied = MakeImage(premultipliedPage, 8, 8, {0, 0, 8, 8}, {0, 0, 8, 8}, true);
    auto plain = MakeImage(plainPage, 8, 8, {0, 0, 8, 8}, {0, 0, 8, 8}, false);

    SpriteGraphics& sprites = StartFrame();
    sprites.DrawImage(premultiplied, 0.0f, 0.0f, 32.0f, 64.0f);
    sprites.DrawImage(plain, 32.0f, 0.0f, 64.0f, 64.0f);
    const qf::m3g::FramePixels pixels = EndFrame();

    // 128 + 0x20 × 127/255, 0x40 × 127/255, 0x80 × 127/255.
    const uint32_t blended = (144u << 16) | (32u << 8) | 64u;
    EXPECT_TRUE(SpriteMesaPixelIs(pixels, 16, 32, blended));
    EXPECT_TRUE(SpriteMesaPixelIs(pixels, 48, 32, blended));
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "core/tests/gl-references/SpritePremultiplied.png"));
}

// A mask whose left half is transparent hides the left half of the image.
TEST_F(SpriteGraphicsOnMesaTest, AMaskHidesWhereItIsTransparent)
{
    auto page = qf::sprite_test::MakePage(8, 8, {255, 255, 255, 255});
    auto maskPage = MakeSpriteMesaPage(8, 8, {255, 255, 255, 255}, {{{0, 0, 4, 8}, {0, 0, 0, 0}}});
    auto image = MakeImage(page, 8, 8, {0, 0, 8, 8}, {0, 0, 8, 8});
    auto mask = MakeImage(maskPage, 8, 8, {0, 0, 8, 8}, {0, 0, 8, 8});

    SpriteGraphics& sprites = StartFrame();
    sprites.PushAppearance();
    sprites.SetMask(mask, 0.0f, 0.0f, 64.0f, 64.0f);
    sprites.DrawImage(image, 8.0f, 8.0f, 56.0f, 56.0f);
    sprites.PopAppearance();
    const qf::m3g::FramePixels pixels = EndFrame();

    EXPECT_TRUE(SpriteMesaPixelIs(pixels, 20, 32, kSpriteMesaBackgroundRGB));
    EXPECT_TRUE(SpriteMesaPixelIs(pixels, 44, 32, 0xFFFFFFu));
    EXPECT_TRUE(SpriteMesaPixelIs(pixels, 60, 32, kSpriteMesaBackgroundRGB));
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "core/tests/gl-references/SpriteMask.png"));
}

// Red at x = 8 to blue at x = 56, clamped beyond both.
TEST_F(SpriteGraphicsOnMesaTest, AGradientRectangleIsClampedBeyondItsPoints)
{
    SpriteGraphics& sprites = StartFrame();
    sprites.PushGradient();
    sprites.SetGradient(Color::RED, 8.0f, 0.0f, Color::BLUE, 56.0f, 0.0f);
    sprites.FillRect(0.0f, 0.0f, 64.0f, 64.0f);
    sprites.PopGradient();
    const qf::m3g::FramePixels pixels = EndFrame();

    EXPECT_TRUE(SpriteMesaPixelIs(pixels, 2, 32, 0xFF0000u));
    EXPECT_TRUE(SpriteMesaPixelIs(pixels, 7, 10, 0xFF0000u));
    EXPECT_TRUE(SpriteMesaPixelIs(pixels, 58, 50, 0x0000FFu));
    // Pixel centre 32.5: t = 24.5 / 48.
    const auto mid = static_cast<uint32_t>(255.0f * 24.5f / 48.0f);
    EXPECT_TRUE(SpriteMesaPixelIs(pixels, 32, 32, ((255u - mid) << 16) | mid));
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "core/tests/gl-references/SpriteGradient.png"));
}

// A 40 x 40 white square turned 45° about (32, 32), clipped to
// (16, 16, 32, 32): its corners reach 28.3 from the centre.
TEST_F(SpriteGraphicsOnMesaTest, ARotatedImageIsClippedByTheRectangle)
{
    auto page = qf::sprite_test::MakePage(8, 8, {255, 255, 255, 255});
    auto image = MakeImage(page, 8, 8, {0, 0, 8, 8}, {0, 0, 8, 8});

    SpriteGraphics& sprites = StartFrame();
    sprites.PushClip();
    sprites.SetClip({16.0f, 16.0f, 32.0f, 32.0f});
    sprites.Push();
    sprites.Translate(32.0f, 32.0f, 0.0f);
    sprites.Rotate(std::numbers::pi_v<float> / 4.0f);
    sprites.DrawImage(image, -20.0f, -20.0f, 20.0f, 20.0f);
    sprites.Pop();
    sprites.PopClip();
    const qf::m3g::FramePixels pixels = EndFrame();

    EXPECT_TRUE(SpriteMesaPixelIs(pixels, 32, 32, 0xFFFFFFu));
    EXPECT_TRUE(SpriteMesaPixelIs(pixels, 20, 20, 0xFFFFFFu));
    EXPECT_TRUE(SpriteMesaPixelIs(pixels, 47, 32, 0xFFFFFFu));
    // Inside the turned square, outside the clip.
    EXPECT_TRUE(SpriteMesaPixelIs(pixels, 10, 32, kSpriteMesaBackgroundRGB));
    EXPECT_TRUE(SpriteMesaPixelIs(pixels, 32, 54, kSpriteMesaBackgroundRGB));
    // Inside the clip, outside the turned square.
    EXPECT_TRUE(SpriteMesaPixelIs(pixels, 17, 17, kSpriteMesaBackgroundRGB));
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "core/tests/gl-references/SpriteRotatedClip.png"));
}

TEST_F(SpriteGraphicsOnMesaTest, LinesRectanglesAndAnArrowCoverTheirPixels)
{
    SpriteGraphics& sprites = StartFrame();
    sprites.DrawLine(4.0f, 10.0f, 60.0f, 10.0f);
    sprites.DrawRect(4.0f, 20.0f, 30.0f, 40.0f);
    sprites.SetLineWidth(2.0f);
    sprites.DrawArrow(8.0f, 56.0f, 56.0f, 56.0f);
    const qf::m3g::FramePixels pixels = EndFrame();

    struct Probe {
        int x, y;
        bool white;
    };
    const Probe probes[] = {
        // The thin line covers row 10 only.
        {30, 10, true}, {30, 9, false}, {30, 11, false}, {3, 10, false},
        // The rectangle's edges; the top one runs on to the right edge's column.
        {4, 30, true}, {17, 20, true}, {17, 40, true}, {30, 30, true}, {30, 20, true}, {31, 20, false},
        {17, 30, false},
        // The arrow: its stroke, its head, and beside the head.
        {20, 56, true}, {46, 50, true}, {54, 56, true}, {50, 40, false},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(SpriteMesaPixelIs(pixels, p.x, p.y, p.white ? 0xFFFFFFu : kSpriteMesaBackgroundRGB));
    EXPECT_TRUE(zt::MatchesReferenceImage(pixels, "core/tests/gl-references/SpriteLines.png"));
}

} // namespace
