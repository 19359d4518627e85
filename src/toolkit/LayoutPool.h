// A pool of widgets made from one layout, for lists that are refilled often:
// a freed widget waits, without click handlers, until a later fill takes it
// again instead of building the layout anew.
#pragma once

#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"

#include <memory>
#include <vector>

namespace qf::app {

template <class T>
class LayoutPool {
public:
    explicit LayoutPool(const CString& layoutName) : m_LayoutName(layoutName) {}

    // The last freed widget, named `id` and set back to a fresh state; a new
    // one of the layout when none waits (null when the layout cannot be made).
    std::shared_ptr<T> Get(const Symbol& id)
    {
        if (m_Free.empty())
            return UILayoutFactory::CreateLayoutOfType<T>(id, m_LayoutName);
        std::shared_ptr<T> widget = std::move(m_Free.back());
        m_Free.pop_back();
        widget->SetIdentifier(id.GetSymbol());
        widget->Init();
        return widget;
    }
    // Takes a widget back, without its click handlers; an empty one is ignored.
    void Add(const std::shared_ptr<T>& widget)
    {
        if (!widget)
            return;
        widget->ClearAllHandlers(UIButton::ButtonEventClick);
        m_Free.push_back(widget);
    }

    size_t GetFreeCount() const { return m_Free.size(); }
    const CString& GetLayoutName() const { return m_LayoutName; }

private:
    std::vector<std::shared_ptr<T>> m_Free;
    CString m_LayoutName;
};

} // namespace qf::app
