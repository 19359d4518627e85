// The engine's handle on the GL view: the IViewM3G operations answered by a
// ViewM3G, with the view's render buffer made once and kept.
#pragma once

#include "platform/linux/host/ViewM3G.h"
#include "platform/linux/host/ViewUIViewBridge.h"
#include "qf/IViewM3G.h"

#include <memory>

namespace qf {

class ViewM3GBridge : public ViewUIViewBridge<ViewM3G, IViewM3G> {
public:
    explicit ViewM3GBridge(std::shared_ptr<ViewM3G> view);
    ~ViewM3GBridge() override;

    // A RenderBufferGLES over the view's renderbuffer, made by the view on
    // the first call and the same buffer afterwards.
    std::shared_ptr<m3g::IRenderBuffer> GetRenderBuffer() const override;
    // Shows a GL render buffer; any other buffer is not shown.
    void Present(const std::shared_ptr<m3g::IRenderBuffer>& buffer) override;
    gles::ContextBinder* GetContextBinder() override;
    // The touches belong to the main thread: the view clears them there,
    // and the caller does not wait.
    void ClearInput() override;

private:
    mutable std::shared_ptr<m3g::RenderBufferGLES> m_RenderBuffer;
};

} // namespace qf
