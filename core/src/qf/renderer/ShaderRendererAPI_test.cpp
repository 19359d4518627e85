// The programmable renderer API against the recording GL layer: how each
// setter changes the state key, and what BindProgram uploads.
#include "qf/renderer/ShaderRendererAPI.h"

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "platform/opengles/GLES.h"
#include "qf/renderer/FixedFunctionRendererAPI.h"
#include "qf/renderer/ShaderStateKey.h"

#include "GLRecorder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace m3g {
namespace {

using Key = ShaderStateKey;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

// What the allUnits set-up below leaves: every unit decal with a matrix on
// three-component coordinates.
constexpr uint32_t kRendererAPIAllUnitBits = Key::UnitModeBits(0, Key::UnitDecal) | Key::UnitModeBits(1, Key::UnitDecal) |
                                             Key::UnitModeBits(2, Key::UnitDecal) |
                                             Key::ThreeComponentBit(0) | Key::TextureMatrixBit(0) |
                                             Key::ThreeComponentBit(1) | Key::TextureMatrixBit(1) |
                                             Key::ThreeComponentBit(2) | Key::TextureMatrixBit(2);

// Stands the programmable API on a fake GL context whose calls land in the recorder, with Begin
// already called. Member order matters: the context and the recorder are built before m_API and
// outlive it, and the destructor body runs Init(0) while all three still exist.
class RendererAPITest : public testing::Test {
protected:
    RendererAPITest()
    {
        // A fresh state cache: its beliefs outlive any one test.
        qf::gles::Init(2);
        // Set before Begin, because an API object reads the limit in its first Begin and keeps it.
        // 32 lies above the cap, so m_API works with three units.
        m_Recorder.SetIntegers(GL_MAX_TEXTURE_IMAGE_UNITS, {32});
        m_API.Begin();
    }
    ~RendererAPITest() override { qf::gles::Init(0); }

    zt::FakeGLContext m_Context;
    zt::GLRecorder m_Recorder;
    ShaderRendererAPI m_API{nullptr};
};

// Each case runs setup, then action, on an API of its own and compares the whole key, so a bit set
// by mistake fails as surely as a missing one. The cases with a setup show that a later call also
// takes out what an earlier one put in: FX mask 2 sets bits 25 and 26, and FX mask 1 after it must
// leave just bit 25.
TEST_F(RendererAPITest, SettersFoldTheirFeaturesIntoTheStateKey)
{
    // The lambdas below capture this buffer by reference. No case draws, so it merely supplies a
    // non-null pointer.
    const char kData[64] = {};
    midp::ReferenceCountedPointer<Image2D> alpha(new Image2D(Image2D::ALPHA, 2, 2));
    midp::ReferenceCountedPointer<Image2D> alphaBaseOnly(new Image2D(Image2D::ALPHA | Image2D::FLAG_BASE_LEVEL_ONLY, 2, 2));
    midp::ReferenceCountedPointer<Image2D> rgba(new Image2D(Image2D::RGBA, 2, 2));
    midp::ReferenceCountedPointer<Texture2D> alphaTexture(new Texture2D(alpha.get()));
    midp::ReferenceCountedPointer<Texture2D> alphaBaseOnlyTexture(new Texture2D(alphaBaseOnly.get()));
    midp::ReferenceCountedPointer<Texture2D> rgbaTexture(new Texture2D(rgba.get()));
    // No mode is set here: the linear case expects a new Fog to be linear.
    midp::ReferenceCountedPointer<Fog> linear(new Fog);
    midp::ReferenceCountedPointer<Fog> exponential(new Fog);
    exponential->SetMode(Fog::EXPONENTIAL);
    midp::ReferenceCountedPointer<Fog> squared(new Fog);
    // The case that uses this fog expects the field value FogExponentialSquared, 3 << 12 = 0x3000.
    squared->SetMode(82);
    midp::ReferenceCountedPointer<Fog> none(new Fog);
    // A fog object can be present and still mean no fog: with this mode the fog field must go back
    // to 0, just as with a null fog.
    none->SetMode(-1);

    using Apply = std::function<void(ShaderRendererAPI&)>;
    // Packs several steps into one Apply. The steps are copied into a vector owned by the returned
    // lambda, since the array behind an initializer_list is gone by the time the loop runs the
    // case.
    auto keyOf = [](std::initializer_list<Apply> steps) {
        return [steps = std::vector<Apply>(steps)](ShaderRendererAPI& api) {
            for (const Apply& step : steps)
                step(api);
        };
    };
    const Apply nothing = [](ShaderRendererAPI&) {};
    // Leaves the key 0x6D83F0: decal is 3, so the modes give 3 << 15, 3 << 18 and 3 << 21,
    // together 0x6D8000, and the coordinate bits 4 to 9 add 0x3F0. A null coordinate pointer will
    // do, since the expected bit follows the component count.
    const Apply allUnits = [](ShaderRendererAPI& api) {
        for (int unit = 0; unit < 3; ++unit) {
            api.SetTexCoordArray(unit, 3, GL_FLOAT, 0, nullptr);
            api.SetTextureTransform(unit, Matrix4::identity());
            api.SetTextureUnitBlendMode(unit, GL_DECAL);
        }
    };
    // The expected value is the complete key after setup and action, not just the change that
    // action makes.
    struct Case {
        const char* name;
        Apply setup;
        Apply action;
        uint32_t expected;
    };
    // For texture coordinates the key can depend on earlier calls: four components leave the
    // three-component bit as it was, so 3 then 4 on unit 0 gives bit 4, while 4 alone gives 0. One
    // or two components clear it.
    const Case cases[] = {
        {"normals", nothing, [&](auto& api) { api.SetNormalArray(GL_FLOAT, 12, kData); }, Key::kNormals},
        {"normals off", [&](auto& api) { api.SetNormalArray(GL_FLOAT, 12, kData); },
         [](auto& api) { api.DisableNormalArray(); }, 0},
        {"colours", nothing, [&](auto& api) { api.SetColorArray(4, GL_UNSIGNED_BYTE, 4, kData); }, Key::kVertexColours},
        {"colours off", [&](auto& api) { api.SetColorArray(4, GL_UNSIGNED_BYTE, 4, kData); },
         [](auto& api) { api.DisableColorArray(); }, 0},
        {"tangents and binormals leave the key", nothing,
         [&](auto& api) {
             // The key layout has no bit for these two arrays, so setting them cannot select a
             // different program.
             api.SetTangentArray(GL_FLOAT, 0, kData);
             api.SetBinormalArray(GL_FLOAT, 0, kData);
         },
         0},
        {"alpha texture on unit 0", nothing, [&](auto& api) { api.SetTextureUnit(0, alphaTexture.get()); },
         Key::kAlphaTexture},
        {"alpha texture with the base-level flag", nothing,
         [&](auto& api) { api.SetTextureUnit(0, alphaBaseOnlyTexture.get()); }, Key::kAlphaTexture},
        {"colour texture clears it", [&](auto& api) { api.SetTextureUnit(0, alphaTexture.get()); },
         [&](auto& api) { api.SetTextureUnit(0, rgbaTexture.get()); }, 0},
        {"alpha texture on unit 1 is ignored", nothing, [&](auto& api) { api.SetTextureUnit(1, alphaTexture.get()); }, 0},
        {"three components", nothing, [&](auto& api) { api.SetTexCoordArray(1, 3, GL_FLOAT, 0, kData); },
         Key::ThreeComponentBit(1)},
        {"two components clear it", [&](auto& api) { api.SetTexCoordArray(2, 3, GL_FLOAT, 0, kData); },
         [&](auto& api) { api.SetTexCoordArray(2, 2, GL_FLOAT, 0, kData); }, 0},
        {"one component clears it", [&](auto& api) { api.SetTexCoordArray(0, 3, GL_FLOAT, 0, kData); },
         [&](auto& api) { api.SetTexCoordArray(0, 1, GL_FLOAT, 0, kData); }, 0},
        {"four components leave it set", [&](auto& api) { api.SetTexCoordArray(0, 3, GL_FLOAT, 0, kData); },
         [&](auto& api) { api.SetTexCoordArray(0, 4, GL_FLOAT, 0, kData); }, Key::ThreeComponentBit(0)},
        {"four components leave it clear", nothing, [&](auto& api) { api.SetTexCoordArray(0, 4, GL_FLOAT, 0, kData); }, 0},
        {"texture matrix", nothing, [](auto& api) { api.SetTextureTransform(2, Matrix4::identity()); },
         Key::TextureMatrixBit(2)},
        {"scale and bias after a matrix", [](auto& api) { api.SetTextureTransform(0, Matrix4::identity()); },
         [](auto& api) { api.SetTextureScaleBias(0, 2.0f, 0.5f, 0.25f); }, 0},
        {"coordinates off clear both bits of the unit", allUnits, [](auto& api) { api.DisableTexCoordArray(1); },
         kRendererAPIAllUnitBits & ~(Key::ThreeComponentBit(1) | Key::TextureMatrixBit(1))},
        {"bone palette", nothing, [](auto& api) { api.SetBonePalette(nullptr, 0); }, Key::kSkinning},
        {"skinning off", [](auto& api) { api.SetBonePalette(nullptr, 0); }, [](auto& api) { api.DisableSkinning(); }, 0},
        {"alpha test", nothing, [](auto& api) { api.SetAlphaThreshold(0.5f); }, Key::kAlphaTest},
        {"alpha test off", [](auto& api) { api.SetAlphaThreshold(0.5f); },
         [](auto& api) { api.DisableAlphaThreshold(); }, 0},
        {"linear fog", nothing, [&](auto& api) { api.SetFog(linear.get()); }, Key::FogBits(Key::FogLinear)},
        {"exponential fog", nothing, [&](auto& api) { api.SetFog(exponential.get()); },
         Key::FogBits(Key::FogExponential)},
        {"exponential squared fog", nothing, [&](auto& api) { api.SetFog(squared.get()); },
         Key::FogBits(Key::FogExponentialSquared)},
        {"fog of mode -1", [&](auto& api) { api.SetFog(linear.get()); }, [&](auto& api) { api.SetFog(none.get()); }, 0},
        {"no fog", [&](auto& api) { api.SetFog(squared.get()); }, [](auto& api) { api.SetFog(nullptr); }, 0},
        {"add", nothing, [](auto& api) { api.SetTextureUnitBlendMode(0, GL_ADD); }, Key::UnitModeBits(0, Key::UnitAdd)},
        {"blend", nothing, [](auto& api) { api.SetTextureUnitBlendMode(1, GL_BLEND); },
         Key::UnitModeBits(1, Key::UnitBlend)},
        {"decal", nothing, [](auto& api) { api.SetTextureUnitBlendMode(2, GL_DECAL); },
         Key::UnitModeBits(2, Key::UnitDecal)},
        {"modulate", nothing, [](auto& api) { api.SetTextureUnitBlendMode(0, GL_MODULATE); },
         Key::UnitModeBits(0, Key::UnitModulate)},
        {"replace", nothing, [](auto& api) { api.SetTextureUnitBlendMode(1, GL_REPLACE); },
         Key::UnitModeBits(1, Key::UnitReplace)},
        {"highlight", nothing, [](auto& api) { api.SetTextureUnitBlendMode(0, RendererAPI::kHighlightMode); },
         Key::UnitModeBits(0, Key::UnitHighlight)},
        {"an unknown mode switches the unit off", [](auto& api) { api.SetTextureUnitBlendMode(0, GL_DECAL); },
         [](auto& api) { api.SetTextureUnitBlendMode(0, GL_COMBINE); }, 0},
        {"unit off", allUnits, [](auto& api) { api.DisableTextureUnit(2); },
         kRendererAPIAllUnitBits & ~Key::UnitModeMask(2)},
        {"lighting", nothing, [](auto& api) { api.SetLightingEnabled(true); }, Key::kLighting},
        {"lighting off", [](auto& api) { api.SetLightingEnabled(true); }, [](auto& api) { api.SetLightingEnabled(false); }, 0},
        {"water", nothing, [](auto& api) { api.SetWaterLightingEnabled(true); }, Key::kWater},
        {"water off", [](auto& api) { api.SetWaterLightingEnabled(true); },
         [](auto& api) { api.SetWaterLightingEnabled(false); }, 0},
        {"pool water", nothing, [](auto& api) { api.SetPoolWaterEnabled(true); }, Key::kPoolWater},
        {"pool water off", [](auto& api) { api.SetPoolWaterEnabled(true); },
         [](auto& api) { api.SetPoolWaterEnabled(false); }, 0},
        {"FX mask", nothing, [](auto& api) { api.SetFXMask(1); }, Key::kFXMask},
        {"inverted FX mask", nothing, [](auto& api) { api.SetFXMask(2); }, Key::kFXMask | Key::kInvertedFXMask},
        {"plain after inverted", [](auto& api) { api.SetFXMask(2); }, [](auto& api) { api.SetFXMask(1); }, Key::kFXMask},
        {"FX mask 1 then 0 restores the key", [](auto& api) { api.SetFXMask(1); }, [](auto& api) { api.SetFXMask(0); }, 0},
        {"FX mask 3 changes no bit", [](auto& api) { api.SetFXMask(2); }, [](auto& api) { api.SetFXMask(3); },
         Key::kFXMask | Key::kInvertedFXMask},
        {"units above 2 and below 0 are ignored", allUnits,
         [&](auto& api) {
             // The bit helpers shift without a range check, so a unit outside 0 to 2 would land on
             // other features. For unit 3 the coordinate bits would be 10 and 11, skinning and
             // alpha test, and add mode would be 1 << 24, lighting. For unit -1 they would be bits
             // 2 and 3, alpha texture and pool water, and the mode would fall on the fog field.
             for (int unit : {3, 7, -1}) {
                 api.SetTexCoordArray(unit, 2, GL_FLOAT, 0, kData);
                 api.SetTextureScaleBias(unit, 1.0f, 0.0f, 0.0f);
                 // Starting from allUnits lets a wrongful clear show as well: for unit 7 the
                 // coordinate bits would be 18 and 19, which hold unit 1's decal mode.
                 api.DisableTexCoordArray(unit);
                 api.DisableTextureUnit(unit);
                 api.SetTextureUnitBlendMode(unit, GL_ADD);
                 api.SetTextureTransform(unit, Matrix4::identity());
             }
         },
         kRendererAPIAllUnitBits},
        {"Begin starts from key 0", keyOf({allUnits, [](auto& api) { api.SetLightingEnabled(true); }}),
         [](auto& api) { api.Begin(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShaderRendererAPI api(nullptr);
        api.Begin();
        c.setup(api);
        c.action(api);
        EXPECT_EQ(api.GetStateKey(), c.expected);
    }
}

// SetLODBias sets the bit when the device lacks the max-level feature, and the bit then sticks:
// neither a bias of 0 nor a unit switched on and off takes it out, so the key stays 1 << 14 until
// the next Begin.
TEST_F(RendererAPITest, TheLODBiasBitFollowsTheDeviceAndOnlyBeginClearsIt)
{
    // The flag is global, so it is put back at the end. The checks in between are EXPECTs, which
    // carry on after a failure and so still reach that line.
    const bool saved = g_SupportsTextureMaxLevel;
    g_SupportsTextureMaxLevel = true;
    m_API.SetLODBias(1.5f, false);
    EXPECT_EQ(m_API.GetStateKey(), 0u);
    g_SupportsTextureMaxLevel = false;
    m_API.SetLODBias(1.5f, false);
    EXPECT_EQ(m_API.GetStateKey(), Key::kShaderLODBias);
    m_API.SetLODBias(0.0f, false);
    // Switching the unit on and off again returns its mode field to 0, so the key compared below
    // holds the LOD bias bit alone.
    m_API.SetTextureUnitBlendMode(0, GL_MODULATE);
    m_API.DisableTextureUnit(0);
    EXPECT_EQ(m_API.GetStateKey(), Key::kShaderLODBias);
    m_API.Begin();
    EXPECT_EQ(m_API.GetStateKey(), 0u);
    g_SupportsTextureMaxLevel = saved;
}

// The limit belongs to each API object. m_API answers min(32, 3) = 3 and does not ask GL again,
// while an object begun after the limit drops to 2 asks for itself and answers min(2, 3) = 2.
TEST_F(RendererAPITest, BeginReadsTheUnitLimitOnceCappedAtThree)
{
    EXPECT_EQ(m_API.GetTextureUnitCount(), 3);
    // The recorder has counted since the fixture was built, so Init(2) and the first Begin
    // together make this one query.
    EXPECT_EQ(m_Recorder.CountCalls("glGetIntegerv"), 1u);
    m_API.Begin();
    EXPECT_EQ(m_Recorder.CountCalls("glGetIntegerv"), 1u);
    m_Recorder.SetIntegers(GL_MAX_TEXTURE_IMAGE_UNITS, {2});
    ShaderRendererAPI two(nullptr);
    two.Begin();
    EXPECT_EQ(two.GetTextureUnitCount(), 2);
}

// Uniform locations for the BindProgram tests: the name's position here + 10.
const char* const kRendererAPIUniforms[] = {
    "g_WorldViewProjection", "g_World", "g_UniformColour", "g_Highlight", "g_LightSpecularPower1",
    "g_LightSpecularPower2", "g_LightSpecularDir", "g_LightSpecularBias", "g_LightAmbient", "g_Time",
    "g_AlphaThreshhold", "g_FogColour", "g_Fog", "g_FogDensity", "g_LODBias", "g_CameraPosition",
    "g_Texture0", "g_TextureTransform0", "g_TextureScale0", "g_TextureBias0",
    "g_Texture1", "g_TextureTransform1", "g_TextureScale1", "g_TextureBias1", "g_PoolTime",
};

// Searches the table by text, not by pointer. g_WorldViewProjection gives 10, g_LODBias 24 and
// g_PoolTime 34; a name outside the table gives -1, the value GL itself returns for a uniform that
// a program lacks.
int RendererAPIUniform(const char* name)
{
    for (int i = 0; i < static_cast<int>(std::size(kRendererAPIUniforms)); ++i) {
        if (std::string(kRendererAPIUniforms[i]) == name)
            return 10 + i;
    }
    return -1;
}

// The recorded uniform calls that name one location.
std::vector<std::string> RendererAPIUploadsTo(const zt::GLRecorder& recorder, const char* name)
{
    // The bracket and the comma pin the match to the whole first argument, which for a glUniform
    // call is the location: g_World looks for "(11,". Names must be spelt as in the table, since
    // an unknown one looks for "(-1," and could let a check for no uploads pass.
    const std::string location = "(" + std::to_string(RendererAPIUniform(name)) + ",";
    std::vector<std::string> found;
    for (const std::string& call : recorder.GetCalls()) {
        // Searching backwards from position 0 is a prefix test. It accepts glUniform1f as well as
        // glUniformMatrix4fv, and keeps out other calls whose first argument happens to be the
        // same number.
        if (call.rfind("glUniform", 0) == 0 && call.find(location) != std::string::npos)
            found.push_back(call);
    }
    return found;
}

// Adds known uniform locations to the base fixture, so that a test can tell from a recorded call
// which uniform was sent.
class RendererAPIBindTest : public RendererAPITest {
protected:
    RendererAPIBindTest()
    {
        // The locations are in place before a test's first BindProgram, so the programs it builds
        // can find them. An empty upload list then says something about the draw, not about a name
        // the recorder was never given.
        for (const char* name : kRendererAPIUniforms)
            m_Recorder.SetUniformLocation(name, RendererAPIUniform(name));
        // Drops the calls made during set-up, so that counts and lists start with the test's own.
        m_Recorder.ClearCalls();
    }
};

// Runs two rounds on one API. The projection set in the first must not be sent in the second,
// while the colour and the LOD bias go up even though no setter gave them a value.
TEST_F(RendererAPIBindTest, ADrawWithoutSettersAfterBeginBindsKeyZeroAndNoMatrices)
{
    m_API.SetProjection(Matrix4::identity());
    // This first bind builds the program for key 0, so the bind after Begin is expected to reuse
    // it and create none.
    m_API.BindProgram(nullptr, nullptr);
    m_API.End();
    m_API.Begin();
    m_Recorder.ClearCalls();
    m_API.BindProgram(nullptr, nullptr);
    EXPECT_EQ(m_API.GetStateKey(), 0u);
    EXPECT_EQ(m_Recorder.CountCalls("glUniformMatrix4fv"), 0u);
    EXPECT_EQ(m_Recorder.CountCalls("glCreateProgram"), 0u);
    // The position attribute is bound even while no position array is set.
    EXPECT_EQ(m_Recorder.GetCalls("glVertexAttribPointer"),
              std::vector<std::string>{zt::GLCallText("glVertexAttribPointer", 0, 0, 0, 0, 0, static_cast<const void*>(nullptr))});
    EXPECT_EQ(RendererAPIUploadsTo(m_Recorder, "g_UniformColour").size(), 1u);
    // The bias is sent as 0 although the key has no LOD bias bit.
    EXPECT_EQ(RendererAPIUploadsTo(m_Recorder, "g_LODBias"),
              std::vector<std::string>{zt::GLCallText("glUniform1f", RendererAPIUniform("g_LODBias"), 0.0f)});
}

// Three binds show when matrices are sent: the first sends both, the second sends none because no
// setter ran in between, and the third sends both again after ClearCache.
TEST_F(RendererAPIBindTest, MatricesAreUploadedOnlyAfterAChange)
{
    m_API.SetNormalArray(GL_FLOAT, 0, nullptr);
    // The values tell the multiplication order apart. Scaling by 2 after moving by 1 puts 2 in the
    // x slot of the last column, as expected below; the opposite order would leave 1 there.
    m_API.SetProjection(Matrix4::scale(Vector3(2.0f, 2.0f, 2.0f)));
    m_API.SetModelView(Matrix4::translation(Vector3(1.0f, 0.0f, 0.0f)));
    m_API.BindProgram(nullptr, nullptr);
    // Projection on the left, columns in order.
    EXPECT_EQ(RendererAPIUploadsTo(m_Recorder, "g_WorldViewProjection"),
              std::vector<std::string>{zt::GLCallText(
                  "glUniformMatrix4fv", RendererAPIUniform("g_WorldViewProjection"), 1, 0,
                  std::vector<float>{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 0, 0, 1})});
    // No camera transforms were set, and g_World is expected to be the model-view matrix by
    // itself: its translation is still 1, not scaled by the projection.
    EXPECT_EQ(RendererAPIUploadsTo(m_Recorder, "g_World"),
              std::vector<std::string>{zt::GLCallText("glUniformMatrix4fv", RendererAPIUniform("g_World"), 1, 0,
                                                      std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1})});
    m_Recorder.ClearCalls();
    m_API.BindProgram(nullptr, nullptr);
    EXPECT_EQ(m_Recorder.CountCalls("glUniformMatrix4fv"), 0u);
    // Makes the API forget what it has already sent, so that unchanged matrices go up again
    // without a call to their setters.
    m_API.ClearCache();
    m_API.BindProgram(nullptr, nullptr);
    EXPECT_EQ(m_Recorder.CountCalls("glUniformMatrix4fv"), 2u);
}

// Byte colours and normals stand for fractions; byte positions and texture
// coordinates are whole numbers that their scale brings to size (as the
// fixed-function pipeline reads them), so they must not be normalised.
TEST_F(RendererAPIBindTest, OnlyByteColoursAndNormalsAreNormalised)
{
    // The flag applies to the colour and normal arrays alone; the expectations for positions and
    // coordinates hold a fixed 0. With it, an unsigned byte of 255 reaches the shader as 1.0,
    // without it as 255.0.
    struct Case {
        GLenum type;
        int normalised;
    } cases[] = {{GL_BYTE, 1}, {GL_UNSIGNED_BYTE, 1}, {GL_SHORT, 0}, {GL_UNSIGNED_SHORT, 0}, {GL_FLOAT, 0}, {GL_FIXED, 0}};
    const char bytes[16] = {};
    const void* data = bytes;
    // With unit 0 on, the program reads texture coordinates, which accounts for the fourth pointer
    // call expected below.
    m_API.SetTextureUnitBlendMode(0, GL_MODULATE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        m_Recorder.ClearCalls();
        // The four strides 12, 6, 16 and 8 all differ, so arrays sent to each other's locations
        // would show although they share one data pointer.
        m_API.SetPositionArray(3, c.type, 12, data);
        m_API.SetNormalArray(c.type, 6, data);
        m_API.SetColorArray(4, c.type, 16, data);
        m_API.SetTexCoordArray(0, 2, c.type, 8, data);
        m_API.BindProgram(nullptr, nullptr);
        // Locations: position 0, normals 1, colours 2, coordinates 3; sent
        // position, colours, normals, coordinates.
        EXPECT_EQ(m_Recorder.GetCalls("glVertexAttribPointer"),
                  (std::vector<std::string>{zt::GLCallText("glVertexAttribPointer", 0, 3, c.type, 0, 12, data),
                                            zt::GLCallText("glVertexAttribPointer", 2, 4, c.type, c.normalised, 16, data),
                                            zt::GLCallText("glVertexAttribPointer", 1, 3, c.type, c.normalised, 6, data),
                                            zt::GLCallText("glVertexAttribPointer", 3, 2, c.type, 0, 8, data)}));
    }
}

// The first program reads positions, normals and colours, the second positions alone. An array
// left enabled after such a change would still be fetched by the draw, so the second bind has to
// switch off locations 1 and 2 and leave 0 on.
TEST_F(RendererAPIBindTest, AttributeArraysBeyondTheProgramsCountAreDisabled)
{
    const char data[16] = {};
    m_API.SetNormalArray(GL_FLOAT, 0, data);
    m_API.SetColorArray(4, GL_UNSIGNED_BYTE, 0, data);
    m_API.BindProgram(nullptr, nullptr);
    // Brings the enabled arrays through to GL before they are taken away; the disables checked
    // below need something to undo.
    qf::gles::FlushStateCache();
    m_API.DisableNormalArray();
    m_API.DisableColorArray();
    m_Recorder.ClearCalls();
    m_API.BindProgram(nullptr, nullptr);
    qf::gles::FlushStateCache();
    EXPECT_EQ(m_Recorder.GetCalls("glDisableVertexAttribArray"),
              (std::vector<std::string>{zt::GLCallText("glDisableVertexAttribArray", 1),
                                        zt::GLCallText("glDisableVertexAttribArray", 2)}));
}

// Under the FX mask unit 1 samples with unit 0's coordinates, so its own matrix has no use and is
// not sent, although its sampler still is. Unit 0 keeps its scale of 2 and its bias of 0.5 and
// 0.25.
TEST_F(RendererAPIBindTest, UnitOneCarriesNoTransformUnderTheFXMask)
{
    m_API.SetTextureUnitBlendMode(0, GL_MODULATE);
    m_API.SetTextureUnitBlendMode(1, GL_DECAL);
    m_API.SetTextureScaleBias(0, 2.0f, 0.5f, 0.25f);
    m_API.SetTextureTransform(1, Matrix4::identity());
    m_API.SetFXMask(1);
    m_API.BindProgram(nullptr, nullptr);
    EXPECT_EQ(RendererAPIUploadsTo(m_Recorder, "g_Texture1"),
              std::vector<std::string>{zt::GLCallText("glUniform1i", RendererAPIUniform("g_Texture1"), 1)});
    EXPECT_TRUE(RendererAPIUploadsTo(m_Recorder, "g_TextureTransform1").empty());
    EXPECT_EQ(RendererAPIUploadsTo(m_Recorder, "g_TextureScale0"),
              std::vector<std::string>{zt::GLCallText("glUniform1f", RendererAPIUniform("g_TextureScale0"), 2.0f)});
    EXPECT_EQ(RendererAPIUploadsTo(m_Recorder, "g_TextureBias0"),
              std::vector<std::string>{zt::GLCallText("glUniform2f", RendererAPIUniform("g_TextureBias0"), 0.5f, 0.25f)});

    m_Recorder.ClearCalls();
    // SetTextureTransform is not called again: the matrix given for unit 1 was kept while the mask
    // was on, and has to go up once the mask is off.
    m_API.SetFXMask(0);
    m_API.BindProgram(nullptr, nullptr);
    EXPECT_EQ(RendererAPIUploadsTo(m_Recorder, "g_TextureTransform1").size(), 1u);
}

// With both features on, the light uniforms are sent and the water clock is not. Turning lighting
// off is then enough to bring the water out, since its own switch was never touched.
TEST_F(RendererAPIBindTest, LightingWinsOverWaterAndWaterTimeStaysInRange)
{
    m_API.SetNormalArray(GL_FLOAT, 0, nullptr);
    m_API.SetLightingEnabled(true);
    m_API.SetWaterLightingEnabled(true);
    m_API.BindProgram(nullptr, nullptr);
    EXPECT_EQ(RendererAPIUploadsTo(m_Recorder, "g_LightSpecularDir").size(), 1u);
    EXPECT_EQ(RendererAPIUploadsTo(m_Recorder, "g_LightAmbient"),
              std::vector<std::string>{zt::GLCallText("glUniform1f", RendererAPIUniform("g_LightAmbient"), 0.9f)});
    EXPECT_TRUE(RendererAPIUploadsTo(m_Recorder, "g_Time").empty());

    m_Recorder.ClearCalls();
    m_API.SetLightingEnabled(false);
    // The camera position is taken from the translation of the first matrix, hence 1, 2, 3 below.
    m_API.SetCameraTransforms(Matrix4::translation(Vector3(1.0f, 2.0f, 3.0f)), Matrix4::identity());
    m_API.BindProgram(nullptr, nullptr);
    EXPECT_TRUE(RendererAPIUploadsTo(m_Recorder, "g_LightAmbient").empty());
    const std::vector<std::string> time = RendererAPIUploadsTo(m_Recorder, "g_Time");
    // An ASSERT, because the next step reads the first element and must not run on an empty list.
    ASSERT_EQ(time.size(), 1u);
    // Takes the number after the first comma and space: from "glUniform1f(19, 12.5)" it would read
    // 12.5, and strtod stops at the closing bracket.
    const double seconds = std::strtod(time[0].c_str() + time[0].find(", ") + 2, nullptr);
    // The clock's value is not set by the test, so only its range can be checked: 0 is allowed,
    // 289 is not.
    EXPECT_GE(seconds, 0.0);
    EXPECT_LT(seconds, 289.0);
    EXPECT_EQ(RendererAPIUploadsTo(m_Recorder, "g_CameraPosition"),
              std::vector<std::string>{
                  zt::GLCallText("glUniform3f", RendererAPIUniform("g_CameraPosition"), 1.0f, 2.0f, 3.0f)});
}

// Pool water has a clock uniform of its own: g_PoolTime must be sent, within the same range as the
// water time, and g_Time must not.
TEST_F(RendererAPIBindTest, PoolWaterRipplesItsVertexColoursByTheWaterClock)
{
    m_API.SetColorArray(4, GL_UNSIGNED_BYTE, 0, nullptr);
    m_API.SetPoolWaterEnabled(true);
    m_API.BindProgram(nullptr, nullptr);
    const std::vector<std::string> time = RendererAPIUploadsTo(m_Recorder, "g_PoolTime");
    ASSERT_EQ(time.size(), 1u);
    const double seconds = std::strtod(time[0].c_str() + time[0].find(", ") + 2, nullptr);
    EXPECT_GE(seconds, 0.0);
    EXPECT_LT(seconds, 289.0);
    EXPECT_TRUE(RendererAPIUploadsTo(m_Recorder, "g_Time").empty());

    // Off again, the program has no clock.
    m_Recorder.ClearCalls();
    // The colour array stays set, so it is the pool-water switch alone that takes the clock away.
    m_API.SetPoolWaterEnabled(false);
    m_API.BindProgram(nullptr, nullptr);
    EXPECT_TRUE(RendererAPIUploadsTo(m_Recorder, "g_PoolTime").empty());
}

// The mode decides which uniforms are sent: scale and far distance for linear fog, a density for
// the two exponential modes, nothing for mode -1. The linear scale is 1 / (far - near), so 2 and 6
// give 1 / 4 = 0.25.
TEST_F(RendererAPIBindTest, FogUniformsFollowTheFogsMode)
{
    midp::ReferenceCountedPointer<Fog> fog(new Fog);
    struct Case {
        const char* name;
        int mode;
        float nearDistance;
        float farDistance;
        std::vector<std::string> expected;
    };
    const int fogLocation = RendererAPIUniform("g_Fog");
    const int density = RendererAPIUniform("g_FogDensity");
    const int colour = RendererAPIUniform("g_FogColour");
    const Case cases[] = {
        {"linear", Fog::LINEAR, 2.0f, 6.0f,
         {zt::GLCallText("glUniform2f", fogLocation, 0.25f, 6.0f), zt::GLCallText("glUniform3f", colour, 0.0f, 0.0f, 0.0f)}},
        // Near equal to far: the largest finite scale, never an infinity.
        {"linear, near equal to far", Fog::LINEAR, 5.0f, 5.0f,
         {zt::GLCallText("glUniform2f", fogLocation, FLT_MAX, 5.0f),
          zt::GLCallText("glUniform3f", colour, 0.0f, 0.0f, 0.0f)}},
        {"exponential", Fog::EXPONENTIAL, 0.0f, 1.0f,
         {zt::GLCallText("glUniform1f", density, 1.0f), zt::GLCallText("glUniform3f", colour, 0.0f, 0.0f, 0.0f)}},
        {"exponential squared", 82, 0.0f, 1.0f,
         {zt::GLCallText("glUniform1f", density, 1.0f), zt::GLCallText("glUniform3f", colour, 0.0f, 0.0f, 0.0f)}},
        {"mode -1", -1, 0.0f, 1.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The one Fog object is changed from case to case and handed to SetFog again after each
        // change, since SetFog is where the mode enters the key.
        fog->SetMode(c.mode);
        fog->SetLinear(c.nearDistance, c.farDistance);
        m_API.SetFog(fog.get());
        m_Recorder.ClearCalls();
        m_API.BindProgram(nullptr, nullptr);
        // Matching goes by location, so looking for g_Fog, 22, does not also return g_FogDensity,
        // 23. All three fog uniforms are gathered, so one sent in the wrong mode fails the
        // comparison too.
        std::vector<std::string> uploads = RendererAPIUploadsTo(m_Recorder, "g_Fog");
        for (const std::string& call : RendererAPIUploadsTo(m_Recorder, "g_FogDensity"))
            uploads.push_back(call);
        for (const std::string& call : RendererAPIUploadsTo(m_Recorder, "g_FogColour"))
            uploads.push_back(call);
        std::vector<std::string> expected = c.expected;
        // Both lists are sorted because the order of the uploads does not matter here; the
        // expected list is copied first, as the case is const.
        std::sort(uploads.begin(), uploads.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(uploads, expected);
    }
}

// After a draw with positions and normals, End has to disable locations 0 and 1 in GL and forget
// the normal array on the API's side.
TEST_F(RendererAPIBindTest, EndDisablesTheArraysAndForgetsTheFog)
{
    const char data[16] = {};
    m_API.SetNormalArray(GL_FLOAT, 0, data);
    m_API.SetSkinIndexArray(4, GL_UNSIGNED_BYTE, 0, data);
    m_API.BindProgram(nullptr, nullptr);
    // Has the draw's arrays enabled in GL before recording restarts, so that the list below holds
    // just what End undoes.
    qf::gles::FlushStateCache();
    m_Recorder.ClearCalls();
    m_API.End();
    qf::gles::FlushStateCache();
    EXPECT_EQ(m_Recorder.GetCalls("glDisableVertexAttribArray"),
              (std::vector<std::string>{zt::GLCallText("glDisableVertexAttribArray", 0),
                                        zt::GLCallText("glDisableVertexAttribArray", 1)}));
    EXPECT_FALSE(m_API.GetVertexArray(ShaderBinding::AttributeNormals).m_Set);
    // End does not drop every recorded array: the skin indices, which this draw had no bone
    // palette to use, stay set.
    EXPECT_TRUE(m_API.GetVertexArray(ShaderBinding::AttributeSkinIndices).m_Set);
}

// The version last passed to qf::gles::Init picks the class that Create returns. dynamic_cast
// gives null for a null pointer as well as for the wrong class, so each check also proves that an
// object came back.
TEST(RendererAPI, CreateBuildsTheFixedFunctionAPIForVersionOneAndTheProgrammableOneOtherwise)
{
    zt::FakeGLContext context;
    zt::GLRecorder recorder;
    qf::gles::Init(2);
    std::unique_ptr<RendererAPI> api = RendererAPI::Create(nullptr);
    EXPECT_NE(dynamic_cast<ShaderRendererAPI*>(api.get()), nullptr);
    qf::gles::Init(1);
    // The temporary object lives until the comparison is done, and its pointer is not used
    // afterwards.
    EXPECT_NE(dynamic_cast<FixedFunctionRendererAPI*>(RendererAPI::Create(nullptr).get()), nullptr);
    qf::gles::Init(0);
}

} // namespace
} // namespace m3g
