// The render framework's GL view: a touch-input view on a screen, drawn
// through the framework's shared OpenGL ES 2 context, whose render buffers
// the framework's render thread makes.
#pragma once

#include "platform/linux/host/ViewInteractive.h"

#include "qf/RefCounted.h"

#include <cstdint>
#include <memory>

namespace qf {
class IEventListener;
struct GLESConfig;
namespace prism {
class RenderBufferGLES;
}
} // namespace qf

class ViewPrismContextBinder;

class ViewPrism : public ViewInteractive {
public:
    ViewPrism(qf::IEventListener* listener, int32_t screenID);
    ~ViewPrism() override;

    // Sizes the view to its screen's bounds (the larger side as the width
    // for a landscape application) at the screen's content scale, and takes
    // a binder on the shared OpenGL ES 2.0 context. The config asks nothing
    // the shared context does not already have.
    bool InitWithConfig(const qf::GLESConfig& config);

    // A render buffer of the view's pixel size; a render job makes its GL
    // buffer and fills in its name.
    qf::Ref<qf::prism::RenderBufferGLES> CreateRenderBuffer();

    void LayoutSubviews() { m_ContextValid = true; }
    bool IsValid() const { return m_ContextValid; }
    ViewPrismContextBinder* GetContextBinder() const { return m_Binder.get(); }
    int32_t GetGLESMajorVersion() const { return m_GLESMajorVersion; }
    int32_t GetGLESMinorVersion() const { return m_GLESMinorVersion; }
    float GetContentScaleFactor() const { return static_cast<float>(m_ContentScale); }

private:
    static void MakeRenderBuffer(void* payload);

    std::unique_ptr<ViewPrismContextBinder> m_Binder;
    bool m_ContextValid = false;
    int32_t m_GLESMajorVersion = 0;
    int32_t m_GLESMinorVersion = 0;
    int32_t m_ContentScale = 1;
};
