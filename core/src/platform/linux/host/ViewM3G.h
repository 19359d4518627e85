// The GL view the game draws into: a touch-input view that owns an OpenGL ES
// context (the host window's, or an offscreen one when headless), the render
// buffer backed by its drawable, and the presenting of each frame.
#pragma once

#include "platform/linux/host/ViewInteractive.h"

#include <cstdint>
#include <memory>

namespace qf {
class GLContext;
class SplashOverlay;
class TextInputOverlay;
class IEventListener;
struct GLESConfig;
namespace m3g {
class RenderBufferGLES;
}
} // namespace qf

class ViewM3GContextBinder;

class ViewM3G : public ViewInteractive {
public:
    // A view on screen 0 whose input goes to `listener`; it has no context
    // until InitWithConfig.
    explicit ViewM3G(qf::IEventListener* listener);
    ~ViewM3G() override;

    // Sizes the view and creates its context as `config` asks, falling back
    // from OpenGL ES 2.0 to 1.1; the context is current on the calling
    // thread afterwards. False, with "Failed to create GLES context" logged,
    // when no context can be made current.
    bool InitWithConfig(const qf::GLESConfig& config);

    // The view's size in points: the config's width and height, or, when
    // either is 0, the screen's bounds with the larger side as the width
    // for a landscape application.
    static void ComputeSize(const qf::GLESConfig& config, int32_t screenWidth, int32_t screenHeight,
                            bool landscape, int32_t& width, int32_t& height);
    // 8-bit RGBA when the config asks for more than 5 red, 6 green or 5
    // blue bits, or for any alpha; otherwise RGB565.
    static bool WantsRGBA8(const qf::GLESConfig& config);

    // A new GL render buffer with the storage of the view's drawable, its
    // size read back from GL. Null without a context.
    std::shared_ptr<qf::m3g::RenderBufferGLES> CreateRenderBuffer();
    // Shows `buffer`: the shown text fields are drawn into it first; on a
    // window it is copied to the window, the launch image goes over it
    // while the splash shows, and the window is swapped; offscreen it stays
    // where it is, readable.
    void Present(const std::shared_ptr<qf::m3g::RenderBufferGLES>& buffer);

    // The host laid the view out: from now on its context counts as valid.
    void LayoutSubviews();
    bool IsValid() const { return m_ContextValid; }
    ViewM3GContextBinder* GetContextBinder() const { return m_Binder.get(); }
    qf::GLContext* GetContext() const { return m_Context.get(); }
    int32_t GetGLESMajorVersion() const { return m_GLESMajorVersion; }
    int32_t GetGLESMinorVersion() const { return m_GLESMinorVersion; }
    bool IsRGBA8() const { return m_RGBA8; }
    float GetContentScaleFactor() const { return static_cast<float>(m_ContentScale); }
    // How many frames were presented.
    int64_t GetPresentCount() const { return m_PresentCount; }

private:
    // With the context current and the window's frame buffer bound.
    void DrawSplash(int32_t width, int32_t height);

    std::unique_ptr<qf::GLContext> m_Context;
    std::unique_ptr<ViewM3GContextBinder> m_Binder;
    // Made when a window first shows the splash; gone with the splash.
    std::unique_ptr<qf::SplashOverlay> m_SplashOverlay;
    // Made when a frame is first presented.
    std::unique_ptr<qf::TextInputOverlay> m_TextInputOverlay;
    bool m_ContextValid = false;
    int32_t m_GLESMajorVersion = 0;
    int32_t m_GLESMinorVersion = 0;
    int32_t m_ContentScale = 1;
    bool m_RGBA8 = true;
    int64_t m_PresentCount = 0;
};
