// A GL context of the Linux host and the drawable it renders to: an SDL
// window's OpenGL ES context when the host has a window, otherwise an
// offscreen EGL pbuffer on Mesa's surfaceless platform (no display needed).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

struct SDL_Window;

namespace qf {

class GLContext {
public:
    virtual ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // A context of that OpenGL ES major version (1 or 2) with 8-bit RGBA
    // when `rgba8` is set, else RGB565: on the host window when one was
    // registered, else headless with a `width` by `height` pbuffer. Null
    // when the driver cannot make it. Nothing is current afterwards.
    static std::unique_ptr<GLContext> Create(int32_t majorVersion, bool rgba8, int32_t width, int32_t height);
    static std::unique_ptr<GLContext> CreateHeadless(int32_t majorVersion, bool rgba8, int32_t width,
                                                     int32_t height);

    // The window whose context the views use; set on the main thread at
    // launch, null when headless.
    static void SetHostWindow(SDL_Window* window);
    static SDL_Window* GetHostWindow();
    // On the main thread: sets the GL attributes a window needs for an
    // OpenGL ES context of that version and creates a resizable window of
    // that size; null without a display (SDL's video must be initialised).
    static SDL_Window* CreateHostWindow(const char* title, int32_t width, int32_t height, int32_t majorVersion);

    // Makes the context current on the calling thread; false when the
    // driver refuses (for instance when another thread has it current).
    virtual bool MakeCurrent() = 0;
    // Leaves the calling thread without a current context, if this was it.
    virtual void ReleaseCurrent() = 0;
    // Whether this context is current on the calling thread.
    bool IsCurrent() const;
    // Whether another thread made it current and has not let go of it
    // through this object (it may have made another context current since,
    // so a true answer is only a likelihood; a false one is certain).
    bool IsCurrentElsewhere() const;
    // Shows the drawable's back buffer (nothing to show when headless).
    virtual bool SwapBuffers() = 0;
    virtual bool IsHeadless() const = 0;
    // The drawable's size in pixels.
    virtual void GetDrawableSize(int32_t& width, int32_t& height) const = 0;

    int32_t GetMajorVersion() const { return m_MajorVersion; }
    int32_t GetMinorVersion() const { return m_MinorVersion; }

protected:
    GLContext(int32_t majorVersion, int32_t minorVersion);

    // Records in the GL layer that this context is current on the calling
    // thread, or that none is.
    void NoteCurrent(bool current);

private:
    int32_t m_MajorVersion;
    int32_t m_MinorVersion;
    // The thread that made the context current last; none once it let go.
    std::atomic<std::thread::id> m_CurrentThread{};
};

} // namespace qf
