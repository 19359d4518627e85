// The floor under the program's first frame: a bare program that opens the
// same surfaceless EGL display, makes an OpenGL ES 2 pbuffer context of the
// game's landscape size, clears it once, finishes and exits. The cold-start
// benchmark runs it beside the headless program, so their ratio shows what
// the program adds to the driver's own start.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstdint>

namespace {

// The GL entry points this program needs, fetched from EGL the way the
// engine fills its own table, so that no GL library is linked.
using ClearColorFunction = void (*)(float, float, float, float);
using ClearFunction = void (*)(uint32_t);
using FinishFunction = void (*)();
using ReadPixelsFunction = void (*)(int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t, void*);

constexpr uint32_t kColorBufferBit = 0x4000;
constexpr uint32_t kRGBA = 0x1908;
constexpr uint32_t kUnsignedByte = 0x1401;

int Fail(const char* what)
{
    std::fprintf(stderr, "bare_egl_clear: %s failed (EGL error 0x%x)\n", what, unsigned(eglGetError()));
    return 1;
}

} // namespace

int main()
{
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        return Fail("eglGetPlatformDisplay");
    EGLint major = 0;
    EGLint minor = 0;
    if (eglInitialize(display, &major, &minor) != EGL_TRUE)
        return Fail("eglInitialize");
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE)
        return Fail("eglBindAPI");
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
        EGL_RED_SIZE,     8,               EGL_GREEN_SIZE,      8,
        EGL_BLUE_SIZE,    8,               EGL_ALPHA_SIZE,      8,
        EGL_NONE,
    };
    EGLConfig config = nullptr;
    EGLint found = 0;
    if (eglChooseConfig(display, configAttributes, &config, 1, &found) != EGL_TRUE || found < 1)
        return Fail("eglChooseConfig");
    // The game's screen in landscape.
    const EGLint surfaceAttributes[] = {EGL_WIDTH, 1024, EGL_HEIGHT, 768, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE)
        return Fail("eglCreatePbufferSurface");
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
        return Fail("eglCreateContext");
    if (eglMakeCurrent(display, surface, surface, context) != EGL_TRUE)
        return Fail("eglMakeCurrent");

    auto clearColor = reinterpret_cast<ClearColorFunction>(eglGetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<ClearFunction>(eglGetProcAddress("glClear"));
    auto finish = reinterpret_cast<FinishFunction>(eglGetProcAddress("glFinish"));
    auto readPixels = reinterpret_cast<ReadPixelsFunction>(eglGetProcAddress("glReadPixels"));
    if (!clearColor || !clear || !finish || !readPixels)
        return Fail("eglGetProcAddress");
    clearColor(0.0f, 0.0f, 1.0f, 1.0f);
    clear(kColorBufferBit);
    finish();
    // Reading a pixel back proves the clear reached the surface.
    uint8_t pixel[4] = {};
    readPixels(0, 0, 1, 1, kRGBA, kUnsignedByte, pixel);
    if (pixel[2] != 255) {
        std::fprintf(stderr, "bare_egl_clear: the cleared pixel reads back as %u,%u,%u\n", pixel[0], pixel[1],
                     pixel[2]);
        return 1;
    }
    // Like the program, it leaves the display and context to the process's
    // end.
    return 0;
}
