// One scene, two pipelines: a grid of textured quads drawn through the real
// renderer once on an OpenGL ES 2 context (generated shaders) and once on an
// OpenGL ES 1.1 context (fixed function), both on Mesa. The scene holds only
// combinations both pipelines compute the same way, and byte and short
// vertex data and texture transforms on either unit; the two read-backs must
// agree pixel by pixel, and probes computed here check that they agree on
// the right colours.
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/renderer/FixedFunctionRendererAPI.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/renderer/ShaderRendererAPI.h"
#include "qf/renderer/TexturesTestSupport.h"

#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace m3g {
namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using PipelinesRGBA = std::array<float, 4>;

constexpr int kPipelinesColumns = 6;
constexpr int kPipelinesRows = 5;
constexpr int kPipelinesCell = 32;
constexpr int kPipelinesWidth = kPipelinesColumns * kPipelinesCell;
constexpr int kPipelinesHeight = kPipelinesRows * kPipelinesCell;
constexpr float kPipelinesFovY = 0.9f;
constexpr float kPipelinesNear = 0.1f;
constexpr float kPipelinesFar = 20.0f;
// A quad covers this part of its cell's side.
constexpr float kPipelinesQuadShare = 0.75f;
// Both pipelines work in floats and write 8-bit channels; what is left
// between them is rounding: at most this many steps in any channel.
constexpr int kPipelinesTolerance = 3;
constexpr uint32_t kPipelinesBackground = 0xFF406080u; // ARGB, opaque

// The vertex colours a quad can carry (RGBA bytes, corners in the quad's
// order: bottom left, bottom right, top right, top left).
enum class PipelinesColours { None, White, Flat, Gradient, TranslucentGradient };

const uint8_t kPipelinesFlatColour[4] = {200, 150, 100, 255};

std::array<std::array<uint8_t, 4>, 4> PipelinesCornerColours(PipelinesColours colours)
{
    switch (colours) {
    case PipelinesColours::White:
        return {{{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}}};
    case PipelinesColours::Flat: {
        const std::array<uint8_t, 4> flat = {kPipelinesFlatColour[0], kPipelinesFlatColour[1],
                                             kPipelinesFlatColour[2], kPipelinesFlatColour[3]};
        return {{flat, flat, flat, flat}};
    }
    case PipelinesColours::Gradient:
        return {{{255, 255, 255, 255}, {255, 128, 0, 255}, {0, 255, 128, 255}, {128, 0, 255, 255}}};
    case PipelinesColours::TranslucentGradient:
        return {{{255, 255, 255, 255}, {255, 128, 0, 200}, {0, 255, 128, 128}, {128, 0, 255, 64}}};
    case PipelinesColours::None:
    default:
        return {};
    }
}

// One quad of the scene.
struct PipelinesQuad {
    const char* name;
    PipelinesColours colours;
    // Texture functions of units 0 and 1 (0: no texture).
    int function0;
    int function1;
    PipelinesRGBA colour;
    // Compositing: 0 for none (opaque, no blending), else a blending mode.
    int blending;
    float alphaThreshold;
    // Fog mode (0 for none) and the quad's eye depth.
    int fog;
    float depth;
    // How the vertices are stored: positions and texture coordinates of
    // VertexArray component types, the coordinates with a scale and a bias
    // (s and t alike), and the coordinate values of the quad's far corner.
    int positionType = VertexArray::FLOAT;
    int coordinateType = VertexArray::FLOAT;
    float coordinateScale = 1.0f;
    float coordinateBias = 0.0f;
    int coordinateCorner = 1;
    // Wrapping repeats; unit 0 is moved by the appearance's offset and unit
    // 1 by its texture's own transform, in s.
    bool repeat = false;
    float offset0 = 0.0f;
    float shift1 = 0.0f;
};

constexpr int kPipelinesNoFog = 0;
constexpr float kPipelinesDepth = 2.0f;
constexpr int kAlpha = CompositingMode::ALPHA;

// The scene, cell by cell from the bottom left, row by row. Replace and
// decal stay under white; add and blend take translucent colours of white
// only (the fixed-function pipeline applies a translucent colour after the
// texture stages, the generated shader before them, and only products
// commute with it). Fog stays off adds that pass 1: the fixed-function
// stages clamp each result, the generated shader fogs the unclamped sum. The untextured translucent quad comes before the blend
// quad, so that the blend texture's unit 0 has carried the colour blend unit.
const PipelinesQuad kPipelinesScene[] = {
    // Row 0: modulate.
    {"modulate, white", PipelinesColours::None, Texture2D::FUNC_MODULATE, 0, {1, 1, 1, 1}, 0, 0, kPipelinesNoFog,
     kPipelinesDepth},
    {"modulate, flat colours, opaque tint", PipelinesColours::Flat, Texture2D::FUNC_MODULATE, 0, {1, 0.5f, 0.25f, 1},
     0, 0, kPipelinesNoFog, kPipelinesDepth},
    {"modulate, gradient, translucent tint", PipelinesColours::Gradient, Texture2D::FUNC_MODULATE, 0,
     {0.5f, 1, 0.75f, 0.5f}, kAlpha, 0, kPipelinesNoFog, kPipelinesDepth},
    {"modulate, translucent gradient, translucent", PipelinesColours::TranslucentGradient, Texture2D::FUNC_MODULATE,
     0, {1, 1, 1, 0.6f}, kAlpha, 0, kPipelinesNoFog, kPipelinesDepth},
    {"modulate twice, flat colours, translucent tint", PipelinesColours::Flat, Texture2D::FUNC_MODULATE,
     Texture2D::FUNC_MODULATE, {0.75f, 0.5f, 1, 0.5f}, kAlpha, 0, kPipelinesNoFog, kPipelinesDepth},
    {"modulate, no colours, translucent tint", PipelinesColours::None, Texture2D::FUNC_MODULATE, 0,
     {0.25f, 0.5f, 1, 0.5f}, kAlpha, 0, kPipelinesNoFog, kPipelinesDepth},
    // Row 1: untextured, add.
    {"untextured, gradient, opaque red", PipelinesColours::Gradient, 0, 0, {1, 0, 0, 1}, 0, 0, kPipelinesNoFog,
     kPipelinesDepth},
    {"untextured, gradient, translucent tint", PipelinesColours::Gradient, 0, 0, {0.5f, 1, 0.5f, 0.5f}, kAlpha, 0,
     kPipelinesNoFog, kPipelinesDepth},
    {"add, flat colours, opaque tint", PipelinesColours::Flat, Texture2D::FUNC_ADD, 0, {0.5f, 0.25f, 0.5f, 1}, 0, 0,
     kPipelinesNoFog, kPipelinesDepth},
    {"add, gradient, translucent", PipelinesColours::Gradient, Texture2D::FUNC_ADD, 0, {1, 1, 1, 0.5f}, kAlpha, 0,
     kPipelinesNoFog, kPipelinesDepth},
    {"add, no colours, opaque tint", PipelinesColours::None, Texture2D::FUNC_ADD, 0, {0.25f, 0.25f, 0.5f, 1}, 0, 0,
     kPipelinesNoFog, kPipelinesDepth},
    {"untextured, no colours, translucent", PipelinesColours::None, 0, 0, {1, 0.5f, 0, 0.5f}, kAlpha, 0,
     kPipelinesNoFog, kPipelinesDepth},
    // Row 2: blend, replace, decal, alpha test.
    {"blend, gradient, opaque tint", PipelinesColours::Gradient, Texture2D::FUNC_BLEND, 0, {1, 0.75f, 0.5f, 1}, 0, 0,
     kPipelinesNoFog, kPipelinesDepth},
    {"blend, translucent gradient, translucent", PipelinesColours::TranslucentGradient, Texture2D::FUNC_BLEND, 0,
     {1, 1, 1, 0.75f}, kAlpha, 0, kPipelinesNoFog, kPipelinesDepth},
    {"replace, white colours", PipelinesColours::White, Texture2D::FUNC_REPLACE, 0, {1, 1, 1, 1}, kAlpha, 0,
     kPipelinesNoFog, kPipelinesDepth},
    {"decal, white", PipelinesColours::None, Texture2D::FUNC_DECAL, 0, {1, 1, 1, 1}, 0, 0, kPipelinesNoFog,
     kPipelinesDepth},
    {"alpha test, flat colours", PipelinesColours::Flat, Texture2D::FUNC_MODULATE, 0, {1, 1, 1, 1},
     CompositingMode::REPLACE, 0.5f, kPipelinesNoFog, kPipelinesDepth},
    {"alpha test, gradient", PipelinesColours::Gradient, Texture2D::FUNC_MODULATE, 0, {1, 1, 1, 1},
     CompositingMode::REPLACE, 0.5f, kPipelinesNoFog, kPipelinesDepth},
    // Row 3: fog, one eye depth per quad.
    {"linear fog, near", PipelinesColours::Flat, Texture2D::FUNC_MODULATE, 0, {1, 1, 1, 1}, 0, 0, Fog::LINEAR, 1.5f},
    {"linear fog, middle", PipelinesColours::Gradient, Texture2D::FUNC_MODULATE, 0, {1, 1, 1, 1}, 0, 0, Fog::LINEAR,
     3.0f},
    {"linear fog, far", PipelinesColours::None, Texture2D::FUNC_MODULATE, 0, {1, 1, 1, 1}, 0, 0, Fog::LINEAR, 4.5f},
    {"exponential fog, near", PipelinesColours::Flat, Texture2D::FUNC_MODULATE, 0, {1, 1, 1, 1}, 0, 0,
     Fog::EXPONENTIAL, 0.5f},
    {"exponential fog, middle", PipelinesColours::Gradient, 0, 0, {1, 1, 1, 1}, 0, 0, Fog::EXPONENTIAL, 1.0f},
    {"exponential fog, far", PipelinesColours::None, Texture2D::FUNC_MODULATE, 0, {0.5f, 0.75f, 1, 1}, 0, 0,
     Fog::EXPONENTIAL, 2.0f},
    // Row 4: stored types and texture transforms. Byte positions and
    // coordinates are whole numbers that their scales bring to size.
    {"byte positions", PipelinesColours::Flat, Texture2D::FUNC_MODULATE, 0, {1, 1, 1, 1}, 0, 0, kPipelinesNoFog,
     kPipelinesDepth, VertexArray::BYTE},
    {"short positions, byte coordinates", PipelinesColours::Flat, Texture2D::FUNC_MODULATE, 0, {1, 1, 1, 1}, 0, 0,
     kPipelinesNoFog, kPipelinesDepth, VertexArray::SHORT, VertexArray::BYTE},
    {"byte coordinates scaled by one half", PipelinesColours::Flat, Texture2D::FUNC_MODULATE, 0, {1, 1, 1, 1}, 0, 0,
     kPipelinesNoFog, kPipelinesDepth, VertexArray::FLOAT, VertexArray::BYTE, 0.5f, 0.0f, 2},
    {"byte coordinates with a bias", PipelinesColours::Flat, Texture2D::FUNC_MODULATE, 0, {1, 1, 1, 1}, 0, 0,
     kPipelinesNoFog, kPipelinesDepth, VertexArray::FLOAT, VertexArray::BYTE, 0.5f, 0.5f, 1},
    {"two units, unit 1 moved by its transform", PipelinesColours::None, Texture2D::FUNC_MODULATE,
     Texture2D::FUNC_MODULATE, {1, 1, 1, 1}, 0, 0, kPipelinesNoFog, kPipelinesDepth, VertexArray::FLOAT,
     VertexArray::FLOAT, 1.0f, 0.0f, 1, true, 0.0f, 0.5f},
    {"unit 0 moved by the offset", PipelinesColours::Gradient, Texture2D::FUNC_MODULATE, 0, {1, 1, 1, 1}, 0, 0,
     kPipelinesNoFog, kPipelinesDepth, VertexArray::FLOAT, VertexArray::FLOAT, 1.0f, 0.0f, 1, true, 0.5f},
};
static_assert(sizeof(kPipelinesScene) / sizeof(kPipelinesScene[0]) == kPipelinesColumns * kPipelinesRows);

constexpr float kPipelinesFogNear = 1.0f;
constexpr float kPipelinesFogFar = 5.0f;

// Unit 0's texels (RGBA, row 0 first, sampled at t = 0) and unit 1's.
const std::vector<unsigned char> kPipelinesTexels0 = {255, 0, 0, 255, 0, 255, 0, 204, 0, 0, 255, 51, 255, 255, 255, 160};
const std::vector<unsigned char> kPipelinesTexels1 = {128, 255, 255, 255, 255, 128, 255, 255,
                                                      255, 255, 128, 128, 64, 64, 64, 255};

// The cell's centre in normalised device coordinates.
void PipelinesCellCentre(int index, float& x, float& y)
{
    const int column = index % kPipelinesColumns;
    const int row = index / kPipelinesColumns;
    x = (2.0f * static_cast<float>(column) + 1.0f) / kPipelinesColumns - 1.0f;
    y = (2.0f * static_cast<float>(row) + 1.0f) / kPipelinesRows - 1.0f;
}

class PipelinesScene {
public:
    explicit PipelinesScene(int version) : m_GL(version, kPipelinesWidth, kPipelinesHeight) {}

    OpenGLESRenderer* GetRenderer() const { return m_Renderer.get(); }
    bool IsReady() const { return m_GL.IsReady(); }

    // Draws the whole scene into a frame of the renderer and reads it back.
    qf::m3g::FramePixels Draw()
    {
        qf::m3g::FramePixels pixels;
        m_Renderer = new OpenGLESRenderer(&m_Binder);
        std::shared_ptr<qf::m3g::IFrameBuffer> frame = m_Renderer->CreateFrameBuffer();
        frame->SetColorBuffer(m_Renderer->CreateColorRenderBuffer(kPipelinesWidth, kPipelinesHeight, 0));
        frame->SetDepthBuffer(m_Renderer->CreateDepthRenderBuffer(kPipelinesWidth, kPipelinesHeight, 16, 0));
        EXPECT_TRUE(frame->IsValid());
        midp::ReferenceCountedPointer<Background> background(new Background());
        background->SetColor(static_cast<int>(kPipelinesBackground));
        const unsigned short order[6] = {0, 1, 2, 0, 2, 3};
        midp::array<unsigned short> indices(6);
        for (int i = 0; i < 6; ++i)
            indices[i] = order[i];
        midp::ReferenceCountedPointer<IndexBuffer> triangles(new IndexBuffer(IndexBuffer::TRIANGLES, 2, indices, true));
        midp::ReferenceCountedPointer<Image2D> image0(textures_test::MakeImage(Image2D::RGBA, 2, 2, kPipelinesTexels0));
        midp::ReferenceCountedPointer<Image2D> image1(textures_test::MakeImage(Image2D::RGBA, 2, 2, kPipelinesTexels1));

        m_Renderer->Bind(frame);
        EXPECT_TRUE(m_Renderer->IsFrameDrawable());
        m_Renderer->Clear(background.get());
        const float aspect = static_cast<float>(kPipelinesWidth) / kPipelinesHeight;
        m_Renderer->SetProjectionAndViewTransform(
            Matrix4::perspective(kPipelinesFovY, aspect, kPipelinesNear, kPipelinesFar), Matrix4::identity());
        const float tangent = std::tan(kPipelinesFovY * 0.5f);
        // Everything lives until the frame ends: the renderer knows the
        // state it last applied by its objects' addresses.
        std::vector<midp::ReferenceCountedPointer<VertexBuffer>> vertexBuffers;
        std::vector<midp::ReferenceCountedPointer<Appearance>> appearances;
        int index = 0;
        for (const PipelinesQuad& quad : kPipelinesScene) {
            vertexBuffers.push_back(MakeVertices(quad));
            appearances.push_back(MakeAppearance(quad, image0.get(), image1.get()));
            VertexBuffer* vertices = vertexBuffers.back().get();
            Appearance* appearance = appearances.back().get();
            float x = 0.0f;
            float y = 0.0f;
            PipelinesCellCentre(index++, x, y);
            // At eye depth d a point (x, y) lands on the screen at
            // x / (d tan(fovy / 2) aspect), y / (d tan(fovy / 2)).
            const float d = quad.depth;
            const float half = kPipelinesQuadShare / kPipelinesRows;
            const Matrix4 model =
                Matrix4::translation(Vector3(x * d * tangent * aspect, y * d * tangent, -d)) *
                Matrix4::scale(Vector3(half * d * tangent, half * d * tangent, 1.0f));
            m_Renderer->PushModelTransform(model);
            m_Renderer->Render(vertices, triangles.get(), appearance, 1.0f, nullptr, nullptr);
            m_Renderer->PopModelTransform();
        }
        m_Renderer->Release();
        EXPECT_TRUE(m_Renderer->ReadPixels(frame, pixels));
        frame.reset();
        return pixels;
    }

    ~PipelinesScene()
    {
        m_Renderer.reset();
        qf::gles::ContextBinder::CollectGarbage();
    }

private:
    // An array of `count` components a vertex, of `type`, holding `values`.
    static midp::ReferenceCountedPointer<VertexArray> MakeArray(int type, int count, const std::vector<float>& values)
    {
        midp::ReferenceCountedPointer<VertexArray> array(new VertexArray(4, count, type));
        for (size_t i = 0; i < values.size(); ++i) {
            if (type == VertexArray::BYTE)
                static_cast<int8_t*>(array->GetData())[i] = static_cast<int8_t>(values[i]);
            else if (type == VertexArray::SHORT)
                static_cast<int16_t*>(array->GetData())[i] = static_cast<int16_t>(values[i]);
            else
                static_cast<float*>(array->GetData())[i] = values[i];
        }
        return array;
    }

    static midp::ReferenceCountedPointer<VertexBuffer> MakeVertices(const PipelinesQuad& quad)
    {
        // Corners of -1 and 1, stored as the type's whole numbers with a
        // scale that brings them back.
        const float unit = quad.positionType == VertexArray::BYTE    ? 100.0f
                           : quad.positionType == VertexArray::SHORT ? 1000.0f
                                                                     : 1.0f;
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        std::vector<float> positions;
        std::vector<float> coordinates;
        for (const auto& corner : corners) {
            positions.insert(positions.end(), {corner[0] * unit, corner[1] * unit, 0.0f});
            for (float value : corner)
                coordinates.push_back(value > 0 ? static_cast<float>(quad.coordinateCorner) : 0.0f);
        }
        midp::ReferenceCountedPointer<VertexBuffer> vertices(new VertexBuffer());
        const float noBias[3] = {0.0f, 0.0f, 0.0f};
        vertices->SetPositions(MakeArray(quad.positionType, 3, positions).get(), 1.0f / unit, noBias);
        const float coordinateBias[3] = {quad.coordinateBias, quad.coordinateBias, 0.0f};
        vertices->SetTexCoords(0, MakeArray(quad.coordinateType, 2, coordinates).get(), quad.coordinateScale,
                               coordinateBias);
        if (quad.colours != PipelinesColours::None) {
            midp::ReferenceCountedPointer<VertexArray> array(new VertexArray(4, 4, VertexArray::BYTE));
            const auto corner = PipelinesCornerColours(quad.colours);
            std::memcpy(array->GetData(), corner.data(), sizeof corner);
            vertices->SetColors(array.get());
        }
        return vertices;
    }

    static midp::ReferenceCountedPointer<Appearance> MakeAppearance(const PipelinesQuad& quad, Image2D* image0,
                                                                    Image2D* image1)
    {
        midp::ReferenceCountedPointer<Appearance> appearance(new Appearance());
        appearance->SetColor(quad.colour[0], quad.colour[1], quad.colour[2], quad.colour[3]);
        Image2D* images[2] = {image0, image1};
        const int functions[2] = {quad.function0, quad.function1};
        for (int unit = 0; unit < 2; ++unit) {
            if (functions[unit] == 0)
                continue;
            midp::ReferenceCountedPointer<Texture2D> texture(new Texture2D(images[unit]));
            texture->SetFiltering(Texture2D::FILTER_BASE_LEVEL, Texture2D::FILTER_NEAREST);
            const int wrap = quad.repeat ? Texture2D::WRAP_REPEAT : Texture2D::WRAP_CLAMP;
            texture->SetWrapping(wrap, wrap);
            texture->SetBlending(functions[unit]);
            if (unit == 1 && quad.shift1 != 0.0f)
                texture->SetTranslation(quad.shift1, 0.0f, 0.0f);
            appearance->SetTexture(unit, texture.get());
        }
        if (quad.offset0 != 0.0f)
            appearance->SetUVOffsets(quad.offset0, 0.0f);
        if (quad.blending != 0) {
            midp::ReferenceCountedPointer<CompositingMode> compositing(new CompositingMode());
            compositing->SetBlending(quad.blending);
            if (quad.alphaThreshold > 0.0f)
                compositing->SetAlphaThreshold(quad.alphaThreshold);
            appearance->SetCompositingMode(compositing.get());
        }
        if (quad.fog != kPipelinesNoFog) {
            midp::ReferenceCountedPointer<Fog> fog(new Fog());
            fog->SetMode(quad.fog);
            fog->SetLinear(kPipelinesFogNear, kPipelinesFogFar);
            appearance->SetFog(fog.get());
        }
        return appearance;
    }

    zt::OffscreenGL m_GL;
    textures_test::CurrentContextBinder m_Binder;
    boost::intrusive_ptr<OpenGLESRenderer> m_Renderer;
};

// The channels of a read-back pixel, each 0 to 255.
std::array<int, 4> PipelinesChannels(uint32_t rgba)
{
    return {static_cast<int>(rgba >> 24), static_cast<int>((rgba >> 16) & 0xFF), static_cast<int>((rgba >> 8) & 0xFF),
            static_cast<int>(rgba & 0xFF)};
}

PipelinesRGBA PipelinesTexel(const std::vector<unsigned char>& texels, int s, int t)
{
    const size_t at = static_cast<size_t>((t * 2 + s) * 4);
    return {texels[at] / 255.0f, texels[at + 1] / 255.0f, texels[at + 2] / 255.0f, texels[at + 3] / 255.0f};
}

PipelinesRGBA PipelinesBackgroundColour()
{
    const uint32_t argb = kPipelinesBackground;
    return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
            (argb >> 24) / 255.0f};
}

// Source-alpha blending over the background, alpha channel included.
PipelinesRGBA PipelinesOverBackground(const PipelinesRGBA& source)
{
    const PipelinesRGBA destination = PipelinesBackgroundColour();
    PipelinesRGBA out{};
    for (int c = 0; c < 4; ++c)
        out[c] = source[c] * source[3] + destination[c] * (1.0f - source[3]);
    return out;
}

// A probe: the pixel at the centre of quarter (s, t) of a cell, with the
// colour computed for it.
struct PipelinesProbe {
    const char* quad;
    int s;
    int t;
    PipelinesRGBA colour;
};

std::vector<PipelinesProbe> PipelinesProbes()
{
    const PipelinesRGBA flat = {kPipelinesFlatColour[0] / 255.0f, kPipelinesFlatColour[1] / 255.0f,
                                kPipelinesFlatColour[2] / 255.0f, 1.0f};
    auto times = [](const PipelinesRGBA& a, const PipelinesRGBA& b) {
        return PipelinesRGBA{a[0] * b[0], a[1] * b[1], a[2] * b[2], a[3] * b[3]};
    };
    std::vector<PipelinesProbe> probes;
    for (int s = 0; s < 2; ++s) {
        for (int t = 0; t < 2; ++t) {
            const PipelinesRGBA texel0 = PipelinesTexel(kPipelinesTexels0, s, t);
            const PipelinesRGBA texel1 = PipelinesTexel(kPipelinesTexels1, s, t);
            PipelinesRGBA opaque = times(texel0, times(flat, {1, 0.5f, 0.25f, 1}));
            probes.push_back({"modulate, flat colours, opaque tint", s, t, opaque});
            probes.push_back({"modulate twice, flat colours, translucent tint", s, t,
                              PipelinesOverBackground(times(times(texel0, texel1), times(flat, {0.75f, 0.5f, 1, 0.5f})))});
            probes.push_back({"modulate, no colours, translucent tint", s, t,
                              PipelinesOverBackground(times(texel0, {0.25f, 0.5f, 1, 0.5f}))});
            PipelinesRGBA added = {std::min(1.0f, flat[0] * 0.5f + texel0[0]), std::min(1.0f, flat[1] * 0.25f + texel0[1]),
                                   std::min(1.0f, flat[2] * 0.5f + texel0[2]), texel0[3]};
            probes.push_back({"add, flat colours, opaque tint", s, t, added});
            probes.push_back({"replace, white colours", s, t, PipelinesOverBackground(texel0)});
            PipelinesRGBA decal = {texel0[3] * texel0[0] + (1 - texel0[3]), texel0[3] * texel0[1] + (1 - texel0[3]),
                                   texel0[3] * texel0[2] + (1 - texel0[3]), 1.0f};
            probes.push_back({"decal, white", s, t, decal});
            // Texels of alpha below one half are discarded.
            probes.push_back({"alpha test, flat colours", s, t,
                              texel0[3] >= 0.5f ? times(texel0, flat) : PipelinesBackgroundColour()});
            // Linear fog at depth 1.5 between 1 and 5 keeps (5 - 1.5) / 4 of
            // the colour and fogs the rest black; alpha stays.
            const float kept = (kPipelinesFogFar - 1.5f) / (kPipelinesFogFar - kPipelinesFogNear);
            PipelinesRGBA fogged = times(texel0, flat);
            for (int c = 0; c < 3; ++c)
                fogged[c] *= kept;
            probes.push_back({"linear fog, near", s, t, fogged});
            // The stored types draw as floats would.
            probes.push_back({"byte positions", s, t, times(texel0, flat)});
            probes.push_back({"short positions, byte coordinates", s, t, times(texel0, flat)});
            probes.push_back({"byte coordinates scaled by one half", s, t, times(texel0, flat)});
            // Coordinates 0.5 to 1 sample texel (1, 1) only.
            probes.push_back({"byte coordinates with a bias", s, t, times(PipelinesTexel(kPipelinesTexels0, 1, 1), flat)});
            // Unit 1 moved by half its width samples the other column.
            probes.push_back({"two units, unit 1 moved by its transform", s, t,
                              times(texel0, PipelinesTexel(kPipelinesTexels1, 1 - s, t))});
            // Exponential fog of density 1 at depth 0.5.
            PipelinesRGBA misted = times(texel0, flat);
            for (int c = 0; c < 3; ++c)
                misted[c] *= std::exp(-0.5f);
            probes.push_back({"exponential fog, near", s, t, misted});
        }
    }
    return probes;
}

int PipelinesQuadIndex(const char* name)
{
    for (int i = 0; i < kPipelinesColumns * kPipelinesRows; ++i) {
        if (std::string(kPipelinesScene[i].name) == name)
            return i;
    }
    ADD_FAILURE() << "no quad " << name;
    return 0;
}

// The pixel at the centre of quarter (s, t) of a cell's quad.
uint32_t PipelinesProbePixel(const qf::m3g::FramePixels& pixels, int index, int s, int t)
{
    float x = 0.0f;
    float y = 0.0f;
    PipelinesCellCentre(index, x, y);
    const float half = kPipelinesQuadShare / kPipelinesRows;
    const float aspect = static_cast<float>(kPipelinesWidth) / kPipelinesHeight;
    x += (s == 0 ? -0.5f : 0.5f) * half / aspect;
    y += (t == 0 ? -0.5f : 0.5f) * half;
    const int px = static_cast<int>((x + 1.0f) * 0.5f * kPipelinesWidth);
    const int py = static_cast<int>((1.0f - y) * 0.5f * kPipelinesHeight);
    return pixels.GetPixel(px, py);
}

TEST(FixedFunctionOnMesa, AVersionOneContextGetsTheFixedFunctionAPIWithThreeUnits)
{
    PipelinesScene scene(1);
    ASSERT_TRUE(scene.IsReady());
    // The level-of-detail bias is set through this extension.
    EXPECT_TRUE(qf::gles::HasExtension("GL_EXT_texture_lod_bias"));
    scene.Draw();
    auto* api = dynamic_cast<FixedFunctionRendererAPI*>(scene.GetRenderer()->GetAPI());
    ASSERT_NE(api, nullptr);
    // Mesa offers eight units; the API drives three.
    EXPECT_EQ(api->GetTextureUnitCount(), 3);
    EXPECT_NE(api->GetWhiteTexture(), 0u);
}

TEST(TwoPipelinesOnMesa, OneSceneReadsBackAlikeThroughShadersAndFixedFunction)
{
    qf::m3g::FramePixels frames[2];
    for (int version : {2, 1}) {
        SCOPED_TRACE(version);
        PipelinesScene scene(version);
        ASSERT_TRUE(scene.IsReady());
        frames[version - 1] = scene.Draw();
        ASSERT_EQ(frames[version - 1].m_Width, kPipelinesWidth);
        ASSERT_EQ(frames[version - 1].m_Height, kPipelinesHeight);
        if (version == 2) {
            ASSERT_NE(dynamic_cast<ShaderRendererAPI*>(scene.GetRenderer()->GetAPI()), nullptr);
        } else {
            ASSERT_NE(dynamic_cast<FixedFunctionRendererAPI*>(scene.GetRenderer()->GetAPI()), nullptr);
        }
    }
    const qf::m3g::FramePixels& shaders = frames[1];
    const qf::m3g::FramePixels& fixed = frames[0];

    // Pixel by pixel, each cell on its own so that a failure names its quad.
    for (int index = 0; index < kPipelinesColumns * kPipelinesRows; ++index) {
        const int column = index % kPipelinesColumns;
        const int row = kPipelinesRows - 1 - index / kPipelinesColumns;
        int worst = 0;
        int differing = 0;
        for (int y = row * kPipelinesCell; y < (row + 1) * kPipelinesCell; ++y) {
            for (int x = column * kPipelinesCell; x < (column + 1) * kPipelinesCell; ++x) {
                const auto a = PipelinesChannels(shaders.GetPixel(x, y));
                const auto b = PipelinesChannels(fixed.GetPixel(x, y));
                int difference = 0;
                for (int c = 0; c < 4; ++c)
                    difference = std::max(difference, std::abs(a[c] - b[c]));
                worst = std::max(worst, difference);
                differing += difference > kPipelinesTolerance ? 1 : 0;
            }
        }
        EXPECT_LE(worst, kPipelinesTolerance)
            << kPipelinesScene[index].name << ": " << differing << " pixels differ by more";
    }

    // Both agree on the colours computed here.
    for (const PipelinesProbe& probe : PipelinesProbes()) {
        const int index = PipelinesQuadIndex(probe.quad);
        for (const qf::m3g::FramePixels* frame : {&shaders, &fixed}) {
            const auto got = PipelinesChannels(PipelinesProbePixel(*frame, index, probe.s, probe.t));
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(got[c], std::lround(std::clamp(probe.colour[c], 0.0f, 1.0f) * 255.0f),
                            kPipelinesTolerance)
                    << probe.quad << " (" << probe.s << ", " << probe.t << ") channel " << c << " of "
                    << (frame == &shaders ? "shaders" : "fixed function");
            }
        }
    }
}

} // namespace
} // namespace m3g
