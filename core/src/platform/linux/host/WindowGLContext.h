// The OpenGL ES context of the host's SDL window: created, made current and
// swapped on the thread that renders, while the window itself belongs to the
// main thread.
#pragma once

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

private:
    WindowGLContext(SDL_Window* window, void* context, int32_t majorVersion, int32_t minorVersion);

    SDL_Window* m_Window;
    void* m_Context;
};

} // namespace qf
