// Whole frames on Mesa that show the renderer's compositing and sorting in
// pixels: each blending value over a known background against the blend
// equation computed here, the render list's order (layers, opaque before
// blended, back to front, a see-through REPLACE), culling and winding,
// alpha thresholds, the modulated draw colour, and a scene drawn into a
// texture that a second frame draws on a quad, as portraits are made.
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/renderer/RenderTextureGLES.h"
#include "qf/renderer/TexturesTestSupport.h"

#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

using m3g::Appearance;
using m3g::CompositingMode;
using m3g::PolygonMode;
using m3g::VertexArray;
using m3g::VertexBuffer;
using Matrix4 = Vectormath::Aos::Matrix4;
using Rgba = std::array<float, 4>;

constexpr uint32_t kStatesBlack = 0xFF000000u; // ARGB
constexpr uint32_t kStatesBlackRGBA = 0x000000FFu;
constexpr uint32_t kStatesWhiteRGBA = 0xFFFFFFFFu;

// A quad from (x0, y0) to (x1, y1) at depth z, float positions,
// counter-clockwise from the bottom left, with texture coordinates 0..1.
midp::ReferenceCountedPointer<VertexBuffer> MakeStatesQuad(float x0, float y0, float x1, float y1, float z = 0.0f)
{
    midp::ReferenceCountedPointer<VertexBuffer> buffer(new VertexBuffer());
    const float corners[12] = {x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z};
    midp::ReferenceCountedPointer<VertexArray> positions(new VertexArray(4, 3, VertexArray::FLOAT));
    positions->Set(0, 4, corners);
    const float noBias[3] = {0.0f, 0.0f, 0.0f};
    buffer->SetPositions(positions.get(), 1.0f, noBias);
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    midp::ReferenceCountedPointer<VertexArray> coordinates(new VertexArray(4, 2, VertexArray::FLOAT));
    coordinates->Set(0, 4, uv);
    buffer->SetTexCoords(0, coordinates.get(), 1.0f, noBias);
    return buffer;
}

// An appearance of that colour with a compositing mode of that blending.
Appearance* MakeStatesAppearance(const Rgba& colour, int blending, bool depthWrite = true, int layer = 0)
{
    auto* appearance = new Appearance();
    appearance->SetColor(colour[0], colour[1], colour[2], colour[3]);
    appearance->SetLayer(layer);
    auto* mode = new CompositingMode();
    mode->SetBlending(blending);
    mode->SetDepthWriteEnable(depthWrite);
    appearance->SetCompositingMode(mode);
    return appearance;
}

// One channel of a read-back pixel (RGBA, red in the top byte) in 0..1.
float StatesChannel(uint32_t rgba, int channel)
{
    return static_cast<float>((rgba >> (24 - 8 * channel)) & 0xFFu) / 255.0f;
}

// Whether every channel is within 2/255 of the expected value.
testing::AssertionResult StatesNear(uint32_t actual, const Rgba& expected)
{
    for (int c = 0; c < 4; ++c) {
        if (std::fabs(StatesChannel(actual, c) - std::clamp(expected[c], 0.0f, 1.0f)) > 2.5f / 255.0f)
            return testing::AssertionFailure() << "pixel " << std::hex << actual << std::dec << " channel " << c
                                               << " expected " << expected[c] * 255.0f;
    }
    return testing::AssertionSuccess();
}

// `source` blended over `destination` with SRC_ALPHA, ONE_MINUS_SRC_ALPHA
// (the alpha channel too).
Rgba StatesOver(const Rgba& source, const Rgba& destination)
{
    Rgba result;
    for (int c = 0; c < 4; ++c)
        result[c] = source[c] * source[3] + destination[c] * (1.0f - source[3]);
    return result;
}

class RenderStatesOnMesaTest : public testing::Test {
protected:
    void Open(int width, int height)
    {
        m_Width = width;
        m_Height = height;
        m_GL = std::make_unique<zt::OffscreenGL>(2, width, height);
        ASSERT_TRUE(m_GL->IsReady());
        m_Renderer = new m3g::OpenGLESRenderer(&m_Binder);
        m_Frame = MakeFrame(m_Renderer->CreateColorRenderBuffer(width, height, 0));
        ASSERT_TRUE(m_Frame->IsValid());
        const unsigned short values[6] = {0, 1, 2, 0, 2, 3};
        midp::array<unsigned short> indices(6);
        for (int i = 0; i < 6; ++i)
            indices[i] = values[i];
        m_Indices = new m3g::IndexBuffer(m3g::IndexBuffer::TRIANGLES, 2, indices, true);
    }
    void TearDown() override
    {
        m_Renderer.reset();
        m_Frame.reset();
        qf::gles::ContextBinder::CollectGarbage();
    }

    std::shared_ptr<qf::m3g::IFrameBuffer> MakeFrame(std::shared_ptr<qf::m3g::IRenderBuffer> colour)
    {
        std::shared_ptr<qf::m3g::IFrameBuffer> frame = m_Renderer->CreateFrameBuffer();
        frame->SetColorBuffer(std::move(colour));
        frame->SetDepthBuffer(m_Renderer->CreateDepthRenderBuffer(m_Width, m_Height, 16, 0));
        return frame;
    }

    // Binds and clears `frame` (the test's own by default) with clip space
    // as the view.
    void StartFrame(uint32_t background, std::shared_ptr<qf::m3g::IFrameBuffer> frame = nullptr)
    {
        m_Renderer->Bind(frame ? frame : m_Frame);
        ASSERT_TRUE(m_Renderer->IsFrameDrawable());
        boost::intrusive_ptr<m3g::Background> clear(new m3g::Background());
        clear->SetColor(static_cast<int>(background));
        m_Renderer->Clear(clear.get());
        m_Renderer->SetProjectionAndViewTransform(Matrix4::identity(), Matrix4::identity());
    }
    void Draw(VertexBuffer* buffer, Appearance* appearance, float alpha = 1.0f)
    {
        m_Renderer->PushModelTransform(Matrix4::identity());
        m_Renderer->Render(buffer, m_Indices.get(), appearance, alpha, nullptr, nullptr);
        m_Renderer->PopModelTransform();
    }
    qf::m3g::FramePixels EndFrame()
    {
        m_Renderer->Release();
        qf::m3g::FramePixels pixels;
        EXPECT_TRUE(m_Renderer->ReadPixels(m_Frame, pixels));
        return pixels;
    }
    // The pixel at clip-space (x, y); the read-back's rows run from the top.
    uint32_t PixelAt(const qf::m3g::FramePixels& pixels, float x, float y) const
    {
        const int px = std::clamp(static_cast<int>((x + 1.0f) * 0.5f * m_Width), 0, m_Width - 1);
        const int py = std::clamp(static_cast<int>((1.0f - y) * 0.5f * m_Height), 0, m_Height - 1);
        return pixels.GetPixel(px, py);
    }

    std::unique_ptr<zt::OffscreenGL> m_GL;
    m3g::textures_test::CurrentContextBinder m_Binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> m_Renderer;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
    midp::ReferenceCountedPointer<m3g::IndexBuffer> m_Indices;
    int m_Width = 0;
    int m_Height = 0;
};

// GL's blend factor `factor` for one channel of source `s` over
// destination `d`.
float StatesBlendFactor(GLenum factor, const Rgba& s, const Rgba& d, int channel)
{
    switch (factor) {
    case GL_ZERO:
        return 0.0f;
    case GL_ONE:
        return 1.0f;
    case GL_SRC_COLOR:
        return s[channel];
    case GL_ONE_MINUS_SRC_COLOR:
        return 1.0f - s[channel];
    case GL_DST_COLOR:
        return d[channel];
    case GL_ONE_MINUS_DST_COLOR:
        return 1.0f - d[channel];
    case GL_SRC_ALPHA:
        return s[3];
    case GL_ONE_MINUS_SRC_ALPHA:
        return 1.0f - s[3];
    default:
        ADD_FAILURE() << "factor " << factor;
        return 0.0f;
    }
}

// A strip of quads, one per blending value, over a known background: each
// column's pixel is the blend equation of its factors (ONE, ZERO where
// blending is off).
TEST_F(RenderStatesOnMesaTest, EachBlendingValueBlendsByItsFactors)
{
    struct Case {
        int blending;
        GLenum source;
        GLenum destination;
    };
    const Case cases[] = {
        {CompositingMode::ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {CompositingMode::ALPHA_ADD, GL_SRC_ALPHA, GL_ONE},
        {CompositingMode::MODULATE, GL_DST_COLOR, GL_ZERO},
        {CompositingMode::MODULATE_X2, GL_DST_COLOR, GL_SRC_COLOR},
        {CompositingMode::REPLACE, GL_ONE, GL_ZERO},
        {69, GL_ONE, GL_ONE},
        {70, GL_ZERO, GL_SRC_ALPHA},
        {71, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
        {72, GL_ONE, GL_ZERO},
        {75, GL_ONE, GL_ZERO},
        {79, GL_ONE, GL_ZERO},
        {80, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA},
        {81, GL_DST_COLOR, GL_ONE},
        {82, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR},
        {83, GL_SRC_COLOR, GL_ONE},
        {84, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR},
        {85, GL_ONE, GL_ONE_MINUS_SRC_COLOR},
        {86, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
        {87, GL_ONE_MINUS_SRC_ALPHA, GL_ONE},
        {63, GL_ONE, GL_ZERO},
        {99, GL_ONE, GL_ZERO},
    };
    constexpr int kColumn = 4;
    const int count = static_cast<int>(std::size(cases));
    Open(count * kColumn, 8);
    const uint32_t background = 0xFF406080u; // ARGB
    const Rgba destination = {0x40 / 255.0f, 0x60 / 255.0f, 0x80 / 255.0f, 1.0f};
    const Rgba source = {0.8f, 0.4f, 0.2f, 0.6f};

    std::vector<midp::ReferenceCountedPointer<VertexBuffer>> quads;
    std::vector<boost::intrusive_ptr<Appearance>> appearances;
    StartFrame(background);
    for (int i = 0; i < count; ++i) {
        const float x0 = -1.0f + 2.0f * static_cast<float>(i * kColumn) / static_cast<float>(m_Width);
        const float x1 = -1.0f + 2.0f * static_cast<float>((i + 1) * kColumn) / static_cast<float>(m_Width);
        quads.push_back(MakeStatesQuad(x0, -1.0f, x1, 1.0f));
        appearances.emplace_back(MakeStatesAppearance(source, cases[i].blending));
        Draw(quads.back().get(), appearances.back().get());
    }
    const qf::m3g::FramePixels pixels = EndFrame();
    for (int i = 0; i < count; ++i) {
        const Case& c = cases[i];
        Rgba expected;
        for (int channel = 0; channel < 4; ++channel)
            expected[channel] = source[channel] * StatesBlendFactor(c.source, source, destination, channel) +
                                destination[channel] * StatesBlendFactor(c.destination, source, destination, channel);
        EXPECT_TRUE(StatesNear(pixels.GetPixel(i * kColumn + kColumn / 2, 4), expected)) << "blending " << c.blending;
    }
}

// The render list decides the drawing order; each quarter of the frame
// holds two overlapping quads whose result shows which was drawn first. The
// quad that the list must draw first is always added to the scene last, so
// that the order the scene gives cannot pass.
TEST_F(RenderStatesOnMesaTest, TheRenderListOrderShowsInTheBlendedPixels)
{
    Open(32, 32);
    const Rgba red = {1.0f, 0.0f, 0.0f, 0.5f};
    const Rgba green = {0.0f, 1.0f, 0.0f, 0.5f};
    const Rgba blue = {0.0f, 0.0f, 1.0f, 0.5f};
    const Rgba opaqueRed = {1.0f, 0.0f, 0.0f, 1.0f};
    const Rgba opaqueGreen = {0.0f, 1.0f, 0.0f, 1.0f};

    midp::ReferenceCountedPointer<m3g::Group> scene(new m3g::Group());
    // Adds a quad over the quarter (qx, qy), each -1 or 0, at depth z.
    const auto add = [&](float qx, float qy, float z, Appearance* appearance) {
        midp::ReferenceCountedPointer<VertexBuffer> quad = MakeStatesQuad(qx, qy, qx + 1.0f, qy + 1.0f);
        auto* mesh = new m3g::Mesh(quad.get(), m_Indices.get(), appearance);
        mesh->SetTranslation(0.0f, 0.0f, z);
        scene->AddChild(mesh);
    };
    // Lower left: layers before depth. Blended, no depth writes; the far
    // quad is on layer 1, so the near one on layer 0 goes first.
    add(-1.0f, -1.0f, -4.0f, MakeStatesAppearance(blue, CompositingMode::ALPHA, false, 1));
    add(-1.0f, -1.0f, -2.0f, MakeStatesAppearance(red, CompositingMode::ALPHA, false, 0));
    // Lower right: REPLACE before blended. The blended quad is nearer and
    // writes depth: drawn first it would hide the opaque one.
    add(0.0f, -1.0f, -2.0f, MakeStatesAppearance(green, CompositingMode::ALPHA));
    add(0.0f, -1.0f, -4.0f, MakeStatesAppearance(opaqueRed, CompositingMode::REPLACE));
    // Upper left: see-through quads back to front. Both write depth: the
    // near one drawn first would hide the far one.
    add(-1.0f, 0.0f, -2.0f, MakeStatesAppearance(red, CompositingMode::ALPHA));
    add(-1.0f, 0.0f, -4.0f, MakeStatesAppearance(blue, CompositingMode::ALPHA));
    // Upper right: REPLACE without depth writes is see-through and sorted
    // back to front too: the near quad is drawn last and stays on top.
    add(0.0f, 0.0f, -2.0f, MakeStatesAppearance(opaqueRed, CompositingMode::REPLACE, false));
    add(0.0f, 0.0f, -4.0f, MakeStatesAppearance(opaqueGreen, CompositingMode::REPLACE, false));

    midp::ReferenceCountedPointer<m3g::Camera> camera(new m3g::Camera());
    camera->SetParallel(2.0f, 1.0f, 0.5f, 10.0f);
    StartFrame(kStatesBlack);
    m_Renderer->SetCamera(camera.get(), nullptr);
    m_Renderer->Render(scene.get(), nullptr);
    const qf::m3g::FramePixels pixels = EndFrame();

    const Rgba black = {0.0f, 0.0f, 0.0f, 1.0f};
    // Lower left: blue over (red over black).
    EXPECT_TRUE(StatesNear(PixelAt(pixels, -0.5f, -0.5f), StatesOver(blue, StatesOver(red, black))));
    // Lower right: green over opaque red.
    EXPECT_TRUE(StatesNear(PixelAt(pixels, 0.5f, -0.5f), StatesOver(green, opaqueRed)));
    // Upper left: red over (blue over black).
    EXPECT_TRUE(StatesNear(PixelAt(pixels, -0.5f, 0.5f), StatesOver(red, StatesOver(blue, black))));
    // Upper right: the near red.
    EXPECT_TRUE(StatesNear(PixelAt(pixels, 0.5f, 0.5f), opaqueRed));
}

TEST_F(RenderStatesOnMesaTest, CullingAndWindingDecideWhetherAQuadIsSeen)
{
    Open(16, 16);
    struct Case {
        int culling;
        int winding;
        bool invert;
        bool seen;
    };
    const Case cases[] = {
        {PolygonMode::CULL_BACK, PolygonMode::WINDING_CCW, false, true},
        {PolygonMode::CULL_FRONT, PolygonMode::WINDING_CCW, false, false},
        {PolygonMode::CULL_NONE, PolygonMode::WINDING_CW, false, true},
        {PolygonMode::CULL_BACK, PolygonMode::WINDING_CW, false, false},
        {PolygonMode::CULL_BACK, PolygonMode::WINDING_CW, true, true},
        {PolygonMode::CULL_BACK, PolygonMode::WINDING_CCW, true, false},
        {PolygonMode::CULL_FRONT, PolygonMode::WINDING_CW, true, false},
    };
    midp::ReferenceCountedPointer<VertexBuffer> quad = MakeStatesQuad(-1.0f, -1.0f, 1.0f, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "culling " << c.culling << " winding " << c.winding << " invert "
                                        << c.invert);
        boost::intrusive_ptr<Appearance> appearance(new Appearance());
        auto* mode = new PolygonMode();
        mode->SetCulling(c.culling);
        mode->SetWinding(c.winding);
        appearance->SetPolygonMode(mode);
        m_Renderer->SetWindingInvert(c.invert);
        StartFrame(kStatesBlack);
        Draw(quad.get(), appearance.get());
        const qf::m3g::FramePixels pixels = EndFrame();
        EXPECT_EQ(PixelAt(pixels, 0.0f, 0.0f), c.seen ? kStatesWhiteRGBA : kStatesBlackRGBA);
    }
    m_Renderer->SetWindingInvert(false);
}

TEST_F(RenderStatesOnMesaTest, AnAlphaThresholdOfZeroDrawsAllAndAHalfDropsTheFaintFragments)
{
    Open(16, 16);
    struct Case {
        float threshold;
        float alpha;
        bool drawn;
    };
    const Case cases[] = {{0.0f, 0.2f, true}, {0.0f, 0.0f, true}, {0.5f, 0.4f, false}, {0.5f, 0.6f, true}};
    midp::ReferenceCountedPointer<VertexBuffer> quad = MakeStatesQuad(-1.0f, -1.0f, 1.0f, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "threshold " << c.threshold << " alpha " << c.alpha);
        boost::intrusive_ptr<Appearance> appearance(
            MakeStatesAppearance({1.0f, 1.0f, 1.0f, c.alpha}, CompositingMode::REPLACE));
        appearance->GetCompositingMode()->SetAlphaThreshold(c.threshold);
        StartFrame(kStatesBlack);
        Draw(quad.get(), appearance.get());
        const qf::m3g::FramePixels pixels = EndFrame();
        const uint32_t pixel = PixelAt(pixels, 0.0f, 0.0f);
        EXPECT_EQ(pixel & 0xFFFFFF00u, c.drawn ? 0xFFFFFF00u : 0u);
    }
}

// The draw colour is the appearance colour with its alpha times the node
// alpha, times the vertex buffer's default colour; blended over black it
// shows as colour times alpha.
TEST_F(RenderStatesOnMesaTest, TheDrawColourIsModulatedByNodeAlphaAndDefaultColour)
{
    Open(16, 16);
    midp::ReferenceCountedPointer<VertexBuffer> quad = MakeStatesQuad(-1.0f, -1.0f, 1.0f, 1.0f);
    // 0.5 times a node alpha of 0.25.
    boost::intrusive_ptr<Appearance> faint(MakeStatesAppearance({1.0f, 1.0f, 1.0f, 0.5f}, CompositingMode::ALPHA));
    StartFrame(kStatesBlack);
    Draw(quad.get(), faint.get(), 0.25f);
    qf::m3g::FramePixels pixels = EndFrame();
    const Rgba black = {0.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_TRUE(StatesNear(PixelAt(pixels, 0.0f, 0.0f), StatesOver({1.0f, 1.0f, 1.0f, 0.125f}, black)));

    // Half-transparent pure red as the default colour: red at alpha 128/255.
    quad->SetDefaultColor(0x80FF0000u);
    boost::intrusive_ptr<Appearance> opaque(MakeStatesAppearance({1.0f, 1.0f, 1.0f, 1.0f}, CompositingMode::ALPHA));
    StartFrame(kStatesBlack);
    Draw(quad.get(), opaque.get());
    pixels = EndFrame();
    const float alpha = 128.0f / 255.0f;
    EXPECT_TRUE(StatesNear(PixelAt(pixels, 0.0f, 0.0f), StatesOver({1.0f, 0.0f, 0.0f, alpha}, black)));
}

// As the game's portraits are made: a scene is drawn into a texture that
// the renderer made for drawing into, then a second frame draws that
// texture on a quad; the quad shows the first scene the right way up.
TEST_F(RenderStatesOnMesaTest, ASceneDrawnIntoATextureShowsOnAQuad)
{
    Open(32, 32);
    boost::intrusive_ptr<m3g::Texture2D> texture = m_Renderer->GenerateTexture(m3g::Image2D::RGBA, 32, 32);
    ASSERT_TRUE(texture);
    texture->SetFiltering(m3g::Texture2D::FILTER_BASE_LEVEL, m3g::Texture2D::FILTER_NEAREST);
    texture->SetBlending(m3g::Texture2D::FUNC_REPLACE);
    std::shared_ptr<qf::m3g::IFrameBuffer> portrait =
        MakeFrame(std::make_shared<qf::m3g::RenderTextureGLES>(texture, 0, 0));
    ASSERT_TRUE(portrait->IsValid());

    // The portrait: blue, with a red lower left quarter.
    midp::ReferenceCountedPointer<VertexBuffer> corner = MakeStatesQuad(-1.0f, -1.0f, 0.0f, 0.0f);
    boost::intrusive_ptr<Appearance> red(MakeStatesAppearance({1.0f, 0.0f, 0.0f, 1.0f}, CompositingMode::REPLACE));
    StartFrame(0xFF0000FFu, portrait);
    Draw(corner.get(), red.get());
    m_Renderer->Release();

    // The frame: green, with the portrait on its right half.
    midp::ReferenceCountedPointer<VertexBuffer> quad = MakeStatesQuad(0.0f, -1.0f, 1.0f, 1.0f);
    boost::intrusive_ptr<Appearance> shown(new Appearance());
    shown->SetTexture(0, texture.get());
    StartFrame(0xFF00FF00u);
    Draw(quad.get(), shown.get());
    const qf::m3g::FramePixels pixels = EndFrame();
    EXPECT_EQ(PixelAt(pixels, -0.5f, 0.0f), 0x00FF00FFu);
    EXPECT_EQ(PixelAt(pixels, 0.25f, -0.5f), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(pixels, 0.25f, 0.5f), 0x0000FFFFu);
    EXPECT_EQ(PixelAt(pixels, 0.75f, -0.5f), 0x0000FFFFu);
    EXPECT_EQ(PixelAt(pixels, 0.75f, 0.5f), 0x0000FFFFu);
}

} // namespace
