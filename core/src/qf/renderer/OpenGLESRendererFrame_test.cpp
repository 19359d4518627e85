// The GL renderer's frame and appearance state as the driver sees it: the
// calls a frame start, a clear and the draws send, what the appearance caches
// keep back, the blending table, culling and winding, and the constant colour
// and alpha test a draw hands to the renderer API.
#include "qf/renderer/BlendingTestSupport.h"
#include "qf/renderer/NullRendererAPITestSupport.h"
#include "qf/renderer/OpenGLESRenderer.h"

#include "microedition/m3g/AnimationProperty.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/MeshExtensions.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/VertexBuffer.h"
#include "GLRecorder.h"
#include "OffscreenGL.h"
#include "TestProcess.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/debug/ActionList.h"
#include "qf/debug/ChoiceAction.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/IFrameBuffer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/renderer/RendererAPI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using m3g::Appearance;
using m3g::CompositingMode;
using m3g::PolygonMode;
using zt::GLCallText;

// The context is already current on the test's thread.
class FrameTestBinder : public qf::gles::ContextBinder {
public:
    // The binder itself does no work, but handing the renderer a non-null one matters: with a null
    // binder its frames send GL nothing, which the last test checks.
    void Bind() override {}
    void Present(const qf::Ref<qf::prism::IRenderBuffer>&) override {}
};

// Notes what the draws hand to the renderer API that GL does not show.
class FrameTestAPI : public m3g::test::NullRendererAPI {
public:
    explicit FrameTestAPI(m3g::OpenGLESRenderer* renderer) : NullRendererAPI(renderer) {}

    // Raises a flag that the next SetModelView takes and lowers, so the order of the two calls is
    // recorded along with their values.
    void SetCameraTransforms(const Matrix4& cameraToWorld, const Matrix4& worldToCamera) override
    {
        m_CameraToWorld = cameraToWorld;
        m_WorldToCamera = worldToCamera;
        m_CameraSinceModelView = true;
    }
    // Moves the pending camera flag into m_CameraBeforeModelView and lowers it. A second matrix
    // without fresh camera transforms therefore reads false, so camera transforms sent once for
    // two draws would be noticed.
    void SetModelView(const Matrix4& modelView) override
    {
        m_ModelView = modelView;
        m_CameraBeforeModelView = m_CameraSinceModelView;
        m_CameraSinceModelView = false;
    }
    void SetAlphaThreshold(float threshold) override { m_AlphaThreshold = threshold; }
    // Stores -1, which lies outside the 0 to 1 range of real thresholds and differs from the
    // starting -2. A test can thus tell an explicit disable from no call at all.
    void DisableAlphaThreshold() override { m_AlphaThreshold = -1.0f; }
    void SetColor(float red, float green, float blue, float alpha) override
    {
        m_Colour[0] = red;
        m_Colour[1] = green;
        m_Colour[2] = blue;
        m_Colour[3] = alpha;
    }
    // Keeps a null fog as an entry too, so the vector's size counts calls rather than fogs. Settle
    // does not empty it: the count runs from the start of the test.
    void SetFog(m3g::Fog* fog) override { m_FogCalls.push_back(fog); }
    // Counts the draws that got as far as asking for a program; a skipped frame must leave it at
    // 0.
    void BindProgram(Appearance*, m3g::Renderer*) override { ++m_Programs; }

    Matrix4 m_ModelView = Matrix4::identity();
    Matrix4 m_CameraToWorld = Matrix4::identity();
    Matrix4 m_WorldToCamera = Matrix4::identity();
    // Whether the camera's transforms came since the last model-view matrix,
    // and whether they came just before it.
    bool m_CameraSinceModelView = false;
    bool m_CameraBeforeModelView = false;
    // The starting -2 means that neither threshold call has come yet.
    float m_AlphaThreshold = -2.0f;
    float m_Colour[4] = {0, 0, 0, 0};
    std::vector<m3g::Fog*> m_FogCalls;
    int m_Programs = 0;
};

// A renderer over the recording GL layer, its frame buffer bound.
class RendererFrameTest : public testing::Test {
protected:
    // The GL limits go into the recorder before the renderer exists, so it finds 8 texture units
    // and a maximum size of 16384 whenever it asks for them.
    RendererFrameTest()
    {
        qf::gles::Init(2);
        m_GL.SetIntegers(GL_MAX_TEXTURE_IMAGE_UNITS, {8});
        m_GL.SetIntegers(GL_MAX_TEXTURE_SIZE, {16384});
        m_Renderer = new m3g::OpenGLESRenderer(&m_Binder);
        auto api = std::make_unique<FrameTestAPI>(m_Renderer.get());
        // The raw pointer has to be taken before the move, which leaves the local unique_ptr
        // empty. The renderer owns the API from then on, so m_API must not be used once the
        // renderer is gone.
        m_API = api.get();
        m_Renderer->SetAPI(std::move(api));
        m_Frame = m_Renderer->CreateFrameBuffer();
        // Both buffers stay as their constructors leave them: the tests look at the state a draw
        // sends, not at geometry.
        m_Vertices = new m3g::VertexBuffer();
        m_Indices = new m3g::IndexBuffer();
    }
    // The order counts. The renderer and the frame buffer go first, then the garbage is collected,
    // so that whatever they leave queued is dealt with here and not in the next test's first
    // frame. Only then is the GL layer set back with Init(0).
    ~RendererFrameTest() override
    {
        m_Renderer.reset();
        m_Frame.reset();
        qf::gles::ContextBinder::CollectGarbage();
        qf::gles::Init(0);
    }

    // Starts a frame and forgets the calls so far.
    void StartFrame()
    {
        // The calls of Bind itself are thrown away here, so a test that wants to see them has to
        // call Bind directly.
        m_Renderer->Bind(m_Frame);
        Settle();
    }
    // Sends the deferred state and forgets the calls so far.
    void Settle()
    {
        // The flush has to come before the clearing. State set through qf::gles can be held back,
        // and with the two swapped it would turn up among the calls of the next draw.
        qf::gles::FlushStateCache();
        m_GL.ClearCalls();
    }
    // Renders the shared empty buffers and then flushes, because state the draw has only deferred
    // would otherwise not have reached the recorder when the test looks.
    void Draw(Appearance* appearance, float alpha = 1.0f, const m3g::MeshExtensions* extensions = nullptr)
    {
        m_Renderer->Render(m_Vertices.get(), m_Indices.get(), appearance, alpha, extensions, nullptr);
        qf::gles::FlushStateCache();
    }
    static boost::intrusive_ptr<Appearance> MakeAppearance(CompositingMode* mode, PolygonMode* polygon = nullptr)
    {
        boost::intrusive_ptr<Appearance> appearance(new Appearance());
        appearance->SetCompositingMode(mode);
        appearance->SetPolygonMode(polygon);
        return appearance;
    }
    // Returns a bare pointer that no one holds a reference to yet. The tests pass it on to an
    // appearance, which then refers to it.
    static CompositingMode* MakeMode(int blending)
    {
        auto* mode = new CompositingMode();
        mode->SetBlending(blending);
        return mode;
    }

    // The order of these members matters. The context and the recorder are up before the
    // constructor's body makes its first GL call, and as members are destroyed in reverse, the
    // binder outlives the renderer that was given its address.
    zt::FakeGLContext m_Context;
    zt::GLRecorder m_GL;
    FrameTestBinder m_Binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> m_Renderer;
    FrameTestAPI* m_API = nullptr;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Frame;
    boost::intrusive_ptr<m3g::VertexBuffer> m_Vertices;
    boost::intrusive_ptr<m3g::IndexBuffer> m_Indices;
};

TEST_F(RendererFrameTest, BindStartsTheFrameOnItsFrameBufferWithTheDefaults)
{
    // What another thread let go of is deleted as the frame starts.
    qf::gles::ContextBinder::DeleteTexture(5);
    // Clearing after DeleteTexture makes the later check meaningful: had the texture been deleted
    // at once, its call would be wiped here and could not be found after Bind.
    m_GL.ClearCalls();
    m_Renderer->Bind(m_Frame);
    qf::gles::FlushStateCache();
    const std::vector<std::string> calls = m_GL.GetCalls();
    // Being first in the list shows that the deletion goes out before the frame buffer is bound or
    // any default is sent.
    EXPECT_EQ(calls.front(), GLCallText("glDeleteTextures", 1, std::vector<GLuint>{5}));
    auto has = [&calls](const std::string& call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); };
    const auto* frame = static_cast<qf::m3g::FrameBufferGLES*>(m_Frame.get());
    EXPECT_TRUE(has(GLCallText("glBindFramebuffer", GL_FRAMEBUFFER, frame->GetName())));
    EXPECT_TRUE(has(GLCallText("glEnable", GL_CULL_FACE)));
    EXPECT_TRUE(has(GLCallText("glEnable", GL_DEPTH_TEST))) << testing::PrintToString(calls);
    EXPECT_TRUE(m_Renderer->IsFrameDrawable());
    // A GL maximum of 8 units is counted once and kept at 3.
    EXPECT_EQ(m_Renderer->GetTextureUnitCount(), 3);
    // The limit drops to 1 between two frames. A renderer that asked GL again on the second Bind
    // could no longer arrive at 3, so the unchanged count shows that the first answer is kept.
    m_GL.SetIntegers(GL_MAX_TEXTURE_IMAGE_UNITS, {1});
    m_Renderer->Release();
    m_Renderer->Bind(m_Frame);
    EXPECT_EQ(m_Renderer->GetTextureUnitCount(), 3);
    m_Renderer->Release();
    EXPECT_FALSE(m_Renderer->GetFrameBuffer());
}

// Without a valid frame buffer a frame binds nothing, says so once on the
// error channel and its clears and draws do nothing until a valid Bind.
TEST_F(RendererFrameTest, BindWithoutAGLFrameBufferBindsNothingAndSkipsTheFrame)
{
    // It reports itself as valid and has a size, so the renderer can only be refusing it for its
    // type.
    class OtherFrameBuffer : public qf::m3g::IFrameBuffer {
    public:
        int32_t GetWidth() const override { return 4; }
        int32_t GetHeight() const override { return 4; }
        int32_t GetViewportWidth() const override { return 4; }
        int32_t GetViewportHeight() const override { return 4; }
        void SetColorBuffer(const std::shared_ptr<qf::m3g::IRenderBuffer>&) override {}
        void SetDepthBuffer(const std::shared_ptr<qf::m3g::IRenderBuffer>&) override {}
        std::shared_ptr<qf::m3g::IRenderBuffer> GetColorBuffer() const override { return nullptr; }
        std::shared_ptr<qf::m3g::IRenderBuffer> GetDepthBuffer() const override { return nullptr; }
        bool IsValid() override { return true; }
        void Resolve(const std::shared_ptr<qf::m3g::IFrameBuffer>&) override {}
        void FrameCompleted() override {}
    };
    const std::shared_ptr<qf::m3g::IFrameBuffer> invalid[] = {nullptr, std::make_shared<OtherFrameBuffer>()};
    for (const auto& frame : invalid) {
        m_GL.ClearCalls();
        // A fresh capture for each pass means that each Bind has to write its own message. The
        // single line break expected below also shows that the two clears and the draw add no
        // messages of their own.
        zt::StderrCapture capture;
        m_Renderer->Bind(frame);
        m_Renderer->Clear(nullptr);
        m_Renderer->Clear(true, true, true);
        Draw(MakeAppearance(MakeMode(CompositingMode::ALPHA)).get());
        m_Renderer->Release();
        const std::string written = capture.Finish();
        // The streamed text is evaluated only when the check fails, and then at least one call
        // exists, so front() is not reached on an empty list.
        EXPECT_EQ(m_GL.CountCalls(), 0u) << m_GL.GetCalls().front();
        EXPECT_EQ(m_API->m_Programs, 0);
        EXPECT_FALSE(m_Renderer->IsFrameDrawable());
        EXPECT_NE(written.find("Bind needs a GL frame buffer"), std::string::npos) << written;
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
    }
    // Goes on with the same renderer after two refused frames, to show that the refusal does not
    // stick.
    StartFrame();
    m_Renderer->Clear(true, false, false);
    EXPECT_EQ(m_GL.CountCalls("glClear"), 1u);
}

TEST_F(RendererFrameTest, ANullBackgroundClearsToOpaqueRedOrTheFogColour)
{
    StartFrame();
    m_Renderer->Clear(nullptr);
    EXPECT_EQ(m_GL.GetCalls("glClearColor"), std::vector<std::string>{GLCallText("glClearColor", 1.0, 0.0, 0.0, 1.0)});
    EXPECT_EQ(m_GL.GetCalls("glClear"),
              std::vector<std::string>{GLCallText("glClear", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)});

    // A renderer fog gives its colour word (0x000000 here, read as ARGB),
    // also over a background's own.
    boost::intrusive_ptr<m3g::Fog> fog(new m3g::Fog());
    m_Renderer->SetFog(fog);
    boost::intrusive_ptr<m3g::Background> background(new m3g::Background());
    // Opaque green would clear with 0, 1, 0, 1, which cannot be mistaken for the fog's four zeros.
    // The fog's alpha is 0 as well, because the top byte of its colour word is 0.
    background->SetColor(static_cast<int>(0xFF00FF00u));
    // The cast gives both entries the same type; a bare nullptr beside a Background pointer would
    // leave the list without one element type to deduce.
    for (m3g::Background* given : {static_cast<m3g::Background*>(nullptr), background.get()}) {
        m_GL.ClearCalls();
        m_Renderer->Clear(given);
        EXPECT_EQ(m_GL.GetCalls("glClearColor"),
                  std::vector<std::string>{GLCallText("glClearColor", 0.0, 0.0, 0.0, 0.0)});
    }
    // A background that clears nothing leaves GL alone.
    background->SetColorClearEnable(false);
    background->SetDepthClearEnable(false);
    m_GL.ClearCalls();
    m_Renderer->Clear(background.get());
    EXPECT_EQ(m_GL.CountCalls(), 0u);
}

TEST_F(RendererFrameTest, EachBlendingValueGivesItsFactorsOrBlendingOff)
{
    // Each case runs in a frame of its own, so the appearance caches start empty and cannot hold
    // back what the draw should send.
    for (const m3g::test::BlendingCase& c : m3g::test::kBlendingCases) {
        StartFrame();
        // The opposite state first, so that the draw has to change it.
        const bool blends = c.Blends();
        if (blends) {
            qf::gles::Disable(GL_BLEND);
            qf::gles::BlendFunc(GL_ONE, GL_ZERO);
        } else {
            qf::gles::Enable(GL_BLEND);
        }
        Settle();
        Draw(MakeAppearance(MakeMode(c.blending)).get());
        if (blends) {
            // Comparing the whole list demands exactly one glBlendFunc with the case's factors,
            // not merely that such a call is among others.
            EXPECT_EQ(m_GL.GetCalls("glBlendFunc"),
                      std::vector<std::string>{GLCallText("glBlendFunc", c.source, c.destination)})
                << c.blending;
            // Only the last enable is compared, which leaves room for the draw to switch on other
            // capabilities before it.
            EXPECT_EQ(m_GL.GetCalls("glEnable").back(), GLCallText("glEnable", GL_BLEND)) << c.blending;
        } else {
            EXPECT_EQ(m_GL.CountCalls("glBlendFunc"), 0u) << c.blending;
            EXPECT_EQ(m_GL.GetCalls("glDisable").back(), GLCallText("glDisable", GL_BLEND)) << c.blending;
        }
        m_Renderer->Release();
    }
}

// The appearance caches: state is sent when it changes, judged by the state
// objects, not by what GL holds.
TEST_F(RendererFrameTest, UnchangedAppearanceStateIsNotSentAgain)
{
    // One compositing mode in two appearances: a cache that compared appearances would send the
    // blending again for the second one, while a cache that compares the mode sends nothing.
    CompositingMode* shared = MakeMode(CompositingMode::ALPHA);
    boost::intrusive_ptr<Appearance> first = MakeAppearance(shared);
    boost::intrusive_ptr<Appearance> second = MakeAppearance(shared);
    StartFrame();
    Draw(first.get());
    EXPECT_EQ(m_GL.CountCalls("glBlendFunc"), 1u);

    // Changed behind the renderer's back: only a renderer that sends the
    // same compositing mode again would turn blending back on.
    qf::gles::Disable(GL_BLEND);
    Settle();
    Draw(first.get());
    // The vertex data binds its arrays on every draw; the appearance state
    // sends nothing.
    std::vector<std::string> sent = m_GL.GetCalls();
    // Takes out the buffer binds, so that what is left must be empty. Any other call would fail
    // the test and be printed by name.
    std::erase_if(sent, [](const std::string& call) { return call.starts_with("glBindBuffer("); });
    EXPECT_TRUE(sent.empty()) << sent.front();
    Draw(second.get());
    // The calls have not been cleared since Settle, so these counts cover both the repeated draw
    // of the first appearance and the draw of the second.
    EXPECT_EQ(m_GL.CountCalls("glBlendFunc"), 0u);
    EXPECT_EQ(m_GL.CountCalls("glEnable"), 0u);
    // Three draws but one call: the missing fog is handed over once, on the first draw, and is
    // cached like the other state.
    EXPECT_EQ(m_API->m_FogCalls.size(), 1u);

    // A new frame sends everything again.
    m_Renderer->Release();
    StartFrame();
    Draw(second.get());
    // Blending was left off above, so this draw has to turn it on. It is the only enable in the
    // list because those sent by Bind were cleared in StartFrame.
    EXPECT_EQ(m_GL.GetCalls("glEnable"), std::vector<std::string>{GLCallText("glEnable", GL_BLEND)});
    // So does forgetting the caches.
    qf::gles::Disable(GL_BLEND);
    Settle();
    // This happens in the middle of a frame, with the same appearance as the draw before, so only
    // the emptied cache can make the renderer send blending again.
    m_Renderer->ClearAppearanceCache();
    Draw(second.get());
    EXPECT_EQ(m_GL.GetCalls("glEnable"), std::vector<std::string>{GLCallText("glEnable", GL_BLEND)});
}

TEST_F(RendererFrameTest, ADrawWithoutAnAppearanceUsesTheDefaults)
{
    StartFrame();
    // Each of these four settings is the reverse of the default expected below, so a draw that
    // simply left the state alone would fail.
    qf::gles::Enable(GL_BLEND);
    qf::gles::Disable(GL_CULL_FACE);
    qf::gles::FrontFace(GL_CW);
    qf::gles::DepthMask(GL_FALSE);
    Settle();
    Draw(nullptr);
    const std::vector<std::string> calls = m_GL.GetCalls();
    for (const std::string& expected :
         {GLCallText("glDisable", GL_BLEND), GLCallText("glEnable", GL_CULL_FACE), GLCallText("glFrontFace", GL_CCW),
          GLCallText("glDepthMask", GL_TRUE)})
        EXPECT_NE(std::find(calls.begin(), calls.end(), expected), calls.end()) << expected;
    // The value -1 shows that the alpha test was switched off by a call; without one it would
    // still be -2.
    EXPECT_EQ(m_API->m_AlphaThreshold, -1.0f);
}

// The inversion swaps only the winding. WINDING_CW with the inversion becomes GL_CCW and
// WINDING_CCW becomes GL_CW, while CULL_BACK stays GL_BACK in both cases.
TEST_F(RendererFrameTest, CullingAndWindingFollowThePolygonModeAndTheInversion)
{
    struct Case {
        int culling, winding;
        bool invert;
        GLenum cullFace; // 0: culling off
        GLenum frontFace;
    };
    const Case cases[] = {
        {PolygonMode::CULL_BACK, PolygonMode::WINDING_CCW, false, GL_BACK, GL_CCW},
        {PolygonMode::CULL_FRONT, PolygonMode::WINDING_CCW, false, GL_FRONT, GL_CCW},
        {PolygonMode::CULL_NONE, PolygonMode::WINDING_CW, false, 0, GL_CW},
        {PolygonMode::CULL_BACK, PolygonMode::WINDING_CW, true, GL_BACK, GL_CCW},
        {PolygonMode::CULL_BACK, PolygonMode::WINDING_CCW, true, GL_BACK, GL_CW},
    };
    for (const Case& c : cases) {
        StartFrame();
        m_Renderer->SetWindingInvert(c.invert);
        // The opposite first.
        qf::gles::CullFace(c.cullFace == GL_BACK ? GL_FRONT : GL_BACK);
        // The culling switch is reversed as well, so that the draw has a change to send whichever
        // way the case goes.
        if (c.cullFace == 0)
            qf::gles::Enable(GL_CULL_FACE);
        else
            qf::gles::Disable(GL_CULL_FACE);
        qf::gles::FrontFace(c.frontFace == GL_CW ? GL_CCW : GL_CW);
        Settle();
        auto* polygon = new PolygonMode();
        polygon->SetCulling(c.culling);
        polygon->SetWinding(c.winding);
        Draw(MakeAppearance(nullptr, polygon).get());
        const std::vector<std::string> calls = m_GL.GetCalls();
        auto has = [&calls](const std::string& call) {
            return std::find(calls.begin(), calls.end(), call) != calls.end();
        };
        // With culling off, the face has no effect, so only the disable is checked. The winding is
        // still expected to be sent, as the CULL_NONE case with GL_CW shows.
        if (c.cullFace == 0) {
            EXPECT_TRUE(has(GLCallText("glDisable", GL_CULL_FACE))) << c.culling;
        } else {
            EXPECT_TRUE(has(GLCallText("glEnable", GL_CULL_FACE))) << c.culling;
            EXPECT_TRUE(has(GLCallText("glCullFace", c.cullFace))) << c.culling;
        }
        EXPECT_TRUE(has(GLCallText("glFrontFace", c.frontFace))) << c.winding << " " << c.invert;
        m_Renderer->SetWindingInvert(false);
        m_Renderer->Release();
    }
}

// The order of the draws matters: the threshold is on at 0.5 first, so the -1 after the second
// draw must come from that draw.
TEST_F(RendererFrameTest, AlphaThresholdZeroIsOffAndAHalfIsOn)
{
    StartFrame();
    CompositingMode* mode = MakeMode(CompositingMode::REPLACE);
    mode->SetAlphaThreshold(0.5f);
    boost::intrusive_ptr<Appearance> on = MakeAppearance(mode);
    Draw(on.get());
    EXPECT_FLOAT_EQ(m_API->m_AlphaThreshold, 0.5f);
    // A second mode object is used rather than a change to the first, so the caches, which judge
    // by the state objects, see a different one.
    CompositingMode* zero = MakeMode(CompositingMode::REPLACE);
    zero->SetAlphaThreshold(0.0f);
    boost::intrusive_ptr<Appearance> off = MakeAppearance(zero);
    Draw(off.get());
    EXPECT_EQ(m_API->m_AlphaThreshold, -1.0f);
}

// The constant colour is a product, channel by channel. In the first case the appearance's alpha,
// its animated gain and the node's alpha give 0.5 * 0.5 * 0.5 = 0.125, while red, green and blue
// stay at 1.
TEST_F(RendererFrameTest, ModulateColoursMultipliesAlphasFactorsAndTheDefaultColour)
{
    struct Case {
        const char* what;
        float appearanceAlpha, alphaGain, nodeAlpha;
        // The word is read as ARGB: 0x80FF0000 has alpha 0x80, which is 128 / 255 or about 0.502,
        // full red, and no green or blue.
        uint32_t defaultColour;
        // Written as {}, the extensions leave the colour unchanged, as the first two cases show;
        // otherwise their four values multiply red, green, blue and alpha.
        m3g::MeshExtensions extensions;
        float expected[4];
    };
    const Case cases[] = {
        {"three halves", 0.5f, 0.5f, 0.5f, 0xFFFFFFFFu, {}, {1.0f, 1.0f, 1.0f, 0.125f}},
        {"half-transparent red default colour", 1.0f, 1.0f, 1.0f, 0x80FF0000u, {},
         {1.0f, 0.0f, 0.0f, 128.0f / 255.0f}},
        {"extension factors", 1.0f, 1.0f, 1.0f, 0xFFFFFFFFu, {0.5f, 0.25f, 1.0f, 0.5f},
         {0.5f, 0.25f, 1.0f, 0.5f}},
    };
    StartFrame();
    for (const Case& c : cases) {
        boost::intrusive_ptr<Appearance> appearance(new Appearance());
        appearance->SetColor(1.0f, 1.0f, 1.0f, c.appearanceAlpha);
        // The animated value is a gain on top of the alpha set one line earlier and does not
        // replace it. If it did, the first case would give 0.25 instead of 0.125.
        appearance->UpdateAnimationProperty(m3g::ALPHA, &c.alphaGain, 1);
        m_Vertices->SetDefaultColor(c.defaultColour);
        Draw(appearance.get(), c.nodeAlpha, &c.extensions);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(m_API->m_Colour[i], c.expected[i], 1e-6f) << c.what << " channel " << i;
    }
    // Without an appearance: white with the node's alpha.
    m_Vertices->SetDefaultColor(0xFFFFFFFFu);
    // Called directly, without a draw, and with neither an appearance nor extensions. A quarter is
    // exact in binary, so plain equality is enough here.
    m_Renderer->ModulateColours(m_Vertices.get(), nullptr, nullptr, 0.25f);
    EXPECT_EQ(m_API->m_Colour[3], 0.25f);
    EXPECT_EQ(m_API->m_Colour[0], 1.0f);
}

// The usual push combines the view with the model: -10 + 3 gives a depth of -7. The replacing push
// drops the view, so the model's own 3 remains.
TEST_F(RendererFrameTest, PushAndReplaceDrawsWithThePushedMatrixAlone)
{
    using Vectormath::Aos::Matrix4;
    using Vectormath::Aos::Vector3;
    StartFrame();
    const Matrix4 view = Matrix4::translation(Vector3(0.0f, 0.0f, -10.0f));
    const Matrix4 model = Matrix4::translation(Vector3(1.0f, 2.0f, 3.0f));
    m_Renderer->SetProjectionAndViewTransform(Matrix4::identity(), view);
    m_Renderer->PushModelTransform(model);
    Draw(nullptr);
    EXPECT_FLOAT_EQ(m_API->m_ModelView.getTranslation().getZ(), -7.0f);
    m_Renderer->PopModelTransform();
    m_Renderer->PushAndReplaceModelTransform(model);
    Draw(nullptr);
    EXPECT_FLOAT_EQ(m_API->m_ModelView.getTranslation().getZ(), 3.0f);
    m_Renderer->PopModelTransform();
    // With both pushes popped again only the view is left, so replacing the top did not damage
    // what lay beneath it.
    EXPECT_FLOAT_EQ(m_Renderer->GetModelViewMatrix().getTranslation().getZ(), -10.0f);
}

// Each draw hands the camera's transforms over before its model-view
// matrix: the camera placed by SetCamera comes back as camera-to-world, its
// inverse as world-to-camera.
TEST_F(RendererFrameTest, EachDrawHandsTheCameraTransformsBeforeItsModelView)
{
    using Vectormath::Aos::Matrix4;
    using Vectormath::Aos::Vector3;
    StartFrame();
    m3g::Transform camera;
    // The rotation is applied after the translation on the right, so it turns the camera in place
    // and its position stays at 1, 2, 10. It also makes the inverse more than a negated
    // translation, so a shortcut of that kind would fail the product check below.
    camera.PostTranslate(1.0f, 2.0f, 10.0f);
    camera.PostRotate(90.0f, 0.0f, 1.0f, 0.0f);
    m_Renderer->SetCamera(nullptr, &camera);
    // The second draw is the real test: the camera has not changed, yet its transforms must be
    // handed over again.
    for (int draw = 0; draw < 2; ++draw) {
        m_Renderer->PushModelTransform(Matrix4::identity());
        Draw(nullptr);
        m_Renderer->PopModelTransform();
        EXPECT_TRUE(m_API->m_CameraBeforeModelView) << draw;
        // Instead of comparing the inverse with numbers, the test multiplies the two matrices and
        // expects the identity, within a tolerance for the rounding of the rotation.
        const Matrix4 product = m_API->m_CameraToWorld * m_API->m_WorldToCamera;
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row)
                EXPECT_NEAR(product.getElem(column, row), column == row ? 1.0f : 0.0f, 1e-5f);
        const Vector3 position = m_API->m_CameraToWorld.getTranslation();
        EXPECT_NEAR(position.getX(), 1.0f, 1e-5f);
        EXPECT_NEAR(position.getY(), 2.0f, 1e-5f);
        EXPECT_NEAR(position.getZ(), 10.0f, 1e-5f);
    }
}

// The list starts at the 16384 set in the fixture and halves down to 8, from 2 to the 14th to 2 to
// the 3rd, which makes twelve choices.
TEST_F(RendererFrameTest, TheMaxTextureSizeChoicesRunFromTheGLMaximumDownToEight)
{
    qf::debug::ActionList& list = qf::debug::ActionList::GetActionList();
    EXPECT_TRUE(list.IsSerializationDisabled("Core/Renderer"));
    const qf::debug::ChoiceAction<int>* choice = nullptr;
    for (size_t i = 0; i < list.GetActionCount(); ++i) {
        // The loop does not stop at a match, so the last integer choice in the list is the one
        // examined. The labels compared below confirm that it is the expected one.
        if (auto* found = dynamic_cast<qf::debug::ChoiceAction<int>*>(list.GetAction(i)))
            choice = found;
    }
    // An assertion that ends the test is needed here, since the next step dereferences the
    // pointer.
    ASSERT_NE(choice, nullptr);
    std::vector<std::string> labels;
    for (const auto& c : choice->GetChoices())
        labels.emplace_back(c.label.c_str());
    EXPECT_EQ(labels, (std::vector<std::string>{"16384", "8192", "4096", "2048", "1024", "512", "256", "128", "64",
                                                "32", "16", "8"}));
}

// On Mesa: a frame cleared without a background shows opaque red.
TEST(RendererFrameOnMesa, ANullBackgroundClearsToOpaqueRed)
{
    zt::OffscreenGL gl(2, 32, 32);
    ASSERT_TRUE(gl.IsReady());
    FrameTestBinder binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer(new m3g::OpenGLESRenderer(&binder));
    std::shared_ptr<qf::m3g::IFrameBuffer> frame = renderer->CreateFrameBuffer();
    // Colour and depth get the same 32 by 32 size, and both are attached before the frame buffer
    // is asked whether it is valid.
    frame->SetColorBuffer(renderer->CreateColorRenderBuffer(32, 32, 0));
    frame->SetDepthBuffer(renderer->CreateDepthRenderBuffer(32, 32, 16, 0));
    ASSERT_TRUE(frame->IsValid());
    renderer->Bind(frame);
    renderer->Clear(nullptr);
    // The frame is ended before the pixels are read, so ReadPixels is given the frame buffer
    // explicitly and does not rely on a bound one.
    renderer->Release();
    qf::m3g::FramePixels pixels;
    ASSERT_TRUE(renderer->ReadPixels(frame, pixels));
    // The word has full red and full alpha. It is not in the ARGB order that background colours
    // use, where the same digits would mean opaque blue.
    EXPECT_EQ(pixels.GetPixel(0, 0), 0xFF0000FFu);
    // The opposite corner shows that the clear reached across the whole surface.
    EXPECT_EQ(pixels.GetPixel(31, 31), 0xFF0000FFu);
}

} // namespace

namespace {

// The frame-loop tests run a renderer without a context binder: even with a
// context current, its frames send GL nothing.
TEST(RendererFrameWithoutBinder, AFrameSendsNoGLCall)
{
    zt::FakeGLContext context;
    zt::GLRecorder gl;
    qf::gles::Init(2);
    // Clearing after Init keeps any calls made by the set-up out of the final count.
    gl.ClearCalls();
    boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer(new m3g::OpenGLESRenderer(nullptr));
    std::shared_ptr<qf::m3g::IFrameBuffer> frame = renderer->CreateFrameBuffer();
    frame->SetColorBuffer(renderer->CreateColorRenderBuffer(8, 8, 0));
    frame->SetDepthBuffer(renderer->CreateDepthRenderBuffer(8, 8, 16, 0));
    boost::intrusive_ptr<m3g::VertexBuffer> vertices(new m3g::VertexBuffer());
    boost::intrusive_ptr<m3g::IndexBuffer> indices(new m3g::IndexBuffer());
    renderer->Bind(frame);
    // The renderer still keeps track of its frame buffer without a binder; only the GL side is
    // left out.
    EXPECT_EQ(renderer->GetFrameBuffer(), frame);
    renderer->Clear(nullptr);
    renderer->Render(vertices.get(), indices.get(), nullptr, 1.0f, nullptr, nullptr);
    renderer->Release();
    // Resolving, completing and destroying the frame buffer are part of the check too, which is
    // why it is released before the calls are counted.
    frame->Resolve(renderer->CreateFrameBuffer());
    frame->FrameCompleted();
    frame.reset();
    // Without this flush, state that was merely held back would escape the count and the test
    // could pass wrongly.
    qf::gles::FlushStateCache();
    EXPECT_EQ(gl.CountCalls(), 0u) << gl.GetCalls().front();
    qf::gles::Init(0);
}

} // namespace
