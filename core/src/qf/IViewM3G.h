// The engine's handle on the full-screen GL view the game draws into: the
// render buffer backed by the view's drawable, presenting a frame, and the
// context binder the renderer makes the view's context current with.
#pragma once

#include "qf/IView.h"

#include <memory>

namespace qf {

class IEventListener;
struct GLESConfig;

namespace gles {
class ContextBinder;
}

namespace m3g {
class IRenderBuffer;
}

class IViewM3G : public IView {
public:
    // The render buffer backed by the view's drawable, created on first call
    // and the same object afterwards.
    virtual std::shared_ptr<m3g::IRenderBuffer> GetRenderBuffer() const = 0;
    // Shows `buffer` on the view; on the thread that owns the view's context.
    virtual void Present(const std::shared_ptr<m3g::IRenderBuffer>& buffer) = 0;
    virtual gles::ContextBinder* GetContextBinder() = 0;

    // Creates the platform's GL view with a context as `config` asks, its
    // input going to `listener`. Without any GL context the program stops.
    // Defined by the host.
    static std::shared_ptr<IViewM3G> CreateViewM3G(IEventListener* listener, const GLESConfig& config);
};

} // namespace qf
