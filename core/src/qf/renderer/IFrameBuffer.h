// A target of drawing: a colour and a depth attachment whose sizes it takes,
// checked for completeness, resolved into another frame buffer when it is
// multisampled, and told when its frame is finished.
#pragma once

#include <cstdint>
#include <memory>

namespace qf::m3g {

class IRenderBuffer;

class IFrameBuffer {
public:
    virtual ~IFrameBuffer() = default;

    // The attachments' sizes: the colour buffer's, or the depth buffer's
    // when it came without a colour buffer; 0 before any.
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual int32_t GetViewportWidth() const = 0;
    virtual int32_t GetViewportHeight() const = 0;
    virtual void SetColorBuffer(const std::shared_ptr<IRenderBuffer>& buffer) = 0;
    virtual void SetDepthBuffer(const std::shared_ptr<IRenderBuffer>& buffer) = 0;
    virtual std::shared_ptr<IRenderBuffer> GetColorBuffer() const = 0;
    virtual std::shared_ptr<IRenderBuffer> GetDepthBuffer() const = 0;
    // Whether GL can draw into it as attached.
    virtual bool IsValid() = 0;
    // Copies the multisampled frame into `target`.
    virtual void Resolve(const std::shared_ptr<IFrameBuffer>& target) = 0;
    // The frame is finished; called once per presented frame.
    virtual void FrameCompleted() = 0;
};

} // namespace qf::m3g
