// The generated programs on a real driver (Mesa's llvmpipe, OpenGL ES 2 on
// a headless pbuffer): a systematic set of state keys compiles and links,
// the one combination that cannot fails as a program 0 that draws nothing,
// and the programmable renderer API alone draws the colours it is given.
#include "qf/renderer/FixedFunctionShaderSupport.h"
#include "qf/renderer/ShaderRendererAPI.h"
#include "qf/renderer/ShaderStateKey.h"

#include "platform/opengles/GLES.h"

#include "GLRecorder.h"
#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace m3g {
namespace {

using Key = ShaderStateKey;
using Vectormath::Aos::Matrix4;

// Side of the square drawable and of the viewport, in pixels. The tests read the centre at 32, or
// the middles of the four quarters at 16 and 48.
constexpr int kMesaSize = 64;

// FX mask with unit 1 on and unit 0 off: unit 1 samples with unit 0's
// coordinate varying, which nothing declares.
constexpr uint32_t kMesaUncompilableKey = Key::kFXMask | Key::UnitModeBits(1, Key::UnitModulate);

// Gives each test a real OpenGL ES 2 context of its own and helpers to clear it and read it back,
// so that results are judged by pixels and not by recorded calls.
class ShadersOnMesaTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Checked in SetUp and not in a constructor, where ASSERT cannot be used. If it fails, the
        // test body does not run.
        ASSERT_TRUE(m_GL.IsReady());
        qf::gles::Viewport(0, 0, kMesaSize, kMesaSize);
    }

    // The RGBA bytes of one pixel of the drawable (origin bottom left).
    std::vector<int> ReadPixel(int x, int y)
    {
        unsigned char rgba[4] = {};
        qf::gles::ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        // Returned as ints, so that a failed comparison prints numbers and not characters.
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    void ClearTo(float red, float green, float blue)
    {
        qf::gles::ClearColor(red, green, blue, 1.0f);
        qf::gles::Clear(GL_COLOR_BUFFER_BIT);
    }

    zt::OffscreenGL m_GL{2, kMesaSize, kMesaSize};
};

// The driver's log of a text that does not compile, for the failure message.
std::string MesaCompileLog(GLenum type, const ShaderText& text)
{
    // Compiles the text afresh just to fetch the log, then deletes the shader. The buffer starts
    // as zeros and one byte is held back from the driver, and a log of length 0 gives an empty
    // string.
    GLuint shader = qf::gles::CreateShader(type);
    const char* source = text.c_str();
    qf::gles::ShaderSource(shader, 1, &source, nullptr);
    qf::gles::CompileShader(shader);
    char log[1024] = {};
    GLsizei length = 0;
    qf::gles::GetShaderInfoLog(shader, sizeof(log) - 1, &length, log);
    qf::gles::DeleteShader(shader);
    return std::string(log, static_cast<size_t>(std::max(length, 0)));
}

// Builds 145 keys, some of them repeated; a repeat does no harm, because the caller gives each key
// a fresh builder. Single bits come first, then fields, then combinations that share code in a
// shader. Bit 3, pool water, appears just together with vertex colours.
std::vector<uint32_t> MesaSystematicKeys()
{
    std::vector<uint32_t> keys;
    // Each bit alone, and each fog value.
    for (uint32_t bit : {0u, 1u, 2u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 14u, 24u, 25u, 26u, 27u})
        keys.push_back(1u << bit);
    for (uint32_t fog = 1; fog <= 3; ++fog)
        keys.push_back(Key::FogBits(fog));
    // Every mode of each unit, alone and with coordinates of each shape.
    for (int unit = 0; unit < Key::kUnitCount; ++unit) {
        // Modes 1 to 6 are the defined ones; 0 is off and 7 has no meaning. Three units by six
        // modes by four variants make 72 keys, for example 6 << 21 = 0xC00000 for highlight on
        // unit 2.
        for (uint32_t mode = 1; mode <= 6; ++mode) {
            const uint32_t on = Key::UnitModeBits(unit, mode);
            keys.push_back(on);
            keys.push_back(on | Key::TextureMatrixBit(unit));
            keys.push_back(on | Key::ThreeComponentBit(unit));
            keys.push_back(on | Key::kAlphaTexture | Key::kShaderLODBias);
        }
    }
    // All three units at once, each with a different mode, and two-component coordinates beside
    // three-component ones.
    keys.push_back(Key::UnitModeBits(0, Key::UnitModulate) | Key::UnitModeBits(1, Key::UnitAdd) |
                   Key::UnitModeBits(2, Key::UnitBlend) | Key::ThreeComponentBit(2));
    // Fog by alpha test by vertex colours, with and without a texture.
    for (uint32_t fog = 0; fog <= 3; ++fog) {
        // With fog 0 and both options 0 this also adds key 0, the plainest program.
        for (uint32_t alpha : {0u, Key::kAlphaTest}) {
            for (uint32_t colours : {0u, Key::kVertexColours}) {
                keys.push_back(Key::FogBits(fog) | alpha | colours);
                keys.push_back(Key::FogBits(fog) | alpha | colours | Key::UnitModeBits(0, Key::UnitModulate));
            }
        }
    }
    // The FX mask, plain and inverted, over unit 0.
    for (uint32_t inverted : {0u, Key::kInvertedFXMask}) {
        // Unit 0 is on in each of these keys because unit 1 borrows its coordinates; leaving it
        // off would give the uncompilable key.
        for (uint32_t mode = 1; mode <= 6; ++mode)
            keys.push_back(Key::kFXMask | inverted | Key::UnitModeBits(0, Key::UnitModulate) | Key::UnitModeBits(1, mode));
    }
    // Lighting, and water with and without it.
    keys.push_back(Key::kLighting | Key::kNormals);
    keys.push_back(Key::kLighting | Key::kNormals | Key::kVertexColours | Key::UnitModeBits(0, Key::UnitModulate) |
                   Key::FogBits(Key::FogLinear));
    keys.push_back(Key::kWater | Key::kNormals);
    keys.push_back(Key::kWater | Key::kLighting);
    keys.push_back(Key::kWater | Key::kLighting | Key::kNormals);
    keys.push_back(Key::kWater | Key::UnitModeBits(0, Key::UnitModulate) | Key::FogBits(Key::FogExponential));
    // Pool water ripples its vertex colours, textured or not, and beside
    // the water surface's own program.
    keys.push_back(Key::kPoolWater | Key::kVertexColours);
    keys.push_back(Key::kPoolWater | Key::kVertexColours | Key::kWater | Key::UnitModeBits(0, Key::UnitModulate));
    keys.push_back(kMesaUncompilableKey);
    return keys;
}

// Links each key and expects a program, or program 0 for the uncompilable one. The support passed
// in serves the failure message alone: the streamed operands are evaluated when the check fails,
// so a passing key is not generated a second time.
void ExpectSystematicKeysLink(const FixedFunctionShaderSupport& support)
{
    for (uint32_t key : MesaSystematicKeys()) {
        // "key 0x" and eight digits take 14 characters, which with the closing zero fits in 16.
        char name[16];
        std::snprintf(name, sizeof(name), "key 0x%08x", key);
        SCOPED_TRACE(name);
        // A new builder for each key keeps a shader built for one key from being reused for the
        // next.
        FixedFunctionShaderSupport builder;
        qf::Ref<ShaderBinding> binding = builder.CreateBinding(key);
        if (key == kMesaUncompilableKey) {
            EXPECT_EQ(binding->m_Program, 0u);
            continue;
        }
        EXPECT_NE(binding->m_Program, 0u)
            << MesaCompileLog(GL_VERTEX_SHADER, support.GenerateVertexShader(key).GetSource())
            << MesaCompileLog(GL_FRAGMENT_SHADER, support.GeneratePixelShader(key).GetSource());
    }
}

TEST_F(ShadersOnMesaTest, SystematicKeysCompileAndLink)
{
    // This run needs a driver with the mip-range extension; the next test covers the programs used
    // without it.
    ASSERT_TRUE(qf::gles::HasExtension("GL_APPLE_texture_max_level"));
    FixedFunctionShaderSupport support;
    ExpectSystematicKeysLink(support);
}

TEST_F(ShadersOnMesaTest, SystematicKeysLinkWithTheShaderLODBias)
{
    // A driver without the mip-range extension: lookups take g_LODBias.
    zt::GLPassThrough passThrough;
    passThrough.SetString(GL_EXTENSIONS, "GL_OES_rgb8_rgba8");
    // Run again after the extension string is replaced, so that the library sees the shortened
    // list before any shader is generated.
    qf::gles::Init(2);
    FixedFunctionShaderSupport support;
    // Mode 4 is modulate. The text is copied into a string because the temporary shader is gone
    // after this statement.
    const std::string pixel = support.GeneratePixelShader(Key::kShaderLODBias | Key::UnitModeBits(0, 4)).GetSource().c_str();
    EXPECT_NE(pixel.find(", g_LODBias);\n"), std::string::npos);
    ExpectSystematicKeysLink(support);
}

// Under this vendor string the generator leaves out the precision statement. GLSL ES has no
// default float precision in fragment shaders, so a shader compiles then only if its floats state
// their own, as those of key 0 do.
TEST_F(ShadersOnMesaTest, FragmentShaderWithoutPrecisionCompilesOnlyWithoutFog)
{
    zt::GLPassThrough passThrough;
    passThrough.SetString(GL_VENDOR, "ATI Technologies Inc.");
    FixedFunctionShaderSupport support;
    qf::gles::Shader plain = support.GeneratePixelShader(0);
    EXPECT_EQ(std::string(plain.GetSource().c_str()).find("precision"), std::string::npos);
    EXPECT_NE(plain.GetShader(), 0u);
    // The fog function declares floats without a precision of their own.
    qf::gles::Shader fogged = support.GeneratePixelShader(Key::FogBits(Key::FogLinear));
    EXPECT_EQ(std::string(fogged.GetSource().c_str()).find("precision"), std::string::npos);
    // A failed compile is reported as shader 0, which leaves nothing to delete; the plain shader
    // is deleted below.
    EXPECT_EQ(fogged.GetShader(), 0u);
    qf::gles::DeleteShader(plain.GetShader());
}

// One triangle that covers the whole drawable: the long edge from (3, -1) to (-1, 3) passes
// through the corner (1, 1).
const float kMesaTriangle[] = {-1.0f, -1.0f, 0.0f, 3.0f, -1.0f, 0.0f, -1.0f, 3.0f, 0.0f};

// Both cases share one API, and Begin returns its key to 0 between them.
TEST_F(ShadersOnMesaTest, TheUncompilableKeyDrawsNothingAndKeyZeroDrawsTheUniformColour)
{
    const float coordinates[] = {0.0f, 0.0f, 0.0f};
    ShaderRendererAPI api(nullptr);
    struct Case {
        const char* name;
        bool fxMask;
        std::vector<int> expected;
    } cases[] = {
        {"key 0", false, {255, 128, 0, 255}},
        {"FX mask without unit 0", true, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Blue is in neither the colour set below nor the result of key 0, so a pixel still blue
        // proves that nothing was drawn.
        ClearTo(0.0f, 0.0f, 1.0f);
        api.Begin();
        api.SetProjection(Matrix4::identity());
        api.SetModelView(Matrix4::identity());
        api.SetPositionArray(3, GL_FLOAT, 0, kMesaTriangle);
        api.SetColor(1.0f, 128.0f / 255.0f, 0.0f, 1.0f);
        if (c.fxMask) {
            api.SetTextureUnitBlendMode(1, GL_MODULATE);
            // One component, so the three-component bit stays clear and the key is exactly the
            // uncompilable one.
            api.SetTexCoordArray(1, 1, GL_FLOAT, 0, coordinates);
            api.SetFXMask(1);
        }
        api.BindProgram(nullptr, nullptr);
        EXPECT_EQ(api.GetStateKey(), c.fxMask ? kMesaUncompilableKey : 0u);
        qf::gles::DrawArrays(GL_TRIANGLES, 0, 3);
        api.End();
        EXPECT_EQ(ReadPixel(kMesaSize / 2, kMesaSize / 2), c.expected);
    }
}

// Texel, vertex colour and uniform colour must be multiplied channel by channel. The texture is
// bound through GL directly, and the API only switches unit 0 on.
TEST_F(ShadersOnMesaTest, ATextureModulatedByVertexAndUniformColours)
{
    const unsigned char texels[] = {
        255, 0, 0, 255, /**/ 0, 255, 0, 255, // bottom row
        0, 0, 255, 255, /**/ 200, 100, 50, 255,
    };
    GLuint texture = 0;
    qf::gles::GenTextures(1, &texture);
    qf::gles::ActiveTexture(GL_TEXTURE0);
    qf::gles::BindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter needs mipmaps. With just level 0 loaded the texture would be
    // incomplete and would not sample its texels.
    qf::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    qf::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    qf::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    qf::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    qf::gles::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);

    // One quad over the whole drawable, texture coordinates 0 to 1.
    const float positions[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, -1, 1, 0};
    const float coordinates[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    const unsigned char vertexColour[] = {255, 128, 255, 255};
    // All six vertices get the same colour, so interpolation cannot change it across the quad.
    unsigned char colours[6 * 4];
    for (int vertex = 0; vertex < 6; ++vertex)
        std::copy(std::begin(vertexColour), std::end(vertexColour), colours + vertex * 4);
    const float uniformColour[] = {1.0f, 1.0f, 0.5f, 1.0f};

    ClearTo(0.0f, 0.0f, 0.0f);
    ShaderRendererAPI api(nullptr);
    api.Begin();
    api.SetProjection(Matrix4::identity());
    api.SetModelView(Matrix4::identity());
    api.SetPositionArray(3, GL_FLOAT, 0, positions);
    api.SetColorArray(4, GL_UNSIGNED_BYTE, 0, colours);
    api.SetTexCoordArray(0, 2, GL_FLOAT, 0, coordinates);
    api.SetTextureScaleBias(0, 1.0f, 0.0f, 0.0f);
    api.SetTextureUnitBlendMode(0, GL_MODULATE);
    api.SetColor(uniformColour[0], uniformColour[1], uniformColour[2], uniformColour[3]);
    api.BindProgram(nullptr, nullptr);
    qf::gles::DrawArrays(GL_TRIANGLES, 0, 6);
    api.End();

    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            SCOPED_TRACE(testing::Message() << "texel " << column << ", " << row);
            const unsigned char* texel = texels + (row * 2 + column) * 4;
            // Columns 16 and 48 lie at texture coordinates of about 0.26 and 0.76, well inside
            // texels 0 and 1; the rows work the same way.
            const std::vector<int> pixel = ReadPixel(kMesaSize / 4 + column * kMesaSize / 2, kMesaSize / 4 + row * kMesaSize / 2);
            for (int channel = 0; channel < 4; ++channel) {
                // For the texel 200, 100, 50 this gives 200 in red, 100 * 128 / 255 = 50.2 in
                // green and 50 * 0.5 = 25 in blue. The tolerance of 1 takes up rounding to whole
                // bytes.
                const double expected =
                    texel[channel] / 255.0 * vertexColour[channel] / 255.0 * uniformColour[channel] * 255.0;
                EXPECT_NEAR(pixel[channel], expected, 1.0) << "channel " << channel;
            }
        }
    }
    qf::gles::DeleteTextures(1, &texture);
}

TEST_F(ShadersOnMesaTest, ExponentialSquaredFogWeighsTheFogColourByDensity)
{
    FixedFunctionShaderSupport support;
    // The shader support is used without the renderer API, so the test sets uniforms and
    // attributes itself. BindProgram has to come first, since the uniform calls act on the program
    // in use.
    const ShaderBinding& binding = *support.BindProgram(Key::FogBits(Key::FogExponentialSquared));
    ASSERT_NE(binding.m_Program, 0u);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    qf::gles::UniformMatrix4fv(binding.m_UniformLocations[ShaderBinding::UniformWorldViewProjection], 1, GL_FALSE,
                               identity);
    qf::gles::Uniform4fv(binding.m_UniformLocations[ShaderBinding::UniformColour], 1, green);
    qf::gles::Uniform3f(binding.m_UniformLocations[ShaderBinding::UniformFogColour], 1.0f, 0.0f, 0.0f);
    qf::gles::EnableVertexAttribArray(0);
    qf::gles::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, kMesaTriangle);
    // At w = 1 the unfogged weight is exp(-density²): 1 for density 0, and
    // the fog colour takes the rest.
    struct Case {
        float density;
        // For density 1 the weight is exp(-1) = 0.368: green keeps 255 * 0.368 = 94 and the red
        // fog gets 255 * 0.632 = 161.
        std::vector<int> expected;
    } cases[] = {{0.0f, {0, 255, 0, 255}}, {1.0f, {161, 94, 0, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.density);
        ClearTo(0.0f, 0.0f, 1.0f);
        // In this mode the UniformFog slot takes the density.
        qf::gles::Uniform1f(binding.m_UniformLocations[ShaderBinding::UniformFog], c.density);
        qf::gles::DrawArrays(GL_TRIANGLES, 0, 3);
        const std::vector<int> pixel = ReadPixel(kMesaSize / 2, kMesaSize / 2);
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(pixel[channel], c.expected[channel], 1) << "channel " << channel;
    }
    qf::gles::DisableVertexAttribArray(0);
}

} // namespace
} // namespace m3g
