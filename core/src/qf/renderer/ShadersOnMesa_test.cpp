// The generated programs on a real driver (Mesa's llvmpipe, OpenGL ES 2 on
// a headless pbuffer): a systematic set of state keys compiles and links,
// and the one combination that cannot fails as program 0.
#include "qf/renderer/FixedFunctionShaderSupport.h"
#include "qf/renderer/ShaderStateKey.h"

#include "platform/linux/host/GLContext.h"
#include "platform/opengles/GLES.h"

#include "GLRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace m3g {
namespace {

using Key = ShaderStateKey;

constexpr int kMesaSize = 64;

// FX mask with unit 1 on and unit 0 off: unit 1 samples with unit 0's
// coordinate varying, which nothing declares.
constexpr uint32_t kMesaUncompilableKey = Key::kFXMask | Key::UnitModeBits(1, Key::UnitModulate);

class ShadersOnMesaTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_Context = qf::GLContext::CreateHeadless(2, true, kMesaSize, kMesaSize);
        ASSERT_NE(m_Context, nullptr) << "no OpenGL ES 2 context on Mesa";
        ASSERT_TRUE(m_Context->MakeCurrent());
        qf::gles::Init(2);
        qf::gles::Viewport(0, 0, kMesaSize, kMesaSize);
    }
    void TearDown() override
    {
        if (m_Context) {
            qf::gles::Init(0);
            m_Context->ReleaseCurrent();
        }
    }

    std::unique_ptr<qf::GLContext> m_Context;
};

// The driver's log of a text that does not compile, for the failure message.
std::string MesaCompileLog(GLenum type, const ShaderText& text)
{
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
        for (uint32_t mode = 1; mode <= 6; ++mode) {
            const uint32_t on = Key::UnitModeBits(unit, mode);
            keys.push_back(on);
            keys.push_back(on | Key::TextureMatrixBit(unit));
            keys.push_back(on | Key::ThreeComponentBit(unit));
            keys.push_back(on | Key::kAlphaTexture | Key::kShaderLODBias);
        }
    }
    keys.push_back(Key::UnitModeBits(0, Key::UnitModulate) | Key::UnitModeBits(1, Key::UnitAdd) |
                   Key::UnitModeBits(2, Key::UnitBlend) | Key::ThreeComponentBit(2));
    // Fog by alpha test by vertex colours, with and without a texture.
    for (uint32_t fog = 0; fog <= 3; ++fog) {
        for (uint32_t alpha : {0u, Key::kAlphaTest}) {
            for (uint32_t colours : {0u, Key::kVertexColours}) {
                keys.push_back(Key::FogBits(fog) | alpha | colours);
                keys.push_back(Key::FogBits(fog) | alpha | colours | Key::UnitModeBits(0, Key::UnitModulate));
            }
        }
    }
    // The FX mask, plain and inverted, over unit 0.
    for (uint32_t inverted : {0u, Key::kInvertedFXMask}) {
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
    keys.push_back(kMesaUncompilableKey);
    return keys;
}

void ExpectSystematicKeysLink(const FixedFunctionShaderSupport& support)
{
    for (uint32_t key : MesaSystematicKeys()) {
        char name[16];
        std::snprintf(name, sizeof(name), "key 0x%08x", key);
        SCOPED_TRACE(name);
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
    ASSERT_TRUE(qf::gles::HasExtension("GL_APPLE_texture_max_level"));
    FixedFunctionShaderSupport support;
    ExpectSystematicKeysLink(support);
}

TEST_F(ShadersOnMesaTest, SystematicKeysLinkWithTheShaderLODBias)
{
    // A driver without the mip-range extension: lookups take g_LODBias.
    zt::GLPassThrough passThrough;
    passThrough.SetString(GL_EXTENSIONS, "GL_OES_rgb8_rgba8");
    qf::gles::Init(2);
    FixedFunctionShaderSupport support;
    const std::string pixel = support.GeneratePixelShader(Key::kShaderLODBias | Key::UnitModeBits(0, 4)).GetSource().c_str();
    EXPECT_NE(pixel.find(", g_LODBias);\n"), std::string::npos);
    ExpectSystematicKeysLink(support);
}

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
    EXPECT_EQ(fogged.GetShader(), 0u);
    qf::gles::DeleteShader(plain.GetShader());
}

} // namespace
} // namespace m3g
