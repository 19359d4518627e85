// The surfaceless EGL display, shared by every headless context of the
// process, and the pbuffer contexts made on it.
#include "platform/linux/host/HeadlessGLContext.h"

#include "platform/opengles/GLES.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <mutex>

namespace qf {

namespace {

// Initialised once and kept for the life of the process: terminating it
// would pull the display from under contexts other threads still hold.
EGLDisplay GetSurfacelessDisplay()
{
    static EGLDisplay s_Display = EGL_NO_DISPLAY;
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY)
            return;
        EGLint major = 0;
        EGLint minor = 0;
        if (eglInitialize(display, &major, &minor) == EGL_TRUE)
            s_Display = display;
    });
    return s_Display;
}

} // namespace

HeadlessGLContext::HeadlessGLContext(int32_t majorVersion, void* display, void* surface, void* context,
                                     int32_t width, int32_t height)
    : GLContext(majorVersion, majorVersion >= 2 ? 0 : 1)
    , m_Display(display)
    , m_Surface(surface)
    , m_Context(context)
    , m_Width(width)
    , m_Height(height)
{
}

HeadlessGLContext::~HeadlessGLContext()
{
    ReleaseCurrent();
    // A context still current on another thread is destroyed by EGL once
    // that thread lets go of it.
    eglDestroyContext(m_Display, m_Context);
    eglDestroySurface(m_Display, m_Surface);
}

std::unique_ptr<HeadlessGLContext> HeadlessGLContext::Create(int32_t majorVersion, bool rgba8, int32_t width,
                                                             int32_t height)
{
    if (majorVersion != 1 && majorVersion != 2)
        return nullptr;
    EGLDisplay display = GetSurfacelessDisplay();
    if (display == EGL_NO_DISPLAY || eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE)
        return nullptr;
    width = width > 0 ? width : 1;
    height = height > 0 ? height : 1;

    const EGLint bits = rgba8 ? 8 : 0;
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, majorVersion == 2 ? EGL_OPENGL_ES2_BIT : EGL_OPENGL_ES_BIT,
        EGL_RED_SIZE, rgba8 ? 8 : 5,
        EGL_GREEN_SIZE, rgba8 ? 8 : 6,
        EGL_BLUE_SIZE, rgba8 ? 8 : 5,
        EGL_ALPHA_SIZE, bits,
        EGL_NONE,
    };
    EGLConfig config = nullptr;
    EGLint found = 0;
    if (eglChooseConfig(display, configAttributes, &config, 1, &found) != EGL_TRUE || found < 1)
        return nullptr;

    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE)
        return nullptr;
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, majorVersion, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        eglDestroySurface(display, surface);
        return nullptr;
    }
    return std::unique_ptr<HeadlessGLContext>(
        new HeadlessGLContext(majorVersion, display, surface, context, width, height));
}

bool HeadlessGLContext::MakeCurrent()
{
    bool made = eglMakeCurrent(m_Display, m_Surface, m_Surface, m_Context) == EGL_TRUE;
    if (made)
        NoteCurrent(true);
    return made;
}

void HeadlessGLContext::ReleaseCurrent()
{
    if (!IsCurrent())
        return;
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    NoteCurrent(false);
}

bool HeadlessGLContext::SwapBuffers()
{
    // A pbuffer has no front buffer to show; the frame stays readable. Its
    // drawing is finished here: nothing else waits for a headless frame, so
    // the driver would queue frames without end and the first call that
    // must wait (a texture update) would pay for all of them at once.
    if (!IsCurrent())
        return false;
    qf::gles::Finish();
    return true;
}

void HeadlessGLContext::GetDrawableSize(int32_t& width, int32_t& height) const
{
    width = m_Width;
    height = m_Height;
}

} // namespace qf
