// Whole frames on Mesa that show the renderer's compositing and sorting in
// pixels: each blending value over a known background against the blend
// equation computed here, the render list's order (layers, opaque before
// blended, back to front, a see-through REPLACE), culling and winding,
// alpha thresholds, the modulated draw colour, and a scene drawn into a
// texture that a second frame draws on a quad, as portraits are made.
#include "microedition/m3g/Appearance.h"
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
#include "qf/renderer/BlendingTestSupport.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/MesaFrameTestSupport.h"
#include "qf/renderer/RenderTextureGLES.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using m3g::Appearance;
using m3g::CompositingMode;
using m3g::PolygonMode;
using m3g::VertexArray;
using m3g::VertexBuffer;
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

// Whether every channel is within two steps of 1/255 of the expected value
// (its rounding given half a step more).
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

using RenderStatesOnMesaTest = m3g::test::MesaFrameTest;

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

// A strip of quads, one per case of the blending table, over a known
// background: each column's pixel is the blend equation of its factors.
TEST_F(RenderStatesOnMesaTest, EachBlendingValueBlendsByItsFactors)
{
    const auto& cases = m3g::test::kBlendingCases;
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
        const m3g::test::BlendingCase& c = cases[i];
        // Blending off writes the source as it is.
        const GLenum sourceFactor = c.Blends() ? c.source : GL_ONE;
        const GLenum destinationFactor = c.Blends() ? c.destination : GL_ZERO;
        Rgba expected;
        for (int channel = 0; channel < 4; ++channel)
            expected[channel] = source[channel] * StatesBlendFactor(sourceFactor, source, destination, channel) +
                                destination[channel] * StatesBlendFactor(destinationFactor, source, destination, channel);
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
