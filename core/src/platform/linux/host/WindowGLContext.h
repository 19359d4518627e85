// The OpenGL ES context of the host's SDL window: created, made current and
// swapped on the thread that renders, while the window itself belongs to the
// main thread. Its swaps are paced to the display, or by a frame timer when
// the driver will not wait for the display.
#pragma once

#include "platform/linux/host/FramePacer.h"
#include "platform/linux/host/GLContext.h"

#include <memory>

namespace qf {

class WindowGLContext : public GLContext {
public:
    ~WindowGLContext() override;

    // Null when SDL cannot make an OpenGL ES context of that version on the
    // window.
    static std::unique_ptr<WindowGLContext> Create(SDL_Window* window, int32_t majorVersion);

    bool MakeCurrent() override;
    void ReleaseCurrent() override;
    bool SwapBuffers() override;
    bool IsHeadless() const override { return false; }
    void GetDrawableSize(int32_t& width, int32_t& height) const override;

    // How the swaps are paced; unpaced until the context was first made
    // current, when the driver is asked to wait for the display.
    FramePacer::Mode GetPacing() const { return m_Pacer.GetMode(); }

private:
    WindowGLContext(SDL_Window* window, void* context, int32_t majorVersion, int32_t minorVersion);

    SDL_Window* m_Window;
    void* m_Context;
    // Touched only by the thread that has the context current.
    FramePacer m_Pacer;
    bool m_PacingChosen = false;
};

} // namespace qf
