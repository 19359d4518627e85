// A target of drawing: a colour and a depth render buffer, resolved into
// another frame buffer when it is multisampled, and told when its frame is
// finished.
#pragma once

#include <memory>

namespace qf::m3g {

class RenderBufferGLES;

class IFrameBuffer {
public:
    virtual ~IFrameBuffer() = default;

    virtual void SetColorBuffer(const std::shared_ptr<RenderBufferGLES>& buffer) = 0;
    virtual void SetDepthBuffer(const std::shared_ptr<RenderBufferGLES>& buffer) = 0;
    virtual std::shared_ptr<RenderBufferGLES> GetColorBuffer() const = 0;
    virtual std::shared_ptr<RenderBufferGLES> GetDepthBuffer() const = 0;
    // Copies the multisampled frame into `target`.
    virtual void Resolve(const std::shared_ptr<IFrameBuffer>& target) = 0;
    // The frame is finished; called once per presented frame.
    virtual void FrameCompleted() = 0;
};

} // namespace qf::m3g
