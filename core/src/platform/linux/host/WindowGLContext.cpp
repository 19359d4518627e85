// The SDL window's OpenGL ES context.
#include "platform/linux/host/WindowGLContext.h"

#include "qf/LogBuffer.h"

#include <SDL.h>

namespace qf {

// Wraps an SDL GL context that is made on one thread and may be used on another. Create leaves it
// current nowhere, so the rendering thread has to call MakeCurrent before SwapBuffers does
// anything but return false. The first successful MakeCurrent also settles how frames are paced,
// and each later swap goes through that pacer.
WindowGLContext::WindowGLContext(SDL_Window* window, void* context, int32_t majorVersion, int32_t minorVersion)
    : GLContext(majorVersion, minorVersion)
    , m_Window(window)
    , m_Context(context)
{
}

WindowGLContext::~WindowGLContext()
{
    // Unbinds the context before it is deleted; in a destructor this call resolves to this class's
    // own override.
    ReleaseCurrent();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_Context));
}

std::unique_ptr<WindowGLContext> WindowGLContext::Create(SDL_Window* window, int32_t majorVersion)
{
    if (window == nullptr || (majorVersion != 1 && majorVersion != 2))
        return nullptr;
    // Gives ES 2.0 or ES 1.1. The attributes below apply to contexts created after them, so they
    // are set first.
    int32_t minorVersion = majorVersion == 2 ? 0 : 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, majorVersion);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minorVersion);
    // SDL makes the new context current on the calling thread.
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr)
        return nullptr;
    // Let go of here because a context can be current on only one thread at a time, and another
    // thread may be the one to render.
    SDL_GL_MakeCurrent(window, nullptr);
    return std::unique_ptr<WindowGLContext>(new WindowGLContext(window, context, majorVersion, minorVersion));
}

bool WindowGLContext::MakeCurrent()
{
    bool made = SDL_GL_MakeCurrent(m_Window, static_cast<SDL_GLContext>(m_Context)) == 0;
    if (made) {
        NoteCurrent(true);
        // The swap interval belongs to the current context, so it is asked
        // for here, once.
        if (!m_PacingChosen) {
            // Set before the driver answers, so a refusal is not asked about again at each
            // MakeCurrent.
            m_PacingChosen = true;
            const bool accepted = SDL_GL_SetSwapInterval(1) == 0;
            m_Pacer = FramePacer(FramePacer::Choose(false, accepted));
            if (!accepted) {
                log::info.GetStream() << "The display does not pace the window's frames (" << SDL_GetError()
                                      << "); a 60 Hz frame timer does\n";
            }
        }
    }
    return made;
}

void WindowGLContext::ReleaseCurrent()
{
    if (!IsCurrent())
        return;
    SDL_GL_MakeCurrent(m_Window, nullptr);
    NoteCurrent(false);
}

bool WindowGLContext::SwapBuffers()
{
    if (!IsCurrent())
        return false;
    // Waits before the swap, so that a timed frame is shown after its wait and not ahead of it.
    m_Pacer.WaitForNextFrame();
    SDL_GL_SwapWindow(m_Window);
    return true;
}

void WindowGLContext::GetDrawableSize(int32_t& width, int32_t& height) const
{
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(m_Window, &w, &h);
    width = w;
    height = h;
}

} // namespace qf
