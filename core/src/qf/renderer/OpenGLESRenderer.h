// The renderer that draws through an OpenGL ES context: it creates the frame
// and render buffers the application draws into, binds the frame buffer of
// each frame and brackets the drawing of each layer with a debug marker. No
// GL is linked yet, so it draws nothing.
#pragma once

#include "qf/renderer/Renderer.h"

#include <cstdint>
#include <memory>

namespace qf::gles {
class ContextBinder;
}

namespace qf::m3g {
class IFrameBuffer;
class RenderBufferGLES;
} // namespace qf::m3g

namespace m3g {

class OpenGLESRenderer : public Renderer {
public:
    // `binder` makes the context current before GL calls; not owned.
    explicit OpenGLESRenderer(qf::gles::ContextBinder* binder);
    ~OpenGLESRenderer() override;
    OpenGLESRenderer(const OpenGLESRenderer&) = delete;
    OpenGLESRenderer& operator=(const OpenGLESRenderer&) = delete;

    qf::gles::ContextBinder* GetContextBinder() const { return m_ContextBinder; }

    // The most multisample samples a frame buffer may have; 0 when the
    // driver cannot multisample.
    int32_t GetMaxSamples() const;

    // A new frame buffer without render buffers.
    std::shared_ptr<qf::m3g::IFrameBuffer> CreateFrameBuffer();
    std::shared_ptr<qf::m3g::RenderBufferGLES> CreateDepthRenderBuffer(int32_t width, int32_t height,
                                                                       int32_t depthBits, int32_t samples);
    std::shared_ptr<qf::m3g::RenderBufferGLES> CreateColorRenderBuffer(int32_t width, int32_t height,
                                                                       int32_t samples);

    // Makes `frameBuffer` the target of the drawing that follows, until Release().
    void Bind(const std::shared_ptr<qf::m3g::IFrameBuffer>& frameBuffer);
    void Release();
    // The frame buffer between Bind() and Release(); empty otherwise.
    const std::shared_ptr<qf::m3g::IFrameBuffer>& GetBoundFrameBuffer() const { return m_Bound; }

    // Name the drawing in between for GL debuggers.
    static void PushDebugMarker(const char* name);
    static void PopDebugMarker();

private:
    qf::gles::ContextBinder* m_ContextBinder;
    std::shared_ptr<qf::m3g::IFrameBuffer> m_Bound;
};

} // namespace m3g
