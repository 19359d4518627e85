// The GL view on a real offscreen context: its size rules, the context
// binder, frames drawn through the renderer's frame and render buffers,
// resolved when multisampled, read back and written as PNG.
#include "platform/linux/host/ViewM3G.h"

#include "platform/linux/host/FramePNG.h"
#include "platform/linux/host/GLContext.h"
#include "platform/linux/host/ViewM3GContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/IViewM3G.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/GLESConfig.h"
#include "qf/renderer/IFrameBuffer.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"

#include "TestProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

namespace {

qf::GLESConfig Config(int32_t red, int32_t green, int32_t blue, int32_t alpha, int32_t width = 0,
                      int32_t height = 0, int32_t major = 2)
{
    qf::GLESConfig config;
    config.m_RedBits = red;
    config.m_GreenBits = green;
    config.m_BlueBits = blue;
    config.m_AlphaBits = alpha;
    config.m_Width = width;
    config.m_Height = height;
    config.m_MajorVersion = major;
    return config;
}

TEST(ViewM3G, SizeComesFromTheConfigOrTheScreenTurnedForLandscape)
{
    struct Case {
        int32_t configWidth, configHeight, screenWidth, screenHeight;
        bool landscape;
        int32_t width, height;
    };
    const Case cases[] = {
        {0, 0, 320, 480, true, 480, 320},
        {0, 0, 320, 480, false, 320, 480},
        {0, 0, 480, 320, true, 480, 320},
        // One side 0 is enough to take the screen's.
        {1024, 0, 768, 1024, true, 1024, 768},
        {0, 200, 768, 1024, false, 768, 1024},
        // A config's own size is kept as it is, even upright in landscape.
        {200, 300, 768, 1024, true, 200, 300},
    };
    for (const Case& c : cases) {
        int32_t width = -1;
        int32_t height = -1;
        ViewM3G::ComputeSize(Config(8, 8, 8, 8, c.configWidth, c.configHeight), c.screenWidth, c.screenHeight,
                             c.landscape, width, height);
        EXPECT_EQ(width, c.width) << c.configWidth << "x" << c.configHeight << " landscape " << c.landscape;
        EXPECT_EQ(height, c.height) << c.configWidth << "x" << c.configHeight << " landscape " << c.landscape;
    }
}

TEST(ViewM3G, ColourFormatIsRGB565OnlyWithoutAlphaAndAtMost565)
{
    struct Case {
        int32_t red, green, blue, alpha;
        bool rgba8;
    };
    const Case cases[] = {
        {5, 6, 5, 0, false}, {0, 0, 0, 0, false}, {5, 6, 5, 1, true},
        {6, 6, 5, 0, true},  {5, 7, 5, 0, true},  {5, 6, 6, 0, true}, {8, 8, 8, 8, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewM3G::WantsRGBA8(Config(c.red, c.green, c.blue, c.alpha)), c.rgba8)
            << c.red << c.green << c.blue << c.alpha;
}

// A context that only notes how often it was made current.
class CountingContext : public qf::GLContext {
public:
    CountingContext()
        : GLContext(2, 0)
    {
    }
    ~CountingContext() override { ReleaseCurrent(); }
    bool MakeCurrent() override
    {
        ++m_MadeCurrent;
        NoteCurrent(true);
        return true;
    }
    void ReleaseCurrent() override { NoteCurrent(false); }
    bool SwapBuffers() override { return true; }
    bool IsHeadless() const override { return true; }
    void GetDrawableSize(int32_t& width, int32_t& height) const override { width = height = 1; }
    int m_MadeCurrent = 0;
};

TEST(ViewM3GContextBinder, MakesTheContextCurrentOnlyWhenItIsNot)
{
    CountingContext mine;
    CountingContext other;
    ViewM3GContextBinder binder(&mine);
    binder.Bind();
    binder.Bind();
    EXPECT_EQ(mine.m_MadeCurrent, 1);
    EXPECT_TRUE(mine.IsCurrent());

    other.MakeCurrent();
    binder.Bind();
    EXPECT_EQ(mine.m_MadeCurrent, 2);

    mine.ReleaseCurrent();
    EXPECT_FALSE(qf::gles::IsContextCurrent());
    binder.Bind();
    EXPECT_EQ(mine.m_MadeCurrent, 3);
}

// A headless GL view with the renderer on its context binder, as the
// application sets them up; the bridge releases views at once because this
// thread is the main thread.
class GLViewTest : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 64;
    static constexpr int32_t kHeight = 32;

    void SetUp() override
    {
        qf::Platform::SetMainThread();
        m_View = qf::IViewM3G::CreateViewM3G(nullptr, Config(8, 8, 8, 8, kWidth, kHeight));
        ASSERT_TRUE(m_View);
        m_Renderer.reset(new m3g::OpenGLESRenderer(m_View->GetContextBinder()));
    }

    void TearDown() override
    {
        m_Renderer.reset();
        m_View.reset();
    }

    // Draws one frame into `target` cleared to `color` (0xRRGGBBAA).
    void DrawCleared(const std::shared_ptr<qf::m3g::IFrameBuffer>& target, uint32_t color)
    {
        m_Renderer->Bind(target);
        qf::gles::ClearColor(((color >> 24) & 0xFF) / 255.0f, ((color >> 16) & 0xFF) / 255.0f,
                             ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f);
        qf::gles::_Clear_Uncached(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_Renderer->Release();
    }

    std::shared_ptr<qf::IViewM3G> m_View;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> m_Renderer;
};

TEST_F(GLViewTest, ContextIsCurrentWithTheAskedVersionAndOneDrawableBuffer)
{
    auto* view = static_cast<ViewM3G*>(m_View->GetViewHandle().m_View);
    EXPECT_TRUE(view->GetContext()->IsCurrent());
    EXPECT_EQ(view->GetGLESMajorVersion(), 2);
    EXPECT_EQ(view->GetGLESMinorVersion(), 0);
    EXPECT_EQ(qf::gles::GetVersion(), 2);
    EXPECT_FALSE(qf::gles::GetExtensions().empty());
    EXPECT_EQ(m_View->GetWidth(), kWidth);
    EXPECT_EQ(m_View->GetHeight(), kHeight);
    EXPECT_EQ(m_View->GetScreenID(), 0);

    // The view's colour buffer is a GL render buffer over its renderbuffer.
    std::shared_ptr<qf::m3g::RenderBufferGLES> buffer =
        std::dynamic_pointer_cast<qf::m3g::RenderBufferGLES>(m_View->GetRenderBuffer());
    ASSERT_TRUE(buffer);
    EXPECT_EQ(m_View->GetRenderBuffer(), buffer);
    EXPECT_NE(buffer->GetName(), 0u);
    // Made with no size of its own: the size is read from GL.
    EXPECT_EQ(buffer->GetWidth(), kWidth);
    EXPECT_EQ(buffer->GetHeight(), kHeight);
}

TEST_F(GLViewTest, ClearedFrameReadsBackTopRowFirstAndSurvivesPNG)
{
    std::shared_ptr<qf::m3g::IRenderBuffer> color = m_View->GetRenderBuffer();
    std::shared_ptr<qf::m3g::IFrameBuffer> frame = m_Renderer->CreateFrameBuffer();
    frame->SetColorBuffer(color);
    frame->SetDepthBuffer(m_Renderer->CreateDepthRenderBuffer(color->GetWidth(), color->GetHeight(), 16, 0));
    ASSERT_TRUE(frame->GetDepthBuffer());

    DrawCleared(frame, 0x336699FF);
    // GL counts rows from the bottom: its lower half is the picture's lower half.
    m_Renderer->Bind(frame);
    qf::gles::_Enable_Uncached(GL_SCISSOR_TEST);
    qf::gles::Scissor(0, 0, kWidth, kHeight / 2);
    qf::gles::ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    qf::gles::_Clear_Uncached(GL_COLOR_BUFFER_BIT);
    qf::gles::_Disable_Uncached(GL_SCISSOR_TEST);
    m_Renderer->Release();
    frame->FrameCompleted();
    m_View->Present(color);

    qf::m3g::FramePixels pixels;
    ASSERT_TRUE(m_Renderer->ReadPixels(frame, pixels));
    ASSERT_EQ(pixels.m_Width, kWidth);
    ASSERT_EQ(pixels.m_Height, kHeight);
    EXPECT_EQ(pixels.GetPixel(0, 0), 0x336699FFu);
    EXPECT_EQ(pixels.GetPixel(kWidth - 1, kHeight / 2 - 1), 0x336699FFu);
    EXPECT_EQ(pixels.GetPixel(0, kHeight / 2), 0xFF0000FFu);
    EXPECT_EQ(pixels.GetPixel(kWidth - 1, kHeight - 1), 0xFF0000FFu);

    std::string path = zt::MakeTempDir("png") + "/frame.png";
    ASSERT_TRUE(qf::WriteFramePNG(path.c_str(), pixels));
    qf::m3g::FramePixels reread;
    ASSERT_TRUE(qf::ReadFramePNG(path.c_str(), reread));
    EXPECT_EQ(reread.m_Width, kWidth);
    EXPECT_EQ(reread.m_Height, kHeight);
    EXPECT_EQ(reread.m_RGBA, pixels.m_RGBA);
}

TEST_F(GLViewTest, MultisampledFrameIsResolvedIntoTheDisplayedBuffer)
{
    int32_t maxSamples = m_Renderer->GetMaxSamples();
    if (maxSamples <= 0)
        GTEST_SKIP() << "the driver cannot multisample";
    std::shared_ptr<qf::m3g::IRenderBuffer> shown = m_View->GetRenderBuffer();
    int32_t samples = std::min(maxSamples, 4);

    std::shared_ptr<qf::m3g::IFrameBuffer> renderTarget = m_Renderer->CreateFrameBuffer();
    renderTarget->SetColorBuffer(m_Renderer->CreateColorRenderBuffer(shown->GetWidth(), shown->GetHeight(), samples));
    renderTarget->SetDepthBuffer(
        m_Renderer->CreateDepthRenderBuffer(shown->GetWidth(), shown->GetHeight(), 16, samples));
    ASSERT_TRUE(renderTarget->GetColorBuffer());
    ASSERT_TRUE(renderTarget->GetDepthBuffer());
    EXPECT_GT(std::dynamic_pointer_cast<qf::m3g::RenderBufferGLES>(renderTarget->GetColorBuffer())->GetSamples(), 0);
    EXPECT_GT(std::dynamic_pointer_cast<qf::m3g::RenderBufferGLES>(renderTarget->GetDepthBuffer())->GetSamples(), 0);
    std::shared_ptr<qf::m3g::IFrameBuffer> displayTarget = m_Renderer->CreateFrameBuffer();
    displayTarget->SetColorBuffer(shown);

    // The displayed buffer first shows something else, so that only the
    // resolve can bring the colour there.
    DrawCleared(displayTarget, 0x000000FF);
    DrawCleared(renderTarget, 0x20C04080);
    qf::m3g::FramePixels pixels;
    EXPECT_FALSE(m_Renderer->ReadPixels(renderTarget, pixels));
    renderTarget->Resolve(displayTarget);
    displayTarget->FrameCompleted();

    ASSERT_TRUE(m_Renderer->ReadPixels(displayTarget, pixels));
    EXPECT_EQ(pixels.GetPixel(0, 0), 0x20C04080u);
    EXPECT_EQ(pixels.GetPixel(kWidth - 1, kHeight - 1), 0x20C04080u);
}

// As in the application: the view, its context and the drawing live on the
// run-loop thread, and the main thread lets go of the view.
TEST(ViewM3G, ContextBelongsToTheThreadThatCreatedTheView)
{
    qf::Platform::SetMainThread();
    std::shared_ptr<qf::IViewM3G> view;
    uint32_t pixel = 0;
    std::thread loop([&] {
        view = qf::IViewM3G::CreateViewM3G(nullptr, Config(8, 8, 8, 8, 16, 16));
        boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer(new m3g::OpenGLESRenderer(view->GetContextBinder()));
        std::shared_ptr<qf::m3g::IFrameBuffer> frame = renderer->CreateFrameBuffer();
        frame->SetColorBuffer(view->GetRenderBuffer());
        renderer->Bind(frame);
        qf::gles::ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        qf::gles::_Clear_Uncached(GL_COLOR_BUFFER_BIT);
        renderer->Release();
        view->Present(frame->GetColorBuffer());
        qf::m3g::FramePixels pixels;
        if (renderer->ReadPixels(frame, pixels))
            pixel = pixels.GetPixel(8, 8);
    });
    loop.join();
    EXPECT_EQ(pixel, 0x00FF00FFu);
    EXPECT_FALSE(qf::gles::IsContextCurrent());
    ASSERT_TRUE(view);
    // The context is still the other thread's: this one cannot draw with it.
    view->GetContextBinder()->Bind();
    EXPECT_FALSE(qf::gles::IsContextCurrent());
    view.reset();
}

TEST(ViewM3G, DrawableHasThePointSizeTimesTheContentScale)
{
    // The view reads the scale from the settings only while no platform
    // object exists; once one does (an earlier test of the process may have
    // made it) its scale is fixed for the process. So a fresh process.
    zt::RunInChildProcess([] {
        ASSERT_FALSE(qf::Platform::IsInitialized());
        qf::PlatformSettings& settings = qf::PlatformSettings::Get();
        int32_t savedScale = settings.m_ContentScale;
        settings.m_ContentScale = 2;
        auto view = std::make_shared<ViewM3G>(nullptr);
        bool made = view->InitWithConfig(Config(8, 8, 8, 8, 40, 30));
        settings.m_ContentScale = savedScale;
        ASSERT_TRUE(made);
        EXPECT_EQ(view->GetFrameWidth(), 40);
        EXPECT_EQ(view->GetFrameHeight(), 30);
        EXPECT_EQ(view->GetContentScaleFactor(), 2.0f);
        std::shared_ptr<qf::m3g::RenderBufferGLES> buffer = view->CreateRenderBuffer();
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->GetWidth(), 80);
        EXPECT_EQ(buffer->GetHeight(), 60);
    });
}

TEST(ViewM3G, OnlyVersion2IsAskedForAndEverythingElseGets11)
{
    struct Case {
        int32_t asked, major, minor;
    };
    const Case cases[] = {{2, 2, 0}, {1, 1, 1}, {3, 1, 1}, {0, 1, 1}};
    for (const Case& c : cases) {
        ViewM3G view(nullptr);
        ASSERT_TRUE(view.InitWithConfig(Config(8, 8, 8, 8, 8, 8, c.asked))) << c.asked;
        EXPECT_EQ(view.GetGLESMajorVersion(), c.major) << c.asked;
        EXPECT_EQ(view.GetGLESMinorVersion(), c.minor) << c.asked;
        EXPECT_EQ(qf::gles::GetVersion(), c.major) << c.asked;
        EXPECT_TRUE(view.GetContext()->IsCurrent()) << c.asked;
    }
}

TEST(ViewM3G, WithoutAContextNothingIsMadeOrPresented)
{
    ViewM3G view(nullptr);
    EXPECT_FALSE(view.GetContextBinder());
    EXPECT_FALSE(view.CreateRenderBuffer());
    view.Present(std::make_shared<qf::m3g::RenderBufferGLES>(1, 4, 4));
    EXPECT_EQ(view.GetPresentCount(), 0);
}

} // namespace
