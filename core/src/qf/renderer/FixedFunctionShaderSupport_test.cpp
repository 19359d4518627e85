// The shader cache against the recording GL layer: attribute and uniform
// tables, one build per key, what a failed link leaves, and which GL objects
// go when bindings are released.
#include "qf/renderer/FixedFunctionShaderSupport.h"

#include "platform/opengles/GLES.h"
#include "qf/renderer/ShaderStateKey.h"

#include "GLRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace m3g {
namespace {

using Key = ShaderStateKey;

// Every uniform the generator may declare, at a location of its own.
const char* const kShaderSupportUniformNames[] = {
    "g_WorldViewProjection", "g_World", "g_UniformColour", "g_Highlight", "g_LightSpecularPower1",
    "g_LightSpecularPower2", "g_LightSpecularDir", "g_LightSpecularBias", "g_LightAmbient", "g_Time",
    "g_AlphaThreshhold", "g_FogColour", "g_Fog", "g_FogDensity", "g_LODBias", "g_CameraPosition",
    "g_Texture0", "g_TextureTransform0", "g_TextureScale0", "g_TextureBias0", "g_TextureEnvColour0",
    "g_Texture1", "g_TextureTransform1", "g_TextureScale1", "g_TextureBias1", "g_TextureEnvColour1",
    "g_Texture2", "g_TextureTransform2", "g_TextureScale2", "g_TextureBias2", "g_TextureEnvColour2",
    "g_PoolTime",
};

// Each test gets a fake context, a GL recorder and known uniform locations, so it can compare the
// bindings and the recorded calls with exact numbers. The support object under test is a local of
// the test body. It is therefore destroyed before the fixture, while the context and the recorder
// still exist to take its deletions.
class ShaderSupportTest : public testing::Test {
protected:
    ShaderSupportTest()
    {
        // A fresh state cache: its current program outlives any one test.
        qf::gles::Init(2);
        // Locations start at 100 so that they cannot be mistaken for attribute locations, which
        // start at 0, or for the negative markers. g_WorldViewProjection gets 100, g_World 101 and
        // g_Time 109.
        for (int i = 0; i < static_cast<int>(std::size(kShaderSupportUniformNames)); ++i)
            m_Recorder.SetUniformLocation(kShaderSupportUniformNames[i], 100 + i);
    }

    // Runs before the members are destroyed, so the state cache is reset while the recorder is
    // still there.
    ~ShaderSupportTest() override { qf::gles::Init(0); }

    // Repeats the constructor's numbering, index plus 100, so the two must change together.
    static int LocationOf(const char* name)
    {
        for (int i = 0; i < static_cast<int>(std::size(kShaderSupportUniformNames)); ++i) {
            if (std::string(kShaderSupportUniformNames[i]) == name)
                return 100 + i;
        }
        // The same answer GL gives for a name that a program does not have. A misspelt name in a
        // test table would therefore read as a uniform that was not found.
        return -1;
    }

    // Declared before the recorder, so it is built first and destroyed last.
    zt::FakeGLContext m_Context;
    zt::GLRecorder m_Recorder;
};

// Locations are handed out without gaps, in the order of the attribute records, and attributes the
// key does not use keep -1. In the last case unit 0 is off, so vs_TexCoord1 follows the colours at
// location 3 and vs_TexCoord2 gets 4.
TEST_F(ShaderSupportTest, AttributesAreNumberedFromZeroInRecordOrder)
{
    struct Case {
        uint32_t key;
        std::vector<std::pair<int, const char*>> bound; // attribute record, name
    } cases[] = {
        {0, {{ShaderBinding::AttributePosition, "vs_Position"}}},
        {Key::kNormals, {{ShaderBinding::AttributePosition, "vs_Position"}, {ShaderBinding::AttributeNormals, "vs_Normals"}}},
        {Key::kVertexColours | Key::UnitModeBits(0, Key::UnitModulate),
         {{ShaderBinding::AttributePosition, "vs_Position"},
          {ShaderBinding::AttributeColours, "vs_Colour"},
          {ShaderBinding::AttributeTexCoord0, "vs_TexCoord0"}}},
        {Key::kNormals | Key::kVertexColours | Key::UnitModeBits(1, Key::UnitAdd) | Key::UnitModeBits(2, Key::UnitDecal),
         {{ShaderBinding::AttributePosition, "vs_Position"},
          {ShaderBinding::AttributeNormals, "vs_Normals"},
          {ShaderBinding::AttributeColours, "vs_Colour"},
          {ShaderBinding::AttributeTexCoord1, "vs_TexCoord1"},
          {ShaderBinding::AttributeTexCoord2, "vs_TexCoord2"}}},
    };
    FixedFunctionShaderSupport support;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Leaves only this case's calls in the record, since one support object serves all the
        // cases.
        m_Recorder.ClearCalls();
        // CreateBinding is called directly, so each case generates and links a program whatever
        // the cache holds.
        qf::Ref<ShaderBinding> binding = support.CreateBinding(c.key);
        std::vector<std::string> expectedCalls;
        int expected[ShaderBinding::kAttributeCount];
        // Starting from -1 makes the comparison cover the attributes that must be absent as well
        // as those listed.
        std::fill(std::begin(expected), std::end(expected), -1);
        for (size_t i = 0; i < c.bound.size(); ++i) {
            // The place in the case's list is the expected location, while the record's index says
            // where the binding stores it.
            expected[c.bound[i].first] = static_cast<int>(i);
            expectedCalls.push_back(zt::GLCallText("glBindAttribLocation", binding->m_Program, i, c.bound[i].second));
        }
        EXPECT_EQ(binding->m_AttributeCount, static_cast<int>(c.bound.size()));
        for (int attribute = 0; attribute < ShaderBinding::kAttributeCount; ++attribute)
            EXPECT_EQ(binding->m_AttributeLocations[attribute], expected[attribute]) << attribute;
        // Compares the whole list, so an extra call, a changed order or a call on another program
        // fails as well.
        EXPECT_EQ(m_Recorder.GetCalls("glBindAttribLocation"), expectedCalls);
    }
}

// Checks the whole uniform table and every unit's entries for four keys, so a look-up too many
// shows up just like a missing one. The second case has water and lighting together and expects
// neither g_Time nor g_CameraPosition, while the third has water alone and expects both.
TEST_F(ShaderSupportTest, UniformTablesHoldWhatTheKeyUses)
{
    struct Case {
        uint32_t key;
        std::vector<std::pair<int, const char*>> uniforms;
        // Per unit: unused (-2 everywhere) or the five names (null: not looked up).
        std::vector<std::vector<const char*>> units;
    };
    // An empty list marks a unit that is off, which differs from a unit in use whose entries are
    // partly null.
    const std::vector<const char*> unused;
    const Case cases[] = {
        {0, {{ShaderBinding::UniformWorldViewProjection, "g_WorldViewProjection"},
             {ShaderBinding::UniformColour, "g_UniformColour"},
             {ShaderBinding::UniformLODBias, "g_LODBias"}},
         {unused, unused, unused}},
        {Key::kNormals | Key::kLighting | Key::kWater | Key::kAlphaTest | Key::FogBits(Key::FogLinear) |
             Key::UnitModeBits(0, Key::UnitHighlight) | Key::TextureMatrixBit(0) | Key::UnitModeBits(2, Key::UnitBlend),
         {{ShaderBinding::UniformWorldViewProjection, "g_WorldViewProjection"},
          {ShaderBinding::UniformWorld, "g_World"},
          {ShaderBinding::UniformColour, "g_UniformColour"},
          {ShaderBinding::UniformHighlight, "g_Highlight"},
          {ShaderBinding::UniformLightSpecularPower1, "g_LightSpecularPower1"},
          {ShaderBinding::UniformLightSpecularPower2, "g_LightSpecularPower2"},
          {ShaderBinding::UniformLightSpecularDir, "g_LightSpecularDir"},
          {ShaderBinding::UniformLightSpecularBias, "g_LightSpecularBias"},
          {ShaderBinding::UniformLightAmbient, "g_LightAmbient"},
          {ShaderBinding::UniformAlphaThreshold, "g_AlphaThreshhold"},
          {ShaderBinding::UniformFogColour, "g_FogColour"},
          {ShaderBinding::UniformFog, "g_Fog"},
          {ShaderBinding::UniformLODBias, "g_LODBias"}},
         {{"g_Texture0", "g_TextureTransform0", nullptr, nullptr, nullptr},
          unused,
          {"g_Texture2", nullptr, "g_TextureScale2", "g_TextureBias2", "g_TextureEnvColour2"}}},
        // Water without lighting; exponential fog names its density.
        {Key::kWater | Key::FogBits(Key::FogExponentialSquared) | Key::UnitModeBits(1, Key::UnitModulate),
         {{ShaderBinding::UniformWorldViewProjection, "g_WorldViewProjection"},
          {ShaderBinding::UniformColour, "g_UniformColour"},
          {ShaderBinding::UniformTime, "g_Time"},
          {ShaderBinding::UniformCameraPosition, "g_CameraPosition"},
          {ShaderBinding::UniformFogColour, "g_FogColour"},
          {ShaderBinding::UniformFog, "g_FogDensity"},
          {ShaderBinding::UniformLODBias, "g_LODBias"}},
         {unused, {"g_Texture1", nullptr, "g_TextureScale1", "g_TextureBias1", nullptr}, unused}},
        // Pool water has its own clock for the colour ripple.
        {Key::kPoolWater | Key::kVertexColours,
         {{ShaderBinding::UniformWorldViewProjection, "g_WorldViewProjection"},
          {ShaderBinding::UniformColour, "g_UniformColour"},
          {ShaderBinding::UniformLODBias, "g_LODBias"},
          {ShaderBinding::UniformPoolTime, "g_PoolTime"}},
         {unused, unused, unused}},
    };
    FixedFunctionShaderSupport support;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        qf::Ref<ShaderBinding> binding = support.CreateBinding(c.key);
        int expected[ShaderBinding::kUniformCount];
        std::fill(std::begin(expected), std::end(expected), -1);
        // Two names can share one index: UniformFog holds g_Fog at 112 for linear fog and
        // g_FogDensity at 113 for the squared exponential.
        for (const auto& [index, name] : c.uniforms)
            expected[index] = LocationOf(name);
        for (int index = 0; index < ShaderBinding::kUniformCount; ++index)
            EXPECT_EQ(binding->m_UniformLocations[index], expected[index]) << index;
        for (int unit = 0; unit < 3; ++unit) {
            for (int entry = 0; entry < ShaderBinding::kTextureUniformsPerUnit; ++entry) {
                // Tells three outcomes apart: the unit is off, the unit is on but does not use
                // this uniform, or the uniform has a location. For unit 0 of the second case,
                // entry 1 expects 117 for g_TextureTransform0 and entries 2 to 4 expect -1.
                const int want = c.units[unit].empty()      ? ShaderBinding::kUnusedUnit
                                 : c.units[unit][entry] == nullptr ? -1
                                                                   : LocationOf(c.units[unit][entry]);
                EXPECT_EQ(binding->GetTextureUniformLocation(unit, entry), want) << unit << "/" << entry;
            }
        }
    }
}

// Follows one key through a build, a repeat, a change to another key and the way back, counting
// created programs to tell a cache hit from a rebuild.
TEST_F(ShaderSupportTest, EachKeyIsBuiltOnceAndBoundOnlyWhenItChanges)
{
    FixedFunctionShaderSupport support;
    const uint32_t key = Key::kVertexColours;
    qf::Ref<ShaderBinding> first = support.BindProgram(key);
    qf::Ref<ShaderBinding> again = support.BindProgram(key);
    EXPECT_EQ(first, again);
    EXPECT_EQ(m_Recorder.CountCalls("glCreateProgram"), 1u);
    // Two binds give one glUseProgram, because the state cache drops a request for the program
    // that is already current.
    EXPECT_EQ(m_Recorder.GetCalls("glUseProgram"), std::vector<std::string>{zt::GLCallText("glUseProgram", 1)});

    // Skinning changes no text but gets an entry of its own.
    qf::Ref<ShaderBinding> skinned = support.BindProgram(key | Key::kSkinning);
    EXPECT_NE(skinned, first);
    EXPECT_EQ(support.GetCachedBindingCount(), 2u);
    // The texts are compared directly, because the two bindings differ even where their sources
    // are the same.
    EXPECT_EQ(support.GenerateVertexShader(key).GetSource(),
              support.GenerateVertexShader(key | Key::kSkinning).GetSource());
    EXPECT_EQ(support.GeneratePixelShader(key).GetSource(),
              support.GeneratePixelShader(key | Key::kSkinning).GetSource());

    // Back to the first key: found in the cache, not built again.
    const size_t programs = m_Recorder.CountCalls("glCreateProgram");
    EXPECT_EQ(support.BindProgram(key), first);
    // Without this the next call would stop at the equal key. With it the key is looked up again
    // and must still lead to the same binding.
    support.NotifyCacheInvalidation();
    EXPECT_EQ(support.BindProgram(key), first);
    EXPECT_EQ(m_Recorder.CountCalls("glCreateProgram"), programs);
}

// Guards the short cut in BindProgram: a slot may serve several keys, so a hit counts only if the
// slot's stored key matches. Without that comparison a draw would get another key's program.
TEST_F(ShaderSupportTest, EveryKeyOfABusyFrameBindsItsOwnProgram)
{
    // More keys than the look-up keeps at hand, so that keys share its
    // slots; each round binds them in another order.
    FixedFunctionShaderSupport support;
    std::vector<uint32_t> keys;
    // The divisors treat i as a number with mixed digits: six modes, four fogs and four on/off
    // bits, 384 combinations in all. 300 steps thus stay within one cycle, and i = 25 gives mode
    // 2, no step in fog, and vertex colours on.
    for (uint32_t i = 0; i < 300; ++i)
        keys.push_back(Key::UnitModeBits(0, 1 + i % 6) | Key::FogBits((i / 6) % 4) | ((i / 24) % 2 ? Key::kVertexColours : 0u) |
                       ((i / 48) % 2 ? Key::kNormals : 0u) | ((i / 96) % 2 ? Key::kAlphaTest : 0u) |
                       ((i / 192) % 2 ? Key::kSkinning : 0u));
    std::sort(keys.begin(), keys.end());
    // Duplicates have to go, since the final counts compare the number of keys with the number of
    // programs.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    // The look-up has 128 slots, so with more keys than that at least two must share one.
    ASSERT_GT(keys.size(), 128u);
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < keys.size(); ++i) {
            // The stride is 1, 3 and then 5. Round 0 visits every key once, which the counts after
            // the loop rely on, while a later stride that divides the number of keys comes back to
            // only some of them.
            const uint32_t key = keys[(i * (2 * size_t(round) + 1)) % keys.size()];
            const qf::Ref<ShaderBinding>& binding = support.BindProgram(key);
            ASSERT_TRUE(binding);
            EXPECT_EQ(binding->m_Key, key);
            // The map is asked for the same key, so the short cut and the full look-up must agree
            // on one binding.
            EXPECT_EQ(binding, support.LookupBinding(key));
        }
    }
    EXPECT_EQ(support.GetCachedBindingCount(), keys.size());
    EXPECT_EQ(m_Recorder.CountCalls("glCreateProgram"), keys.size());
}

// The recent slots point at entries of the map, so emptying the map must empty them too. A slot
// left behind would hand out a pointer to a destroyed entry instead of causing a rebuild.
TEST_F(ShaderSupportTest, AKeyBoundBeforeTheCacheIsDroppedIsBuiltAgain)
{
    const struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas capture nothing.
        void (*drop)(FixedFunctionShaderSupport&);
    } cases[] = {
        {"ClearShaders", [](FixedFunctionShaderSupport& support) { support.ClearShaders(); }},
        {"a debug option",
         [](FixedFunctionShaderSupport& support) { support.SetDebugOption(ShaderTextSettings::DisableTexUnit0, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedFunctionShaderSupport support;
        const uint32_t first = Key::kNormals;
        const uint32_t second = Key::kVertexColours;
        // Both keys found in the cache at least once before the drop.
        for (int i = 0; i < 2; ++i) {
            support.BindProgram(first);
            support.BindProgram(second);
        }
        // Only the number is kept, as holding the binding itself would keep the old program alive.
        // Since the second key is current here, nothing else holds the first.
        const uint32_t oldProgram = support.LookupBinding(first)->m_Program;
        // The recorder's counts run on through both cases, so the test measures the increase from
        // here.
        const size_t programs = m_Recorder.CountCalls("glCreateProgram");
        c.drop(support);
        const qf::Ref<ShaderBinding>& rebuilt = support.BindProgram(first);
        ASSERT_TRUE(rebuilt);
        EXPECT_EQ(rebuilt->m_Key, first);
        EXPECT_NE(rebuilt->m_Program, oldProgram);
        EXPECT_EQ(m_Recorder.CountCalls("glCreateProgram"), programs + 1);
        // Only the key that was asked for comes back; the other is not rebuilt until it is bound.
        EXPECT_EQ(support.GetCachedBindingCount(), 1u);
    }
}

// A failure is cached like a success, so a key that cannot link costs one attempt and not one per
// draw.
TEST_F(ShaderSupportTest, AFailedLinkLeavesProgramZeroAndStaysCached)
{
    m_Recorder.SetLinkStatus(0);
    FixedFunctionShaderSupport support;
    qf::Ref<ShaderBinding> binding = support.BindProgram(0);
    EXPECT_EQ(binding->m_Program, 0u);
    EXPECT_EQ(m_Recorder.GetCalls("glDeleteProgram"), std::vector<std::string>{zt::GLCallText("glDeleteProgram", 1)});
    // No uniform is looked up in a program that is gone.
    EXPECT_EQ(m_Recorder.CountCalls("glGetUniformLocation"), 0u);
    EXPECT_EQ(binding->m_UniformLocations[ShaderBinding::UniformColour], -1);

    // Linking would succeed from here on, so getting the same binding back proves that the failed
    // one was found and no new attempt made.
    m_Recorder.SetLinkStatus(1);
    support.NotifyCacheInvalidation();
    EXPECT_EQ(support.BindProgram(0), binding);
    EXPECT_EQ(m_Recorder.CountCalls("glCreateProgram"), 1u);
    for (const std::string& call : m_Recorder.GetCalls("glUseProgram"))
        EXPECT_EQ(call, zt::GLCallText("glUseProgram", 0));
}

// Comparing the full call list fixes the order, the program before its two shaders, and rules out
// any other GL call during the release.
TEST_F(ShaderSupportTest, ReleasedBindingsDeleteTheirObjectsInTheirOwnContext)
{
    FixedFunctionShaderSupport support;
    // Looked up and not bound: a current binding would be kept past ClearShaders and nothing would
    // be deleted.
    support.LookupBinding(Key::kNormals);
    m_Recorder.ClearCalls();
    support.ClearShaders();
    EXPECT_EQ(support.GetCachedBindingCount(), 0u);
    EXPECT_EQ(m_Recorder.GetCalls(),
              (std::vector<std::string>{zt::GLCallText("glDeleteProgram", 1), zt::GLCallText("glDeleteShader", 1),
                                        zt::GLCallText("glDeleteShader", 2)}));
}

// Object names mean something only in the context that made them, so a release elsewhere must not
// delete objects that happen to have the same numbers. The three bindings cover the current one,
// one held by the cache alone and one the caller keeps.
TEST_F(ShaderSupportTest, BindingsReleasedWithoutTheirContextMakeNoGLCall)
{
    // Held by pointer so that it can be destroyed at a chosen moment, while the wrong context is
    // current.
    auto support = std::make_unique<FixedFunctionShaderSupport>();
    support->BindProgram(Key::kNormals);
    support->LookupBinding(0);
    qf::Ref<ShaderBinding> kept = support->LookupBinding(Key::kVertexColours);
    m_Recorder.ClearCalls();
    const void* ownContext = qf::gles::GetCurrentContext();
    // Another context current: the objects are not its to delete.
    const int otherContext = 0;
    // The address of a local serves as a context that differs from the fixture's own.
    qf::gles::SetCurrentContext(&otherContext);
    support.reset();
    // No context at all (the recorder also fails the test on any call then).
    qf::gles::SetCurrentContext(nullptr);
    // Drops the last reference to this binding, which has outlived the support object.
    kept.reset();
    // Restored before the fixture's destructor runs, because that calls the state layer again.
    qf::gles::SetCurrentContext(ownContext);
    EXPECT_EQ(m_Recorder.CountCalls(), 0u);
}

TEST_F(ShaderSupportTest, TheCurrentBindingOutlivesClearShaders)
{
    FixedFunctionShaderSupport support;
    qf::Ref<ShaderBinding> current = support.BindProgram(0);
    const uint32_t program = current->m_Program;
    // The test's own reference must go first, or it would keep the program alive and hide whether
    // the support object does.
    current.reset();
    m_Recorder.ClearCalls();
    support.ClearShaders();
    EXPECT_EQ(m_Recorder.CountCalls("glDeleteProgram"), 0u);
    // Still current: drawing with it goes on.
    EXPECT_EQ(support.BindProgram(0)->m_Program, program);
    // Replaced by another key, it goes.
    support.BindProgram(Key::kNormals);
    EXPECT_EQ(m_Recorder.GetCalls("glDeleteProgram"), std::vector<std::string>{zt::GLCallText("glDeleteProgram", program)});
}

// The same key gives different pixel texts when the driver's strings differ, although neither the
// key nor the options change.
TEST_F(ShaderSupportTest, TheDriverDecidesPrecisionAndTheLODBiasUniform)
{
    FixedFunctionShaderSupport support;
    const uint32_t key = Key::kShaderLODBias | Key::UnitModeBits(0, Key::UnitModulate);
    std::string pixel = support.GeneratePixelShader(key).GetSource().c_str();
    // Searching backwards from position 0 can match only at the very start, so this also proves
    // that the precision line comes first.
    EXPECT_EQ(pixel.rfind("precision highp float;\nuniform mediump float g_LODBias;\n", 0), 0u);

    m_Recorder.SetString(GL_VENDOR, "ATI Technologies Inc.");
    m_Recorder.SetString(GL_EXTENSIONS, "GL_OES_rgb8_rgba8 GL_APPLE_texture_max_level");
    // The state layer is initialised again after the strings have changed, and the text is
    // generated after that.
    qf::gles::Init(2);
    pixel = support.GeneratePixelShader(key).GetSource().c_str();
    EXPECT_EQ(pixel.find("precision"), std::string::npos);
    EXPECT_EQ(pixel.find("g_LODBias"), std::string::npos);
    m_Recorder.ClearString(GL_EXTENSIONS);
}

// A changed option makes the cached programs out of date, so setting one has to empty the cache
// before the next look-up.
TEST_F(ShaderSupportTest, DebugOptionsDropTheCacheAndChangeTheTexts)
{
    FixedFunctionShaderSupport support;
    const uint32_t key = Key::UnitModeBits(0, Key::UnitModulate);
    support.LookupBinding(key);
    support.SetDebugOption(ShaderTextSettings::DisableTexUnit0, true);
    EXPECT_TRUE(support.GetDebugOption(ShaderTextSettings::DisableTexUnit0));
    EXPECT_EQ(support.GetCachedBindingCount(), 0u);
    qf::Ref<ShaderBinding> binding = support.LookupBinding(key);
    // With unit 0 disabled its coordinates drop out of the program, and only the position is left.
    EXPECT_EQ(binding->m_AttributeCount, 1);
    EXPECT_EQ(binding->m_AttributeLocations[ShaderBinding::AttributeTexCoord0], -1);

    // Indices outside the options are refused, not written past the table.
    const auto outside = static_cast<FixedFunctionShaderSupport::DebugOption>(ShaderTextSettings::kDebugOptionCount);
    support.SetDebugOption(outside, true);
    EXPECT_FALSE(support.GetDebugOption(outside));
    // The binding built above is still cached, so a refused option does not cost a rebuild.
    EXPECT_EQ(support.GetCachedBindingCount(), 1u);
}

} // namespace
} // namespace m3g
