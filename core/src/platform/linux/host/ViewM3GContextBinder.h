// The GL view's context binder: makes the view's context current on the
// calling thread when it is not already. Presenting is the view's own work.
#pragma once

#include "platform/opengles/ContextBinder.h"

namespace qf {
class GLContext;
}

class ViewM3GContextBinder : public qf::gles::ContextBinder {
public:
    // `context` is the view's and outlives the binder.
    explicit ViewM3GContextBinder(qf::GLContext* context);
    ~ViewM3GContextBinder() override;

    void Bind() override;
    // Does nothing: the view presents through IViewM3G::Present.
    void Present(const qf::Ref<qf::prism::IRenderBuffer>& renderBuffer) override;

    qf::GLContext* GetContext() const { return m_Context; }

private:
    qf::GLContext* m_Context;
};
