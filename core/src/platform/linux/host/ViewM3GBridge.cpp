// The GL view's bridge and the factory of the engine's GL view.
#include "platform/linux/host/ViewM3GBridge.h"

#include "platform/linux/host/ViewM3GContextBinder.h"
#include "qf/renderer/RenderBufferGLES.h"

#include <cstdlib>

namespace qf {

ViewM3GBridge::ViewM3GBridge(std::shared_ptr<ViewM3G> view)
    : ViewUIViewBridge(std::move(view))
{
}

ViewM3GBridge::~ViewM3GBridge()
{
    m_RenderBuffer.reset();
}

std::shared_ptr<m3g::IRenderBuffer> ViewM3GBridge::GetRenderBuffer() const
{
    if (!m_RenderBuffer)
        m_RenderBuffer = GetView()->CreateRenderBuffer();
    return m_RenderBuffer;
}

void ViewM3GBridge::Present(const std::shared_ptr<m3g::IRenderBuffer>& buffer)
{
    GetView()->Present(std::dynamic_pointer_cast<m3g::RenderBufferGLES>(buffer));
}

gles::ContextBinder* ViewM3GBridge::GetContextBinder()
{
    return GetView()->GetContextBinder();
}

void ViewM3GBridge::ClearInput()
{
    Platform::RunOnMainThread([view = GetViewPointer()] { view->ClearInput(); }, false);
}

std::shared_ptr<IViewM3G> IViewM3G::CreateViewM3G(IEventListener* listener, const GLESConfig& config)
{
    auto view = std::make_shared<ViewM3G>(listener);
    if (!view->InitWithConfig(config)) {
        // The game cannot draw at all; the view has logged why.
        std::abort();
    }
    return std::make_shared<ViewM3GBridge>(std::move(view));
}

} // namespace qf
