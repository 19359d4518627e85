// The renderer's textures on a real driver (Mesa's llvmpipe, OpenGL ES 2 on
// a headless pbuffer): every uncompressed format uploads and samples the
// texels it was given, a large mip chain samples the level the maximum
// level allows, changed rows show up the right way up, and depth textures
// make complete render targets.
#include "qf/renderer/OpenGLESRenderer.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "OffscreenGL.h"
#include "microedition/m3g/Image2DPlatformData.h"
#include "platform/opengles/GLES.h"
#include "qf/math/Color.h"
#include "qf/renderer/ShaderRendererAPI.h"
#include "qf/renderer/TexturesTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace m3g {
namespace {

using Vectormath::Aos::Matrix4;

// Side of the square view in pixels. A 2 x 2 texture drawn over it gives each texel a block of 32
// x 32 pixels, and a texture of this same size gives each texel one pixel.
constexpr int kTexturesMesaSize = 64;
using TexturesRGBA = std::array<int, 4>;

// Two triangles of three floats per vertex that cover all of clip space when both matrices are the
// identity.
const float kTexturesQuadPositions[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, -1, 1, 0};
// One pair per vertex, in the same order as the positions. The bottom left corner gets (0, 0), so
// row 0 of a texture's data lands at the bottom of the view.
const float kTexturesQuadCoordinates[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};

// Each test gets its own context and renderer, and draws through a short-lived ShaderRendererAPI.
// The order of the members matters: they are destroyed from last to first, so the fixture lets go
// of the renderer before the binder it was given a pointer to, and before the GL context.
class TexturesOnMesaTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test makes GL calls without
        // a context.
        ASSERT_TRUE(m_GL.IsReady());
        qf::gles::Viewport(0, 0, kTexturesMesaSize, kTexturesMesaSize);
        m_Renderer.reset(new OpenGLESRenderer(&m_Binder));
        // Six vertices of two components. The copy below writes 12 floats, 48 bytes, so the
        // component type passed as 4 must be four bytes wide.
        VertexArray* coordinates = new VertexArray(6, 2, 4);
        std::memcpy(coordinates->GetData(), kTexturesQuadCoordinates, sizeof kTexturesQuadCoordinates);
        const float bias[] = {0.0f, 0.0f, 0.0f};
        // A scale of 1 and a zero bias leave the coordinates as they were copied.
        m_Vertices->SetTexCoords(0, coordinates, 1.0f, bias);
    }

    // A full-view quad with `texture` on unit 0 through the renderer's
    // texture units, modulated by white.
    void DrawTextured(Texture2D* texture)
    {
        midp::ReferenceCountedPointer<Appearance> appearance(new Appearance());
        appearance->SetTexture(0, texture);
        qf::gles::ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        qf::gles::Clear(GL_COLOR_BUFFER_BIT);
        ShaderRendererAPI api(nullptr);
        api.Begin();
        api.SetProjection(Matrix4::identity());
        api.SetModelView(Matrix4::identity());
        // A stride of 0 means tightly packed floats. GL reads this client memory at the draw call,
        // so the array must still exist then.
        api.SetPositionArray(3, GL_FLOAT, 0, kTexturesQuadPositions);
        m_Renderer->InvalidateUnitTextures();
        m_Renderer->ActivateTextures(api, 1, appearance.get(), m_Vertices.get());
        api.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        // The draw uses whatever program is bound when it is issued, so this follows the matrices,
        // arrays, textures and colour and comes just before it.
        api.BindProgram(nullptr, nullptr);
        qf::gles::DrawArrays(GL_TRIANGLES, 0, 6);
        api.End();
    }

    // A quad of one colour at depth `z`.
    void DrawColour(float z, float red, float green, float blue)
    {
        // The full-view quad again with its depth replaced: every third float, at indices 2, 5 and
        // so on up to 17, is a z. The array is local but outlives the draw call that reads it.
        float positions[18];
        for (int i = 0; i < 18; ++i)
            positions[i] = (i % 3 == 2) ? z : kTexturesQuadPositions[i];
        ShaderRendererAPI api(nullptr);
        api.Begin();
        api.SetProjection(Matrix4::identity());
        api.SetModelView(Matrix4::identity());
        api.SetPositionArray(3, GL_FLOAT, 0, positions);
        api.SetColor(red, green, blue, 1.0f);
        api.BindProgram(nullptr, nullptr);
        qf::gles::DrawArrays(GL_TRIANGLES, 0, 6);
        api.End();
    }

    // The pixel at (x, y) from the bottom left.
    TexturesRGBA ReadPixel(int x, int y)
    {
        unsigned char rgba[4] = {};
        qf::gles::ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    // The default tolerance of 1 allows for rounding when a channel goes from the texture through
    // floating point and back to 8 bits.
    void ExpectPixel(int x, int y, const TexturesRGBA& expected, int tolerance = 1)
    {
        const TexturesRGBA pixel = ReadPixel(x, y);
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(pixel[channel], expected[channel], tolerance)
                << "pixel " << x << ", " << y << " channel " << channel;
    }

    zt::OffscreenGL m_GL{2, kTexturesMesaSize, kTexturesMesaSize};
    textures_test::CurrentContextBinder m_Binder;
    boost::intrusive_ptr<OpenGLESRenderer> m_Renderer;
    midp::ReferenceCountedPointer<VertexBuffer> m_Vertices{new VertexBuffer()};
};

// Red takes the top five bits, green the middle six and blue the low five, so (31, 0, 0) gives
// 0xF800. Nothing is masked: a green above 63 would spill into red. The two packers below have the
// same precondition for their own field widths.
uint16_t TexturesPack565(int r, int g, int b)
{
    return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

// Alpha is the lowest bit: (10, 20, 5, 1) gives 0x550B.
uint16_t TexturesPack5551(int r, int g, int b, int a)
{
    return static_cast<uint16_t>((r << 11) | (g << 6) | (b << 1) | a);
}

// Four bits per channel, one hex digit each: (3, 6, 9, 12) gives 0x369C.
uint16_t TexturesPack4444(int r, int g, int b, int a)
{
    return static_cast<uint16_t>((r << 12) | (g << 8) | (b << 4) | a);
}

// Scales a channel of `bits` bits to 0..255, rounding to nearest by adding half the divisor first.
// For 10 in five bits that is (2550 + 15) / 31 = 82, and the largest value, 31, gives exactly 255.
int TexturesExpand(int value, int bits)
{
    return (value * 255 + ((1 << bits) - 1) / 2) / ((1 << bits) - 1);
}

// Each case builds a 2 x 2 image, draws it over the whole view and probes the middle of each
// quadrant. An alpha texture carries no colour of its own, so the 255s expected in its rows come
// from the white the draw sets.
TEST_F(TexturesOnMesaTest, EveryUncompressedFormatSamplesItsTexels)
{
    // Four texels per format (row 0 first) with the colours they sample as.
    struct Texel {
        std::vector<unsigned char> bytes;
        TexturesRGBA colour;
    };
    // GL reads packed 16-bit texels as values in the machine's byte order, so the bytes are copied
    // out as they lie in memory instead of being split by hand.
    auto bytesOf = [](uint16_t value) {
        std::vector<unsigned char> bytes(2);
        std::memcpy(bytes.data(), &value, 2);
        return bytes;
    };
    struct Case {
        const char* name;
        int format;
        std::vector<Texel> texels;
    } cases[] = {
        {"alpha", 96, {{{0}, {255, 255, 255, 0}}, {{60}, {255, 255, 255, 60}},
                       {{128}, {255, 255, 255, 128}}, {{255}, {255, 255, 255, 255}}}},
        {"RGB", 99, {{{255, 0, 0}, {255, 0, 0, 255}}, {{0, 255, 0}, {0, 255, 0, 255}},
                     {{0, 0, 255}, {0, 0, 255, 255}}, {{200, 100, 50}, {200, 100, 50, 255}}}},
        {"RGBA", 100, {{{255, 0, 0, 255}, {255, 0, 0, 255}}, {{0, 255, 0, 128}, {0, 255, 0, 128}},
                       {{0, 0, 255, 0}, {0, 0, 255, 0}}, {{200, 100, 50, 20}, {200, 100, 50, 20}}}},
        {"5-6-5", 101, {{bytesOf(TexturesPack565(31, 0, 0)), {255, 0, 0, 255}},
                        {bytesOf(TexturesPack565(0, 63, 0)), {0, 255, 0, 255}},
                        {bytesOf(TexturesPack565(0, 0, 31)), {0, 0, 255, 255}},
                        {bytesOf(TexturesPack565(10, 20, 5)),
                         {TexturesExpand(10, 5), TexturesExpand(20, 6), TexturesExpand(5, 5), 255}}}},
        {"5-5-5-1", 102, {{bytesOf(TexturesPack5551(31, 0, 0, 1)), {255, 0, 0, 255}},
                          {bytesOf(TexturesPack5551(0, 31, 0, 0)), {0, 255, 0, 0}},
                          {bytesOf(TexturesPack5551(0, 0, 31, 1)), {0, 0, 255, 255}},
                          {bytesOf(TexturesPack5551(10, 20, 5, 1)),
                           {TexturesExpand(10, 5), TexturesExpand(20, 5), TexturesExpand(5, 5), 255}}}},
        {"4-4-4-4", 103, {{bytesOf(TexturesPack4444(15, 0, 0, 15)), {255, 0, 0, 255}},
                          {bytesOf(TexturesPack4444(0, 15, 0, 8)), {0, 255, 0, 136}},
                          {bytesOf(TexturesPack4444(0, 0, 15, 0)), {0, 0, 255, 0}},
                          {bytesOf(TexturesPack4444(3, 6, 9, 12)), {51, 102, 153, 204}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Texels are joined with no padding between rows. A row is 2 bytes for alpha and 6 for
        // RGB, neither a multiple of 4, so these cases depend on the upload setting an alignment
        // of 1; with GL's default of 4 the second row would be read from the wrong place.
        std::vector<unsigned char> bytes;
        for (const Texel& texel : c.texels)
            bytes.insert(bytes.end(), texel.bytes.begin(), texel.bytes.end());
        midp::ReferenceCountedPointer<Image2D> image(textures_test::MakeImage(c.format, 2, 2, bytes));
        midp::ReferenceCountedPointer<Texture2D> texture(new Texture2D(image.get()));
        DrawTextured(texture.get());
        // The draw is what uploads the image, so its GL name is checked only afterwards. Without
        // one the pixel probes would mean nothing.
        ASSERT_NE(image->FindPlatformData()->m_TextureName, 0u);
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 2; ++column) {
                SCOPED_TRACE(testing::Message() << "texel " << column << ", " << row);
                // Gives 16 or 48 on each axis, the middle of a 32-pixel quadrant and far from the
                // border between texels.
                ExpectPixel(kTexturesMesaSize / 4 + column * kTexturesMesaSize / 2,
                            kTexturesMesaSize / 4 + row * kTexturesMesaSize / 2, c.texels[row * 2 + column].colour);
            }
        }
    }
}

// Every level is filled with its own colour, so the colour on screen tells which level was
// sampled. Squeezing 1024 texels into 64 pixels is 16 to a pixel, for which GL would pick level 4;
// the maximum level holds it at 1. With one level discarded, the upload starts at the image's
// level 1, so GL's level 1 holds the image's level 2 and blue is expected.
TEST_F(TexturesOnMesaTest, ALargeMipChainSamplesTheLevelItsMaximumAllows)
{
    // 1024 wide: the maximum level is 1, which a 64-pixel quad samples.
    const TexturesRGBA levelColours[] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                         {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
    struct Case {
        const char* name;
        int discard;
        bool mipColours;
        TexturesRGBA expected;
    } cases[] = {
        {"all levels", 0, false, levelColours[1]},
        {"largest level discarded", 1, false, levelColours[2]},
        {"mip-level colours", 0, true,
         {qf::Color::GREEN.m_R, qf::Color::GREEN.m_G, qf::Color::GREEN.m_B, qf::Color::GREEN.m_A}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        midp::ReferenceCountedPointer<Image2D> image(new Image2D(Image2D::RGBA, 1024, 2));
        image->GenerateMipMaps();
        // The chain runs until both sides are 1: 1024 halves ten times, which with level 0 makes
        // 11 levels. The height reaches 1 after one step and stays there.
        ASSERT_EQ(image->GetNumMipMapLevels(), 11);
        for (int level = 0; level < image->GetNumMipMapLevels(); ++level) {
            // Levels 5 to 10 share the last colour.
            const TexturesRGBA& colour = levelColours[std::min(level, 5)];
            unsigned char* pixels = reinterpret_cast<unsigned char*>(image->GetMipMapData(level));
            for (int i = 0; i < image->GetMipMapWidth(level) * image->GetMipMapHeight(level); ++i)
                for (int channel = 0; channel < 4; ++channel)
                    pixels[i * 4 + channel] = static_cast<unsigned char>(colour[channel]);
        }
        midp::ReferenceCountedPointer<Texture2D> texture(new Texture2D(image.get()));
        // Nearest filtering inside and between levels keeps the result the pure colour of one
        // level; blending two levels would match no expected colour.
        texture->SetFiltering(Texture2D::FILTER_NEAREST, Texture2D::FILTER_NEAREST);
        // The renderer is shared by all cases, so both settings are given each time. They must be
        // in place before the draw, which uploads this case's new image.
        m_Renderer->SetDiscardMipLevels(c.discard);
        m_Renderer->SetMipMapColourActive(c.mipColours);
        DrawTextured(texture.get());
        ExpectPixel(kTexturesMesaSize / 2, kTexturesMesaSize / 2, c.expected);
        // A second probe near a corner, to show that the same level covers the view and not just
        // its centre.
        ExpectPixel(3, kTexturesMesaSize - 3, c.expected);
    }
}

// The first draw uploads an all-red image and the second has to pick up three changed rows. The
// three colours differ so that a flipped block is caught: in the wrong order white would appear at
// row 10 and blue at row 12.
TEST_F(TexturesOnMesaTest, ChangedRowsShowTheRightWayUp)
{
    const TexturesRGBA red = {255, 0, 0, 255};
    std::vector<unsigned char> bytes;
    for (int i = 0; i < kTexturesMesaSize * kTexturesMesaSize; ++i)
        bytes.insert(bytes.end(), red.begin(), red.end());
    midp::ReferenceCountedPointer<Image2D> image(
        textures_test::MakeImage(Image2D::RGBA, kTexturesMesaSize, kTexturesMesaSize, bytes));
    midp::ReferenceCountedPointer<Texture2D> texture(new Texture2D(image.get()));
    DrawTextured(texture.get());
    // Packed pixels hold red in the highest byte and alpha in the lowest, so this is opaque red.
    EXPECT_EQ(m_GL.ReadPixels().GetPixel(5, 11), 0xFF0000FFu);

    // Rows 10 to 12 from the top change to blue, green and white; the block
    // keeps them bottom row first.
    image->SetSubImageDataRegion({0, 10, kTexturesMesaSize, 3});
    // Listed as the block stores them: white is row 12, green row 11 and blue row 10, counted from
    // the top.
    const TexturesRGBA blockRows[] = {{255, 255, 255, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    unsigned char* block = reinterpret_cast<unsigned char*>(image->GetSubImageData());
    ASSERT_NE(block, nullptr);
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < kTexturesMesaSize; ++x)
            for (int channel = 0; channel < 4; ++channel)
                block[(row * kTexturesMesaSize + x) * 4 + channel] = static_cast<unsigned char>(blockRows[row][channel]);
    // Names the same region that was set before the block was filled, and comes before the draw
    // that must show the new rows.
    image->Invalidate({0, 10, kTexturesMesaSize, 3});
    DrawTextured(texture.get());

    const qf::m3g::FramePixels frame = m_GL.ReadPixels();
    // Rows 9 and 13 border the region and must stay red, which catches an update that is one row
    // off or too tall. The columns probed below are the two edges and the middle, to catch one
    // that is too narrow.
    const struct {
        int row;
        uint32_t colour;
    } expected[] = {{9, 0xFF0000FFu}, {10, 0x0000FFFFu}, {11, 0x00FF00FFu}, {12, 0xFFFFFFFFu}, {13, 0xFF0000FFu}};
    for (const auto& e : expected) {
        for (int x : {0, 31, 63})
            EXPECT_EQ(frame.GetPixel(x, e.row), e.colour) << "row " << e.row << " x " << x;
    }
}

// For each depth format, a colour and a depth texture of equal size are attached to a frame
// buffer, which is then checked for completeness and used for a depth-tested draw.
TEST_F(TexturesOnMesaTest, DepthTexturesMakeCompleteRenderTargets)
{
    for (unsigned format : {unsigned(Image2D::DEPTH32), unsigned(Image2D::DEPTH16)}) {
        SCOPED_TRACE(format);
        boost::intrusive_ptr<Texture2D> colour = m_Renderer->GenerateTexture(Image2D::RGBA, 32, 32);
        boost::intrusive_ptr<Texture2D> depth = m_Renderer->GenerateTexture(format, 32, 32);
        ASSERT_TRUE(colour && depth);
        GLuint frameBuffer = 0;
        qf::gles::GenFramebuffers(1, &frameBuffer);
        qf::gles::BindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        // The texture name is read straight after GenerateTexture, with no draw in between, so the
        // texture must already exist in GL by then.
        qf::gles::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                       colour->GetImage()->FindPlatformData()->m_TextureName, 0);
        qf::gles::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D,
                                       depth->GetImage()->FindPlatformData()->m_TextureName, 0);
        // An expectation and not an assertion, so that after a failure the code below still
        // restores the default frame buffer and deletes this one.
        EXPECT_EQ(qf::gles::CheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

        // The depth attachment keeps a nearer quad in front of a farther
        // one drawn after it.
        qf::gles::Viewport(0, 0, 32, 32);
        qf::gles::Enable(GL_DEPTH_TEST);
        // Depth writes must be on for glClear to reset the depth attachment as well as for the
        // first quad to record its depth.
        qf::gles::DepthMask(GL_TRUE);
        qf::gles::ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        qf::gles::ClearDepthf(1.0f);
        qf::gles::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // With the default depth range, z 0.2 becomes depth 0.6 and z 0.6 becomes 0.8. The blue
        // quad is drawn last but lies farther away, so the depth test rejects it; without a
        // working depth attachment the pixel would be blue.
        DrawColour(0.2f, 1.0f, 0.0f, 0.0f);
        DrawColour(0.6f, 0.0f, 0.0f, 1.0f);
        ExpectPixel(16, 16, {255, 0, 0, 255});
        qf::gles::Disable(GL_DEPTH_TEST);

        // Puts back the default frame buffer and the fixture's viewport, so the next format starts
        // from the same state.
        qf::gles::BindFramebuffer(GL_FRAMEBUFFER, 0);
        qf::gles::DeleteFramebuffers(1, &frameBuffer);
        qf::gles::Viewport(0, 0, kTexturesMesaSize, kTexturesMesaSize);
    }
}

} // namespace
} // namespace m3g
