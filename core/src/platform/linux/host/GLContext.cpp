// Choosing the host's kind of GL context, the host window they draw into, the
// GL layer's note of the current context and the GL entry points the layer
// calls through.
#include "platform/linux/host/GLContext.h"

#include "platform/linux/host/HeadlessGLContext.h"
#include "platform/linux/host/WindowGLContext.h"
#include "platform/opengles/GLES.h"
#include "qf/ThreadGraphicsState.h"

#include <EGL/egl.h>
#include <SDL.h>

#include <atomic>
#include <mutex>

#if defined(ZT_THREAD_SANITIZER)
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>
#endif

namespace qf {

namespace {

std::atomic<SDL_Window*> s_HostWindow{nullptr};

// The context this thread made current, if any.
thread_local GLContext* t_CurrentContext = nullptr;

// A thread's graphics state let go while the driver is whole: the context it
// holds released, and the EGL library's record of the thread freed.
void ReleaseCallingThreadsGL()
{
    if (GLContext* context = t_CurrentContext)
        context->ReleaseCurrent();
    eglReleaseThread();
}

// Once per process, before the first context can be current: Mesa's EGL
// answers every GL entry point (core ones too, for OpenGL ES 1.1 and 2.0
// contexts alike, windowed or not) with a function that dispatches to the
// calling thread's current context, so one table serves every context.
void FillGLDispatchTable()
{
    static std::once_flag s_Filled;
    std::call_once(s_Filled, [] { gles::SetDriverTable(gles::LoadDispatchTable(&eglGetProcAddress)); });
}

#if defined(ZT_THREAD_SANITIZER)
// The thread sanitizer ends the process when a library its suppressions name
// goes (cmake/tsan-suppressions.txt names the software GL driver), and SDL
// lets the driver go with its last GL window: once a context exists, the
// driver stays to the end of the process.
void KeepSoftwareDriverLoaded()
{
    std::string path;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            static const char kDriver[] = "/swrast_dri.so";
            const size_t length = std::strlen(info->dlpi_name);
            const size_t suffix = sizeof kDriver - 1;
            if (length < suffix || std::strcmp(info->dlpi_name + length - suffix, kDriver) != 0)
                return 0;
            *static_cast<std::string*>(found) = info->dlpi_name;
            return 1;
        },
        &path);
    // Outside the walk, which holds the loader's lock.
    if (!path.empty())
        dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
#endif

} // namespace

GLContext::GLContext(int32_t majorVersion, int32_t minorVersion)
    : m_MajorVersion(majorVersion)
    , m_MinorVersion(minorVersion)
{
    FillGLDispatchTable();
    SetThreadGraphicsRelease(&ReleaseCallingThreadsGL);
#if defined(ZT_THREAD_SANITIZER)
    KeepSoftwareDriverLoaded();
#endif
}

GLContext::~GLContext()
{
    if (IsCurrent())
        gles::SetCurrentContext(nullptr);
    // A context that goes while current leaves the thread's release
    // nothing to reach.
    if (t_CurrentContext == this)
        t_CurrentContext = nullptr;
}

std::unique_ptr<GLContext> GLContext::Create(int32_t majorVersion, bool rgba8, int32_t width, int32_t height)
{
    if (SDL_Window* window = GetHostWindow())
        return WindowGLContext::Create(window, majorVersion);
    return CreateHeadless(majorVersion, rgba8, width, height);
}

std::unique_ptr<GLContext> GLContext::CreateHeadless(int32_t majorVersion, bool rgba8, int32_t width,
                                                     int32_t height)
{
    return HeadlessGLContext::Create(majorVersion, rgba8, width, height);
}

void GLContext::SetHostWindow(SDL_Window* window)
{
    s_HostWindow.store(window);
}

SDL_Window* GLContext::GetHostWindow()
{
    return s_HostWindow.load();
}

SDL_Window* GLContext::CreateHostWindow(const char* title, int32_t width, int32_t height, int32_t majorVersion)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || width <= 0 || height <= 0)
        return nullptr;
    // The window's visual is chosen when it is created, so the context's
    // wishes go first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, majorVersion >= 2 ? 2 : 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, majorVersion >= 2 ? 0 : 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    return SDL_CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                            height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
}

bool GLContext::IsCurrent() const
{
    return gles::GetCurrentContext() == this;
}

bool GLContext::IsCurrentElsewhere() const
{
    std::thread::id thread = m_CurrentThread.load();
    return thread != std::thread::id() && thread != std::this_thread::get_id();
}

void GLContext::NoteCurrent(bool current)
{
    if (current) {
        gles::SetCurrentContext(this);
        t_CurrentContext = this;
        m_CurrentThread.store(std::this_thread::get_id());
    } else if (IsCurrent()) {
        gles::SetCurrentContext(nullptr);
        t_CurrentContext = nullptr;
        m_CurrentThread.store(std::thread::id());
    }
}

} // namespace qf
