// The fixed-function renderer API against the recording GL layer: the three
// ways of applying the per-draw colour, the colour blend unit's life, fog
// modes, the white texture, texture matrices on their own units and the
// blend modes OpenGL ES 1.1 is given.
#include "qf/renderer/FixedFunctionRendererAPI.h"

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Fog.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"

#include "GLRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace m3g {
namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

// Runs the API against a recorded GL. Pass-through calls reach m_Recorder as the API makes them,
// while the rest wait in the state cache until a flush sends what changed. A test therefore reads
// GetCalls() before Flush() to see the first kind alone, and the result of Flush() to see both.
// The usual course is Begin(), then arrays and units, a Flush() to drop the setup, the call under
// test, and a look at the recorder or the applied state.
class FixedFunctionAPITest : public testing::Test {
protected:
    // The members, m_API among them, are built before this body runs, so the unit limit is set
    // when the API already exists. The limit still counts: with 2 passed here,
    // GetTextureUnitCount() gives 2 once Begin() has run.
    explicit FixedFunctionAPITest(int units = 8)
    {
        // A fresh state cache: its beliefs outlive any one test.
        qf::gles::Init(1);
        m_Recorder.SetIntegers(GL_MAX_TEXTURE_UNITS, {units});
    }
    ~FixedFunctionAPITest() override
    {
        // The API goes first, while the recorder and the context still exist. The collection has
        // to follow the reset to pick up the texture the API gave up, and both come before the
        // cache is initialised again.
        m_API.reset();
        qf::gles::ContextBinder::CollectGarbage();
        qf::gles::Init(0);
    }

    void Begin()
    {
        // Drops what Begin() recorded, the making of the white texture included. The flush comes
        // before the clearing, or state still pending would turn up among the calls of the test
        // itself.
        m_API->Begin();
        qf::gles::FlushStateCache();
        m_Recorder.ClearCalls();
    }
    // The calls a draw would send now: the pass-through ones already made
    // and what the state cache sends before the draw.
    std::vector<std::string> Flush()
    {
        qf::gles::FlushStateCache();
        // The copy is taken before the clearing, so consecutive flushes return separate stretches
        // of the recording.
        std::vector<std::string> calls = m_Recorder.GetCalls();
        m_Recorder.ClearCalls();
        return calls;
    }
    static bool Holds(const std::vector<std::string>& calls, const std::string& call)
    {
        // Compares the whole text of a call, arguments included.
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    static size_t CountPrefix(const std::vector<std::string>& calls, const std::string& prefix)
    {
        // rfind from position 0 can match at the start and nowhere else, so this is a starts-with
        // test. A short prefix covers longer names too: "glTexEnv" counts glTexEnvi, glTexEnvf and
        // glTexEnvfv.
        return std::count_if(calls.begin(), calls.end(),
                             [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    }
    static const qf::gles::TextureEnvState& PendingEnv(int unit)
    {
        return qf::gles::GetPendingState().m_TextureEnvs[unit];
    }

    zt::FakeGLContext m_Context;
    zt::GLRecorder m_Recorder;
    std::unique_ptr<FixedFunctionRendererAPI> m_API = std::make_unique<FixedFunctionRendererAPI>(nullptr);
};

// The three ways of SetColor, from a frame whose units 0 to `textured` - 1
// carry textures.
TEST_F(FixedFunctionAPITest, SetColorAppliesTheColourTheWayItsAlphaAndTheUnitsAllow)
{
    // Textures fill the units from 0 upwards, so the first free unit has the index `textured`, as
    // long as that is below 3. blendUnit is -1 where no unit should carry the colour.
    struct Case {
        const char* name;
        bool colourArray;
        int textured;
        std::array<float, 4> rgba;
        int blendUnit;
        bool lighting;
        // The pass-through calls SetColor makes.
        std::vector<std::string> immediate;
    };
    // With vertex colours on, alpha decides the way. Alpha 1 goes to lighting, or needs nothing at
    // all when the colour is white. Alpha 0.5 needs a free texture unit, even with white as its
    // colour.
    const Case cases[] = {
        {"no vertex colours: the current colour", false, 0, {0.5f, 0.25f, 1.0f, 0.5f}, -1, false,
         {zt::GLCallText("glColor4f", 0.5f, 0.25f, 1.0f, 0.5f)}},
        {"white over vertex colours switches colouring off", true, 1, {1, 1, 1, 1}, -1, false, {}},
        {"red over vertex colours lights with ambient red", true, 1, {1, 0, 0, 1}, -1, true,
         {zt::GLCallText("glColor4f", 1.0f, 1.0f, 1.0f, 1.0f),
          zt::GLCallText("glLightModelfv", GL_LIGHT_MODEL_AMBIENT, std::vector<float>{1, 0, 0, 1})}},
        {"translucent without textures takes unit 0", true, 0, {1, 1, 1, 0.5f}, 0, false, {}},
        {"translucent over units 0 and 1 takes unit 2", true, 2, {0.5f, 1, 1, 0.5f}, 2, false, {}},
        {"translucent over three textured units is dropped", true, 3, {0.5f, 1, 1, 0.5f}, -1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new API starts without a colour blend unit, but the state cache carries on from the
        // case before. The two cases that expect a full environment use different units, 0 and 2,
        // so values applied by one cannot shorten the call list of the other.
        m_API = std::make_unique<FixedFunctionRendererAPI>(nullptr);
        Begin();
        if (c.colourArray)
            m_API->SetColorArray(4, GL_UNSIGNED_BYTE, 4, nullptr);
        else
            m_API->DisableColorArray();
        // A null texture is enough here: SetTextureUnit() marks the unit as in use all the same,
        // and that mark is what makes the colour look for another unit.
        for (int unit = 0; unit < 3; ++unit) {
            if (unit < c.textured)
                m_API->SetTextureUnit(unit, nullptr);
            else
                m_API->DisableTextureUnit(unit);
        }
        Flush();
        m_API->SetColor(c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]);
        // Read before the flush, so the list holds the pass-through calls alone. The blend unit is
        // set up through the cache, which is why the translucent cases expect nothing at this
        // point.
        EXPECT_EQ(m_Recorder.GetCalls(), c.immediate);
        const std::vector<std::string> sent = Flush();
        EXPECT_EQ(m_API->GetColourBlendUnit(), c.blendUnit);
        EXPECT_EQ(m_API->IsColourBlendUnitOn(), c.blendUnit >= 0);
        EXPECT_EQ(Holds(sent, zt::GLCallText("glEnable", GL_LIGHTING)), c.lighting);
        if (c.blendUnit < 0) {
            // Nothing touches a texture unit.
            EXPECT_EQ(CountPrefix(sent, "glActiveTexture"), 0u);
            EXPECT_EQ(CountPrefix(sent, "glBindTexture"), 0u);
            EXPECT_EQ(CountPrefix(sent, "glTexEnv"), 0u);
            // 3553 is GL_TEXTURE_2D in decimal, the form in which the recorder writes enums.
            EXPECT_EQ(CountPrefix(sent, "glEnable(3553)"), 0u);
            continue;
        }
        // On the blend unit's unit, which the flush selects.
        EXPECT_EQ(qf::gles::GetAppliedState().m_TextureUnits[c.blendUnit].m_Texture, m_API->GetWhiteTexture());
        EXPECT_EQ(qf::gles::GetAppliedState().m_TextureEnvs[c.blendUnit].m_Mode, static_cast<GLenum>(GL_COMBINE));
        const std::vector<std::string> expected = {
            zt::GLCallText("glEnable", GL_TEXTURE_2D),
            zt::GLCallText("glBindTexture", GL_TEXTURE_2D, m_API->GetWhiteTexture()),
            zt::GLCallText("glTexEnvi", GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE),
            zt::GLCallText("glTexEnvi", GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE),
            zt::GLCallText("glTexEnvi", GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE),
            zt::GLCallText("glTexEnvi", GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PREVIOUS),
            zt::GLCallText("glTexEnvi", GL_TEXTURE_ENV, GL_SRC1_RGB, GL_CONSTANT),
            zt::GLCallText("glTexEnvi", GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_PREVIOUS),
            zt::GLCallText("glTexEnvi", GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_CONSTANT),
            zt::GLCallText("glTexEnvfv", GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR,
                           std::vector<float>(c.rgba.begin(), c.rgba.end())),
        };
        // The flush also selects the unit and may send state that has nothing to do with
        // texturing. Filtering keeps the recorded order, so the comparison still checks that the
        // unit is enabled and bound before its environment is set.
        std::vector<std::string> unitCalls;
        for (const std::string& call : sent) {
            if (call.rfind("glBindTexture", 0) == 0 || call.rfind("glTexEnv", 0) == 0 ||
                call.rfind("glEnable(3553)", 0) == 0)
                unitCalls.push_back(call);
        }
        EXPECT_EQ(unitCalls, expected);
    }
}

TEST_F(FixedFunctionAPITest, ASecondTranslucentColourOnlyChangesTheBlendUnitsColour)
{
    Begin();
    m_API->SetColorArray(4, GL_UNSIGNED_BYTE, 4, nullptr);
    m_API->SetTextureUnit(0, nullptr);
    m_API->SetColor(1.0f, 0.0f, 0.0f, 0.5f);
    Flush();
    // Unit 0 is textured, so the first colour went to unit 1 and this one finds the blend unit
    // already there. The whole flush is a single call: texture, combiner and active unit are
    // unchanged, and the cache repeats none of them.
    m_API->SetColor(0.0f, 1.0f, 0.0f, 0.25f);
    EXPECT_EQ(Flush(), std::vector<std::string>{zt::GLCallText("glTexEnvfv", GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR,
                                                                 std::vector<float>{0, 1, 0, 0.25f})});
    EXPECT_EQ(m_API->GetColourBlendUnit(), 1);
}

// A texture that takes the colour blend unit's unit back finds the unit as
// the renderer left it: its own texture bound (the renderer binds a unit's
// texture only when it changes) and the environment colour a blend texture
// starts from.
TEST_F(FixedFunctionAPITest, ATextureTakingTheBlendUnitBackFindsItsOwnTextureAgain)
{
    constexpr GLuint kTexture = 77;
    Begin();
    m_API->SetColorArray(4, GL_UNSIGNED_BYTE, 4, nullptr);
    m_API->SetTextureUnit(0, nullptr);
    m_API->SetTextureUnit(1, nullptr);
    m_API->SetTextureUnit(2, nullptr);
    // Stands in for the renderer's own bind. From here on its record says that unit 2 holds
    // kTexture, so it would not bind that texture again by itself.
    qf::gles::ActiveTexture(GL_TEXTURE2);
    qf::gles::BindTexture(GL_TEXTURE_2D, kTexture);
    Flush();
    // The next draw leaves unit 2 untextured and is translucent.
    m_API->DisableTextureUnit(2);
    m_API->SetColor(1.0f, 1.0f, 1.0f, 0.5f);
    // Units 0 and 1 are still textured, so the white texture displaces kTexture on unit 2.
    ASSERT_EQ(m_API->GetColourBlendUnit(), 2);
    Flush();
    // The one after textures unit 2 again with the same texture.
    m_API->SetTextureUnit(2, nullptr);
    // Opaque white needs neither lighting nor a blend unit, so unit 2 is left to its texture.
    m_API->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    const std::vector<std::string> sent = Flush();
    EXPECT_EQ(m_API->GetColourBlendUnit(), -1);
    EXPECT_TRUE(m_API->IsUnitInUse(2));
    // The test binds kTexture once, before the last two flushes, so a second bind can come from
    // the API alone.
    EXPECT_TRUE(Holds(sent, zt::GLCallText("glBindTexture", GL_TEXTURE_2D, kTexture)));
    EXPECT_EQ(qf::gles::GetAppliedState().m_TextureUnits[2].m_Texture, kTexture);
    EXPECT_TRUE(qf::gles::GetAppliedState().m_TextureUnits[2].m_Enabled);
    const qf::gles::TextureEnvState& env = qf::gles::GetAppliedState().m_TextureEnvs[2];
    // The combiner has to go along with the white texture. Left in GL_COMBINE with the previous
    // stage and the constant as its sources, the unit would ignore the texture bound to it.
    EXPECT_EQ(env.m_Mode, static_cast<GLenum>(GL_REPLACE));
    EXPECT_EQ(std::vector<float>(env.m_Color, env.m_Color + 4), (std::vector<float>{0, 0, 0, 0}));
}

class FixedFunctionTwoUnitTest : public FixedFunctionAPITest {
protected:
    // TEST_F builds its fixture without arguments, so another unit limit needs a fixture class of
    // its own.
    FixedFunctionTwoUnitTest() : FixedFunctionAPITest(2) {}
};

// A context with two units has no unit 2 to lend: the colour is dropped
// rather than set up on a unit that does not exist.
TEST_F(FixedFunctionTwoUnitTest, TheColourBlendUnitStaysWithinTheContextsUnits)
{
    Begin();
    EXPECT_EQ(m_API->GetTextureUnitCount(), 2);
    m_API->SetColorArray(4, GL_UNSIGNED_BYTE, 4, nullptr);
    m_API->SetTextureUnit(0, nullptr);
    m_API->SetTextureUnit(1, nullptr);
    // Both units are taken and the next index would be 2. The API can use three units, but here
    // the context's two are the tighter limit.
    m_API->SetColor(1.0f, 1.0f, 1.0f, 0.5f);
    const std::vector<std::string> sent = Flush();
    EXPECT_EQ(m_API->GetColourBlendUnit(), -1);
    // The closing bracket turns the prefix into the whole call, so no longer number can match by
    // accident.
    EXPECT_EQ(CountPrefix(sent, "glActiveTexture(" + std::to_string(GL_TEXTURE2) + ")"), 0u);
    EXPECT_EQ(CountPrefix(sent, "glTexEnv"), 0u);
}

TEST_F(FixedFunctionAPITest, FogModesSetTheirParametersOrTurnFogOff)
{
    // `calls` lists the fog parameters, which pass straight through. Switching fog on or off goes
    // through the cache and is checked separately, after a flush.
    struct Case {
        int mode;
        bool on;
        std::vector<std::string> calls;
    };
    // The scene graph's fog keeps its density of 1 and black.
    const std::vector<float> colour = {0, 0, 0, 0};
    const Case cases[] = {
        {Fog::LINEAR, true,
         {zt::GLCallText("glFogx", GL_FOG_MODE, GL_LINEAR), zt::GLCallText("glFogf", GL_FOG_START, 2.0f),
          zt::GLCallText("glFogf", GL_FOG_END, 10.0f), zt::GLCallText("glFogfv", GL_FOG_COLOR, colour)}},
        {Fog::EXPONENTIAL, true,
         {zt::GLCallText("glFogx", GL_FOG_MODE, GL_EXP), zt::GLCallText("glFogf", GL_FOG_DENSITY, 1.0f),
          zt::GLCallText("glFogfv", GL_FOG_COLOR, colour)}},
        {82, false, {}},
        {-1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        midp::ReferenceCountedPointer<Fog> fog(new Fog);
        fog->SetMode(c.mode);
        // Set in every case, yet only the linear one may send 2 and 10. The exponential case has
        // to send the density instead, and the two unknown modes send no parameters.
        fog->SetLinear(2.0f, 10.0f);
        Begin();
        // Fog left on by an earlier draw.
        qf::gles::Enable(GL_FOG);
        Flush();
        m_API->SetFog(fog.get());
        EXPECT_EQ(m_Recorder.GetCalls(), c.calls);
        // Fog is already on in GL at this point, so glDisable turns up exactly when the mode
        // switches it off.
        EXPECT_EQ(Holds(Flush(), zt::GLCallText("glDisable", GL_FOG)), !c.on);
    }
    // The last case left fog off. Without turning it on again the cache would have nothing to
    // change for a null fog, and the list would be empty.
    qf::gles::Enable(GL_FOG);
    Flush();
    m_API->SetFog(nullptr);
    EXPECT_EQ(Flush(), std::vector<std::string>{zt::GLCallText("glDisable", GL_FOG)});
}

TEST_F(FixedFunctionAPITest, TheFirstBeginMakesAOnePixelWhiteTextureThatTheAPIGivesBack)
{
    // Calls the API directly, because the fixture's Begin() would clear the very calls examined
    // here.
    m_API->Begin();
    qf::gles::FlushStateCache();
    const GLuint white = m_API->GetWhiteTexture();
    ASSERT_NE(white, 0u);
    const std::vector<std::string> calls = m_Recorder.GetCalls();
    // Gives the index of the first match, or calls.size() when there is none. That is why the loop
    // below checks the range before it compares positions.
    auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
    const std::vector<std::string> made = {
        zt::GLCallText("glGenTextures", 1, zt::kAnyGLPointer),
        zt::GLCallText("glBindTexture", GL_TEXTURE_2D, white),
        zt::GLCallText("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR),
        zt::GLCallText("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR),
        zt::GLCallText("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT),
        zt::GLCallText("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT),
        zt::GLCallText("glTexImage2D", GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, zt::kAnyGLPointer),
    };
    // Compares neighbours, so other calls may come in between. The order matters because the
    // parameters and the upload act on whichever texture is bound.
    for (size_t i = 0; i < made.size(); ++i) {
        ASSERT_LT(at(made[i]), static_cast<long>(calls.size())) << made[i];
        if (i > 0) {
            EXPECT_LT(at(made[i - 1]), at(made[i])) << made[i];
        }
    }
    // Texturing is off on the three units used of the context's eight.
    EXPECT_EQ(m_API->GetTextureUnitCount(), 3);
    for (int unit = 0; unit < 3; ++unit)
        EXPECT_FALSE(qf::gles::GetAppliedState().m_TextureUnits[unit].m_Enabled) << unit;
    // The unit the white texture was made on holds what it held before.
    EXPECT_EQ(qf::gles::GetAppliedState().m_TextureUnits[0].m_Texture, 0u);

    // The texture outlasts a frame: a second Begin() must keep the same name and generate nothing.
    m_Recorder.ClearCalls();
    m_API->End();
    m_API->Begin();
    EXPECT_EQ(m_Recorder.CountCalls("glGenTextures"), 0u);
    EXPECT_EQ(m_API->GetWhiteTexture(), white);
    // Destroying the API and collecting the garbage together must delete the texture once, under
    // the name noted above.
    m_API.reset();
    qf::gles::ContextBinder::CollectGarbage();
    EXPECT_EQ(m_Recorder.GetCalls("glDeleteTextures"),
              std::vector<std::string>{zt::GLCallText("glDeleteTextures", 1, std::vector<GLuint>{white})});
}

// MatrixMode and LoadMatrixf reach GL at once, so the unit whose texture
// matrix they load must already be GL's active unit.
TEST_F(FixedFunctionAPITest, TextureMatricesAreLoadedIntoTheirOwnUnits)
{
    Begin();
    // Unit 1 comes before unit 0, so each load needs a switch of the active unit. In GL's
    // column-major layout the scale fills the first three diagonal places and the bias the last
    // column: s = 1 becomes 2 * 1 + 0.5 = 2.5, and t = 1 becomes 2.25.
    m_API->SetTextureScaleBias(1, 2.0f, 0.5f, 0.25f);
    m_API->SetTextureTransform(0, Matrix4::translation(Vector3(3.0f, 0.0f, 0.0f)));
    std::vector<std::string> calls;
    // Read without a flush, so a unit switch still waiting in the cache would be missing from the
    // list.
    for (const std::string& call : m_Recorder.GetCalls()) {
        if (call.rfind("glActiveTexture", 0) == 0 || call.rfind("glMatrixMode", 0) == 0 ||
            call.rfind("glLoadMatrixf", 0) == 0)
            calls.push_back(call);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{
                         zt::GLCallText("glActiveTexture", GL_TEXTURE1),
                         zt::GLCallText("glMatrixMode", GL_TEXTURE),
                         zt::GLCallText("glLoadMatrixf",
                                        std::vector<float>{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0.5f, 0.25f, 0, 1}),
                         zt::GLCallText("glActiveTexture", GL_TEXTURE0),
                         zt::GLCallText("glMatrixMode", GL_TEXTURE),
                         zt::GLCallText("glLoadMatrixf",
                                        std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1}),
                     }));
}

// Modes reach the texture environment unchanged, except the engine's
// highlight mode, which OpenGL ES 1.1 refuses: it modulates.
TEST_F(FixedFunctionAPITest, BlendModesReachTheUnitAndHighlightModulates)
{
    struct Case {
        uint32_t mode;
        GLenum sent;
    } const cases[] = {{GL_ADD, GL_ADD},         {GL_BLEND, GL_BLEND},
                       {GL_DECAL, GL_DECAL},     {GL_REPLACE, GL_REPLACE},
                       {GL_MODULATE, GL_MODULATE}, {RendererAPI::kHighlightMode, GL_MODULATE}};
    Begin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Brings the unit to GL_REPLACE in GL before each case. Otherwise the highlight case,
        // which follows GL_MODULATE and expects the same value, would pass even if the call did
        // nothing.
        m_API->SetTextureUnitBlendMode(1, GL_ADD);
        m_API->SetTextureUnitBlendMode(1, GL_REPLACE);
        qf::gles::FlushStateCache();
        m_API->SetTextureUnitBlendMode(1, c.mode);
        qf::gles::FlushStateCache();
        EXPECT_EQ(qf::gles::GetAppliedState().m_TextureEnvs[1].m_Mode, c.sent);
    }
    m_Recorder.ClearCalls();
    // Read without a flush: the bias passes straight through, and -2 arrives unchanged in a single
    // call.
    m_API->SetLODBias(-2.0f, true);
    EXPECT_EQ(m_Recorder.GetCalls("glTexEnvf"),
              std::vector<std::string>{zt::GLCallText("glTexEnvf", 0x8500, 0x8501, -2.0f)});
}

} // namespace
} // namespace m3g
