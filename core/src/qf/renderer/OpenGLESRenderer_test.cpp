// The GL renderer's frame and render buffers: created empty or of the asked
// size, bound for a frame and released after it.
#include "qf/renderer/OpenGLESRenderer.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/World.h"
#include "GLRecorder.h"
#include "microedition/m3g/Image2DPlatformData.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/IFrameBuffer.h"
#include "qf/renderer/RenderBufferGLES.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Checks the renderer mostly through plain object state: nearly every test builds it on a null
// context binder, so getters, returned pointers and reference counts carry the expectations. The
// texture test differs: it installs a call recorder and a fake context, then compares the recorded
// glDeleteTextures calls. There a texture name travels from an image's platform record through
// LinkTexture to the binder's deletion list, and CollectGarbage turns that list into GL calls.
// CollectGarbage is static, so that test drains the list before it starts counting.
TEST(OpenGLESRenderer, BuffersAreSimpleObjectsOfTheAskedSize)
{
    boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer(new m3g::OpenGLESRenderer(nullptr));
    EXPECT_EQ(renderer->GetMaxSamples(), 0);
    EXPECT_EQ(renderer->GetDebugDrawCallCount(), -1);
    EXPECT_EQ(renderer->GetDebugSkipDrawCallCount(), 0);

    std::shared_ptr<qf::m3g::IFrameBuffer> frame = renderer->CreateFrameBuffer();
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->GetColorBuffer());
    EXPECT_FALSE(frame->GetDepthBuffer());

    auto color = renderer->CreateColorRenderBuffer(640, 480, 0);
    auto depth = renderer->CreateDepthRenderBuffer(640, 480, 16, 0);
    frame->SetColorBuffer(color);
    frame->SetDepthBuffer(depth);
    EXPECT_EQ(frame->GetColorBuffer(), color);
    EXPECT_EQ(frame->GetDepthBuffer(), depth);
    EXPECT_EQ(depth->GetWidth(), 640);
    EXPECT_EQ(depth->GetHeight(), 480);

    // Bind sets both getters to the same frame and Release empties both; the local pointer keeps
    // the frame alive for the comparisons.
    renderer->Bind(frame);
    EXPECT_EQ(renderer->GetBoundFrameBuffer(), frame);
    EXPECT_EQ(renderer->GetFrameBuffer(), frame);
    renderer->Release();
    EXPECT_FALSE(renderer->GetBoundFrameBuffer());
    EXPECT_FALSE(renderer->GetFrameBuffer());
}

// Without a context binder a frame's camera, clear and scene pass through
// the renderer without a GL call.
TEST(OpenGLESRenderer, WithoutABinderAFramesDrawingPassesThroughWithoutEffect)
{
    boost::intrusive_ptr<m3g::Renderer> renderer(new m3g::OpenGLESRenderer(nullptr));
    midp::ReferenceCountedPointer<m3g::World> world(new m3g::World());
    m3g::Camera* camera = new m3g::Camera();
    world->AddChild(camera);
    world->SetActiveCamera(camera);
    m3g::Mesh* mesh = new m3g::Mesh(new m3g::VertexBuffer(), new m3g::IndexBuffer(), new m3g::Appearance());
    world->AddChild(mesh);

    renderer->Bind(renderer->CreateFrameBuffer());
    renderer->Render(world.get());
    renderer->Release();
    // The world's active camera is still the current one after Release, so ending the frame does
    // not clear it.
    EXPECT_EQ(renderer->GetCamera(nullptr), camera);
    // Starting from 1 shows that GetViewport really writes the zeros checked below.
    int x = 1, y = 1, width = 1, height = 1;
    renderer->GetViewport(x, y, width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    // Without a context an empty texture is made but nothing uploaded.
    boost::intrusive_ptr<m3g::Texture2D> texture = renderer->GenerateTexture(99, 4, 4);
    ASSERT_TRUE(texture);
    ASSERT_NE(texture->GetImage(), nullptr);
    EXPECT_EQ(texture->GetImage()->FindPlatformData(), nullptr);
    // The two results fit a setter that returns the previous state: false before the first call,
    // true before the second.
    EXPECT_FALSE(renderer->SetWindingInvert(true));
    EXPECT_TRUE(renderer->SetWindingInvert(false));
}

TEST(OpenGLESRenderer, TheLastIntrusivePointerDeletesItAndEndingADrawingDoesNot)
{
    // Notes its own end.
    class Probe : public m3g::OpenGLESRenderer {
    public:
        // Keeps a reference to the test's flag, so the flag must outlive the probe; it is declared
        // before the renderer for that reason.
        explicit Probe(bool& deleted) : OpenGLESRenderer(nullptr), m_Deleted(deleted) {}
        ~Probe() override { m_Deleted = true; }
        bool& m_Deleted;
    };
    bool deleted = false;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer(new Probe(deleted));
    {
        // A pointer to the base class shares the object's one count, which goes from 1 to 2 and
        // back when this scope ends.
        boost::intrusive_ptr<m3g::Renderer> held = renderer;
        EXPECT_EQ(renderer->GetReferenceCount(), 2);
    }
    renderer->Bind(renderer->CreateFrameBuffer());
    renderer->Release();
    // Release ends the drawing and drops no reference, despite its name: the count is still 1.
    EXPECT_EQ(renderer->GetReferenceCount(), 1);
    EXPECT_FALSE(deleted);
    renderer.reset();
    EXPECT_TRUE(deleted);
}

// Textures go back to the context binder's deletion list once: when their
// image lets go, or when the renderer ends first and the images stay.
TEST(OpenGLESRenderer, TexturesAreGivenBackOnceWhoeverGoesFirst)
{
    using qf::gles::ContextBinder;
    zt::GLRecorder gl;
    zt::FakeGLContext context;
    // Flush names left by earlier tests first, then clear the record, or their deletions would
    // show up in the comparisons below.
    ContextBinder::CollectGarbage();
    gl.ClearCalls();
    // These records are declared outside the renderer's block because its destruction still writes
    // to them.
    m3g::Image2DPlatformData first, second, third, unnamed;
    first.m_TextureName = 11;
    second.m_TextureName = 12;
    third.m_TextureName = 13;
    {
        boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer(new m3g::OpenGLESRenderer(nullptr));
        for (m3g::Image2DPlatformData* data : {&first, &second, &third, &unnamed}) {
            renderer->LinkTexture(data);
        }
        // The record with name 0 is not linked, so four calls leave three textures.
        EXPECT_EQ(renderer->GetTextureCount(), 3u);
        EXPECT_EQ(second.m_Renderer, renderer.get());
        EXPECT_EQ(unnamed.m_Renderer, nullptr);

        // The first call goes through the record's own renderer pointer and takes the count from 3
        // to 2. Repeating it, or passing the unnamed record, must change nothing.
        second.m_Renderer->DeleteImage2DPlatformData(&second);
        renderer->DeleteImage2DPlatformData(&second);
        renderer->DeleteImage2DPlatformData(&unnamed);
        EXPECT_EQ(second.m_TextureName, 0u);
        EXPECT_EQ(renderer->GetTextureCount(), 2u);
        ContextBinder::CollectGarbage();
        // One call with the single name 12 shows that the repeated deletion queued nothing more.
        EXPECT_EQ(gl.GetCalls(),
                  std::vector<std::string>{zt::GLCallText("glDeleteTextures", 1, std::vector<GLuint>{12})});
        gl.ClearCalls();
    }
    // The renderer went first: the images' records no longer name it.
    ContextBinder::CollectGarbage();
    const std::vector<std::string> calls = gl.GetCalls();
    ASSERT_EQ(calls.size(), 1u);
    // Both remaining names go in one batch; their order is not part of the contract, so either is
    // accepted.
    EXPECT_TRUE(calls[0] == zt::GLCallText("glDeleteTextures", 2, std::vector<GLuint>{11, 13}) ||
                calls[0] == zt::GLCallText("glDeleteTextures", 2, std::vector<GLuint>{13, 11}))
        << calls[0];
    for (const m3g::Image2DPlatformData* data : {&first, &third}) {
        EXPECT_EQ(data->m_TextureName, 0u);
        EXPECT_EQ(data->m_Renderer, nullptr);
    }
}

// Without a context nothing may reach GL: buffers stay plain objects, a
// frame buffer cannot be bound for drawing and nothing can be read back.
TEST(OpenGLESRenderer, WithoutAContextNothingReachesGL)
{
    // Stops here if a context is current, since the results below hold only without one.
    ASSERT_FALSE(qf::gles::IsContextCurrent());
    boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer(new m3g::OpenGLESRenderer(nullptr));
    // A zero or negative side gives a null pointer instead of an empty buffer.
    EXPECT_FALSE(renderer->CreateColorRenderBuffer(0, 10, 0));
    EXPECT_FALSE(renderer->CreateDepthRenderBuffer(10, -1, 16, 0));
    // Asks for 4 samples but gets name 0 and 0 samples, as no GL storage is made.
    auto color = renderer->CreateColorRenderBuffer(8, 8, 4);
    ASSERT_TRUE(color);
    EXPECT_EQ(color->GetName(), 0u);
    EXPECT_EQ(color->GetSamples(), 0);

    auto frame = std::make_shared<qf::m3g::FrameBufferGLES>();
    frame->SetColorBuffer(color);
    EXPECT_FALSE(frame->IsValid());
    EXPECT_EQ(frame->GetName(), 0u);
    // The width comes from the attached colour buffer, even though the frame itself is not valid.
    EXPECT_EQ(frame->GetWidth(), 8);
    // No result to check: these two calls only have to return without a context.
    frame->Resolve(renderer->CreateFrameBuffer());
    frame->FrameCompleted();

    qf::m3g::FramePixels pixels;
    EXPECT_FALSE(renderer->ReadPixels(frame, pixels));
    // Even a buffer with a nonzero name cannot be read, and the failed reads leave the pixels
    // empty.
    EXPECT_FALSE(qf::m3g::RenderBufferGLES(5, 8, 8).ReadPixels(pixels));
    EXPECT_EQ(pixels.m_Width, 0);
    EXPECT_TRUE(pixels.m_RGBA.empty());
}

TEST(RenderBufferGLES, ASizeThatIsNotPositiveReadsAsNone)
{
    struct Case {
        int32_t width, height;
        int32_t expectedWidth, expectedHeight;
    };
    // One bad side voids both: 320x0 reads as 0x0, not as 320x0.
    const Case cases[] = {
        {320, 200, 320, 200},
        {-1, -1, 0, 0},
        {320, 0, 0, 0},
        {0, 200, 0, 0},
    };
    for (const Case& c : cases) {
        qf::m3g::RenderBufferGLES buffer(4, c.width, c.height);
        // The name is kept even when the size is rejected.
        EXPECT_EQ(buffer.GetName(), 4u);
        EXPECT_EQ(buffer.GetWidth(), c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(buffer.GetHeight(), c.expectedHeight) << c.width << "x" << c.height;
    }
}

} // namespace
