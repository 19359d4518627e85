// The windowed path of the GL view, on SDL's offscreen video driver so that
// it runs without a display: with a host window registered, the view's
// context is the window's, frames are drawn into the view's buffer and
// presented to the window. Skipped where SDL has no offscreen video.
#include "platform/linux/host/WindowGLContext.h"

#include "platform/linux/host/ViewM3G.h"
#include "platform/linux/host/ViewM3GContextBinder.h"
#include "platform/opengles/GLES.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/GLESConfig.h"
#include "qf/renderer/IFrameBuffer.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

class OffscreenWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        // SDL's offscreen GL windows leak inside SDL and the driver even in
        // a program that only makes and ends one; what this test allocates
        // on this thread is not counted.
        __lsan_disable();
#endif
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
        m_Window = qf::GLContext::CreateHostWindow("test", 48, 24, 2);
        if (m_Window == nullptr)
            GTEST_SKIP() << "no GL window: " << SDL_GetError();
        qf::GLContext::SetHostWindow(m_Window);
    }

    void TearDown() override
    {
        qf::GLContext::SetHostWindow(nullptr);
        if (m_Window != nullptr)
            SDL_DestroyWindow(m_Window);
        SDL_Quit();
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }

    SDL_Window* m_Window = nullptr;
};

TEST_F(OffscreenWindow, ViewDrawsThroughTheWindowsContextAndPresentsToIt)
{
    qf::GLESConfig config;
    config.m_RedBits = config.m_GreenBits = config.m_BlueBits = config.m_AlphaBits = 8;
    config.m_Width = 48;
    config.m_Height = 24;
    config.m_MajorVersion = 2;
    {
        ViewM3G view(nullptr);
        ASSERT_TRUE(view.InitWithConfig(config));
        EXPECT_FALSE(view.GetContext()->IsHeadless());
        EXPECT_EQ(view.GetGLESMajorVersion(), 2);

        std::shared_ptr<qf::m3g::RenderBufferGLES> color = view.CreateRenderBuffer();
        ASSERT_TRUE(color);
        int32_t width = 0;
        int32_t height = 0;
        view.GetContext()->GetDrawableSize(width, height);
        EXPECT_EQ(color->GetWidth(), width);
        EXPECT_EQ(color->GetHeight(), height);

        boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer(new m3g::OpenGLESRenderer(view.GetContextBinder()));
        std::shared_ptr<qf::m3g::IFrameBuffer> frame = renderer->CreateFrameBuffer();
        frame->SetColorBuffer(color);
        renderer->Bind(frame);
        qf::gles::ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        qf::gles::_Clear_Uncached(GL_COLOR_BUFFER_BIT);
        renderer->Release();
        view.Present(color);
        EXPECT_EQ(qf::gles::GetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(view.GetPresentCount(), 1);
        // A window's frames are paced: by the display, or by the frame timer
        // where the driver will not wait for it.
        auto* window = dynamic_cast<qf::WindowGLContext*>(view.GetContext());
        ASSERT_NE(window, nullptr);
        EXPECT_NE(window->GetPacing(), qf::FramePacer::Mode::kUnpaced);

        qf::m3g::FramePixels pixels;
        ASSERT_TRUE(renderer->ReadPixels(frame, pixels));
        EXPECT_EQ(pixels.GetPixel(width - 1, height - 1), 0x0000FFFFu);
    }
    EXPECT_FALSE(qf::gles::IsContextCurrent());
}

} // namespace
