// A view built from a layout of the layout cache, found by its name: the
// layout's widget tree is the view's content, laid out over the view's box,
// and its named nodes are the view's outlets.
#pragma once

#include "viewkit/View.h"

#include "qf/String.h"

#include <memory>

namespace qf::scene2d_new {
class Node;
namespace layouts {
class LayoutCache;
class Widget;
}
}

namespace qf::ui {

class LayoutView : public View {
public:
    // The layout `name` of `cache` (the process's when null) at `size`; a
    // size of -1 on a side takes the layout's default. A name the cache does
    // not know gives an empty view.
    static std::shared_ptr<LayoutView> loadLayoutNamed(const CString& name, Size size,
                                                       scene2d_new::layouts::LayoutCache* cache = nullptr);
    ~LayoutView() override;

    const CString& layoutName() const { return m_Name; }
    // The node named `identifier` anywhere in the layout; null when none is.
    std::shared_ptr<scene2d_new::Node> outlet(const char* identifier) const;
    const std::shared_ptr<scene2d_new::layouts::Widget>& widget() const { return m_Widget; }

protected:
    void layoutContent(const Rect& absolute) override;

private:
    LayoutView(const CString& name, const std::shared_ptr<scene2d_new::layouts::Widget>& widget);

    CString m_Name;
    std::shared_ptr<scene2d_new::layouts::Widget> m_Widget;
};

} // namespace qf::ui
