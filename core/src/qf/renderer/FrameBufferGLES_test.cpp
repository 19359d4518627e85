// Frame buffers, render buffers and render textures: attachments and the
// sizes they give, completeness, the names going back through the context
// binder, the Apple multisample path and discard as the driver sees them,
// and on Mesa the OpenGL ES 3 multisample resolve and drawing into a texture.
#include "qf/renderer/FrameBufferGLES.h"

#include "microedition/m3g/Background.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "GLRecorder.h"
#include "OffscreenGL.h"
#include "microedition/m3g/Image2DPlatformData.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/renderer/RenderTextureGLES.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using qf::gles::ContextBinder;
using qf::m3g::FrameBufferGLES;
using qf::m3g::RenderBufferGLES;
using zt::GLCallText;

// The context is already current on the test's thread.
class FrameBufferTestBinder : public ContextBinder {
public:
    void Bind() override {}
    void Present(const qf::Ref<qf::prism::IRenderBuffer>&) override {}
};

// A texture of that size uploaded by hand, as the texture code would.
boost::intrusive_ptr<m3g::Texture2D> FrameBufferTestTexture(int width, int height)
{
    auto* image = new m3g::Image2D(m3g::Image2D::RGBA, width, height);
    boost::intrusive_ptr<m3g::Texture2D> texture(new m3g::Texture2D(image));
    GLuint name = ContextBinder::GenerateTextureName();
    qf::gles::BindTexture(GL_TEXTURE_2D, name);
    qf::gles::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    qf::gles::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    qf::gles::FlushStateCache();
    image->GetPlatformData()->m_TextureName = name;
    return texture;
}

TEST(FrameBufferGLES, AttachmentsGiveTheSizesAndADepthBufferAfterTheColourKeepsThem)
{
    // Without GL: plain objects of the given sizes.
    FrameBufferGLES frame(0, false);
    EXPECT_EQ(frame.GetWidth(), 0);
    frame.SetDepthBuffer(std::make_shared<RenderBufferGLES>(0, 64, 32));
    EXPECT_EQ(frame.GetWidth(), 64);
    EXPECT_EQ(frame.GetHeight(), 32);
    frame.SetColorBuffer(std::make_shared<RenderBufferGLES>(0, 20, 10));
    frame.SetDepthBuffer(std::make_shared<RenderBufferGLES>(0, 64, 32));
    EXPECT_EQ(frame.GetWidth(), 20);
    EXPECT_EQ(frame.GetHeight(), 10);
    EXPECT_EQ(frame.GetViewportWidth(), 20);
    EXPECT_EQ(frame.GetViewportHeight(), 10);
    EXPECT_FALSE(frame.IsValid());
}

// Frame buffers and render buffers give their names back through the context
// binder, whichever thread lets go of them; the next collection deletes them.
TEST(FrameBufferGLES, NamesGoBackThroughTheContextBinder)
{
    zt::FakeGLContext context;
    zt::GLRecorder gl;
    qf::gles::Init(2);
    FrameBufferTestBinder binder;
    {
        boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer(new m3g::OpenGLESRenderer(&binder));
        std::shared_ptr<qf::m3g::IFrameBuffer> frame = renderer->CreateFrameBuffer();
        gl.SetIntegers(GL_MAX_RENDERBUFFER_SIZE, {4096});
        frame->SetColorBuffer(renderer->CreateColorRenderBuffer(16, 16, 0));
        frame->SetDepthBuffer(renderer->CreateDepthRenderBuffer(16, 16, 16, 0));
        EXPECT_TRUE(frame->IsValid());
        EXPECT_EQ(gl.GetCalls("glRenderbufferStorage"),
                  (std::vector<std::string>{GLCallText("glRenderbufferStorage", GL_RENDERBUFFER, GL_RGBA4, 16, 16),
                                            GLCallText("glRenderbufferStorage", GL_RENDERBUFFER,
                                                       GL_DEPTH_COMPONENT16, 16, 16)}));
        gl.SetFramebufferStatus(GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT);
        EXPECT_FALSE(frame->IsValid());
        gl.ClearCalls();
    }
    EXPECT_EQ(gl.CountCalls(), 0u);
    ContextBinder::CollectGarbage();
    EXPECT_EQ(gl.GetCalls("glDeleteFramebuffers"),
              std::vector<std::string>{GLCallText("glDeleteFramebuffers", 1, std::vector<GLuint>{1})});
    EXPECT_EQ(gl.CountCalls("glDeleteRenderbuffers"), 1u);
    qf::gles::Init(0);
}

// A context offering the Apple extension: its sample maximum, storage,
// resolve and the discard of both attachments after it.
TEST(FrameBufferGLES, TheAppleMultisamplePathResolvesAndDiscardsBothAttachments)
{
    zt::FakeGLContext context;
    zt::GLRecorder gl;
    gl.SetString(GL_EXTENSIONS, "GL_APPLE_framebuffer_multisample GL_EXT_discard_framebuffer GL_OES_rgb8_rgba8");
    qf::gles::Init(2);
    qf::m3g::g_HasDiscardExt = -1;
    gl.SetIntegers(GL_MAX_SAMPLES_APPLE, {4});
    gl.SetIntegers(GL_MAX_RENDERBUFFER_SIZE, {4096});
    FrameBufferTestBinder binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer(new m3g::OpenGLESRenderer(&binder));
    EXPECT_EQ(renderer->GetMaxSamples(), 4);

    std::shared_ptr<qf::m3g::IFrameBuffer> multisampled = renderer->CreateFrameBuffer();
    std::shared_ptr<qf::m3g::IFrameBuffer> shown = renderer->CreateFrameBuffer();
    EXPECT_EQ(qf::m3g::g_HasDiscardExt, 1);
    gl.ClearCalls();
    multisampled->SetColorBuffer(renderer->CreateColorRenderBuffer(32, 16, 8));
    EXPECT_EQ(gl.GetCalls("glRenderbufferStorageMultisampleAPPLE"),
              std::vector<std::string>{
                  GLCallText("glRenderbufferStorageMultisampleAPPLE", GL_RENDERBUFFER, 4, GL_RGBA8_OES, 32, 16)});
    EXPECT_EQ(gl.CountCalls("glRenderbufferStorage"), 0u);
    shown->SetColorBuffer(renderer->CreateColorRenderBuffer(32, 16, 1));
    EXPECT_EQ(gl.CountCalls("glRenderbufferStorage"), 1u);

    gl.ClearCalls();
    multisampled->Resolve(shown);
    qf::gles::FlushStateCache();
    const auto* from = static_cast<FrameBufferGLES*>(multisampled.get());
    const auto* into = static_cast<FrameBufferGLES*>(shown.get());
    EXPECT_EQ(gl.GetCalls(),
              (std::vector<std::string>{
                  GLCallText("glBindFramebuffer", GL_READ_FRAMEBUFFER_APPLE, from->GetName()),
                  GLCallText("glBindFramebuffer", GL_DRAW_FRAMEBUFFER_APPLE, into->GetName()),
                  GLCallText("glClear", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT),
                  GLCallText("glResolveMultisampleFramebufferAPPLE"),
                  GLCallText("glDiscardFramebufferEXT", GL_READ_FRAMEBUFFER_APPLE, 2,
                             std::vector<GLenum>{GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT}),
                  GLCallText("glBindFramebuffer", GL_FRAMEBUFFER, from->GetName()),
              }));
    gl.ClearCalls();
    shown->FrameCompleted();
    EXPECT_EQ(gl.GetCalls(), std::vector<std::string>{GLCallText("glDiscardFramebufferEXT", GL_FRAMEBUFFER, 1,
                                                                 std::vector<GLenum>{GL_DEPTH_ATTACHMENT})});
    // Into something that is not a GL frame buffer: nothing.
    gl.ClearCalls();
    multisampled->Resolve(nullptr);
    EXPECT_EQ(gl.CountCalls(), 0u);
    renderer.reset();
    multisampled.reset();
    shown.reset();
    ContextBinder::CollectGarbage();
    qf::m3g::g_HasDiscardExt = -1;
    qf::gles::Init(0);
}

TEST(FrameBufferGLES, AVersionTwoContextWithoutMultisamplingOffersNoSamples)
{
    zt::FakeGLContext context;
    zt::GLRecorder gl;
    qf::gles::Init(2);
    gl.SetIntegers(GL_MAX_SAMPLES, {4});
    FrameBufferTestBinder binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer(new m3g::OpenGLESRenderer(&binder));
    EXPECT_EQ(renderer->GetMaxSamples(), 0);
    qf::gles::Init(0);
}

// On Mesa (an OpenGL ES 3 context for a version-2 request): a frame of up
// to 4 samples, cleared through the renderer, resolved into a single-sample
// one that reads back the colour, its depth discarded at the end.
TEST(FrameBufferGLESOnMesa, AMultisampledFrameResolvesIntoASingleSampleOne)
{
    zt::OffscreenGL gl(2, 32, 32);
    ASSERT_TRUE(gl.IsReady());
    qf::m3g::g_HasDiscardExt = -1;
    FrameBufferTestBinder binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer(new m3g::OpenGLESRenderer(&binder));
    ASSERT_GE(qf::gles::GetContextMajorVersion(), 3);
    const int32_t samples = std::min(4, renderer->GetMaxSamples());
    ASSERT_GE(samples, 2);

    std::shared_ptr<qf::m3g::IFrameBuffer> multisampled = renderer->CreateFrameBuffer();
    multisampled->SetColorBuffer(renderer->CreateColorRenderBuffer(32, 32, samples));
    multisampled->SetDepthBuffer(renderer->CreateDepthRenderBuffer(32, 32, 16, samples));
    std::shared_ptr<qf::m3g::IFrameBuffer> shown = renderer->CreateFrameBuffer();
    shown->SetColorBuffer(renderer->CreateColorRenderBuffer(32, 32, 0));
    ASSERT_TRUE(multisampled->IsValid());
    ASSERT_TRUE(shown->IsValid());
    EXPECT_EQ(qf::m3g::g_HasDiscardExt, 1);

    boost::intrusive_ptr<m3g::Background> background(new m3g::Background());
    background->SetColor(static_cast<int>(0xFF3366CCu));
    renderer->Bind(multisampled);
    renderer->Clear(background.get());
    renderer->Release();
    zt::GLPassThrough recorded;
    multisampled->Resolve(shown);
    shown->FrameCompleted();
    EXPECT_EQ(recorded.CountCalls("glDiscardFramebufferEXT"), 2u);

    qf::m3g::FramePixels pixels;
    EXPECT_FALSE(renderer->ReadPixels(multisampled, pixels));
    ASSERT_TRUE(renderer->ReadPixels(shown, pixels));
    for (const auto& probe : {std::pair{0, 0}, std::pair{31, 0}, std::pair{16, 16}, std::pair{31, 31}})
        EXPECT_EQ(pixels.GetPixel(probe.first, probe.second), 0x3366CCFFu) << probe.first << "," << probe.second;
    qf::m3g::g_HasDiscardExt = -1;
}

// As the game's portraits draw: a scene rendered into a texture of 256 x 128
// with a depth buffer, which then holds the scene.
TEST(FrameBufferGLESOnMesa, ASceneRenderedIntoATextureIsInTheTexture)
{
    zt::OffscreenGL gl(2, 32, 32);
    ASSERT_TRUE(gl.IsReady());
    FrameBufferTestBinder binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer(new m3g::OpenGLESRenderer(&binder));
    boost::intrusive_ptr<m3g::Texture2D> texture = FrameBufferTestTexture(256, 128);
    auto target = std::make_shared<qf::m3g::RenderTextureGLES>(texture, 0, 0);
    std::shared_ptr<qf::m3g::IFrameBuffer> frame = renderer->CreateFrameBuffer();
    frame->SetColorBuffer(target);
    frame->SetDepthBuffer(renderer->CreateDepthRenderBuffer(256, 128, 16, 1));
    EXPECT_EQ(frame->GetWidth(), 256);
    EXPECT_EQ(frame->GetHeight(), 128);
    EXPECT_EQ(frame->GetViewportWidth(), 256);
    EXPECT_EQ(frame->GetViewportHeight(), 128);
    ASSERT_TRUE(frame->IsValid());

    boost::intrusive_ptr<m3g::Background> background(new m3g::Background());
    background->SetColor(static_cast<int>(0xFF20C040u));
    renderer->Bind(frame);
    int x = 0, y = 0, width = 0, height = 0;
    renderer->GetViewport(x, y, width, height);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 128);
    renderer->Clear(background.get());
    renderer->Release();

    qf::m3g::FramePixels pixels;
    ASSERT_TRUE(target->ReadPixels(pixels));
    ASSERT_EQ(pixels.m_Width, 256);
    for (const auto& probe : {std::pair{0, 0}, std::pair{255, 0}, std::pair{128, 64}, std::pair{255, 127}})
        EXPECT_EQ(pixels.GetPixel(probe.first, probe.second), 0x20C040FFu) << probe.first << "," << probe.second;
    // The render texture keeps its texture alive.
    EXPECT_EQ(target->GetTexture(), texture);
}

// A render buffer over a renderbuffer made elsewhere (the view's), with
// viewport 0 by 0, reports the real size as its viewport.
TEST(FrameBufferGLESOnMesa, ARenderBufferWithoutAViewportTakesTheRealSize)
{
    zt::OffscreenGL gl(2, 32, 32);
    ASSERT_TRUE(gl.IsReady());
    GLuint name = 0;
    qf::gles::GenRenderbuffers(1, &name);
    qf::gles::BindRenderbuffer(GL_RENDERBUFFER, name);
    qf::gles::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 40, 30);
    RenderBufferGLES buffer(name, 0, 0);
    EXPECT_EQ(buffer.GetWidth(), 40);
    EXPECT_EQ(buffer.GetHeight(), 30);
    EXPECT_EQ(buffer.GetViewportWidth(), 40);
    EXPECT_EQ(buffer.GetViewportHeight(), 30);
    RenderBufferGLES part(name, 20, 10);
    EXPECT_EQ(part.GetWidth(), 40);
    EXPECT_EQ(part.GetViewportWidth(), 20);
}

} // namespace
