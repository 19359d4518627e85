// An OpenGL ES context on Mesa's surfaceless EGL platform with a pbuffer as
// its drawable: rendering without a display, a window system or a GPU.
#pragma once

#include "platform/linux/host/GLContext.h"

#include <memory>

namespace qf {

class HeadlessGLContext : public GLContext {
public:
    ~HeadlessGLContext() override;

    // Null when EGL has no surfaceless display or no such context.
    static std::unique_ptr<HeadlessGLContext> Create(int32_t majorVersion, bool rgba8, int32_t width,
                                                     int32_t height);

    bool MakeCurrent() override;
    void ReleaseCurrent() override;
    bool SwapBuffers() override;
    bool IsHeadless() const override { return true; }
    void GetDrawableSize(int32_t& width, int32_t& height) const override;

private:
    HeadlessGLContext(int32_t majorVersion, void* display, void* surface, void* context, int32_t width,
                      int32_t height);

    void* m_Display;
    void* m_Surface;
    void* m_Context;
    int32_t m_Width;
    int32_t m_Height;
};

} // namespace qf
