// Puts one native view of the host under the engine's IView interface: the
// view answers size, screen, content scale and listener, and it is let go
// of on the main thread, whichever thread drops the bridge.
//
// A native view class V offers GetFrameWidth(), GetFrameHeight() and
// SetFrameSize(int, int) in points; GetScreenID(), GetListener() and
// GetContentScaleFactor() (a float) are answered when V has them.
#pragma once

#include "qf/IView.h"
#include "qf/Platform.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace qf {

template <class V, class I>
class ViewUIViewBridge : public I {
public:
    // Holds one reference to `view`.
    explicit ViewUIViewBridge(std::shared_ptr<V> view)
        : m_View(std::move(view))
    {
    }

    ~ViewUIViewBridge() override
    {
        // The last reference to a native view goes on the main thread.
        if (m_View)
            Platform::RunOnMainThread([view = std::move(m_View)]() mutable { view.reset(); }, false);
    }

    ViewUIViewBridge(const ViewUIViewBridge&) = delete;
    ViewUIViewBridge& operator=(const ViewUIViewBridge&) = delete;

    ViewHandle GetViewHandle() override { return ViewHandle{m_View.get(), 0}; }

    void SetSize(int width, int height) override { m_View->SetFrameSize(width, height); }
    int GetWidth() override { return static_cast<int>(m_View->GetFrameWidth()); }
    int GetHeight() override { return static_cast<int>(m_View->GetFrameHeight()); }

    int GetScreenID() override
    {
        if constexpr (requires(V& v) { v.GetScreenID(); })
            return static_cast<int>(m_View->GetScreenID());
        else
            return 0;
    }

    int GetContentScale() override
    {
        if constexpr (requires(V& v) { v.GetContentScaleFactor(); })
            return static_cast<int>(m_View->GetContentScaleFactor());
        else
            return 1;
    }

    // Views that track touches clear them in their own bridge.
    void ClearInput() override {}

    IEventListener* GetListener() override
    {
        if constexpr (requires(V& v) { v.GetListener(); })
            return m_View->GetListener();
        else
            return nullptr;
    }

    V* GetView() const { return m_View.get(); }

protected:
    const std::shared_ptr<V>& GetViewPointer() const { return m_View; }

private:
    std::shared_ptr<V> m_View;
};

} // namespace qf
